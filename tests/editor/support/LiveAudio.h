#pragma once

// An audio thread for the tests of the editor beside a playing processor: it renders 10 ms
// blocks, back to back or each when its time comes as a sound card asks for them, striking
// and releasing notes, and now and then does what a host's
// automation and the user's order changes do on the audio side: switches the arpeggiator,
// moves the monitor point and requests new block orders. Runs until destroyed or stopped.

#include "processor/BrimvatAudioProcessor.h"
#include "tools/EditorScene.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace editortest
{
class LiveAudio
{
public:
    enum class Pace
    {
        backToBack, // as many blocks as the thread can render: the most interleavings
        realTime    // a block every 10 ms (or at once when late), leaving the cores to the editor
    };

    /** Starts rendering on processor, which must be prepared (editorscene::play). */
    explicit LiveAudio (BrimvatAudioProcessor& processor, Pace howFast = Pace::backToBack)
        : proc (processor)
        , pace (howFast)
        , arpOn (processor.apvts.getParameter (ParamId::arpOn))
        , monitorPoint (processor.apvts.getParameter (ParamId::monitorPoint))
        , thread ([this] { run(); })
    {
    }

    ~LiveAudio() { stop(); }

    void stop()
    {
        running.store (false);
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks { 0 };

private:
    void run()
    {
        std::mt19937 rng (11);
        juce::AudioBuffer<float> buffer (2, editorscene::blockFrames);
        std::array<int, 5> gen { 0, 1, 2, 3, 4 };
        std::array<int, 2> out { 0, 1 };
        const auto blockTime =
            std::chrono::microseconds ((long long) (1.0e6 * editorscene::blockFrames / editorscene::sampleRate));
        auto due = std::chrono::steady_clock::now();

        for (int n = 0; running.load(); ++n)
        {
            if (pace == Pace::realTime)
            {
                due += blockTime;
                const auto now = std::chrono::steady_clock::now();
                if (due > now)
                    std::this_thread::sleep_until (due);
                else
                    due = now; // late: no burst to catch up, as a sound card drops what it missed
            }

            juce::MidiBuffer midi;
            if (n % 12 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (int) (rng() % 24), (juce::uint8) 100), 0);
            if (n % 12 == 7)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

            // Host automation arrives on the audio thread.
            if (n % 50 == 0 && arpOn != nullptr)
                arpOn->setValueNotifyingHost (arpOn->getValue() < 0.5f ? 1.0f : 0.0f);
            if (n % 30 == 15 && monitorPoint != nullptr)
                monitorPoint->setValueNotifyingHost ((float) (rng() % 100) / 99.0f);

            if (n % 40 == 20)
            {
                std::shuffle (gen.begin(), gen.end(), rng);
                std::shuffle (out.begin(), out.end(), rng);
                proc.requestedGenOrder.exchange (code (gen.data(), 5));
                proc.requestedOutOrder.exchange (code (out.data(), 2));
            }

            buffer.clear();
            proc.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    }

    static int code (const int* slots, int count)
    {
        int c = 0;
        for (int i = 0; i < count; ++i)
            c |= slots[i] << (3 * i);
        return c;
    }

    BrimvatAudioProcessor& proc;
    const Pace pace;
    juce::RangedAudioParameter* arpOn;
    juce::RangedAudioParameter* monitorPoint;
    std::atomic<bool> running { true };
    std::thread thread; // last: starts once everything it reads is set up
};
} // namespace editortest
