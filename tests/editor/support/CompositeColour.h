#pragma once

// The colour that JUCE's software renderer makes of translucent fills laid over each other, for
// pixel probes of layered drawings: compare with pixelIs, which then matches exactly.

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

namespace editortest
{
/** The pixel of a transparent 1 × 1 image filled with each of layers in order. */
inline juce::Colour composite (std::initializer_list<juce::Colour> layers)
{
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    {
        juce::Graphics g (image);
        for (auto c : layers)
        {
            g.setColour (c);
            g.fillRect (0, 0, 1, 1);
        }
    }
    return image.getPixelAt (0, 0);
}
} // namespace editortest
