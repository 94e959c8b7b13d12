// The built VST3's editor, embedded as Ardour 7 embeds it on Linux, losing the keyboard focus to
// short-lived windows of another client, as a desktop's dialogs and popups take it. Like GDK in
// Ardour, brimvat-view-host ends the process on any X error that reaches its handler: a request
// of the plug-in about a window that has gone meanwhile must never get there.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#if JUCE_LINUX && defined(BRIMVATTER_VIEW_HOST_PATH)
#include "tests/host/ViewHostRun.h"

TEST (EditorFocus, TheHostOutlivesFocusTakenByWindowsThatGoAway)
{
    const viewhostrun::PrivateXServer server;
    ASSERT_TRUE (server.display.isNotEmpty()) << "Xvfb could not be started";

    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());

    // Each theft pauses differently before its window goes (0 to 2 ms in turn), so that on any
    // machine many of them go while the plug-in is asking about the window.
    const juce::String steal = "steal-focus:500";
    const auto run = viewhostrun::runViewHost (server.display, home.getFile(), { steal });
    home.getFile().deleteRecursively();

    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("done " + steal)) << run.output;
    EXPECT_FALSE (run.output.contains ("X error")) << run.output;
}
#endif
