// Real-time factor of the whole engine: processBlock on one thread at 48 kHz in 512-frame
// blocks, idle, with the Init program's 16 voices, and for every factory program.
#include <benchmark/benchmark.h>

#include "BenchmarkHelpers.h"

#include "processor/BrimvatAudioProcessor.h"
#include "processor/FactoryPresets.h"

#include <cstdlib>
#include <memory>

namespace
{
constexpr double engineRate = 48000.0;
constexpr int engineBlock = 512;

// Four keys, each stacked four deep: sixteen voices.
constexpr int chordKeys[] { 48, 55, 60, 64 };

// A held voice sustains at most 10 s, so the keys are pressed again well before that.
constexpr int blocksBetweenPresses = (int) (4.0 * engineRate) / engineBlock;

// The program that came out heaviest over the per-program runs below with every generation
// block on and the 32-mode modal bank (Thomas Garden); measure again after engine changes.
constexpr int heaviestProgram = 10;

void setPlain (BrimvatAudioProcessor& p, const char* id, float value)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (id));
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

struct EngineSetup
{
    int program = 0;
    bool voices = false;
    bool everyBlockModal32 = false;
};

/** One processor run through processBlock as a host would, with held chords when asked. */
class EngineRig
{
public:
    explicit EngineRig (const EngineSetup& setup)
        : playing (setup.voices)
    {
        processor->prepareToPlay (engineRate, engineBlock);
        processor->setCurrentProgram (setup.program);

        if (setup.everyBlockModal32)
        {
            for (const char* id :
                 { ParamId::ringOn, ParamId::echoOn, ParamId::reverbOn, ParamId::filterOn, ParamId::resonatorOn })
                setPlain (*processor, id, 1.0f);
            setPlain (*processor, ParamId::resonatorType, 1.0f); // Modal
            setPlain (*processor, ParamId::modalModes, 32.0f);
        }

        if (playing)
        {
            setPlain (*processor, ParamId::maxVoices, 16.0f);
            setPlain (*processor, ParamId::stack, 4.0f);
            setPlain (*processor, ParamId::adsrSustain, 1.0f);
            setPlain (*processor, ParamId::arpOn, 0.0f); // held chords, not a pattern
        }

        // About a second of recording before the first key, so the voices have material.
        for (int i = 0; i < (int) engineRate / engineBlock; ++i)
            render();
    }

    void processBlock()
    {
        if (playing && blocksUntilPress-- <= 0)
        {
            blocksUntilPress = blocksBetweenPresses;
            for (const int key : chordKeys)
                midi.addEvent (juce::MidiMessage::noteOff (1, key), 0);
            for (const int key : chordKeys)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        }

        render();
    }

    int activeVoices() const { return processor->activeVoiceCount.load(); }

    const bool playing;

private:
    void render()
    {
        processor->processBlock (buffer, midi);
        midi.clear();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    std::unique_ptr<BrimvatAudioProcessor> processor = std::make_unique<BrimvatAudioProcessor>();
    juce::AudioBuffer<float> buffer { 2, engineBlock };
    juce::MidiBuffer midi;
    int blocksUntilPress = 0;
};

void runEngine (benchmark::State& state, const EngineSetup& setup)
{
    EngineRig rig (setup);

    int64_t blocks = 0;
    int64_t voiceSum = 0;
    for (auto _ : state)
    {
        rig.processBlock();
        voiceSum += rig.activeVoices();
        ++blocks;
    }

    // The voices sounding on average, beside the real-time factor.
    reportRealtimeFactor (state, blocks * engineBlock, engineRate);
    state.counters["voices"] = blocks > 0 ? (double) voiceSum / (double) blocks : 0.0;
    state.SetLabel (getFactoryPresets()[(size_t) setup.program].name.toStdString());
}

void engineIdle (benchmark::State& state) { runEngine (state, { 0, false, false }); }
void engineInit16Voices (benchmark::State& state) { runEngine (state, { 0, true, false }); }
void engineHeaviest16VoicesModal32 (benchmark::State& state) { runEngine (state, { heaviestProgram, true, true }); }

// Every factory program with 16 voices, first as the program sets it, then with every
// generation block on and the 32-mode modal bank; the lowest figure of the second is the heaviest.
void engineProgram16Voices (benchmark::State& state) { runEngine (state, { (int) state.range (0), true, false }); }
void engineProgram16VoicesModal32 (benchmark::State& state)
{
    runEngine (state, { (int) state.range (0), true, true });
}
} // namespace

namespace
{
/** With BRIMVATTER_BENCHMARK_BLOCKS=N in the environment every engine benchmark renders exactly
    N blocks in a single run instead of running for a time, so that an instruction count
    (scripts/engine-ratio.sh --instructions) does not depend on the machine's speed. */
void blocksAsAsked (benchmark::internal::Benchmark* b)
{
    const char* text = std::getenv ("BRIMVATTER_BENCHMARK_BLOCKS");
    const long blocks = text != nullptr ? std::strtol (text, nullptr, 10) : 0;
    if (blocks > 0)
        b->Iterations (blocks);
}
} // namespace

BENCHMARK (engineIdle)->Unit (benchmark::kMicrosecond)->Apply (blocksAsAsked);
BENCHMARK (engineInit16Voices)->Unit (benchmark::kMicrosecond)->Apply (blocksAsAsked);
BENCHMARK (engineHeaviest16VoicesModal32)->Unit (benchmark::kMicrosecond)->Apply (blocksAsAsked);
BENCHMARK (engineProgram16Voices)->DenseRange (0, 21)->Unit (benchmark::kMicrosecond)->Apply (blocksAsAsked);
BENCHMARK (engineProgram16VoicesModal32)->DenseRange (0, 21)->Unit (benchmark::kMicrosecond)->Apply (blocksAsAsked);
