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
