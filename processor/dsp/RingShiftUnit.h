// Single-sideband frequency shifter followed by a blended ring modulator (generation block 0); audio thread only.
#pragma once

#include <array>

class RingShiftUnit
{
public:
    // Coefficients of the two allpass chains whose outputs are 90 degrees apart.
    static constexpr std::array<float, 4> kInPhaseCoefs { 0.47940090f, 0.87621850f, 0.97659755f, 0.99749923f };
    static constexpr std::array<float, 4> kQuadratureCoefs { 0.16175850f, 0.73302889f, 0.94534963f, 0.99059916f };

    // Below these the unit leaves the signal untouched and its oscillators stand still.
    static constexpr float kMinShiftHz = 0.5f;
    static constexpr float kMinRingMix = 0.0001f;

    struct AllpassStage
    {
        float coef = 0.0f;
        float x1 = 0.0f, x2 = 0.0f;
        float y1 = 0.0f, y2 = 0.0f;
    };

    struct Channel
    {
        std::array<AllpassStage, 4> inPhase {
            { { kInPhaseCoefs[0] }, { kInPhaseCoefs[1] }, { kInPhaseCoefs[2] }, { kInPhaseCoefs[3] } }
        };
        std::array<AllpassStage, 4> quadrature {
            { { kQuadratureCoefs[0] }, { kQuadratureCoefs[1] }, { kQuadratureCoefs[2] }, { kQuadratureCoefs[3] } }
        };
        float inPhaseDelay = 0.0f; // the in-phase chain's output one sample earlier
    };

    Channel left, right;
    double sampleRate = 48000.0;
    double shiftPhase = 0.0; // radians, kept within -2 pi..2 pi
    double ringPhase = 0.0;  // radians, kept within -2 pi..2 pi

    // Settings, written by the parameter update before each host block.
    float shiftHz = 0.0f;
    float ringFreq = 440.0f;
    float ringMix = 0.0f;

    /** Stores the rate and clears the signal state. */
    void prepare (double newSampleRate) noexcept;

    /** Clears the signal state (histories, delays, phases) and restores the allpass coefficients. */
    void reset() noexcept;

    /** Shifts, then ring-modulates numSamples frames in place. Untouched (and the phases
        hold) while neither the shift nor the ring amount is above its threshold. A chunk
        whose result (or, untouched, whose input) is not finite comes out silent and leaves
        the unit reset.
    */
    void process (float* left, float* right, int numSamples) noexcept;
};
