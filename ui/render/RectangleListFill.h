#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Fills a list of rectangles in one colour straight into an RGB or opaque ARGB image's pixels,
    giving the pixels JUCE's software renderer gives for Graphics::fillRectList with that colour under
    transform device (a paint's coordinates to the target's pixels, as deviceTransformOf
    reads it) on the same opaque pixels, where the clip does not cut through the rectangles:
    the same rounding of the edges to 1/256 of a pixel, the same coverage, the same blending.
    It spares the renderer's general edge table, which costs far more than the pixels for
    many narrow rectangles. The image's pixel (0, 0) is target pixel origin; pixels outside
    the image are left out. A list of fewer than two rectangles is the caller's to draw (the
    renderer takes another path for one). Keeps its scratch storage from call to call. */
class RectangleListFill
{
public:
    void fill (juce::Image& image, juce::Point<int> origin, const juce::RectangleList<float>& rectangles,
               const juce::AffineTransform& device, juce::Colour colour);

private:
    template <typename Pixel>
    void writeLines (juce::Image&, juce::Point<int> origin, juce::Rectangle<int> bounds, int lines, juce::Colour);

    struct Item
    {
        int x, level;
    };
    struct Edges
    {
        int x1, x2, y1, y2; // in 1/256 of a pixel, y from the table's top
    };
    juce::RectangleList<float> mapped;
    std::vector<Edges> edges;
    std::vector<int> lineStart, fillAt;
    std::vector<Item> items;
};
