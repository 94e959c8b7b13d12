#include "ui/render/TraceCoverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** A pixel's coverage by one segment, worked out alone: its centre's distance to the segment,
    how far inside reach that lies, times the gain. */
int referenceCoverage (int x, int y, juce::Point<float> a, juce::Point<float> b, float reach)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    if (! (length2 > 0.0f))
        return 0;
    const float inverse = 1.0f / length2;
    const float px = (float) x + 0.5f, py = (float) y + 0.5f;
    const float t = juce::jlimit (0.0f, 1.0f, ((px - a.x) * dx + (py - a.y) * dy) * inverse);
    const float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
    const float distance2 = ex * ex + ey * ey;
    if (distance2 >= reach * reach)
        return 0;
    const float c = reach - std::sqrt (distance2);
    if (c <= 0.0f)
        return 0;
    return juce::jmin (255, (int) (c * TraceCoverage::gain * 255.0f + 0.5f));
}

struct Segment
{
    const char* name;
    juce::Point<float> a, b;
};
} // namespace

TEST (TraceCoverage, EveryPixelOfTheWindowHasItsCoverageByTheNearestSegment)
{
    // The raster works pixels out several at a time along a walk of the segment's longer side;
    // every pixel must come out as the one-pixel definition gives it, none missed at the band's
    // ends, none written outside the window. x86 runs the very same float operations as the
    // definition: equal. Elsewhere a compiler may fuse a multiply and an add in one of the two:
    // a level.
#if defined(__SSE2__) || defined(_M_X64)
    constexpr int allowed = 0;
#else
    constexpr int allowed = 1;
#endif
    // The trace's pixels are 0..99 x 0..79; the window is a part of them, so that segments cross
    // its edges and lie beyond them.
    const juce::Rectangle<int> window (20, 10, 57, 43);
    std::vector<Segment> segments = {
        { "short, within a pixel", { 40.2f, 30.7f }, { 40.6f, 30.9f } },
        { "a pixel and a half", { 41.3f, 22.1f }, { 42.5f, 23.0f } },
        { "long shallow", { 22.0f, 31.3f }, { 74.0f, 36.8f } },
        { "long steep", { 48.4f, 11.0f }, { 52.9f, 51.5f } },
        { "horizontal on pixel centres", { 25.5f, 20.5f }, { 60.5f, 20.5f } },
        { "vertical on pixel edges", { 33.0f, 15.0f }, { 33.0f, 45.0f } },
        { "diagonal", { 30.0f, 40.0f }, { 50.0f, 20.0f } },
        { "no length", { 45.3f, 33.3f }, { 45.3f, 33.3f } },
        { "across the left edge", { 5.0f, 30.0f }, { 25.2f, 34.1f } },
        { "across the right edge", { 70.0f, 40.0f }, { 95.0f, 18.0f } },
        { "across the top", { 40.0f, 2.0f }, { 43.7f, 14.6f } },
        { "across the bottom", { 60.1f, 48.0f }, { 55.0f, 70.0f } },
        { "just outside the left edge", { 18.9f, 12.0f }, { 19.1f, 50.0f } },
        { "just outside the bottom", { 21.0f, 53.4f }, { 76.0f, 53.8f } },
        { "through a corner", { 10.0f, 0.0f }, { 30.0f, 20.0f } },
        { "far outside", { 90.0f, 70.0f }, { 95.0f, 75.0f } },
    };
    // A figure of many short steps and one of long ones, as the scope draws them.
    juce::Random random (2718);
    juce::Point<float> previous (48.0f, 31.0f);
    for (int i = 0; i < 300; ++i)
    {
        const float step = i < 200 ? 2.5f : 40.0f;
        const juce::Point<float> next (juce::jlimit (0.0f, 99.0f, previous.x + step * (random.nextFloat() - 0.5f)),
                                       juce::jlimit (0.0f, 79.0f, previous.y + step * (random.nextFloat() - 0.5f)));
        segments.push_back ({ i < 200 ? "slow figure" : "fast figure", previous, next });
        previous = next;
    }

    for (float scale : { 1.0f, 1.6f, 2.0f })
    {
        const float reach = 0.5f * scale + TraceCoverage::ramp;
        // Each segment alone (its coverage and the pixels it says it may have covered), then all
        // of them into one raster, where the largest coverage of a pixel stays.
        std::vector<juce::uint8> all ((size_t) window.getWidth() * (size_t) window.getHeight() + 1, 0);
        TraceCoverage::Raster together { all.data(), window };
        std::vector<int> expectedAll (all.size() - 1, 0);
        for (const auto& segment : segments)
        {
            SCOPED_TRACE (juce::String (segment.name) + " from " + segment.a.toString() + " to " + segment.b.toString()
                          + " at x" + juce::String (scale));
            // One byte past the window's end, to see nothing is written there.
            std::vector<juce::uint8> alone (all.size(), 0);
            TraceCoverage::Raster raster { alone.data(), window };
            TraceCoverage::drawSegment (raster, segment.a, segment.b, reach);
            TraceCoverage::drawSegment (together, segment.a, segment.b, reach);
            EXPECT_EQ (alone.back(), 0);

            int worst = 0, covered = 0;
            for (int y = window.getY(); y < window.getBottom(); ++y)
                for (int x = window.getX(); x < window.getRight(); ++x)
                {
                    const auto index = (size_t) ((y - window.getY()) * window.getWidth() + x - window.getX());
                    const int expected = referenceCoverage (x, y, segment.a, segment.b, reach);
                    expectedAll[index] = juce::jmax (expectedAll[index], expected);
                    worst = juce::jmax (worst, std::abs ((int) alone[index] - expected));
                    if (alone[index] > 0)
                    {
                        ++covered;
                        EXPECT_TRUE (raster.touched().contains (x, y)) << x << ", " << y;
                    }
                }
            EXPECT_LE (worst, allowed) << covered << " pixels covered";
        }

        SCOPED_TRACE ("all at x" + juce::String (scale));
        int worst = 0, covered = 0;
        for (size_t i = 0; i < expectedAll.size(); ++i)
        {
            worst = juce::jmax (worst, std::abs ((int) all[i] - expectedAll[i]));
            covered += all[i] > 0 ? 1 : 0;
        }
        EXPECT_LE (worst, allowed);
        EXPECT_GT (covered, window.getWidth() * window.getHeight() / 3); // the figure fills much of it
        EXPECT_EQ (all.back(), 0);
    }
}
