#pragma once

#include <juce_graphics/juce_graphics.h>

#include "SignalPathState.h"
#include "ui/render/KeyedImage.h"
#include "ui/render/RectangleListFill.h"

#include <cstdint>
#include <vector>

/** The signal path view's still layer: the panel and every tile's still parts (frame, caption,
    grip, tracks), drawn once into an image on the target's pixels and laid from there while
    nothing they show changes, with the tiles' scope traces filled into one band of its pixels
    where nothing else that moves reaches them. Message thread only. */
class SignalPathStillLayer
{
public:
    /** Lays the layer and its scope band through the paint's clip (device maps the view to the
        target's pixels), drawing the layer anew first unless the image already shows the
        current size, scale, position within a pixel, colours, order, hover, lamps and listened
        point. keepScopes false leaves every scope to be drawn over it. */
    void paint (juce::Graphics& g, const SignalPathState& state, juce::Rectangle<int> bounds,
                const juce::AffineTransform& device, bool keepScopes, const BrimPalette& palette);

    /** Forgets which scopes the band holds: the paint in progress lays none, or has ended. */
    void clearBand();

    const juce::Image& image() const noexcept { return stillLayer.get(); }
    /** Counts the layer's drawings: a new one means new pixels beneath everything kept over it. */
    std::uint32_t generation() const noexcept { return stillGeneration; }

    /** Whether the paint in progress laid the node's scope with the layer. */
    bool holdsScope (int index) const noexcept
    {
        return (size_t) index < scopePixels.size() && ! scopePixels[(size_t) index].isEmpty();
    }
    /** The scope's columns as the band was filled with them, null when it was not. */
    const juce::RectangleList<float>* bandColumnsOf (int index) const noexcept
    {
        return holdsScope (index) && (size_t) index < bandColumnsBuilt.size() && bandColumnsBuilt[(size_t) index]
                   ? &bandColumns[(size_t) index]
                   : nullptr;
    }
    /** The tiles the last band held. */
    int scopesInBand() const noexcept { return bandScopes; }

private:
    void refresh (const SignalPathState& state, juce::Rectangle<int> bounds, const juce::AffineTransform& device,
                  const BrimPalette& palette);
    /** Splits the fresh layer (drawn with toImage) into its opaque part, laid by copying its
        rows, and the rest. */
    void split (juce::Rectangle<int> bounds, const juce::AffineTransform& toImage);
    /** Picks the tiles whose scopes this paint lays with the layer: those on its opaque part,
        where nothing else that moves reaches. */
    void placeScopeBand (const SignalPathState& state, juce::Rectangle<int> bounds, const juce::AffineTransform& device,
                         bool keepScopes);
    /** The layer's pixels across those scopes with their traces filled in. */
    void fillScopeBand (juce::Graphics& g, const SignalPathState& state, juce::Rectangle<int> bounds,
                        const juce::AffineTransform& device, const BrimPalette& palette);
    /** Lays the layer's image on the target's pixels, its first pixel on topLeft. */
    void drawImage (juce::Graphics& g, juce::Point<int> topLeft, const juce::AffineTransform& device);

    // The layer on the target's pixels it was drawn for, keyed by what it was drawn from.
    KeyedImage stillLayer;
    std::uint32_t stillGeneration = 0;
    juce::RectangleList<int> stillOpaqueAreas;  // its pixels that are opaque
    juce::RectangleList<int> stillBlendedAreas; // and the others
    juce::RectangleList<int> stillLaid;         // scratch of drawImage
    // The tiles' scopes laid with the layer in the paint in progress (empty pixels: drawn
    // directly over it), the band of pixels that holds them and what fills it.
    std::vector<juce::Rectangle<int>> scopePixels;
    juce::Rectangle<int> scopeBandPixels; // the target's pixels of scopeBand
    juce::Image scopeBand;                // the layer's pixels there with the traces filled in
    int bandScopes = 0;                   // the tiles the last band held
    // Each scope's columns as the band was filled with them in the paint in progress, and
    // whether they were (the moving layer needs them again, to keep clear of them).
    std::vector<juce::RectangleList<float>> bandColumns;
    std::vector<bool> bandColumnsBuilt;
    RectangleListFill columnFill;
};
