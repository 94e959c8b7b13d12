#include "FontWarmUp.h"

#include "BrimFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

BackgroundWarmUp::BackgroundWarmUp (Work workIn)
    : work (std::move (workIn))
{
}

BackgroundWarmUp::~BackgroundWarmUp()
{
    stop = true;

    if (thread.joinable())
        thread.join();
}

std::shared_ptr<void> BackgroundWarmUp::hold()
{
    std::thread ended;
    {
        const std::scoped_lock lock (mutex);
        ++holders;

        ended = startIfDueLocked();
    }

    if (ended.joinable())
        ended.join();

    return std::shared_ptr<void> (this, [] (BackgroundWarmUp* warmUp) { warmUp->release(); });
}

void BackgroundWarmUp::release()
{
    std::thread last;
    {
        const std::scoped_lock lock (mutex);

        if (--holders > 0)
            return;

        stop = true;
        last = std::move (thread);
    }

    if (last.joinable())
        last.join();

    // A holder that came while the thread was being joined found it still running and started
    // nothing: it gets its run now.
    std::thread ended;
    {
        const std::scoped_lock lock (mutex);
        if (holders > 0)
            ended = startIfDueLocked();
    }

    if (ended.joinable())
        ended.join();
}

std::thread BackgroundWarmUp::startIfDueLocked()
{
    if (running || finished || gateClosed)
        return {};

    auto ended = std::move (thread); // a run stopped earlier, already out of its work
    stop = false;
    running = true;
    ++runsStarted;
    thread = std::thread ([this] { run(); });
    return ended;
}

void BackgroundWarmUp::run()
{
    work (stop);

    const std::scoped_lock lock (mutex);
    running = false;
    finished = ! stop.load();
    changed.notify_all();
}

void BackgroundWarmUp::waitUntilIdle()
{
    std::thread ended;
    {
        std::unique_lock lock (mutex);
        gateClosed = true;
        stop = true;
        changed.wait (lock, [this] { return ! running; });
        ended = std::move (thread);
    }

    if (ended.joinable())
        ended.join();
}

bool BackgroundWarmUp::waitForEnd()
{
    std::unique_lock lock (mutex);
    changed.wait (lock, [this] { return ! running; });
    return finished;
}

bool BackgroundWarmUp::isRunning() const
{
    const std::scoped_lock lock (mutex);
    return running;
}

int BackgroundWarmUp::starts() const
{
    const std::scoped_lock lock (mutex);
    return runsStarted;
}

bool BackgroundWarmUp::hasFinished() const
{
    const std::scoped_lock lock (mutex);
    return finished;
}

bool BackgroundWarmUp::gateIsClosed() const
{
    const std::scoped_lock lock (mutex);
    return gateClosed;
}

namespace fontwarmup
{
BackgroundWarmUp& process()
{
    static BackgroundWarmUp warmUp (warmFonts);
    return warmUp;
}

std::shared_ptr<void> start()
{
#if JUCE_LINUX || JUCE_BSD
    return process().hold();
#else
    // Elsewhere the system's font service answers JUCE's first typeface without a scan of the
    // font files, and making typefaces off the message thread has not been tried there.
    return {};
#endif
}

void finishBeforeFontsAreUsed()
{
    auto& warmUp = process();

#if JUCE_LINUX || JUCE_BSD
    if (! warmUp.gateIsClosed())
    {
        // The first editor needs both, and neither waits for the other: the desktop (an X
        // connection, the displays, a gsettings process) uses no fonts.
        const auto holder = warmUp.hold();
        juce::Desktop::getInstance().getDisplays();
        warmUp.waitForEnd();
    }
#endif

    warmUp.waitUntilIdle();
}

void warmFonts (const std::atomic<bool>& stop)
{
    // The typefaces are asked of the platform directly, not through JUCE's typeface cache, which
    // asks the default look and feel once any look and feel exists: that is the message
    // thread's, and making it here would make the desktop too. The editor still makes its own
    // typeface objects (cheap); what it finds done is the font list and fontconfig's set-up.
    const juce::Font fonts[] = { BrimFonts::poster (12.0f), BrimFonts::lcd (12.0f), BrimFonts::bold (12.0f),
                                 BrimFonts::regular (12.0f) };

    juce::Typeface::Ptr typeface;
    for (const auto& font : fonts)
    {
        if (stop)
            return;

        if (auto made = juce::Font::getDefaultTypefaceForFont (font))
            typeface = made;
    }

    // One line laid out in a typeface held here (so no cache and no look and feel are asked):
    // JUCE unpacks its table of Unicode properties (4 MB) with the first text it shapes in the
    // process, a fifth of an editor's first opening. Shaping leaves the process's locale alone
    // (scripts/juce-patches/0021).
    if (typeface != nullptr && ! stop)
        juce::GlyphArrangement::getStringWidth (juce::Font (juce::FontOptions (typeface).withHeight (12.0f)),
                                                "Brimvatter");
}
} // namespace fontwarmup
