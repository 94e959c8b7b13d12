#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/** Work run once on a thread of its own, ahead of the thread that would otherwise do it, and
    kept apart from it: a caller about to do the same kind of work first calls waitUntilIdle(),
    which asks the work to stop at its next check, waits for its thread to end, and closes the
    gate for good, so the work never runs beside that caller afterwards.

    The work runs while someone holds it (hold()): the first holder starts it unless it has
    finished already or the gate is closed; the last holder to let go asks it to stop and joins
    its thread, so no thread outlives the holders. Work stopped that way before its end starts
    again with the next holder. Every member may be called from any thread. */
class BackgroundWarmUp
{
public:
    /** The work; it returns early once stop reads true (it is asked between its steps). */
    using Work = std::function<void (const std::atomic<bool>& stop)>;

    explicit BackgroundWarmUp (Work work);
    /** Asks the work to stop and joins its thread if a holder was never let go. */
    ~BackgroundWarmUp();

    /** Keeps the work going (or starts it) while the returned handle lives. */
    [[nodiscard]] std::shared_ptr<void> hold();

    /** Returns once no work runs, after asking it to stop; from then on it never starts again. */
    void waitUntilIdle();

    bool isRunning() const;
    /** How many runs have begun so far. */
    int starts() const;
    /** The work has run to its end (not stopped early). */
    bool hasFinished() const;
    /** waitUntilIdle() has been called: the work never starts again. */
    bool gateIsClosed() const;

    /** Waits, without closing the gate, until the work has run to its end or no longer runs;
        true if it ran to its end. For a caller that wants the finished work, not the gate. */
    bool waitForEnd();

private:
    void release();
    void run();
    /** Starts a run unless one runs, one has finished or the gate is closed; returns the thread
        of an earlier run, ended, for the caller to join once the lock is let go. */
    std::thread startIfDueLocked();

    const Work work;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    std::atomic<bool> stop { false };
    int holders = 0, runsStarted = 0;
    bool running = false, finished = false, gateClosed = false;
};

/** The process's warm-up of the interface's fonts. On Linux the first typeface JUCE makes
    opens every font file in fontconfig's folders (hundreds of milliseconds, and a few MB that
    stay). Only a process that shows an editor needs that, so nothing starts it before an editor
    is wanted: a host that scans plug-ins or renders headless never pays for it. The first
    editor's creation runs it on its thread while the message thread makes JUCE's desktop (which
    uses no fonts), and the Standalone, which always shows its window, starts it at launch.

    JUCE's font list has no lock, so nothing may use fonts beside the warm-up's thread: every
    path of this module that uses fonts on the message thread while no editor has been made
    yet (the editor's creation, the Standalone's window) calls finishBeforeFontsAreUsed() first,
    and once one has, the warm-up never runs again. */
namespace fontwarmup
{
/** Starts the warm-up unless it has run or fonts have been used; the handle keeps it going.
    For a caller that will use fonts a while later. Linux only (elsewhere a null handle): the
    scan it saves is JUCE's font list there. */
[[nodiscard]] std::shared_ptr<void> start();

/** Call on the message thread before using fonts there: runs the warm-up to its end (starting
    it unless it has run) while this thread makes JUCE's desktop, then closes the gate. Returns
    at once when the gate is closed already. */
void finishBeforeFontsAreUsed();

/** The process's warm-up itself (tests and benchmarks look at it). */
BackgroundWarmUp& process();

/** The work: makes the interface's typefaces and lays out one line in one of them, which
    unpacks JUCE's Unicode tables. Touches neither the desktop, a look and feel nor the
    process's locale. */
void warmFonts (const std::atomic<bool>& stop);
} // namespace fontwarmup
