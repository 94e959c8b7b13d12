// Stereo feedback delay with randomly wandering delay time (generation block 1); audio thread only.
#pragma once

#include "DcBlocker.h"
#include "SoftClip.h"

#include <random>
#include <vector>

class EchoFeedbackUnit
{
public:
    /** Uniform targets in [-1, 1) from the Lehmer generator's raw state, so the sequence
        is the same on every platform (the standard distributions are not specified bit for bit).
    */
    struct ModDistribution
    {
        float operator() (std::minstd_rand& g) const noexcept
        {
            const auto state = (float) (g() - 1u);
            return -1.0f + 2.0f * (state * 4.65661287e-10f);
        }
    };

    double sampleRate = 48000.0;
    int bufferLength = 1; // samples per delay line; sized by preparation
    float delaySamples = 56.0f;
    float feedback = 0.85f;
    float damping = 0.5f;
    float modRate = 2.0f;     // Hz: how often a new random target is drawn
    float modDepth = 0.0f;    // the delay swings by up to 2^(2 * modDepth) either way
    bool pitchLocked = false; // jump between octave multiples instead of gliding

    float modPhase = 0.0f;
    float modTarget = 0.0f;
    float modSmoothed = 0.0f;

    // Fixed seed: every instance produces the same modulation sequence, and it is never reseeded.
    std::minstd_rand rng { 32343u };
    ModDistribution modDistribution;

    std::vector<float> bufferL, bufferR;
    int writeL = 0, writeR = 0;
    float dampL = 0.0f, dampR = 0.0f;
    DcBlocker dcL, dcR;
    SoftClip saturator;

    /** Sizes the lines (200 ms) for the rate and clears them; puts the delay, feedback and
        damping back to their starting values. The modulation, the generator and the
        saturator are kept. Message thread, while no audio runs (allocates).
    */
    void prepare (double newSampleRate);

    /** The delay for a time in ms at the unit's rate, limited to 2 samples .. the line's length. */
    void setDelayMs (float ms) noexcept;

    /** The saturation in the loop for a drive of 0..1: from gentle (exponent 8) to hard (1.2). */
    void setDrive (float drive) noexcept;

    /** Clears both lines and the filter states; the modulation keeps running. */
    void reset() noexcept;

    /** Adds the echo to numSamples frames in place. Does nothing before prepare. A chunk
        whose result is not finite comes out silent and leaves the unit reset.
    */
    void process (float* left, float* right, int numSamples) noexcept;
};
