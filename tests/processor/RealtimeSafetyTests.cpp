// The audio thread's promises: processBlock never allocates, frees or waits for a lock.
//
// The allocation probe (tests/AllocationProbe.h) counts what an armed thread allocates or
// frees, malloc and friends included where it can, and the blocking locks it takes (try-locks
// are allowed); the tests arm it only around processBlock.
#include <gtest/gtest.h>

#include "editor/BrimvatAudioProcessorEditor.h"
#include "tests/AllocationProbe.h"
#include "tests/TestHelpers.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

// Instrumented builds run several times slower: the sweep then takes fewer formats.
#if defined(BRIMVATTER_SANITIZED) || BRIMVATTER_PROBE_SANITIZER_RUNTIME
#define BRIMVATTER_LIGHT_SWEEP 1
#else
#define BRIMVATTER_LIGHT_SWEEP 0
#endif

//==============================================================================
namespace
{
/** A host transport that plays at a fixed tempo; the test advances it between blocks. */
struct RunningPlayHead : juce::AudioPlayHead
{
    double ppq = 0.0;
    double bpm = 128.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        return info;
    }
};

struct Format
{
    double rate;
    int announcedBlock;
    int hostBlock;
};

/** A notes pattern, in frames from a step's start: a chord held most of the step, a
    fast-repeated key on top, the chord's release near the end. */
void addStepMidi (juce::MidiBuffer& midi, int blockStart, int blockLength, double rate)
{
    const auto at = [&] (double seconds, const juce::MidiMessage& m)
    {
        const int frame = (int) (seconds * rate);
        if (frame >= blockStart && frame < blockStart + blockLength)
            midi.addEvent (m, frame - blockStart);
    };

    for (const int key : { 48, 55, 60, 63 })
        at (0.0, juce::MidiMessage::noteOn (1, key, (juce::uint8) 100));

    for (int r = 0; r < 6; ++r)
    {
        at (0.02 + 0.03 * r, juce::MidiMessage::noteOn (1, 72, (juce::uint8) (40 + 12 * r)));
        at (0.035 + 0.03 * r, juce::MidiMessage::noteOff (1, 72));
    }

    for (const int key : { 48, 55, 60, 63 })
        at (0.22, juce::MidiMessage::noteOff (1, key));
}

/** A block of `count` events spread over the block: notes on every channel, controllers
    (all-notes-off among them), pitch bend, pressure and now and then a SysEx message, as a
    host's automation of every controller at once, or a burst of notes, brings them. */
void addMidiFlood (juce::MidiBuffer& midi, int count, int blockLength)
{
    const juce::uint8 sysEx[] { 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 };

    for (int i = 0; i < count; ++i)
    {
        const int frame = (int) ((juce::int64) i * blockLength / count);
        const int channel = 1 + i % 16;
        const int number = (i / 16) % 128;

        switch (i % 8)
        {
            case 0:
                midi.addEvent (juce::MidiMessage::noteOn (channel, number, (juce::uint8) (1 + i % 127)), frame);
                break;
            case 1: midi.addEvent (juce::MidiMessage::noteOff (channel, (number + 64) % 128), frame); break;
            case 5: midi.addEvent (juce::MidiMessage::pitchWheel (channel, (i * 37) % 16384), frame); break;
            case 6: midi.addEvent (juce::MidiMessage::channelPressureChange (channel, i % 128), frame); break;
            case 7:
                if (i % 400 == 7)
                    midi.addEvent (juce::MidiMessage::createSysExMessage (sysEx, (int) sizeof (sysEx)), frame);
                else
                    midi.addEvent (juce::MidiMessage::aftertouchChange (channel, number, i % 128), frame);
                break;
            default: midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, i % 128), frame); break;
        }
    }
}

struct Step
{
    std::string what;
    std::function<void (BrimvatAudioProcessor&)> apply;
    int floodEvents = 0; // a block of this many MIDI events opens the step
};

