#pragma once

// The view host (brimvat-view-host) run on an X server of the test's own, for the host tests that
// drive the built VST3's editor through the X server as Ardour 7 embeds it (Linux).

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace viewhostrun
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

/** Runs the view host on display with HOME at home, doing steps; output holds its stdout and
    stderr. */
inline ViewRun runViewHost (const juce::String& display, const juce::File& home, const juce::StringArray& steps)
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
} // namespace viewhostrun
