// The live displays beside a running audio thread: one thread renders (notes, block order and
// monitor changes, now and then a new preparation as a host does between runs) while this
// test's message thread runs the displays' timer callbacks and paints them. Meant for
// ThreadSanitizer (scripts/sanitize.sh tsan); in a plain build it checks that both sides go on.

#include "DisplayTestHelpers.h"

#include "ui/displays/BufferVisualiserComponent.h"
#include "ui/displays/VoiceMeter.h"
#include "ui/displays/XYScopeComponent.h"

#include <chrono>
#include <numeric>
#include <random>
#include <thread>

using namespace editortest;

namespace
{
struct DisplayConcurrency : EditorTest
{
};
} // namespace

TEST_F (DisplayConcurrency, CaptureViewXYScopeAndVoiceMeterPollWhileAudioRenders)
{
    using Clock = std::chrono::steady_clock;
    useTheme (Theme::dark);

    LiveProcessor live;
    auto& p = live.processor;
    TestWav file (2, 0.5, [] (int c, int i) { return 0.4f * std::sin ((float) i * (c == 0 ? 0.02f : 0.031f)); });
    ASSERT_TRUE (file.ok);
    ASSERT_TRUE (p.loadWavFile (file.file()));
    setParam (p, ParamId::inputMode, 4.0f);
    setParam (p, ParamId::loopSize, 90.0f);
    setParam (p, ParamId::loopScrub, 0.3f);
    setParam (p, ParamId::reverseProb, 0.5f);
    setParam (p, ParamId::readReach, 6.0f);
    live.prepare();
    live.render (0.5);

    BufferVisualiserComponent capture (p);
    capture.setSize (1184, 96);
    capture.thumbnail = &p.thumbnail;
    capture.wavName = p.wavName.get();
    XYScopeComponent scope (p);
    scope.setSize (128, 72);
    scope.setVisible (true);
    VoiceMeter meter (p);
    meter.setSize (168, 20);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio (
        [&]
        {
            std::mt19937 rng (77);
            juce::AudioBuffer<float> buffer (2, LiveProcessor::blockFrames);
            auto* monitor = p.apvts.getParameter (ParamId::monitorPoint);
            int gen[5] { 0, 1, 2, 3, 4 };
            int out[2] { 0, 1 };

            for (int b = 0; ! stop.load() || b < 200; ++b)
            {
                juce::MidiBuffer midi;
                if (b % 7 == 0)
                    midi.addEvent (
                        juce::MidiMessage::noteOn (1, 40 + (int) (rng() % 40), (juce::uint8) (30 + rng() % 97)),
                        (int) (rng() % LiveProcessor::blockFrames));
                if (b % 11 == 0)
                    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

                if (b % 23 == 0)
                {
                    std::shuffle (std::begin (gen), std::end (gen), rng);
                    std::swap (out[0], out[1]);
                    p.requestedGenOrder.store (BrimvatAudioProcessor::orderToCode (gen, 5));
                    p.requestedOutOrder.store (BrimvatAudioProcessor::orderToCode (out, 2));
                }
                if (b % 31 == 0)
                    monitor->setValueNotifyingHost ((float) (rng() % 8) / 7.0f);

                // A host prepares again between runs, never during one: the capture buffer is
                // resized under its lock while the view may be reading it.
                if (b % 300 == 299)
                    p.prepareToPlay (b % 600 == 299 ? 44100.0 : LiveProcessor::rate, LiveProcessor::blockFrames);

                buffer.clear();
                p.processBlock (buffer, midi);
                blocks.fetch_add (1);
            }
        });

    int ticks = 0;
    const auto end = Clock::now() + std::chrono::milliseconds (1500);
    while (Clock::now() < end || ticks < 20)
    {
        timerOf (capture).timerCallback();
        timerOf (scope).timerCallback();
        timerOf (meter).timerCallback();

        const float scale = ticks % 2 == 0 ? 1.0f : 2.0f;
        renderComponent (capture, scale);
        renderComponent (scope, scale);
        renderComponent (meter, scale);
        runMessageLoopFor (1); // the components' own timers and JUCE's messages
        ++ticks;
    }

    stop.store (true);
    audio.join();

    // The audio thread may have stopped just after a prepare emptied the capture buffer: a few
    // more blocks record enough for the view to show, whenever the threads happened to stop.
    {
        juce::AudioBuffer<float> buffer (2, LiveProcessor::blockFrames);
        juce::MidiBuffer none;
        for (int b = 0; b < 16; ++b)
        {
            buffer.clear();
            p.processBlock (buffer, none);
        }
        timerOf (capture).timerCallback();
    }

    EXPECT_GE (blocks.load(), 200);
    EXPECT_GE (ticks, 20);
    EXPECT_GT (capture.getFilledColumns(), 0);
    EXPECT_TRUE (std::isfinite (scope.getRange()));
}
