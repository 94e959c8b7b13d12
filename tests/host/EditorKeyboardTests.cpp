// The built VST3's editor typed into as in Ardour 7 on Linux: brimvat-view-host embeds the view in
// an X window of its own and clicks and types through the X server, and a click first gives the
// host's own window the keyboard focus, as the window manager does there. What was typed is read
// back from the preset file the Save Preset dialog writes.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "tests/host/SaveDialogPoints.h"

#if JUCE_LINUX && defined(BRIMVATTER_VIEW_HOST_PATH)
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if JUCE_LINUX && defined(BRIMVATTER_VIEW_HOST_PATH)
namespace
{
/** An X server of the test's own (Xvfb, which offers XTEST): the keyboard focus is one per
    server, and the other tests of a parallel run, sharing the suite's server, move it as they
    open windows. */
class PrivateXServer
{
public:
    PrivateXServer()
    {
        int fds[2];
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return;

        pid = ::fork();
        if (pid == 0)
        {
            // The server goes with the test, however the test ends, and names its display on
            // descriptor 3 once it is ready for clients.
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            ::dup2 (fds[1], 3);
            const char* const argv[] = { "Xvfb",         "-displayfd", "3",   "-screen", "0",
                                         "1280x1024x24", "-nolisten",  "tcp", nullptr };
            ::execvp (argv[0], const_cast<char* const*> (argv));
            ::_exit (127);
        }
        ::close (fds[1]);

        std::string number;
        char c = 0;
        while (pid > 0 && ::read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close (fds[0]);

        if (! number.empty())
            display = ":" + juce::String (number);
    }

    ~PrivateXServer()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    juce::String display; // empty when no server started

private:
    pid_t pid = -1;
};

struct ViewRun
{
    int exitCode = -1;
    juce::String output;
};

/** Runs the view host on display with HOME at home, doing steps. */
ViewRun runViewHost (const juce::String& display, const juce::File& home, const juce::StringArray& steps)
{
    juce::StringArray args { "/usr/bin/env", "DISPLAY=" + display, "HOME=" + home.getFullPathName(),
                             BRIMVATTER_VIEW_HOST_PATH, BRIMVATTER_VST3_PATH };
    args.addArray (steps);

    ViewRun run;
    juce::ChildProcess child;
    if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (120000);
    run.exitCode = (int) child.getExitCode();
    return run;
}

juce::String clickAt (savedialogpoints::Point p) { return "click:" + juce::String (p.x) + "," + juce::String (p.y); }

/** Every file below folder, relative to it, sorted, "|" between them. */
juce::String filesBelow (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
        names.add (f.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));
    names.sort (false);
    return names.joinIntoString ("|");
}
} // namespace

TEST (EditorKeyboard, TextTypedIntoTheSaveDialogReachesItsFields)
{
    const PrivateXServer server;
    ASSERT_TRUE (server.display.isNotEmpty()) << "Xvfb could not be started";

    using namespace savedialogpoints;
    const juce::String save = clickAt (saveButton), name = clickAt (nameField), folder = clickAt (folderField);

    struct Case
    {
        const char* what;
        juce::StringArray steps;
        const char* saved; // below the preset folder
    } cases[] = {
        { "typed as soon as the dialog opens, into the Name field", { save, "type:Quick", "key:Return" }, "Quick.xml" },
        { "typed into fields clicked into, one after the other",
          { save, folder, "type:Pads", name, "type:Bass", "key:Return" },
          "Pads/Bass.xml" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::TemporaryFile home;
        ASSERT_TRUE (home.getFile().createDirectory());
        const auto presets = home.getFile().getChildFile ("Documents/Kemlo/Brimvatter Presets");

        auto steps = c.steps;
        steps.add ("wait-file:" + presets.getFullPathName());
        const auto run = runViewHost (server.display, home.getFile(), steps);

        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (filesBelow (presets), juce::String (c.saved)) << run.output;
        home.getFile().deleteRecursively();
    }
}
#endif
