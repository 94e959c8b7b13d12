// Real-time factor of the whole processor per source: seconds of audio one CPU second renders
// with the generation chain at its default settings (every block on). No file is imported, so
// the WAV source runs the chain on silence.
#include <benchmark/benchmark.h>

#include "BenchmarkHelpers.h"

#include "processor/BrimvatAudioProcessor.h"

#include <memory>

namespace
{
const char* const sourceNames[] { "NOISE",        "CLICK",     "WAV (silent, no file)", "FM",
                                  "HARMONOGRAPH", "ATTRACTOR", "SUPERFORMULA",          "SPIROGRAPH",
                                  "MOIRE",        "FLOW" };
}

static void sourceRealtimeFactor (benchmark::State& state)
{
    const auto mode = (int) state.range (0);
    const double fs = 48000.0;
    const int blockSize = 512;

    auto processor = std::make_unique<BrimvatAudioProcessor>();
    processor->prepareToPlay (fs, blockSize);

    auto* inputMode = dynamic_cast<juce::RangedAudioParameter*> (processor->apvts.getParameter (ParamId::inputMode));
    inputMode->setValueNotifyingHost (inputMode->convertTo0to1 ((float) mode));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int64_t frames = 0;

    for (auto _ : state)
    {
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::DoNotOptimize (buffer.getReadPointer (1));
        frames += blockSize;
    }

    state.SetLabel (sourceNames[mode]);
    reportRealtimeFactor (state, frames, fs);
}

BENCHMARK (sourceRealtimeFactor)->DenseRange (0, 9)->Unit (benchmark::kMicrosecond);
