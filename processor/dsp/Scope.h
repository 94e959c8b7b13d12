// Level tap with a mini oscilloscope ring; written by the audio thread only, other threads read its atomics without a lock.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "RelaxedAtomic.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct Scope
{
    static constexpr int ringSize = 256; // values the ring holds (a power of two)

    std::array<RelaxedAtomic<float>, ringSize> ring {}; // per 16 samples: the signed sample of largest magnitude
    std::atomic<int> writeIndex { 0 };                  // next slot of ring; the oldest value sits here
    std::atomic<float> rms { 0.0f };                    // sqrt of meanSquare, published once per chunk
    std::atomic<float> peak { 0.0f };                   // peakHold, published once per chunk

    int counter = 0; // samples taken into the current group of 16
    float blockMax = 0.0f;
    float meanSquare = 0.0f;
    float peakHold = 0.0f;

    // Placeholders until preparation derives them from the sample rate (300 ms, 1.5 s).
    float rmsCoef = 0.001f;
    float peakDecay = 0.9999f;

    /** Clears the meter and derives its coefficients for a rate (300 ms mean square, 1.5 s peak fall). */
    void prepare (double sampleRate) noexcept
    {
        ring.fill (0.0f);
        writeIndex.store (0);
        rms.store (0.0f);
        peak.store (0.0f);
        counter = 0;
        blockMax = 0.0f;
        meanSquare = 0.0f;
        peakHold = 0.0f;
        stagedLength = 0;
        const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
        rmsCoef = (float) (1.0 - std::exp (-1.0 / (0.3 * fs)));
        peakDecay = (float) std::exp (-1.0 / (1.5 * fs));
    }

    /** Feeds one chunk of a stereo signal; groups of 16 samples span chunk borders.
        The atomics are published once at the end of the chunk. */
    void tap (const float* left, const float* right, int numSamples) noexcept
    {
        flushStage();
        tapNow (left, right, numSamples);
    }

    /** Copies the ring into out (ringSize values), oldest value first. Any thread: each value is
        read on its own, so a chunk written meanwhile may show partly. */
    void readOldestFirst (float* out) const noexcept
    {
        const int oldest = writeIndex.load (std::memory_order_relaxed) & (ringSize - 1);
        for (int k = 0; k < ringSize; ++k)
            out[k] = ring[(size_t) ((oldest + k) & (ringSize - 1))].get();
    }

    //==============================================================================
    // A chunk can be staged and fed later together with other scopes' staged chunks
    // (tapStaged): each scope still sees its own samples in order, so the readings are the
    // same, while the scopes' running values are updated side by side instead of one long
    // dependency chain after another.

    static constexpr int stageCapacity = 1024;

    /** Copies a chunk for a later tapStaged; one that does not fit is fed at once. */
    void stage (const float* left, const float* right, int numSamples) noexcept
    {
        flushStage();

        if (numSamples > stageCapacity)
        {
            tapNow (left, right, numSamples);
            return;
        }

        std::copy (left, left + numSamples, stagedLeft.begin());
        std::copy (right, right + numSamples, stagedRight.begin());
        stagedLength = numSamples;
    }

    /** Feeds the staged chunks of `count` scopes from `first` on, up to four at a time where
        their lengths agree. */
    static void tapStaged (Scope* first, int count) noexcept
    {
        for (int k = 0; k < count;)
        {
            const int size = std::min (4, count - k);
            Scope* group = first + k;
            k += size;

            const int n = group[0].stagedLength;
            bool together = n > 0;
            for (int j = 1; j < size; ++j)
                together = together && group[j].stagedLength == n;

            if (together && size >= 2 && tapGroupVectorised (group, size, n))
                continue;

            if (together && size == 4)
                tapGroup<4> (group, n);
            else if (together && size == 3)
                tapGroup<3> (group, n);
            else if (together && size == 2)
                tapGroup<2> (group, n);
            else
                for (int j = 0; j < size; ++j)
                    group[j].flushStage();
        }
    }

private:
    std::array<float, stageCapacity> stagedLeft {};
    std::array<float, stageCapacity> stagedRight {};
    int stagedLength = 0;

    void flushStage() noexcept
    {
        if (stagedLength > 0)
        {
            const int n = stagedLength;
            stagedLength = 0;
            tapNow (stagedLeft.data(), stagedRight.data(), n);
        }
    }

    void tapNow (const float* left, const float* right, int numSamples) noexcept
    {
        int index = writeIndex.load (std::memory_order_relaxed);

        for (int i = 0; i < numSamples; ++i)
            step (left[i], right[i], index);

        publish (index);
    }

    void step (float left, float right, int& index) noexcept
    {
        float x = (left + right) * 0.5f;
        if (! std::isfinite (x))
            x = 0.0f;
        const float a = std::abs (x);

        meanSquare += (x * x - meanSquare) * rmsCoef;
        peakHold = a > peakHold ? a : peakHold * peakDecay;

        if (a > std::abs (blockMax))
            blockMax = x;

        if (counter >= 15)
        {
            ring[(size_t) index] = blockMax;
            index = (index + 1) & (ringSize - 1);
            blockMax = 0.0f;
            counter = 0;
        }
        else
        {
            ++counter;
        }
    }

    void publish (int index) noexcept
    {
        writeIndex.store (index, std::memory_order_relaxed);
        rms.store (std::sqrt (meanSquare), std::memory_order_relaxed);
        peak.store (peakHold, std::memory_order_relaxed);
    }

    /** tapGroup for 2 to 4 scopes whose groups of 16 are in step (the usual case: they are fed
        the same chunks), with the scopes side by side in the lanes of one SIMD register, each
        lane doing the scalar steps' arithmetic (so the readings are the same). False, with
        nothing changed, where it does not apply (no SSE2, groups out of step). */
    static bool tapGroupVectorised (Scope* group, int size, int n) noexcept
    {
#if defined(__SSE2__)
        static_assert (stageCapacity % 4 == 0, "the stage holds whole registers");
        const int counter = group[0].counter;
        if (counter < 0 || counter > 15 || n < 1 || n > stageCapacity || size < 2 || size > 4)
            return false;
        for (int j = 1; j < size; ++j)
            if (group[j].counter != counter)
                return false;

        alignas (16) float values[5][4] {};
        int index[4] {};
        for (int j = 0; j < size; ++j)
        {
            const auto& scope = group[j];
            values[0][j] = scope.meanSquare;
            values[1][j] = scope.peakHold;
            values[2][j] = scope.blockMax;
            values[3][j] = scope.rmsCoef;
            values[4][j] = scope.peakDecay;
            index[j] = scope.writeIndex.load (std::memory_order_relaxed);
        }

        __m128 meanSquares = _mm_load_ps (values[0]), peakHolds = _mm_load_ps (values[1]);
        __m128 blockMaxes = _mm_load_ps (values[2]);
        const __m128 rmsCoefs = _mm_load_ps (values[3]), peakDecays = _mm_load_ps (values[4]);
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 zero = _mm_setzero_ps();
        const __m128 half = _mm_set1_ps (0.5f);
        int count = counter;

        // Four frames at a time: each scope's four values of x, then transposed so that one
        // register holds one frame of every scope. The stage is a whole number of registers
        // long, so the last four may reach past n into values that are never used.
        for (int i = 0; i < n; i += 4)
        {
            __m128 frames[4];
            for (int j = 0; j < 4; ++j)
            {
                if (j < size)
                {
                    const __m128 l = _mm_loadu_ps (group[j].stagedLeft.data() + i);
                    const __m128 r = _mm_loadu_ps (group[j].stagedRight.data() + i);
                    const __m128 x = _mm_mul_ps (_mm_add_ps (l, r), half);
                    frames[j] = _mm_and_ps (_mm_cmpeq_ps (_mm_sub_ps (x, x), zero), x); // not finite: 0
                }
                else
                {
                    frames[j] = zero;
                }
            }
            _MM_TRANSPOSE4_PS (frames[0], frames[1], frames[2], frames[3]);

            for (int t = 0; t < std::min (4, n - i); ++t)
            {
                const __m128 x = frames[t];
                const __m128 a = _mm_and_ps (x, magnitude);

                meanSquares =
                    _mm_add_ps (meanSquares, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (x, x), meanSquares), rmsCoefs));

                // a > peakHold ? a : peakHold * peakDecay
                const __m128 rising = _mm_cmpgt_ps (a, peakHolds);
                peakHolds =
                    _mm_or_ps (_mm_and_ps (rising, a), _mm_andnot_ps (rising, _mm_mul_ps (peakHolds, peakDecays)));

                const __m128 larger = _mm_cmpgt_ps (a, _mm_and_ps (blockMaxes, magnitude));
                blockMaxes = _mm_or_ps (_mm_and_ps (larger, x), _mm_andnot_ps (larger, blockMaxes));

                if (count >= 15)
                {
                    _mm_store_ps (values[2], blockMaxes);
                    for (int j = 0; j < size; ++j)
                    {
                        group[j].ring[(size_t) index[j]] = values[2][j];
                        index[j] = (index[j] + 1) & (ringSize - 1);
                    }
                    blockMaxes = zero;
                    count = 0;
                }
                else
                {
                    ++count;
                }
            }
        }

        _mm_store_ps (values[0], meanSquares);
        _mm_store_ps (values[1], peakHolds);
        _mm_store_ps (values[2], blockMaxes);
        for (int j = 0; j < size; ++j)
        {
            auto& scope = group[j];
            scope.counter = count;
            scope.meanSquare = values[0][j];
            scope.peakHold = values[1][j];
            scope.blockMax = values[2][j];
            scope.stagedLength = 0;
            scope.publish (index[j]);
        }
        return true;
