// The work run ahead of the first editor on a thread of its own: when it starts, that it runs once,
// that the last holder stops and joins it, and that a caller about to use fonts waits for it and
// keeps it from ever running beside it again. Scripted work that the test lets go on by hand
// shows each step; the process's own warm-up is checked with processors made as a host's
// wrapper makes them: none of them starts it, the first editor does. Meant for ThreadSanitizer
// too (scripts/sanitize.sh tsan).

#include "EditorTestHelpers.h"
#include "TemporaryHome.h"

#include "processor/BrimvatAudioProcessor.h"
#include "ui/look/FontWarmUp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
/** Work that counts its runs, says when it has begun, and then goes on only when the test lets
    it (finishing) or the warm-up asks it to stop. */
struct ScriptedWork
{
    std::atomic<int> runs { 0 };
    std::atomic<bool> begun { false }, letFinish { false }, sawStop { false };

    BackgroundWarmUp::Work work()
    {
        return [this] (const std::atomic<bool>& stop)
        {
            ++runs;
            begun = true;
            while (! letFinish && ! stop)
                std::this_thread::yield();
            sawStop = stop.load();
        };
    }

    void waitUntilBegun()
    {
        while (! begun)
            std::this_thread::yield();
        begun = false;
    }
};
} // namespace

TEST (BackgroundWarmUp, RunsOnceWhileHeldAndTheLastHolderStopsAndJoinsIt)
{
    ScriptedWork script;
    BackgroundWarmUp warmUp (script.work());
    EXPECT_FALSE (warmUp.isRunning()) << "nothing runs before a holder";

    auto first = warmUp.hold();
    script.waitUntilBegun();
    auto second = warmUp.hold();
    EXPECT_TRUE (warmUp.isRunning());

    first.reset();
    EXPECT_TRUE (warmUp.isRunning()) << "one holder left: the work goes on";
    EXPECT_FALSE (script.sawStop);

    second.reset(); // returns once the thread is joined
    EXPECT_FALSE (warmUp.isRunning());
    EXPECT_TRUE (script.sawStop);
    EXPECT_FALSE (warmUp.hasFinished()) << "stopped before its end";
    EXPECT_EQ (script.runs, 1);

    // Stopped before its end, it starts again with the next holder and may now finish.
    auto third = warmUp.hold();
    script.waitUntilBegun();
    script.letFinish = true;
    EXPECT_TRUE (warmUp.waitForEnd());
    EXPECT_TRUE (warmUp.hasFinished());
    EXPECT_EQ (script.runs, 2);
    third.reset();

    // Finished, it never runs again.
    auto fourth = warmUp.hold();
    EXPECT_FALSE (warmUp.isRunning());
    fourth.reset();
    EXPECT_EQ (script.runs, 2);
}

TEST (BackgroundWarmUp, WaitingCallerStopsTheWorkAndKeepsItFromRunningAgain)
{
    ScriptedWork script;
    BackgroundWarmUp warmUp (script.work());

    // Waiting with nothing running returns at once and closes the gate all the same.
    {
        ScriptedWork idleScript;
        BackgroundWarmUp idle (idleScript.work());
        idle.waitUntilIdle();
        auto holder = idle.hold();
        EXPECT_FALSE (idle.isRunning());
        EXPECT_EQ (idleScript.runs, 0);
    }

    auto holder = warmUp.hold();
    script.waitUntilBegun();

    // A second thread (as a second window would) waits beside the first.
    std::thread other ([&] { warmUp.waitUntilIdle(); });
    warmUp.waitUntilIdle();
    other.join();
    EXPECT_FALSE (warmUp.isRunning());
    EXPECT_TRUE (script.sawStop) << "asked to stop, not waited out";

    // Fonts are in use now: a later holder (a second instance) starts nothing.
    auto later = warmUp.hold();
    EXPECT_FALSE (warmUp.isRunning());
    later.reset();
    holder.reset();
    EXPECT_EQ (script.runs, 1);
}

