#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "BufferVisualiserLayers.h"
#include "BufferVisualiserPool.h"
#include "ui/render/KeyedImage.h"

#include <array>

/** Draws the capture buffer view from what it shows, keeping pixel-exact images where the
    target's pixels are known: the pool, the still layers of the inner area, the labels and the
    frame. Message thread only. */
class BufferVisualiserPainter
{
public:
    void paint (juce::Graphics&, const BufferVisualiserShown&);

    BufferVisualiserPool pool;
    BufferVisualiserLayers layers;

private:
    // A paint on a target whose pixels are known (paintOnPixels) splits them into the core of the
    // inner area, where every layer covers its pixels whole and the still layers come from one
    // kept image, the corners and the ring around the core, which are drawn as they are; any
    // other target is drawn directly (paintDirectly).
    void paintDirectly (juce::Graphics&, const BufferVisualiserShown&);
    void paintOnPixels (juce::Graphics&, const juce::AffineTransform& device, const BufferVisualiserShown&);

    /** The target's pixels of the view, of its inner area and of its corner squares. */
    struct PixelParts
    {
        juce::Rectangle<int> view, inner;
        std::array<juce::Rectangle<int>, 4> corners;
    };
    void paintRing (juce::Graphics&, const PixelParts&, const BufferVisualiserShown&);
    void paintCorners (juce::Graphics&, const juce::AffineTransform& device, const PixelParts&,
                       const BufferVisualiserShown&);
    void paintCore (juce::Graphics&, const juce::AffineTransform& device, const PixelParts&,
                    const BufferVisualiserShown&);
    void paintFrameBands (juce::Graphics&, const juce::AffineTransform& device, const PixelParts&,
                          const BufferVisualiserShown&);

    void refreshStillImage (const juce::AffineTransform& device, juce::Rectangle<int> innerPixels,
                            const BufferVisualiserShown&);
    void refreshFrameImage (const juce::AffineTransform& device, juce::Rectangle<int> viewPixels,
                            const BufferVisualiserShown&);
    const juce::Path& framePathFor (juce::Graphics&, const BufferVisualiserShown&);

    // The background, time axis, imported file and pool on the target's pixels of the inner
    // area, opaque (paintOnPixels lays only its core).
    KeyedImage stillImage;

    // The frame on the target's pixels of the whole view (paintOnPixels lays its bands).
    KeyedImage frameImage;
    // The frame's outline, stroked once per size and pixel scale.
    juce::Path framePath;
    std::array<float, 3> frameKey { -1.0f, -1.0f, -1.0f };
};
