#pragma once

#include <juce_graphics/juce_graphics.h>

#include <limits>

/** The coverage of a one-unit anti-aliased line made of straight segments, worked out on a
    window of pixels: what the XY scope lays on the target's pixels in the trace's colour. */
namespace TraceCoverage
{
// A stroked path's outline is filled by the nonzero rule, which adds the coverage of every pass
// of the figure over a pixel: a figure that keeps passing near itself draws a bolder line than
// one pass of a one-unit line would. A ramp reaching 3/4 of a pixel past the line's edge, a
// fifth stronger, gives the path's ink within a few percent for slow (retraced) and fast
// (scattered) figures alike.
constexpr float ramp = 0.65f;
constexpr float gain = 1.3f;

/** A window of the trace's pixels: the coordinates are those of the whole trace, so that every
    pixel's coverage comes out of the same arithmetic whatever window it is drawn in; data holds
    the window's pixels only, row by row. */
struct Raster
{
    juce::uint8* data;
    juce::Rectangle<int> window;
    // The pixels the segments drawn so far may have covered (a bounding box of what they
    // visited, in the trace's coordinates): only there does the coverage need laying on.
    int touchedLeft = std::numeric_limits<int>::max(), touchedTop = std::numeric_limits<int>::max();
    int touchedRight = std::numeric_limits<int>::min(), touchedBottom = std::numeric_limits<int>::min();

    void touch (int left, int top, int right, int bottom) noexcept // inclusive
    {
        touchedLeft = juce::jmin (touchedLeft, left);
        touchedTop = juce::jmin (touchedTop, top);
        touchedRight = juce::jmax (touchedRight, right);
        touchedBottom = juce::jmax (touchedBottom, bottom);
    }

    juce::Rectangle<int> touched() const noexcept
    {
        if (touchedLeft > touchedRight || touchedTop > touchedBottom)
            return {};
        return juce::Rectangle<int>::leftTopRightBottom (touchedLeft, touchedTop, touchedRight + 1, touchedBottom + 1);
    }

    /** Whether the segment a-b, drawn with reach, can cover a pixel of the window. */
    bool mayReach (juce::Point<float> a, juce::Point<float> b, float reach) const noexcept
    {
        // A pixel is covered only where its centre lies within reach of the segment; one pixel
        // more on either side keeps this test far from the rounding of the drawing's own bounds.
        const float slack = reach + 1.0f;
        return juce::jmax (a.x, b.x) + slack >= (float) window.getX()
               && juce::jmin (a.x, b.x) - slack <= (float) window.getRight()
               && juce::jmax (a.y, b.y) + slack >= (float) window.getY()
               && juce::jmin (a.y, b.y) - slack <= (float) window.getBottom();
    }
};

/** Raises the coverage of the window's pixels within reach of the segment a-b (pixel
    coordinates of the raster) to how far inside that reach their centres lie, times gain, in
    levels of 0 to 255 and at most full: an anti-aliased line with round ends. Where segments
    overlap the larger coverage stays. A step of no length draws nothing, as it does in a stroked path. Walks the segment's
    longer direction one pixel at a time and works out, across it, only the pixels near the line,
    several at once. */
void drawSegment (Raster& raster, juce::Point<float> a, juce::Point<float> b, float reach) noexcept;
} // namespace TraceCoverage
