// The Standalone window's geometry: the size its editor gets and the place the window takes on
// a display's usable area, and the limits the window manager is told. The window itself is
// checked on virtual displays with a window manager by scripts/standalone-smoke.sh.
#include <gtest/gtest.h>

#include "standalone/StandaloneWindowFit.h"

namespace
{
using standalonewindow::fitInside;
using standalonewindow::hintsFor;
using standalonewindow::usableArea;

// The editor's limits: 720 × 480 to 1920 × 1280 at 3:2.
struct EditorLimits : juce::ComponentBoundsConstrainer
{
    EditorLimits()
    {
        setSizeLimits (720, 480, 1920, 1280);
        setFixedAspectRatio (1.5);
    }
};

// JUCE's title bar (26) and resizable border (4 on every side) around the editor.
const juce::Point<int> frame { 8, 34 };

juce::Rectangle<int> windowAround (int x, int y, int editorWidth, int editorHeight)
{
    return { x, y, editorWidth + frame.x, editorHeight + frame.y };
}

std::string describe (juce::Rectangle<int> r) { return r.toString().toStdString(); }
} // namespace

TEST (StandaloneWindowFit, TheWindowLiesInsideTheUsableAreaWithTheLargestEditorThatFits)
{
    const EditorLimits limits;

    struct Case
    {
        const char* what;
        juce::Rectangle<int> window;
        juce::Point<int> editor;
        juce::Rectangle<int> area;
        juce::Rectangle<int> expectedWindow;
        int expectedEditorWidth;
    };

    const Case cases[] = {
        // JUCE centres a first window on the display: on 1366 × 768 its title bar sat above it.
        { "first opening on 1366 x 768",
          windowAround (79, -33, 1200, 800),
          { 1200, 800 },
          { 0, 0, 1366, 768 },
          { 129, 0, 1109, 768 },
          1101 },
        { "first opening on 1024 x 600",
          windowAround (-92, -117, 1200, 800),
          { 1200, 800 },
          { 0, 0, 1024, 600 },
          { 84, 0, 857, 600 },
          849 },
        { "a large stored size on 1024 x 600",
          windowAround (500, 300, 1800, 1200),
          { 1800, 1200 },
          { 0, 0, 1024, 600 },
          { 167, 0, 857, 600 },
          849 },
        { "a panel at the top",
          windowAround (79, -33, 1200, 800),
          { 1200, 800 },
          { 0, 27, 1366, 741 },
          { 149, 27, 1069, 741 },
          1061 },
        { "a second display to the right",
          windowAround (2000, 100, 1200, 800),
          { 1200, 800 },
          { 1920, 0, 1280, 1024 },
          { 1992, 100, 1208, 834 },
          1200 },
        // A window that fits keeps its editor's size and is only moved in.
        { "fits where it was",
          windowAround (100, 100, 1500, 1000),
          { 1500, 1000 },
          { 0, 0, 1920, 1200 },
          windowAround (100, 100, 1500, 1000),
          1500 },
        { "stored beyond the right and bottom edges",
          windowAround (1500, 900, 1200, 800),
          { 1200, 800 },
          { 0, 0, 1920, 1200 },
          windowAround (712, 366, 1200, 800),
          1200 },
        { "stored above and left of the display",
          windowAround (-300, -50, 900, 600),
          { 900, 600 },
          { 0, 0, 1920, 1200 },
          windowAround (0, 0, 900, 600),
          900 },
        // Smaller than the editor's smallest window: that window, title bar on screen.
        { "a 640 x 480 display",
          windowAround (-280, -177, 1200, 800),
          { 1200, 800 },
          { 0, 0, 640, 480 },
          windowAround (0, 0, 720, 480),
          720 },
    };

    for (const auto& c : cases)
    {
        const auto fit = fitInside (c.window, c.editor, limits, c.area);
        EXPECT_EQ (fit.window, c.expectedWindow) << c.what << ": " << describe (fit.window);
        EXPECT_EQ (fit.editorWidth, c.expectedEditorWidth) << c.what;
        EXPECT_EQ (fit.editorHeight, juce::roundToInt (fit.editorWidth / 1.5)) << c.what << ": as the editor rounds";
        EXPECT_EQ (fit.window.getWidth() - fit.editorWidth, frame.x) << c.what;
        EXPECT_EQ (fit.window.getHeight() - fit.editorHeight, frame.y) << c.what;

        if (c.area.getWidth() >= 720 + frame.x && c.area.getHeight() >= 480 + frame.y)
        {
            EXPECT_TRUE (c.area.contains (fit.window)) << c.what << ": " << describe (fit.window);
        }
        else
        {
            EXPECT_EQ (fit.window.getPosition(), c.area.getPosition()) << c.what;
        }
    }
}

