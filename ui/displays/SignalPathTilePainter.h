#pragma once

#include <juce_graphics/juce_graphics.h>

#include "SignalPathKeptDrawing.h"
#include "SignalPathState.h"
#include "ui/look/BrimColours.h"

/** How one tile of the signal path view is drawn, layer by layer, from the view's state: its
    frame, comet, caption and grip, then its tap's scope, level bar and read-out, or the buffer
    tile's gauge. Only reads the state (and the blocks' on parameters). Message thread only. */
namespace SignalPathTiles
{
/** What a tile draws: everything, only what stays put between ticks (frame, caption, grip,
    tracks), or only what moves (comet, scope, level, read-outs). */
enum class Layer
{
    whole,
    still,
    moving
};

/** What a tile's moving layer lays from the painter's kept images instead of drawing it. */
struct Kept
{
    const SignalPathKeptDrawing::Keeping* keeping = nullptr; // null: every text drawn directly
    SignalPathKeptDrawing::Kept* text = nullptr;             // the read-out's or the buffer's seconds
    SignalPathKeptDrawing::InkCache* inks = nullptr;
    bool scopeInBand = false;                                // the still layer's band holds the scope's trace
    const juce::RectangleList<float>* bandColumns = nullptr; // its columns, when the band built them
};

/** The view's surfaces in a palette: the frame round the view, the panel behind the tiles (and the
    veil over those not heard), a tile's body (the background of its texts). The painters take
    them from here alone, and so do the tests that check their pixels: a surface given another
    colour of the palette changes here only. */
struct Surfaces
{
    juce::Colour frame, panel, body;
};
Surfaces surfacesOf (const BrimPalette& palette);

/** Draws the node's tile into r (its bounds); a floating tile is the one being dragged.
    scopeColumns: scratch kept by the caller to reuse its storage. */
void paint (juce::Graphics& g, const SignalPathState& state, int index, juce::Rectangle<float> r, bool floating,
            Layer layer, const Kept& kept, juce::RectangleList<float>& scopeColumns, const BrimPalette& palette);

/** The panel beneath the tiles, filling the view's bounds. */
void paintPanel (juce::Graphics& g, float width, float height, const BrimPalette& palette);

/** A tile's trace: one rectangle per device-pixel column (scale: the device pixels per unit),
    spanning the samples that fall on it and joined to the column before. */
void buildScopeColumns (const SignalPathState::Node& node, juce::Rectangle<float> tile, float scale,
                        juce::RectangleList<float>& scopeColumns);

/** The colour of the node's trace in the state's look. */
juce::Colour scopeColourOf (const SignalPathState& state, int index, const BrimPalette& palette);
} // namespace SignalPathTiles