std::vector<Step> makeSteps (const juce::File& wav)
{
    std::vector<Step> steps;

    BrimvatAudioProcessor names;
    for (int i = 0; i < names.getNumPrograms(); ++i)
        for (const bool arp : { false, true })
            steps.push_back ({ "program " + std::to_string (i) + (arp ? " arp on" : " arp off"),
                               [i, arp] (BrimvatAudioProcessor& p)
                               {
                                   p.setCurrentProgram (i);
                                   setParam (p, ParamId::arpOn, arp ? 1.0f : 0.0f);
                               } });

    // JUCE's VST3 wrapper sends one event per emulated controller parameter (2080 of them)
    // plus the host's notes in one block; the larger flood goes past the arpeggiator's room.
    for (const int events : { 4000, 20000 })
        for (const bool arp : { false, true })
            steps.push_back ({ std::to_string (events) + " MIDI events in one block, arp " + (arp ? "on" : "off"),
                               [arp] (BrimvatAudioProcessor& p)
                               {
                                   p.setCurrentProgram (0);
                                   setParam (p, ParamId::arpOn, arp ? 1.0f : 0.0f);
                               },
                               events });

    steps.push_back ({ "init program", [] (BrimvatAudioProcessor& p) { p.setCurrentProgram (0); } });

    // A host reopening a session selects the program it stored and then restores the state,
    // both before the next block.
    juce::MemoryBlock session;
    {
        BrimvatAudioProcessor saved;
        saved.setCurrentProgram (7);
        setParam (saved, ParamId::fmPitch, 1234.0f);
        saved.getStateInformation (session);
    }
    steps.push_back ({ "program, then a restored state", [session] (BrimvatAudioProcessor& p)
                       {
                           p.setCurrentProgram (5);
                           p.setStateInformation (session.getData(), (int) session.getSize());
                       } });
    steps.push_back ({ "wav re-imported while prepared", [wav] (BrimvatAudioProcessor& p) { p.loadWavFile (wav); } });

    for (int mode = 0; mode < 10; ++mode)
        steps.push_back ({ "inputMode " + std::to_string (mode),
                           [mode] (BrimvatAudioProcessor& p) { setParam (p, ParamId::inputMode, (float) mode); } });

    for (int type = 0; type < 4; ++type)
        steps.push_back ({ "resonatorType " + std::to_string (type),
                           [type] (BrimvatAudioProcessor& p) { setParam (p, ParamId::resonatorType, (float) type); } });

    for (int mode = 0; mode < 4; ++mode)
        steps.push_back ({ "pitchMode " + std::to_string (mode),
                           [mode] (BrimvatAudioProcessor& p) { setParam (p, ParamId::pitchMode, (float) mode); } });

    const std::pair<int, int> orders[] { { 0x2A3, 1 }, { 0x4688, 8 }, { 0x0D1 /* not a permutation: identity */, 1 } };
    for (const auto& [gen, out] : orders)
        steps.push_back ({ "orders " + juce::String::toHexString (gen).toStdString() + "/" + std::to_string (out),
                           [gen = gen, out = out] (BrimvatAudioProcessor& p)
                           {
                               p.requestedGenOrder.store (gen);
                               p.requestedOutOrder.store (out);
                           } });

    steps.push_back ({ "preview start", [] (BrimvatAudioProcessor& p) { p.previewStartRequest.store (true); } });
    steps.push_back ({ "preview stop", [] (BrimvatAudioProcessor& p) { p.previewStopRequest.store (true); } });

    for (const bool solo : { false, true })
        for (int point = 0; point < 8; ++point)
            steps.push_back ({ "monitorPoint " + std::to_string (point) + (solo ? " solo" : ""),
                               [point, solo] (BrimvatAudioProcessor& p)
                               {
                                   setParam (p, ParamId::monitorPoint, (float) point);
                                   setParam (p, ParamId::monitorSolo, solo ? 1.0f : 0.0f);
                               } });

    steps.push_back ({ "stutter", [] (BrimvatAudioProcessor& p)
                       {
                           setParam (p, ParamId::monitorPoint, 0.0f);
                           setParam (p, ParamId::stutterOn, 1.0f);
                           setParam (p, ParamId::stutterChance, 1.0f);
                           setParam (p, ParamId::stutterPitch, -7.0f);
                           setParam (p, ParamId::stutterShrink, 0.5f);
                       } });
    steps.push_back ({ "stutter and arp on a running transport", [] (BrimvatAudioProcessor& p)
                       {
                           setParam (p, ParamId::arpOn, 1.0f);
                           setParam (p, ParamId::arpRate, 12.0f);
                       } });

    return steps;
}
} // namespace

