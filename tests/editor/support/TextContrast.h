#pragma once

// Reading text contrast off painted pixels: the lines of text inside an area of an image, each
// with the background it sits on and its contrast ratio (WCAG 2: relative luminance of sRGB).
// A test paints a component as the user sees it and asks whether each line is readable.

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <map>
#include <vector>

namespace editortest
{
/** WCAG relative luminance of an opaque colour (0 black .. 1 white). */
inline double relativeLuminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

/** WCAG contrast ratio of two opaque colours, 1 .. 21. */
inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a);
    const auto lb = relativeLuminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** One line of text found in an image: the rows it covers, the background around it, its ink
    (the pixel that stands out most from that background: a glyph's fully covered core) and the
    contrast ratio of the two. */
struct TextLine
{
    juce::Rectangle<int> rows;
    juce::Colour background, ink;
    double contrast = 1.0;
};

/** The lines of text inside area (device pixels of an opaque painting): the background is the
    commonest colour of the area, a pixel of any other colour is ink, and a line is a run of
    rows that hold ink. Text that vanishes into its background shows as a line of low contrast,
    or as no line at all. */
inline std::vector<TextLine> textLines (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return {};

    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    juce::uint32 commonest = 0;
    int most = -1;
    for (const auto& [argb, n] : counts)
        if (n > most)
        {
            commonest = argb;
            most = n;
        }

    const juce::Colour background (commonest);
    std::vector<TextLine> lines;
    TextLine* open = nullptr;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        bool rowHasInk = false;
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getARGB() == commonest)
                continue;

            if (! rowHasInk && open == nullptr)
            {
                lines.push_back ({ { area.getX(), y, area.getWidth(), 0 }, background, pixel, 1.0 });
                open = &lines.back();
            }
            rowHasInk = true;

            const auto contrast = contrastRatio (pixel, background);
            if (contrast > open->contrast)
            {
                open->contrast = contrast;
                open->ink = pixel;
            }
        }

        if (rowHasInk)
            open->rows.setBottom (y + 1);
        else
            open = nullptr;
    }

    return lines;
}
} // namespace editortest
