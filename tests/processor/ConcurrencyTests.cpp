// The processor under concurrent use: one thread renders while the others do what hosts,
// the editor and the displays do at the same time. Meant to run under ThreadSanitizer
// (scripts/sanitize.sh); in a plain build it still checks that the sound stays finite.
#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double rate = 48000.0;
constexpr int blockFrames = 256;
constexpr int maxBlocks = (int) (4.0 * rate) / blockFrames;   // four seconds of audio at most
constexpr int minBlocks = 64;                                 // rendered however slow the build
constexpr auto wallBudget = std::chrono::milliseconds (2500); // after the minimum, stop at this
constexpr auto patience = std::chrono::seconds (60);          // only a worker that hangs takes this long

/** Counts values a display would draw that are not finite. */
struct FiniteCheck
{
    void operator() (double v) noexcept { bad += std::isfinite (v) ? 0 : 1; }
    int bad = 0;
};

/** The capture view's copy: counters and a slice of samples behind the write head, under the
    capture lock (against resizing; the audio thread never takes it). */
void copyCaptureView (BrimvatAudioProcessor& p, FiniteCheck& check)
{
    const auto& capture = p.captureBuffer;
    const juce::ScopedLock sl (capture.lock);
    const int length = capture.length;
    const int writePos = capture.writePosForDisplay();
    check (capture.filledForDisplay());

    if (length > 0)
    {
        float slice[2][512];
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                slice[ch][i] = capture.sampleForDisplay (ch, (writePos - 512 + i + length) % length);

        for (int i = 0; i < 512; i += 8)
            check (slice[0][i] + slice[1][i]);
    }
}

/** What the displays read, the way they read it: the capture view above, the rest through
    atomics, getters and the strings' own locks. */
void readLikeTheDisplays (BrimvatAudioProcessor& p, FiniteCheck& check)
{
    copyCaptureView (p, check);

    // The signal path view's scope rings and the XY scope's source rings, copied whole.
    for (auto& scope : p.scopes)
    {
        const auto index = scope.writeIndex.load (std::memory_order_relaxed);
        const auto ring = scope.ring;
        check (ring[(size_t) (index & 255)]);
    }

    const auto k = p.xyRingIndex.load (std::memory_order_relaxed);
    const auto l = p.xyRingL;
    const auto r = p.xyRingR;
    for (int i = 0; i < 64; ++i)
    {
        const auto slot = (size_t) ((k - 1 - i) & 2047);
        check (l[slot]);
        check (r[slot]);
    }

    for (auto& scope : p.scopes)
    {
        check (scope.rms.load (std::memory_order_relaxed));
        check (scope.peak.load (std::memory_order_relaxed));
    }

    for (const auto& v : p.voices)
    {
        if (! v.active.get())
            continue;

        check (v.rate.get());
        check (v.readPos.get());
        check (v.gain.get());
        check (v.env.get());
        check (v.loopStart.get());
        check (v.loopSize.get());
        check (v.loopLength.get());
        check (v.scrubRange.get());
        check (v.scrubPhase.get());
        check ((double) v.age.get() + v.state.get());
    }

    int notes = p.activeVoiceCount.load();
    for (const auto& n : p.voiceNotes)
        notes += n.load (std::memory_order_relaxed);
    check (notes);

    const auto view = p.getResonatorView();
    for (int i = 0; i < view.count; ++i)
        check (view.ratios[(size_t) i] + view.levels[(size_t) i]);

    check (p.detectedNote.load());
    check (p.detectedClarity.load());

    for (auto& lane : p.arp.lanePos)
        check (lane.load());
    const int count = p.arp.displayNoteCount.load();
    for (int i = 0; i < juce::jlimit (0, 16, count); ++i)
        check (p.arp.displayNotes[(size_t) i].load());
    for (auto& step : p.arp.steps)
        check (step.velocity.load() + step.chance.load() + step.ratchet.load() + (step.on.load() ? 1 : 0));

    check (p.stutter.triggerCount.load());
    check (p.previewActive.load() ? 1 : 0);

    const auto text = p.presetPath.get() + p.wavName.get() + p.wavPath.get() + p.getCurrentPresetName();
    check (text.length());

    // The capture view's file overlay.
    const auto seconds = p.thumbnail.getTotalLength();
    check (seconds + (double) p.thumbnail.getNumSamplesFinished());
    if (seconds > 0.0)
    {
        juce::Image image (juce::Image::ARGB, 64, 24, true);
        juce::Graphics g (image);
        p.thumbnail.drawChannels (g, image.getBounds(), 0.0, seconds, 1.0f);
    }
}
} // namespace

