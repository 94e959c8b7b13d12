// Real-time factor of generation blocks 0-3 (shift/ring, echo, reverb, filter with LFO), all on.
#include <benchmark/benchmark.h>

#include "BenchmarkHelpers.h"

#include "processor/BrimvatAudioProcessor.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
void setPlain (BrimvatAudioProcessor& p, const char* id, float value)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (id));
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Drives the four units directly, chunk by chunk, as the chain does with every block on. */
void runGenerationUnits (benchmark::State& state, bool heaviest)
{
    const double fs = (double) state.range (0);
    const int blockSize = 512;
    const juce::ScopedNoDenormals noDenormals; // as in the audio callback

    auto p = std::make_unique<BrimvatAudioProcessor>();
    p->prepareToPlay (fs, blockSize);
    p->ringShift.prepare (fs);
    p->echo.prepare (fs);
    p->reverb.prepare (fs);
    p->filterBlock.prepare (fs, blockSize);

    if (heaviest)
    {
        // Shifter and ring both working, a modulated echo, a flow-shaped LFO at its top rate.
        setPlain (*p, ParamId::shiftHz, 120.0f);
        setPlain (*p, ParamId::ringMix, 0.5f);
        setPlain (*p, ParamId::echoModDepth, 0.5f);
        setPlain (*p, ParamId::echoModRate, 20.0f);
        setPlain (*p, ParamId::lfoShape, 10.0f);
        setPlain (*p, ParamId::lfoRate, 10.0f);
    }

    p->updateParameters();

    const float reverbMix = FeedbackDelayNetwork::mixFor (p->reverbWetParam->load(), p->spaceAmount);
    const float lfoDepth = SweptBandpass::depthWithChaos (p->lfoDepthParam->load(), p->chaosAmount);
    const float lfoQDepth = p->lfoQDepthParam->load();

    std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);
    TestSignal signal;
    int64_t frames = 0;

    for (auto _ : state)
    {
        signal.fill (l, r);

        p->ringShift.process (l.data(), r.data(), blockSize);
        p->echo.process (l.data(), r.data(), blockSize);
        p->reverb.process (l.data(), r.data(), blockSize, reverbMix);
        p->runFilterBlock (l.data(), r.data(), blockSize, lfoDepth, lfoQDepth);
        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (r.data());
        frames += blockSize;
    }

    reportRealtimeFactor (state, frames, fs);
}

void generationUnitsDefaults (benchmark::State& state) { runGenerationUnits (state, false); }
void generationUnitsHeaviest (benchmark::State& state) { runGenerationUnits (state, true); }
} // namespace

BENCHMARK (generationUnitsDefaults)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
BENCHMARK (generationUnitsHeaviest)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
