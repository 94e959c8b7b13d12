// Cost of the running pitch analysis alone, fed the way the capture loop feeds it.
#include "processor/dsp/PitchDetector.h"

#include <benchmark/benchmark.h>

#include "BenchmarkHelpers.h"

#include <cmath>
#include <vector>

namespace
{
/** A bright, never silent tone, so every analysis runs to completion. */
std::vector<float> toneFor (double fs)
{
    std::vector<float> tone ((size_t) fs); // one second
    for (size_t n = 0; n < tone.size(); ++n)
    {
        const double phase = 6.283185307179586 * 440.0 * (double) n / fs;
        tone[n] = 0.5f * (float) std::sin (phase + 2.0 * std::sin (phase));
    }
    return tone;
}

void pitchDetector (benchmark::State& state)
{
    const double fs = (double) state.range (0);
    const auto tone = toneFor (fs);
    PitchDetector detector;
    detector.prepare (fs);

    std::int64_t frames = 0;
    int analyses = 0;
    for (auto _ : state)
    {
        for (const float x : tone)
            analyses += detector.pushFrame (x, -0.5f * x) ? 1 : 0;
        frames += (std::int64_t) tone.size();
        benchmark::DoNotOptimize (detector.note);
    }

    state.counters["frames_per_cpu_s"] = benchmark::Counter ((double) frames, benchmark::Counter::kIsRate);
    // Seconds of audio at this rate analysed per CPU second.
    reportRealtimeFactor (state, frames, fs);
    state.counters["analyses"] = (double) analyses;
}
} // namespace

BENCHMARK (pitchDetector)->Arg (44100)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
