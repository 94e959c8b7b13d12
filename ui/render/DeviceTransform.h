#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** The transform from a paint's coordinates to the pixels of its target, when the target is
    JUCE's software renderer (the window on Linux, images on every system) and the transform
    only scales, equally in both directions, and moves. A view that knows it can draw an image
    whose pixels fall exactly on the target's pixels, at any scale and any fractional position.
    For any other context the answer is empty and the view draws as it would without it. */
std::optional<juce::AffineTransform> deviceTransformOf (juce::Graphics& g);

/** The whole target pixels that area (in the paint's coordinates) touches under device. */
juce::Rectangle<int> devicePixelsOf (juce::Rectangle<float> area, const juce::AffineTransform& device);

/** The transform (in the paint's coordinates) that lays an image on the target's pixels one to
    one, its first pixel on target pixel topLeft, for Graphics::drawImageTransformed. */
juce::AffineTransform onDevicePixels (juce::Point<int> topLeft, const juce::AffineTransform& device);

/** Whether drawing within area (the paint's coordinates) can reach a pixel the clip lets
    through. Graphics::clipRegionIntersects answers that only while the paint is merely moved:
    once it is scaled (the editor at any size but its design size) it compares with the clip's
    bounds, so a paint of a few strips far apart reaches everything between them. On the
    software renderer with a clip of whole-pixel rectangles this compares the pixels the area
    touches with the rectangles themselves; elsewhere it answers as clipRegionIntersects. */
bool clipReaches (const juce::Graphics& g, juce::Rectangle<int> area);

/** The software renderer's clip in the target's pixels, copied into clip; false when the
    context is not the software renderer itself or its clip is not a list of whole-pixel
    rectangles (a path or an image's alpha clips it). An empty clip reads as an empty list. */
bool softwareRendererClip (const juce::Graphics& g, juce::RectangleList<int>& clip);
