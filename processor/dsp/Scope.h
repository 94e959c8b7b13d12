// Level tap with a mini oscilloscope ring; written by the audio thread only, other threads read the atomics and the ring without a lock.
#pragma once

#include <array>
#include <atomic>
#include <cmath>

struct Scope
{
    std::array<float, 256> ring {};       // per 16 samples: the signed sample of largest magnitude
    std::atomic<int> writeIndex { 0 };    // next slot of ring; the oldest value sits here
    std::atomic<float> rms { 0.0f };      // sqrt of meanSquare, published once per chunk
    std::atomic<float> peak { 0.0f };     // peakHold, published once per chunk

    int counter = 0;                      // samples taken into the current group of 16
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
        const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
        rmsCoef = (float) (1.0 - std::exp (-1.0 / (0.3 * fs)));
        peakDecay = (float) std::exp (-1.0 / (1.5 * fs));
    }

    /** Feeds one chunk of a stereo signal; groups of 16 samples span chunk borders.
        The atomics are published once at the end of the chunk. */
    void tap (const float* left, const float* right, int numSamples) noexcept
    {
        int index = writeIndex.load (std::memory_order_relaxed);

        for (int i = 0; i < numSamples; ++i)
        {
            float x = (left[i] + right[i]) * 0.5f;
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
                index = (index + 1) & 255;
                blockMax = 0.0f;
                counter = 0;
            }
            else
            {
                ++counter;
            }
        }

        writeIndex.store (index, std::memory_order_relaxed);
        rms.store (std::sqrt (meanSquare), std::memory_order_relaxed);
        peak.store (peakHold, std::memory_order_relaxed);
    }
};
