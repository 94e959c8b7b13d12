// The whole editor beside a running audio thread and a host thread: audio renders with notes
// while a host thread selects programs and restores states (block orders, preset path, file
// name), and the message thread polls and paints the editor, imports a file, switches the
// source and the monitor point. Meant for ThreadSanitizer (scripts/sanitize.sh tsan); in a
// plain build it checks that all three go on.

#include "EditorWindowTestHelpers.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using namespace editortest;

using EditorConcurrency = EditorWindowTest;

TEST_F (EditorConcurrency, PollsPaintsAndImportsWhileAudioAndHostThreadsRun)
{
    using Clock = std::chrono::steady_clock;
    editorscene::play (processor, 12, 0.5);
    TempSineWav wav;
    ASSERT_TRUE (wav.ok);

    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);
    auto& editor = open();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, hostCalls { 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, editorscene::blockFrames);
            int n = 0;
            while (! stop.load())
            {
                juce::MidiBuffer midi;
                if (n++ % 20 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 24, (juce::uint8) 100), 0);
                buffer.clear();
                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);
            }
        });

    std::thread host (
        [&]
        {
            std::mt19937 rng (5);
            while (! stop.load())
            {
                if (rng() % 2 == 0)
                    processor.setCurrentProgram ((int) (rng() % 22));
                else
                    processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
                hostCalls.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::milliseconds (15));
            }
        });

    auto* source = withTooltip<juce::ComboBox> (editor, "Sound recorded");
    auto* echoPill = childrenOfType<ListenButton> (editor)[2];
    // At least a second and 30 ticks: a sanitizer's build runs many times slower.
    int ticks = 0;
    const auto end = Clock::now() + std::chrono::milliseconds (1000);
    while (ticks < 30 || Clock::now() < end)
    {
        pollOnce (editor);
        runMessageLoopFor (5); // the displays' timers and the attachments' updates
        if (ticks % 10 == 0)
            renderComponent (editor, 0.5f);
        if (ticks % 7 == 0)
            editor.filesDropped ({ wav.file().getFullPathName() }, 300, 120);
        if (ticks % 3 == 0)
            source->setSelectedId (1 + ticks % 10, juce::sendNotificationSync);
        if (ticks % 4 == 0)
            echoPill->onClick();
        ++ticks;
    }

    stop.store (true);
    audio.join();
    host.join();

    EXPECT_GT (blocks.load(), 20);
    EXPECT_GT (hostCalls.load(), 5);
    EXPECT_TRUE (dialogs->dialogs.empty()) << dialogs->dialogs.front().message;
}
