#pragma once

#include <juce_graphics/juce_graphics.h>

#include "ui/render/KeyedImage.h"

#include <cstdint>
#include <map>
#include <vector>

/** The signal path view's texts over its still layer (the level read-outs, the buffer's
    seconds), laid from images kept on the target's pixels instead of being shaped and drawn
    again on every paint. Message thread only. */
namespace SignalPathKeptDrawing
{
/** A text a tile draws over its still parts: a level read-out or the buffer's seconds. */
struct TileText
{
    juce::String text;
    juce::Rectangle<float> box;
    juce::Justification justification;
    juce::Colour colour;
    bool glowing; // with its halo (drawLedText); otherwise plain, ending in an ellipsis when cut

    void draw (juce::Graphics&) const;
};

/** What a paint lays the tiles' texts from kept images with: the still layer it drew (its
    pixels on the target, device maps the view to them), the part of those pixels that can be
    opaque and the view's corners. */
struct Keeping
{
    juce::AffineTransform device;
    juce::Image still;
    juce::Rectangle<int> stillPixels, opaquePixels;
    juce::Rectangle<int> corners[4];
    std::uint32_t stillGeneration = 0;
    std::uint32_t theme = 0; // the palette's theme: the texts' fonts follow it
};

/** A text kept as the still layer's pixels with the text over them. Where nothing moving was
    drawn among those pixels, the ones the text changed are laid down; otherwise only the part
    the text reaches (its ink), so that a moving part drawn close by stays as it was drawn. */
struct Kept
{
    KeyedImage image;
    juce::Rectangle<int> ink;     // in the image's pixels
    bool inkKnown = false;        // ink is worked out only when something moving lies beneath
    juce::Rectangle<int> changed; // in the image's pixels: those the text changed on the still layer
    // Whether the text reaches the rows a moving part shares with it (sharedRows, in the
    // image's pixels), worked out only when it is drawn apart from them.
    juce::Rectangle<int> sharedRows;
    bool sharedInk = true;
    bool sharedInkKnown = false;
};

/** The ink of the texts kept so far, by what it depends on (text, colour, scale, place on the
    pixels), so that a text seen before is measured only once. */
using InkCache = std::map<std::vector<std::uint32_t>, juce::Rectangle<int>>;
constexpr size_t inkCacheMaxEntries = 4096;

/** Where a text lies in the paint in progress and what moves around it. */
struct Surroundings
{
    juce::Rectangle<float> reach;      // everything the text draws lies within
    juce::Rectangle<float> within;     // the tile's area without its comet: nothing else moving reaches inside
    juce::Rectangle<int> movingPixels; // a level bar drawn this time (target pixels), or empty
    const juce::RectangleList<float>* scopeColumns {}; // a scope drawn this time, or null
    bool rowsApart = false; // the rows movingPixels spans may be drawn directly over the text
};

/** Lays the text from its kept image on the target's pixels, drawing the image first when it
    does not show this text (text, colour, glow) on this still layer at this scale and fraction
    of a pixel. The image holds the still layer's pixels beneath with the text over them as on
    the target, so laying down the pixels the text reaches gives the pixels drawing it would
    give, as long as nothing moving was drawn into those pixels before: nothing outside
    `within` and, within it, not the scope columns or movingPixels. With rowsApart, the rows
    movingPixels spans are drawn directly over it and the image gives the rest, where nothing
    moving lies. False when it cannot: the caller then draws the text directly. */
bool paint (juce::Graphics& g, const Keeping& keeping, Kept& kept, InkCache& inks, const TileText& text,
            const Surroundings& around);
} // namespace SignalPathKeptDrawing
