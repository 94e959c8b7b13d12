#pragma once

#include "ui/render/DeviceClip.h"
#include "ui/render/DeviceTransform.h"

#include <juce_graphics/juce_graphics.h>

/** Calls draw with the clip reduced to the target pixels about box (the paint's coordinates),
    two more on each side, where the renderer is known; otherwise with the clip as it is.

    JUCE fills a path or a fractional rectangle through a clip of rectangles by cutting its edge
    table, row by row, against every gap of the clip within the clip's bounds, however small the
    shape: with a tick's repaints spread over the window that costs far more than the few pixels
    it covers. Whatever box holds draws everything within two pixels of its edges, so the pixels
    come out the same. Draws nothing when the clip holds none of those pixels. */
template <typename Draw>
void drawInOwnBox (juce::Graphics& g, juce::Rectangle<float> box, Draw&& draw)
{
    const auto device = deviceTransformOf (g);
    if (! device.has_value())
    {
        draw();
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    if (deviceclip::reduceTo (g, devicePixelsOf (box, *device).expanded (2)))
        draw();
}
