#pragma once

// Whole-editor paints into images and their comparison, for the tests that hold kept images to
// the pixels of direct drawing.

#include "editor/BrimvatAudioProcessorEditor.h"

#include <utility>

namespace editortest
{
/** The editor painted into an image of the given format at the given pixel scale. */
inline juce::Image paintEditor (BrimvatAudioProcessorEditor& editor, juce::Image::PixelFormat format, float scale)
{
    juce::Image image (format, juce::roundToInt ((float) editor.getWidth() * scale),
                       juce::roundToInt ((float) editor.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paintEntireComponent (g, true);
    return image;
}

/** The number of pixels that differ and their bounding box. */
inline std::pair<int, juce::Rectangle<int>> pixelDifferences (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    juce::Rectangle<int> area;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                ++count;
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                      : area.getUnion (juce::Rectangle<int> (x, y, 1, 1));
            }
    return { count, area };
}
} // namespace editortest