#else
        (void) group, (void) size, (void) n;
        return false;
#endif
    }

    /** `size` scopes' staged chunks of n samples, sample by sample across the scopes; the running
        values live in locals so the chains of the different scopes can overlap. */
    template <std::size_t size>
    static void tapGroup (Scope* group, int n) noexcept
    {
        int index[size], counters[size];
        float meanSquares[size], peakHolds[size], blockMaxes[size], rmsCoefs[size], peakDecays[size];

        for (std::size_t j = 0; j < size; ++j)
        {
            auto& scope = group[j];
            index[j] = scope.writeIndex.load (std::memory_order_relaxed);
            counters[j] = scope.counter;
            meanSquares[j] = scope.meanSquare;
            peakHolds[j] = scope.peakHold;
            blockMaxes[j] = scope.blockMax;
            rmsCoefs[j] = scope.rmsCoef;
            peakDecays[j] = scope.peakDecay;
            scope.stagedLength = 0;
        }

        for (int i = 0; i < n; ++i)
        {
            for (std::size_t j = 0; j < size; ++j)
            {
                auto& scope = group[j];
                float x = (scope.stagedLeft[(size_t) i] + scope.stagedRight[(size_t) i]) * 0.5f;
                if (! std::isfinite (x))
                    x = 0.0f;
                const float a = std::abs (x);

                meanSquares[j] += (x * x - meanSquares[j]) * rmsCoefs[j];
                peakHolds[j] = a > peakHolds[j] ? a : peakHolds[j] * peakDecays[j];

                if (a > std::abs (blockMaxes[j]))
                    blockMaxes[j] = x;

                if (counters[j] >= 15)
                {
                    scope.ring[(size_t) index[j]] = blockMaxes[j];
                    index[j] = (index[j] + 1) & (ringSize - 1);
                    blockMaxes[j] = 0.0f;
                    counters[j] = 0;
                }
                else
                {
                    ++counters[j];
                }
            }
        }

        for (std::size_t j = 0; j < size; ++j)
        {
            auto& scope = group[j];
            scope.counter = counters[j];
            scope.meanSquare = meanSquares[j];
            scope.peakHold = peakHolds[j];
            scope.blockMax = blockMaxes[j];
            scope.publish (index[j]);
        }
    }
};
