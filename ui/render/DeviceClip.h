#pragma once

#include <juce_graphics/juce_graphics.h>

/** The clip of a paint in its target's own pixels, for a context whose transform
    deviceTransformOf knows (JUCE's software renderer; call nothing here on any other).

    Graphics' own clip calls take the paint's coordinates. Under a fractional transform an edge
    there cuts target pixels, and JUCE counts such a pixel in when reducing the clip to an area
    and in again when excluding the area: two areas cut along one edge share its pixels, and a
    layer painted through both is laid twice on them. A scaled transform also turns a list of
    rectangles into a path, and answers whether the clip reaches an area from its bounds alone.
    These take whole target pixels instead: areas split the pixels between them, and the clip
    stays a list of rectangles. */
namespace deviceclip
{
/** Reduces the clip to these target pixels; false when nothing is left. */
bool reduceTo (juce::Graphics&, const juce::RectangleList<int>& pixels);

/** Whether the clip holds any of these target pixels (with a path in the clip: whether its
    bounds reach them). */
bool intersects (juce::Graphics&, juce::Rectangle<int> pixels);
} // namespace deviceclip
