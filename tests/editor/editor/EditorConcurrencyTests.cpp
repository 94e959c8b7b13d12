// The whole editor beside a running audio thread and a host thread: audio renders with notes,
// the arpeggiator switched on and off, the monitor point moved and block orders requested
// (LiveAudio); a host thread saves and restores states (block orders, preset path, file name),
// selects programs and imports a file; and the message thread polls and paints the editor with
// its displays' timers running and the arpeggiator and help overlays open in turn, imports a
// file, switches the source and the monitor point. Meant for ThreadSanitizer
// (scripts/sanitize.sh tsan); in a plain build it checks that all three go on.

#include "EditorWindowTestHelpers.h"
#include "LiveAudio.h"
#include "processor/FactoryPresets.h"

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
    ASSERT_TRUE (BrimColours::motion); // nothing stored: motion on, the help overlay animates

    std::atomic<bool> stop { false };
    std::atomic<int> hostCalls { 0 };
    LiveAudio audio (processor);

    std::thread host (
        [&]
        {
            std::mt19937 rng (5);
            while (! stop.load())
            {
                switch (rng() % 4)
                {
                    case 0: processor.setCurrentProgram ((int) (rng() % getFactoryPresets().size())); break;
                    case 1: processor.setStateInformation (savedState.getData(), (int) savedState.getSize()); break;
                    case 2:
                    {
                        juce::MemoryBlock state;
                        processor.getStateInformation (state);
                        break;
                    }
                    default: processor.tryLoadWavFile (wav.file()); break;
                }
                hostCalls.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::milliseconds (15));
            }
        });

    auto* source = withTooltip<juce::ComboBox> (editor, "Sound recorded");
    auto* echoPill = childrenOfType<ListenButton> (editor)[2];
    auto* arpButton = buttonWithText<juce::TextButton> (editor, "Arp");
    auto* infoButton = buttonWithText<juce::TextButton> (editor, "Info");
    ASSERT_NE (arpButton, nullptr);
    ASSERT_NE (infoButton, nullptr);

    // At least a second and 60 ticks (a sanitizer's build runs many times slower), and on until
    // the audio and host threads have done some work each, however busy the machine: only a
    // thread that hangs ends that wait, after patienceMs. The first third of the ticks runs with
    // the arpeggiator overlay open, the second with the help overlay.
    int ticks = 0;
    const auto end = Clock::now() + std::chrono::milliseconds (1000);
    const auto giveUp = Clock::now() + std::chrono::milliseconds (patienceMs);
    const auto othersWorked = [&] { return audio.blocks.load() > 20 && hostCalls.load() > 5; };
    while (ticks < 60 || Clock::now() < end || (! othersWorked() && Clock::now() < giveUp))
    {
        if (ticks == 0)
            arpButton->onClick();
        if (ticks == 20)
        {
            editor.getArpOverlay().close();
            infoButton->onClick();
        }
        if (ticks == 40)
            editor.getInfoOverlay().close();

        pollOnce (editor);
        runMessageLoopFor (5); // the displays' and overlays' timers and the editor's poll
        if (ticks % 5 == 0)
            renderComponent (editor, ticks % 10 == 0 ? 0.5f : 1.0f);
        if (ticks % 7 == 0)
            editor.filesDropped ({ wav.file().getFullPathName() }, 300, 120);
        if (ticks % 3 == 0)
            source->setSelectedId (1 + ticks % 10, juce::sendNotificationSync);
        if (ticks % 4 == 0)
            echoPill->onClick();
        ++ticks;
    }

    stop.store (true);
    audio.stop();
    host.join();

    EXPECT_GT (audio.blocks.load(), 20);
    EXPECT_GT (hostCalls.load(), 5);
    EXPECT_TRUE (dialogs->dialogs.empty()) << dialogs->dialogs.front().message;
}