//==============================================================================
// Every program, state restore, source, resonator, order, preview and monitor change, taken up
// by a prepared engine between blocks, at three rates and four block layouts (one of them
// larger than announced): processBlock must neither allocate, free nor wait for a lock.
TEST (RealtimeSafety, ProcessBlockNeverAllocatesOrLocks)
{
#if BRIMVATTER_LIGHT_SWEEP
    const Format formats[] { { 44100.0, 512, 512 }, { 96000.0, 64, 64 }, { 48000.0, 512, 2000 } };
#else
    const Format formats[] { { 44100.0, 512, 512 }, { 48000.0, 64, 64 }, { 96000.0, 512, 2000 },
                             { 48000.0, 1, 1 },     { 96000.0, 64, 64 }, { 44100.0, 64, 2000 } };
#endif
    // Block size 1 costs a parameter update per frame: its steps are shorter.
    constexpr double stepSeconds = 0.3;
    constexpr double tinyBlockStepSeconds = 0.24;

    TempSineWav wav { 44100.0 };
    ASSERT_TRUE (wav.ok);
    const auto steps = makeSteps (wav.file());
    bool stackShown = false, lockStackShown = false;

    for (const auto& format : formats)
    {
        SCOPED_TRACE (juce::String (format.rate) + " Hz, announced " + juce::String (format.announcedBlock)
                      + ", host block " + juce::String (format.hostBlock));

        BrimvatAudioProcessor p;
        ASSERT_TRUE (p.loadWavFile (wav.file()));
        RunningPlayHead playHead;
        p.setPlayHead (&playHead);
        p.setRateAndBufferSizeDetails (format.rate, format.announcedBlock);
        p.prepareToPlay (format.rate, format.announcedBlock);

        juce::AudioBuffer<float> buffer (2, format.hostBlock);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        const auto render = [&] (bool armed)
        {
            if (armed)
            {
                const AllocationProbe::Armed scope;
                p.processBlock (buffer, midi);
            }
            else
            {
                p.processBlock (buffer, midi);
            }
            playHead.ppq += playHead.bpm / 60.0 * format.hostBlock / format.rate;
        };

        // Warm-up, unarmed: record enough for voices to start.
        for (int frames = 0; frames < (int) (0.1 * format.rate); frames += format.hostBlock)
        {
            midi.clear();
            render (false);
        }

        const int stepFrames = (int) ((format.hostBlock == 1 ? tinyBlockStepSeconds : stepSeconds) * format.rate);
        int mostVoices = 0;

        for (const auto& step : steps)
        {
            step.apply (p);
            AllocationProbe::reset();

            for (int pos = 0; pos < stepFrames; pos += format.hostBlock)
            {
                midi.clear();
                addStepMidi (midi, pos, format.hostBlock, format.rate);
                if (pos == 0)
                    addMidiFlood (midi, step.floodEvents, format.hostBlock);
                render (true);
                mostVoices = juce::jmax (mostVoices, p.activeVoiceCount.load());
            }

            const int events = AllocationProbe::events.load();
            EXPECT_EQ (events, 0) << step.what << ": "
                                  << (stackShown ? std::string ("(call chain shown above)")
                                                 : AllocationProbe::describeFirstEvent());
            stackShown = stackShown || events != 0;

            const int locks = AllocationProbe::lockEvents.load();
            EXPECT_EQ (locks, 0) << step.what << ": "
                                 << (lockStackShown ? std::string ("(call chain shown above)")
                                                    : AllocationProbe::describeFirstLock());
            lockStackShown = lockStackShown || locks != 0;
        }

        EXPECT_GE (mostVoices, 8) << "the notes never reached the voices";
        p.setPlayHead (nullptr);
    }
}

