// The built VST3's view opened, resized, scaled, closed and opened again, as a validating host
// does with an editor, on an X server where no window manager runs: brimvat-view-host, like GDK
// in Ardour, ends the process on any X error that reaches its handler, the plug-in's included.
// With no window manager the atoms a window manager makes do not exist, and a request that
// names one fails; once one has started, the plug-in still holds what it looked up before.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#if JUCE_LINUX && defined(BRIMVATTER_VIEW_HOST_PATH)
#include "tests/host/ViewHostRun.h"

TEST (EditorWindow, NoXErrorReachesTheHostWhileItOpensResizesAndClosesTheView)
{
    // Every opening makes the plug-in's windows anew; sizes within and beyond the window's limits.
    const juce::StringArray openAndClose { "resize:900,600", "scale:1.5",      "resize:2400,1600", "scale:1", "close",
                                           "open",           "resize:600,300", "scale:2",          "close",   "open" };
    struct Case
    {
        const char* what;
        juce::StringArray before;
    } cases[] = {
        { "no window manager ever ran on the display", {} },
        { "a window manager started after the plug-in opened the display", { "wm-atoms", "close", "open" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const viewhostrun::PrivateXServer server; // the server's atoms live as long as the server
        ASSERT_TRUE (server.display.isNotEmpty()) << "Xvfb could not be started";

        const juce::TemporaryFile home;
        ASSERT_TRUE (home.getFile().createDirectory());

        auto steps = c.before;
        steps.addArray (openAndClose);
        const auto run = viewhostrun::runViewHost (server.display, home.getFile(), steps);
        home.getFile().deleteRecursively();

        EXPECT_EQ (run.exitCode, 0) << run.output; // 0: every step was done
        EXPECT_FALSE (run.output.contains ("X error")) << run.output;
    }
}
#endif
