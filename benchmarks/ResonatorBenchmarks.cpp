// Real-time factor of the resonator block (generation block 4) for each resonator kind.
#include <benchmark/benchmark.h>

#include "BenchmarkHelpers.h"

#include "processor/BrimvatAudioProcessor.h"

#include <algorithm>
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

enum Kind
{
    Comb,
    Modal,
    String,
    Pipe
};

/** Runs the block chunk by chunk with the wet share up, as the chain does. With `gliding` the
    root moves every block, so the modal bank recomputes its modes and the loop retunes each time. */
void runResonator (benchmark::State& state, int kind, bool gliding)
{
    const double fs = (double) state.range (0);
    const int blockSize = 512;
    const juce::ScopedNoDenormals noDenormals; // as in the audio callback

    auto p = std::make_unique<BrimvatAudioProcessor>();
    p->prepareToPlay (fs, blockSize);

    setPlain (*p, ParamId::resonatorType, (float) kind);
    setPlain (*p, ParamId::modalModes, 32.0f);  // the heaviest bank
    setPlain (*p, ParamId::modalSpacing, 0.0f); // Harmonic: all 32 modes below the limit at 55 Hz
    setPlain (*p, ParamId::modalRoot, 55.0f);
    setPlain (*p, ParamId::modalDecay, 2.0f);
    setPlain (*p, ParamId::modalResonance, 0.95f);
    p->updateParameters();

    // One second of input made beforehand, so the figure is the block's own cost.
    const int inputLength = (int) fs / blockSize * blockSize;
    std::vector<float> inL ((size_t) inputLength), inR ((size_t) inputLength);
    for (int i = 0; i < inputLength; ++i)
    {
        inL[(size_t) i] = 0.5f * (float) std::sin (0.0131 * i);
        inR[(size_t) i] = 0.5f * (float) std::cos (0.7 * 0.0131 * i);
    }

    std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);
    int64_t frames = 0;
    int block = 0;
    int readPos = 0;

    for (auto _ : state)
    {
        if (gliding)
        {
            const float root = (block++ & 1) != 0 ? 55.0f : 58.0f;
            for (auto* bank : { &p->modalL, &p->modalR })
                bank->targetRoot = root;
            for (auto& w : p->waveguides)
                w.targetFreq = root;
        }

        std::copy_n (inL.begin() + readPos, blockSize, l.begin());
        std::copy_n (inR.begin() + readPos, blockSize, r.begin());
        readPos = (readPos + blockSize) % inputLength;

        p->runResonatorBlock (l.data(), r.data(), blockSize, 1.0f);
        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (r.data());
        frames += blockSize;
    }

    reportRealtimeFactor (state, frames, fs);
}

void resonatorComb (benchmark::State& state) { runResonator (state, Comb, false); }
void resonatorModal32 (benchmark::State& state) { runResonator (state, Modal, false); }
void resonatorModal32Gliding (benchmark::State& state) { runResonator (state, Modal, true); }
void resonatorString (benchmark::State& state) { runResonator (state, String, false); }
void resonatorStringGliding (benchmark::State& state) { runResonator (state, String, true); }
void resonatorPipe (benchmark::State& state) { runResonator (state, Pipe, false); }
} // namespace

BENCHMARK (resonatorComb)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
BENCHMARK (resonatorModal32)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
BENCHMARK (resonatorModal32Gliding)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
BENCHMARK (resonatorString)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
BENCHMARK (resonatorStringGliding)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
BENCHMARK (resonatorPipe)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