TEST (BackgroundWarmUp, HoldersComingAndGoingFromManyThreadsLeaveNoThreadBehind)
{
    ScriptedWork script;
    script.letFinish = true;
    BackgroundWarmUp warmUp (script.work());

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [&]
            {
                for (int i = 0; i < 50; ++i)
                    auto holder = warmUp.hold();
            });
    for (auto& thread : threads)
        thread.join();

    EXPECT_FALSE (warmUp.isRunning());
    EXPECT_GE (script.runs, 1);

    // Whatever the last holders stopped, one more holder sees it to its end, and that is all.
    {
        auto holder = warmUp.hold();
        EXPECT_TRUE (warmUp.waitForEnd());
    }
    const int runs = script.runs;
    auto holder = warmUp.hold();
    EXPECT_FALSE (warmUp.isRunning());
    EXPECT_EQ (script.runs, runs);
}

namespace
{
/** A processor made as a host's wrapper makes it, and activated unless the host only scans. */
std::unique_ptr<BrimvatAudioProcessor> makeAsPlugin (bool activated = true)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<BrimvatAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    if (activated)
        processor->prepareToPlay (48000.0, 512);
    return processor;
}

/** A few blocks with a chord, as a headless render plays them. */
void render (BrimvatAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int key : { 48, 55, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);

    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
    }
}
} // namespace

// Each case below needs a process whose fonts nobody has used yet (ctest runs each test in a
// process of its own); in a process where they were, no warm-up may start, which is checked
// instead.
TEST (FontWarmUp, NoInstanceStartsItUntilAnEditorIsWanted)
{
    const editortest::TemporaryHome home;
    auto& warmUp = fontwarmup::process();
    const auto startsBefore = warmUp.starts();

    // Headless use, a host scanning plug-ins, and a render that activates, plays and lets go
    // of its instance: none of them ever opens an editor, so none pays for its fonts.
    {
        BrimvatAudioProcessor headless;
        headless.prepareToPlay (48000.0, 512);
        render (headless);
    }
    makeAsPlugin (false).reset();
    {
        auto rendered = makeAsPlugin();
        render (*rendered);
        rendered->releaseResources();
        rendered->prepareToPlay (44100.0, 256);
        render (*rendered);
    }
    auto kept = makeAsPlugin();
    render (*kept);
    EXPECT_EQ (warmUp.starts(), startsBefore) << "a warm-up began without an editor";
    EXPECT_FALSE (warmUp.isRunning());

    if (warmUp.gateIsClosed())
        GTEST_SKIP() << "fonts were used earlier in this process";

    // The first editor has the fonts made on the warm-up's thread, to their end, before it is
    // built; from then on the warm-up never runs again.
    std::unique_ptr<juce::AudioProcessorEditor> editor (kept->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (warmUp.isRunning());
    EXPECT_TRUE (warmUp.gateIsClosed());
#if JUCE_LINUX || JUCE_BSD
    EXPECT_EQ (warmUp.starts(), startsBefore + 1);
    EXPECT_TRUE (warmUp.hasFinished());
#endif

    auto later = makeAsPlugin();
    std::unique_ptr<juce::AudioProcessorEditor> second (later->createEditorIfNeeded());
    EXPECT_FALSE (warmUp.isRunning());
    EXPECT_EQ (warmUp.starts(), startsBefore + (warmUp.hasFinished() ? 1 : 0)) << "done once for the process";

    later->editorBeingDeleted (second.get());
    kept->editorBeingDeleted (editor.get());
}

TEST (FontWarmUp, EditorWantedWhileAWarmUpRunsWaitsForItsEnd)
{
    const editortest::TemporaryHome home;
    auto& warmUp = fontwarmup::process();

    // As the Standalone does: a warm-up started ahead of the window, and instances beside it.
    const bool fresh = ! warmUp.gateIsClosed();
    auto early = fontwarmup::start();
    auto first = makeAsPlugin();
    auto second = makeAsPlugin();
    std::unique_ptr<juce::AudioProcessorEditor> editor (first->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (warmUp.isRunning());
    EXPECT_TRUE (warmUp.gateIsClosed());
#if JUCE_LINUX || JUCE_BSD
    if (fresh)
    {
        EXPECT_TRUE (warmUp.hasFinished()) << "waited for, not cut short";
    }
#endif
    early.reset();

    editor->setSize (1200, 800);
    EXPECT_FALSE (editortest::renderComponent (*editor).isNull());

    const auto starts = warmUp.starts();
    auto third = makeAsPlugin();
    auto another = fontwarmup::start();
    EXPECT_FALSE (warmUp.isRunning()) << "fonts are in use: no warm-up beside the open editor";
    EXPECT_EQ (warmUp.starts(), starts);

    first->editorBeingDeleted (editor.get());
}
