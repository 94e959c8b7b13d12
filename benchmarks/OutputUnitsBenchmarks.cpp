// Real-time factor of the playback side's output units: bounce, ASR and stutter, all on.
#include <benchmark/benchmark.h>

#include "BenchmarkHelpers.h"

#include "processor/dsp/AsrStage.h"
#include "processor/dsp/BounceDelay.h"
#include "processor/dsp/StutterUnit.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

// Renders one 512-frame block per iteration through bounce, ASR and stutter in that order, each
// handed the same two channel buffers, then reports seconds of audio per CPU second.
static void outputUnitsAllOn (benchmark::State& state)
{
    const double fs = 48000.0;
    const int blockSize = 512;

    // Heaviest settings: 24 bounce taps, every ASR stage reducing, a stutter at every slot.
    auto bounce = std::make_unique<BounceDelay>();
    bounce->prepare (fs);
    bounce->buildTaps (100.0f, 1.0f, 0.85f);
    bounce->mix = 0.5f;

    auto asr = std::make_unique<AsrStage>();
    asr->prepare (fs);
    asr->rateIndex = 1;
    asr->buildFilter();
    asr->comp = 0.6f;
    asr->drive = 0.3f;
    asr->bits = 10.0f;

    auto stutter = std::make_unique<StutterUnit>();
    stutter->prepare (fs);
    const auto settings = StutterUnit::makeSettings (3.0f, 1.0f, 16.0f, 7.0f, 0.3f);
    // A fixed seed, so the stutter's random choices repeat from run to run.
    std::mt19937 rng (1);

    std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);
    TestSignal signal;
    int64_t frames = 0;

    for (auto _ : state)
    {
        // Fresh input every iteration, so each block starts from the test signal and not from what
        // the units left in l and r.
        signal.fill (l, r);

        bounce->process (l.data(), r.data(), blockSize);
        asr->process (l.data(), r.data(), blockSize);
        stutter->process (l.data(), r.data(), blockSize, 128.0, -1.0, 0, settings, rng);
        benchmark::DoNotOptimize (l.data());
        benchmark::DoNotOptimize (r.data());
        // Frames rendered, turned into seconds at fs: 1000 iterations make 512000 frames, about
        // 10.7 s at 48 kHz.
        frames += blockSize;
    }

    reportRealtimeFactor (state, frames, fs);
}

BENCHMARK (outputUnitsAllOn)->Unit (benchmark::kMillisecond);