TEST (StandaloneWindowFit, TheWindowKeepsOutOfTheDesktopsPanelsAndMargins)
{
    const EditorLimits limits;

    // Where JUCE puts a window opened for the first time: the default size, centred.
    const auto centredOn = [] (juce::Rectangle<int> display)
    { return windowAround (0, 0, 1200, 800).withCentre (display.getCentre()); };

    // JUCE reports each display whole; the desktop announces one work area for all of them.
    struct Case
    {
        const char* what;
        juce::Rectangle<int> display, workArea, window, expectedArea, expectedWindow;
        int expectedEditorWidth;
    };

    const Case cases[] = {
        // Before, the window took the whole height (132, 0, 1109 x 768) and the panel hid its
        // bottom row.
        { "1366 x 768, a 30 px panel at the bottom",
          { 0, 0, 1366, 768 },
          { 0, 0, 1366, 738 },
          centredOn ({ 0, 0, 1366, 768 }),
          { 0, 0, 1366, 738 },
          { 151, 0, 1064, 738 },
          1056 },
        { "1024 x 600, the panel and a 24 px top margin",
          { 0, 0, 1024, 600 },
          { 0, 24, 1024, 546 },
          centredOn ({ 0, 0, 1024, 600 }),
          { 0, 24, 1024, 546 },
          { 124, 24, 776, 546 },
          768 },
        { "stored over a 48 px dock on the left",
          { 0, 0, 1920, 1080 },
          { 48, 0, 1872, 1080 },
          windowAround (0, 100, 1200, 800),
          { 48, 0, 1872, 1080 },
          windowAround (48, 100, 1200, 800),
          1200 },
        // Two displays side by side, a panel along the bottom of the first: the work area
        // spans both, less the panel's strip, which lies below the second display.
        { "stored over the panel of the first of two displays",
          { 0, 0, 1920, 1080 },
          { 0, 0, 3200, 1050 },
          windowAround (300, 240, 1200, 800),
          { 0, 0, 1920, 1050 },
          windowAround (300, 216, 1200, 800),
          1200 },
        { "the second of two displays",
          { 1920, 0, 1280, 1024 },
          { 0, 0, 3200, 1050 },
          centredOn ({ 1920, 0, 1280, 1024 }),
          { 1920, 0, 1280, 1024 },
          { 1956, 95, 1208, 834 },
          1200 },
        // No window manager announces one, or it has not caught up with a display added.
        { "no work area",
          { 0, 0, 1366, 768 },
          {},
          centredOn ({ 0, 0, 1366, 768 }),
          { 0, 0, 1366, 768 },
          { 129, 0, 1109, 768 },
          1101 },
        { "a work area beside the display",
          { 1366, 0, 1024, 600 },
          { 0, 0, 1366, 738 },
          centredOn ({ 1366, 0, 1024, 600 }),
          { 1366, 0, 1024, 600 },
          { 1450, 0, 857, 600 },
          849 },
    };

    for (const auto& c : cases)
    {
        const auto area = usableArea (c.display, c.workArea);
        EXPECT_EQ (area, c.expectedArea) << c.what << ": " << describe (area);

        const auto fit =
            fitInside (c.window, { c.window.getWidth() - frame.x, c.window.getHeight() - frame.y }, limits, area);
        EXPECT_EQ (fit.window, c.expectedWindow) << c.what << ": " << describe (fit.window);
        EXPECT_EQ (fit.editorWidth, c.expectedEditorWidth) << c.what;
        EXPECT_TRUE (area.contains (fit.window)) << c.what << ": " << describe (fit.window);
    }
}

TEST (StandaloneWindowFit, EveryDisplayHeightGetsTheTallestEditorThatFits)
{
    const EditorLimits limits;

    for (int height = 480 + frame.y; height <= 1400; ++height)
    {
        const juce::Rectangle<int> area (0, 0, 4000, height);
        const auto fit = fitInside (windowAround (0, 0, 1920, 1280), { 1920, 1280 }, limits, area);

        ASSERT_TRUE (area.contains (fit.window)) << "display height " << height << ": " << describe (fit.window);

        // One pixel wider would no longer fit (or pass the largest size).
        const int wider = fit.editorWidth + 1;
        if (wider <= 1920)
        {
            EXPECT_GT (juce::roundToInt (wider / 1.5) + frame.y, height) << "display height " << height;
        }
    }
}

TEST (StandaloneWindowFit, TheWindowManagerIsToldTheEditorsLimitsAroundTheFrame)
{
    const EditorLimits limits;
    const auto hints = hintsFor (frame, limits);

    EXPECT_EQ (hints.minimum, juce::Point<int> (728, 514));
    EXPECT_EQ (hints.maximum, juce::Point<int> (1928, 1314));
    EXPECT_EQ (hints.base, frame);

    // Every size the editor takes (its height rounded from its width) lies in the range told.
    for (int width = 720; width <= 1920; ++width)
    {
        const auto height = juce::roundToInt (width / 1.5);
        const auto aspect = (double) width / (double) height;
        ASSERT_GE (aspect, hints.minAspect) << width << " x " << height;
        ASSERT_LE (aspect, hints.maxAspect) << width << " x " << height;
    }

    // ... and no size far from 3:2 does.
    EXPECT_LT (hints.maxAspect, 1200.0 / 790.0);
    EXPECT_GT (hints.minAspect, 1200.0 / 810.0);

    juce::ComponentBoundsConstrainer free;
    free.setSizeLimits (100, 100, 500, 500);
    const auto unproportioned = hintsFor (frame, free);
    EXPECT_EQ (unproportioned.minAspect, 0.0);
    EXPECT_EQ (unproportioned.maxAspect, 0.0);
}