// The probe itself: it must see what the audio thread must not do, and only on the armed thread.
TEST (RealtimeSafety, ProbeCountsOnlyWhileArmed)
{
    // Volatile sinks keep the compiler from pairing away an allocation with its release.
    static int* volatile intSink = nullptr;
    static float* volatile floatSink = nullptr;

    AllocationProbe::reset();
    intSink = new int (1);
    delete intSink;
    EXPECT_EQ (AllocationProbe::events.load(), 0);

    {
        const AllocationProbe::Armed scope;
        floatSink = static_cast<float*> (std::malloc (1024 * sizeof (float))); // what JUCE's HeapBlock does
        std::free (floatSink);
        intSink = new int (2);
        delete intSink;
        floatSink = new (std::align_val_t (64)) float[16];
        ::operator delete[] (floatSink, std::align_val_t (64));
    }

#if BRIMVATTER_PROBE_MALLOC
    EXPECT_EQ (AllocationProbe::events.load(), 6);
#else
    EXPECT_EQ (AllocationProbe::events.load(), 4);
#endif

    // Every lock that may wait counts; a try-lock never waits and does not.
    static std::mutex mutex;
    static std::shared_mutex sharedMutex;
    static juce::CriticalSection criticalSection;
    AllocationProbe::reset();
    {
        const AllocationProbe::Armed scope;
        mutex.lock();
        mutex.unlock();
        sharedMutex.lock();
        sharedMutex.unlock();
        sharedMutex.lock_shared();
        sharedMutex.unlock_shared();
        {
            const juce::ScopedLock sl (criticalSection);
        }
        if (mutex.try_lock())
            mutex.unlock();
        if (criticalSection.tryEnter())
            criticalSection.exit();
    }
    EXPECT_EQ (AllocationProbe::lockEvents.load(), BRIMVATTER_PROBE_LOCKS ? 4 : 0);
    EXPECT_EQ (AllocationProbe::events.load(), 0);

    // Another thread's allocations and locks never count against the armed one.
    std::atomic<int> phase { 0 };
    std::thread other (
        [&phase]
        {
            while (phase.load() == 0)
                std::this_thread::yield();
            intSink = new int (3);
            delete intSink;
            const std::scoped_lock sl (mutex);
            phase.store (2);
        });

    AllocationProbe::reset();
    {
        const AllocationProbe::Armed scope;
        phase.store (1);
        while (phase.load() != 2)
            std::this_thread::yield();
    }
    other.join();
    EXPECT_EQ (AllocationProbe::events.load(), 0);
    EXPECT_EQ (AllocationProbe::lockEvents.load(), 0);
}

