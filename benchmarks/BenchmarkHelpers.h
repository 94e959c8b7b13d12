#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

/** A steady stereo test signal: two sines of different pitch at half scale, block after block. */
struct TestSignal
{
    void fill (std::vector<float>& left, std::vector<float>& right)
    {
        for (size_t i = 0; i < left.size(); ++i, phase += 0.0131)
        {
            left[i] = 0.5f * (float) std::sin (phase);
            right[i] = 0.5f * (float) std::cos (0.7 * phase);
        }
    }

    double phase = 0.0;
};

/** Reports how many seconds of audio the benchmark rendered per CPU second. */
inline void reportRealtimeFactor (benchmark::State& state, int64_t frames, double sampleRate)
{
    state.counters["realtime_factor"] = benchmark::Counter ((double) frames / sampleRate, benchmark::Counter::kIsRate);
}