TEST (Concurrency, RendersFiniteSoundWhileHostEditorAndDisplaysActAtOnce)
{
    // A message manager, so that one worker can be the message thread the editor runs on.
    juce::ScopedJuceInitialiser_GUI juceInit;
    TempSineWav wav;
    ASSERT_TRUE (wav.ok);

    BrimvatAudioProcessor p;
    setParam (p, ParamId::keyGate, 0.0f); // the source runs without a held key, so the capture fills
    p.setRateAndBufferSizeDetails (rate, blockFrames);
    p.prepareToPlay (rate, blockFrames);

    juce::MemoryBlock initialState;
    p.getStateInformation (initialState);

    std::atomic<bool> stop { false };
    std::atomic<int> ready { 0 };
    std::atomic<int> workersThatActed { 0 };

    // Each worker repeats its action until the renderer is done.
    struct Worker
    {
        const char* name;
        std::function<void (std::mt19937&)> action;
        int iterations = 0;
    };

    FiniteCheck displayCheck;
    std::vector<Worker> workers;

    workers.push_back ({ "parameters", [&p] (std::mt19937& rng)
                         {
                             const auto& params = p.getParameters();
                             std::uniform_int_distribution<int> pick (0, params.size() - 1);
                             std::uniform_real_distribution<float> value (0.0f, 1.0f);
                             for (int i = 0; i < 8; ++i)
                                 params[pick (rng)]->setValueNotifyingHost (value (rng));
                         } });

    workers.push_back ({ "state", [&p, &initialState] (std::mt19937& rng)
                         {
                             juce::MemoryBlock saved;
                             p.getStateInformation (saved);
                             if (std::uniform_int_distribution<int> (0, 3) (rng) == 0)
                                 p.setStateInformation (initialState.getData(), (int) initialState.getSize());
                             else
                                 p.setStateInformation (saved.getData(), (int) saved.getSize());
                         } });

    workers.push_back ({ "programs", [&p] (std::mt19937& rng)
                         {
                             p.setCurrentProgram (std::uniform_int_distribution<int> (0, p.getNumPrograms() - 1) (rng));
                             p.getProgramName (p.getCurrentProgram());
                         } });

    // What a state restore does on a host thread when the stored file differs from the current one.
    workers.push_back ({ "host-thread import", [&p, &wav] (std::mt19937&) { p.loadWavFile (wav.file()); } });

    workers.push_back ({ "orders and preview", [&p] (std::mt19937& rng)
                         {
                             int gen[5];
                             std::iota (std::begin (gen), std::end (gen), 0);
                             std::shuffle (std::begin (gen), std::end (gen), rng);
                             int out[2] { 0, 1 };
                             if (rng() & 1u)
                                 std::swap (out[0], out[1]);

                             p.requestedGenOrder.store (BrimvatAudioProcessor::orderToCode (gen, 5));
                             p.requestedOutOrder.store (BrimvatAudioProcessor::orderToCode (out, 2));

                             if (rng() & 1u)
                                 p.previewStartRequest.store (true);
                             else
                                 p.previewStopRequest.store (true);
                         } });

    // The editor's thread: the displays' timers, now and then an import.
    workers.push_back ({ "message thread", [&p, &wav, &displayCheck, tick = 0] (std::mt19937&) mutable
                         {
                             if (tick++ == 0)
                                 juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

                             if (tick % 32 == 0)
                                 p.loadWavFile (wav.file());

                             readLikeTheDisplays (p, displayCheck);
                         } });

    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers.size(); ++w)
    {
        threads.emplace_back (
            [&, w]
            {
                std::mt19937 rng (1234u + (unsigned) w);
                ready.fetch_add (1);
                while (! stop.load())
                {
                    workers[w].action (rng);
                    if (++workers[w].iterations == 1)
                        workersThatActed.fetch_add (1);
                    // A breath between actions, so that on two cores the renderer still gets its share.
                    std::this_thread::sleep_for (std::chrono::microseconds (100));
                }
            });
    }

    // The audio thread: notes come and go while it renders.
    int blocks = 0;
    int nonFiniteSamples = 0;
    float peak = 0.0f;
    std::thread renderer (
        [&]
        {
            while (ready.load() < (int) workers.size())
                std::this_thread::yield();

            std::mt19937 rng (99u);
            juce::AudioBuffer<float> buffer (2, blockFrames);
            juce::MidiBuffer midi;
            int heldKey = -1;
            const auto start = Clock::now();

            for (;; ++blocks)
            {
                // The minimum: every worker has acted while it rendered, however busy the machine.
                // Only a worker that hangs ends the run without it, and fails below.
                const auto elapsed = Clock::now() - start;
                const bool enough = blocks >= minBlocks && workersThatActed.load() == (int) workers.size();
                if ((enough && (blocks >= maxBlocks || elapsed > wallBudget)) || elapsed > patience)
                    break;

                midi.clear();
                if (blocks % 6 == 0)
                {
                    if (heldKey >= 0)
                        midi.addEvent (juce::MidiMessage::noteOff (1, heldKey), 3);
                    heldKey = std::uniform_int_distribution<int> (36, 84) (rng);
                    midi.addEvent (juce::MidiMessage::noteOn (1, heldKey, (juce::uint8) (40 + rng() % 88)),
                                   17 + blocks % 200);
                }

                buffer.clear();
                p.processBlock (buffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockFrames; ++i)
                    {
                        const float s = buffer.getSample (ch, i);
                        nonFiniteSamples += std::isfinite (s) ? 0 : 1;
                        peak = std::max (peak, std::abs (s));
                    }
            }

            stop.store (true);
        });

    renderer.join();
    for (auto& t : threads)
        t.join();

    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    EXPECT_GE (blocks, minBlocks);
    EXPECT_EQ (nonFiniteSamples, 0);
    EXPECT_LE (peak, 1.0f);
    EXPECT_EQ (displayCheck.bad, 0) << "display values that are not finite";

    for (const auto& w : workers)
        EXPECT_GT (w.iterations, 0) << w.name << " never ran while the audio rendered";

    // An import on the message thread shows the file in the thumbnail at once.
    ASSERT_TRUE (p.loadWavFile (wav.file()));
    EXPECT_NEAR (p.thumbnail.getTotalLength(), 0.1, 1.0e-9);
}
