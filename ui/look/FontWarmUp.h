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
    int holders = 0;
    bool running = false, finished = false, gateClosed = false;
};

/** The process's warm-up of the interface's fonts. On Linux the first typeface JUCE makes
    opens every font file in fontconfig's folders (hundreds of milliseconds). A plug-in
    instance inside a host holds this warm-up from its construction, so that the first
    editor, opened a while later, finds that work done.

    JUCE's font list has no lock, so nothing may use fonts beside the warm-up's thread: every
    path of this module that uses fonts on the message thread while no editor has been made
    yet (the editor's creation, the Standalone's window) calls waitUntilIdle() first, and once
    one has, the warm-up never runs again. */
namespace fontwarmup
{
/** Starts the warm-up unless it has run or fonts have been used; the handle keeps it going.
    Linux only (elsewhere a null handle): the scan it saves is JUCE's font list there. */
[[nodiscard]] std::shared_ptr<void> start();

/** Call before using fonts on the message thread. */
void waitUntilIdle();

/** The process's warm-up itself (tests and benchmarks look at it). */
BackgroundWarmUp& process();

/** The work: makes the interface's typefaces. Touches neither the desktop, a look and feel
    nor the process's locale. */
void warmFonts (const std::atomic<bool>& stop);
} // namespace fontwarmup
