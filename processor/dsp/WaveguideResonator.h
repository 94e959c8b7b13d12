// Tuned feedback loop for the String and Pipe resonator kinds, one per channel; audio thread only.
// The resonator display sees its fields only through the copy the processor publishes per chunk.
#pragma once

#include <algorithm>

#include <vector>

class WaveguideResonator
{
public:
    std::vector<float> delay; // the loop's delay line; sized by preparation
    int writePos = 0;
    int delaySamples = 100; // integer part of the loop delay
    float apCoef = 0.0f;    // fractional-delay allpass coefficient
    float apIn = 0.0f, apOut = 0.0f;
    float lossCoef = 0.3f; // one-pole loss filter; 0 = no filtering
    float lossState = 0.0f;
    float dcCoef = 0.999f; // loop DC blocker, String only
    float dcIn = 0.0f, dcOut = 0.0f;
    float feedback = 0.99f;
    float inputGain = 0.02f;
    float level = 0.0f; // peak follower of the output
    float levelRelease = 0.999f;
    float inEnv = 0.0f, outEnv = 0.0f;
    float makeupGain = 1.0f;
    float envCoef = 0.001f;
    float makeupCoef = 0.0001f;

    // Settings, written by the parameter update once per block.
    int pipe = 0; // 1 Pipe, 0 String
    float sampleRate = 48000.0f;
    float freq = 220.0f; // frequency the loop is tuned for; glides to targetFreq
    float targetFreq = 220.0f;
    float decay = 1.0f; // seconds to fall by 60 dB
    float bright = 0.7f;
    bool dirty = true; // retune at the next call

    /** Sizes the loop for the longest period (15 Hz) at this rate, sets the rate's coefficients
        and resets; the only place that allocates. */
    void prepare (double newSampleRate);

    /** Filters one channel in place; does nothing before preparation. */
    void process (float* buffer, int numSamples) noexcept;

    /** Sets the integer delay and the allpass so the loop's phase delay at hz is one period
        (half a period for the Pipe). */
    void tuneLoop (float hz) noexcept;

    /** The frequency near `freq` at which the loop as currently tuned resonates. */
    float loopPeakHz() const noexcept;

    /** The largest gain of the loop's filters (loss low-pass and, for the String, the DC blocker)
        at fromHz and above, before the feedback gain; from 0 Hz it is 1 for the Pipe. */
    double filterGainPeak (double fromHz) const noexcept;

    /** Silences the loop and its states and retunes it at the target at the next call. */
    void reset() noexcept
    {
        std::fill (delay.begin(), delay.end(), 0.0f);
        writePos = 0;
        apIn = apOut = 0.0f;
        lossState = 0.0f;
        dcIn = dcOut = 0.0f;
        level = 0.0f;
        inEnv = outEnv = 0.0f;
        makeupGain = 1.0f;
        freq = targetFreq;
        dirty = true;
    }

private:
    void recompute (int numSamples) noexcept;

    /** Squared gain of the loop's filters at u = 1 - cos w. */
    double filterGainSquared (double u) const noexcept;

    /** How much longer the loop's filters delay an envelope than a phase, in samples, at w. */
    double groupMinusPhaseDelay (double w) const noexcept;
};