// The audio thread only tries the file lock: while an import holds it, a render of the file
// source finishes and that chunk's source is silent; the next one plays the file again.
TEST (RealtimeSafety, BusyFileLockSilencesTheChunkInsteadOfWaiting)
{
    TempSineWav wav { 44100.0 };
    ASSERT_TRUE (wav.ok);
    BrimvatAudioProcessor p;
    ASSERT_TRUE (p.loadWavFile (wav.file()));
    setParam (p, ParamId::inputMode, 2.0f);
    setParam (p, ParamId::inputGain, 1.0f);
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // The source's samples land in the XY ring: the last 512 entries are this block's.
    const auto sourcePeakOfLastBlock = [&p]
    {
        const int end = p.xyRingIndex.load();
        float peak = 0.0f;
        for (int i = 1; i <= 512; ++i)
        {
            const auto k = (size_t) ((end - i) & 2047);
            peak = juce::jmax (peak, std::abs (p.xyRingL[k]), std::abs (p.xyRingR[k]));
        }
        return peak;
    };

    // Renders one block on a thread of its own, as an audio callback would.
    const auto renderOnAudioThread = [&]
    {
        return std::async (std::launch::async,
                           [&]
                           {
                               AllocationProbe::reset();
                               const AllocationProbe::Armed scope;
                               p.processBlock (buffer, midi);
                           });
    };

    p.processBlock (buffer, midi);
    ASSERT_GT (sourcePeakOfLastBlock(), 0.1f);

    std::future<void> done;
    bool finished = false;
    {
        const juce::ScopedLock importing (p.wavLock);
        done = renderOnAudioThread();
        finished = done.wait_for (std::chrono::seconds (60)) == std::future_status::ready;
    }
    done.wait();
    ASSERT_TRUE (finished) << "processBlock waited for the file lock";

    EXPECT_EQ (sourcePeakOfLastBlock(), 0.0f);
    EXPECT_EQ (AllocationProbe::events.load(), 0);
    EXPECT_EQ (AllocationProbe::lockEvents.load(), 0) << AllocationProbe::describeFirstLock();

    renderOnAudioThread().wait();
    EXPECT_GT (sourcePeakOfLastBlock(), 0.1f);
}

// With the editor open, a host automating parameters: JUCE's VST3 wrapper sets each value on
// the audio thread and tells the parameter's listeners there, then calls processBlock. Nothing
// the editor hooks into the parameters may allocate (or post a message) on that thread; the
// editor's controls follow their parameters from its own poll on the message thread.
TEST (RealtimeSafety, AutomationWithTheEditorOpenNeverAllocates)
{
    const juce::ScopedJuceInitialiser_GUI gui; // this thread is the message thread
    const juce::TemporaryFile home;            // the editor reads and writes the user's settings
    const auto savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    home.getFile().createDirectory();
    ::setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    {
        BrimvatAudioProcessor p;
        p.setRateAndBufferSizeDetails (48000.0, 256);
        p.prepareToPlay (48000.0, 256);
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        auto* brimvatEditor = dynamic_cast<BrimvatAudioProcessorEditor*> (editor.get());
        ASSERT_NE (brimvatEditor, nullptr);
        auto& editorPoll = (juce::Timer&) *brimvatEditor; // a private base

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        const auto& parameters = p.getParameters();
        bool stackShown = false;

        // Every parameter moves in every block, between two values a quarter from either end.
        // JUCE's listener lists lock while they tell the listeners; processBlock itself must not.
        for (int block = 0; block < 12; ++block)
        {
            const float value = block % 2 == 0 ? 0.25f : 0.75f;
            AllocationProbe::reset();
            int locksInBlock = 0;
            std::thread audio (
                [&]
                {
                    const AllocationProbe::Armed armed;
                    for (auto* parameter : parameters)
                    {
                        parameter->setValue (value);
                        parameter->sendValueChangedMessageToListeners (value);
                    }
                    buffer.clear();
                    const int locksBefore = AllocationProbe::lockEvents.load();
                    p.processBlock (buffer, midi);
                    locksInBlock = AllocationProbe::lockEvents.load() - locksBefore;
                });
            audio.join();

            const int events = AllocationProbe::events.load();
            EXPECT_EQ (events, 0) << "block " << block << ": "
                                  << (stackShown ? std::string ("(call chain shown above)")
                                                 : AllocationProbe::describeFirstEvent());
            stackShown = stackShown || events != 0;
            EXPECT_EQ (locksInBlock, 0) << "block " << block;

            // The message thread takes its turn: posted messages, then the editor's poll.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            editorPoll.timerCallback();
        }
        editor.reset();
    }

    ::setenv ("HOME", savedHome.toRawUTF8(), 1);
}
