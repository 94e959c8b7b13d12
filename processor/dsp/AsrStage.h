// Drive, peak compressor, sample-rate and bit reduction (output block 1); audio thread only.
// prepare() runs while no audio callback runs.
#pragma once

#include <array>

class AsrStage
{
public:
    // Transposed direct form II section, a0 normalised to 1; pass-through by default.
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;
        float a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;
    };

    double sampleRate = 48000.0;
    std::array<double, 4> targetRates {}; // reduced rate per "asrRate" index, set by preparation
    std::array<Biquad, 4> filters {};     // left stage 1, left stage 2, right stage 1, right stage 2
    float heldL = 0.0f, heldR = 0.0f;
    double holdPhase = 0.0;
    int rateIndex = 0;
    float comp = 0.0f;
    float drive = 0.0f;
    float bits = 16.0f;
    float envelope = 0.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;

    /** Sets the rate-dependent constants; keeps the filter states, held samples and hold phase. */
    void prepare (double newSampleRate) noexcept;

    /** Rebuilds the anti-alias low-pass (same coefficients in all four sections) for the
        reduced rate of `rateIndex`; the filter states are kept. */
    void buildFilter() noexcept;

    /** Replaces both channels in place. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** Clears the anti-alias filters, the held samples, the hold phase and the compressor. */
    void reset() noexcept
    {
        for (auto& f : filters)
            f.z1 = f.z2 = 0.0f;
        heldL = heldR = 0.0f;
        holdPhase = 0.0;
        envelope = 0.0f;
    }
};
