#pragma once

#include <juce_graphics/juce_graphics.h>

#include "SignalPathKeptDrawing.h"
#include "SignalPathState.h"
#include "SignalPathStillLayer.h"
#include "SignalPathTilePainter.h"

#include <optional>
#include <vector>

/** Draws the signal path view from its state: the panel and the tiles' still parts from the
    still layer, then the arrows with their flow, the tiles' moving parts (comets, scopes,
    levels, read-outs), the veil over the tiles behind a soloed point, and during a drag the
    drop marker and the lifted tile. Between ticks only the flow, the scopes and the levels
    change: the rest comes from images kept on the target's pixels. Only reads the state (and
    the blocks' on parameters); what it keeps is its own. Message thread only. */
class SignalPathPainter
{
public:
    void paint (juce::Graphics& g, const SignalPathState& state, juce::Rectangle<int> bounds,
                const BrimPalette& palette);

    // Whether the painter may lay the scopes with its still layer, filled pixel by pixel, and
    // the read-outs from kept images; without, the renderer draws them directly.
    bool keepScopes = true;
    bool keepReadouts = true;

    /** The tiles whose scopes the last paint laid with the still layer. */
    int keptScopes() const noexcept { return stillLayer.scopesInBand(); }
    /** The read-outs that hold a kept image. */
    int keptReadouts() const noexcept;
    /** Whether the buffer tile's seconds hold a kept image. */
    bool keptBufferText() const noexcept { return bufferText.image.get().isValid(); }

private:
    void paintArrows (juce::Graphics& g, const SignalPathState& state, int soloPosition, const BrimPalette& palette);
    /** The arrow's head (a triangle ending at end, mid), through the renderer's edge table kept
        for it where the target is the software renderer on known pixels (device). */
    void fillArrowHead (juce::Graphics& g, const std::optional<juce::AffineTransform>& device, size_t position,
                        size_t arrows, float end, float mid);
    void paintTiles (juce::Graphics& g, const SignalPathState& state, int soloPosition, bool moving,
                     const BrimPalette& palette);
    void paintDraggedTile (juce::Graphics& g, const SignalPathState& state, int height, const BrimPalette& palette);
    /** Draws one tile, laying its texts and scope from what this paint keeps where it can. */
    void paintNode (juce::Graphics& g, const SignalPathState& state, int index, juce::Rectangle<float> r, bool floating,
                    SignalPathTiles::Layer layer, const BrimPalette& palette);

    SignalPathStillLayer stillLayer;
    juce::RectangleList<float> scopeColumns; // scratch of paintNode, kept to reuse its storage

    // The tiles' read-outs (text and halo on the still layer beneath) as images, and what the
    // paint in progress lays them from (set by paint, cleared after it).
    static constexpr size_t readoutImagesPerTile = 16; // a power of two
    std::vector<SignalPathKeptDrawing::Kept> readoutImages;
    SignalPathKeptDrawing::Kept bufferText; // the buffer tile's seconds
    std::optional<SignalPathKeptDrawing::Keeping> readoutKeeping;
    SignalPathKeptDrawing::InkCache inks;

    // Each arrow's head as the renderer's edge table on the target's pixels, and what it was
    // made for: the head stays put while its colour follows the flow.
    struct ArrowHead
    {
        juce::AffineTransform device;
        float end = 0.0f, mid = 0.0f;
        std::optional<juce::EdgeTable> table;
    };
    std::vector<ArrowHead> arrowHeads;
};
