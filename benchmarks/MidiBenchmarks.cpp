// A host block crowded with MIDI: thousands of events in one 512-frame block at 48 kHz,
// with the arpeggiator off (every event passes through to the voices) and on (it takes the
// notes and passes the rest). Prints the time of one block.
#include <benchmark/benchmark.h>

#include "processor/BrimvatAudioProcessor.h"

#include <memory>

namespace
{
constexpr double midiRate = 48000.0;
constexpr int midiBlock = 512;

enum class Crowd
{
    notes,       // note-ons and note-offs in turn, keys walking up and down
    controllers, // controller changes
};

void setPlain (BrimvatAudioProcessor& p, const char* id, float value)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (id));
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** `count` events spread evenly over the block, in frame order. */
juce::MidiBuffer crowdedBlock (int count, Crowd crowd)
{
    juce::MidiBuffer midi;
    midi.ensureSize ((size_t) count * 12);
    for (int i = 0; i < count; ++i)
    {
        const int frame = (int) ((juce::int64) i * midiBlock / count);
        const int key = 36 + (i / 2) % 48;
        if (crowd == Crowd::notes)
            midi.addEvent ((i & 1) == 0 ? juce::MidiMessage::noteOn (1, key, (juce::uint8) 90)
                                        : juce::MidiMessage::noteOff (1, key),
                           frame);
        else
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1 + i % 100, i % 128), frame);
    }
    return midi;
}

void runCrowdedBlock (benchmark::State& state, Crowd crowd, bool arpeggiator)
{
    auto processor = std::make_unique<BrimvatAudioProcessor>();
    processor->prepareToPlay (midiRate, midiBlock);
    setPlain (*processor, ParamId::arpOn, arpeggiator ? 1.0f : 0.0f);

    juce::AudioBuffer<float> buffer (2, midiBlock);
    const auto crowded = crowdedBlock ((int) state.range (0), crowd);
    juce::MidiBuffer midi;
    midi.ensureSize (crowded.data.size() + 64);

    // A second of recording first, so the notes start voices.
    for (int i = 0; i < (int) midiRate / midiBlock; ++i)
    {
        processor->processBlock (buffer, midi);
        midi.clear();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        midi = crowded;
        state.ResumeTiming();
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["events"] = (double) state.range (0);
}

void midiBlockNotesArpOff (benchmark::State& state) { runCrowdedBlock (state, Crowd::notes, false); }
void midiBlockNotesArpOn (benchmark::State& state) { runCrowdedBlock (state, Crowd::notes, true); }
void midiBlockControllersArpOn (benchmark::State& state) { runCrowdedBlock (state, Crowd::controllers, true); }
} // namespace

// 0 events: the block's audio alone, to tell the MIDI handling from the rendering.
BENCHMARK (midiBlockNotesArpOff)->Arg (0)->Arg (3000)->Arg (12000)->Unit (benchmark::kMillisecond);
BENCHMARK (midiBlockNotesArpOn)->Arg (0)->Arg (3000)->Arg (12000)->Unit (benchmark::kMillisecond);
BENCHMARK (midiBlockControllersArpOn)->Arg (3000)->Arg (12000)->Unit (benchmark::kMillisecond);
