#pragma once

#include <juce_graphics/juce_graphics.h>

/** Lays the part area of an image whose pixels there are all opaque onto g's target, placed by
    placement as g.drawImageTransformed (image.getClippedImage (area), placement) places it, with
    the same pixels.

    JUCE's software renderer lays an image through an edge table of the image's area less
    everything its clip leaves out, and copies pixel by pixel, blending even opaque ARGB pixels.
    Where the target is that renderer itself, its clip a list of rectangles, the image is laid
    one to one on whole pixels at full opacity, and both images hold RGB or ARGB pixels, the
    rows are copied straight into the target instead: an opaque pixel laid on another gives
    its own value whatever lay beneath, and rows in the same format are copied whole. Anywhere
    else it draws through Graphics as before. */
namespace opaqueimage
{
void lay (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
          const juce::AffineTransform& placement);

/** The pixel format of g's target where lay copies rows into it (ARGB elsewhere): an opaque
    image kept in it is laid by whole rows. */
juce::Image::PixelFormat targetFormat (const juce::Graphics& g);

/** The whole image. */
void lay (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement);
} // namespace opaqueimage
