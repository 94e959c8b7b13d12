// Fixed lookahead peak limiter between the generation chain and the capture; audio thread only
// (prepare excepted).
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/**
    Delays both channels by `lookahead` samples and drops the gain at once when a peak above
    `threshold` comes in, so the peak is already attenuated when it is heard. The gain holds for
    `lookahead` samples after the last peak, then recovers towards 1 by `release` per sample.

    `threshold` and `release` are set through setThresholdDb and setReleaseMs; prepare() sets
    the values in force until then.
*/
class LookaheadLimiter
{
public:
    juce::AudioBuffer<float> delay; // 2 x (lookahead + 4) samples once prepared
    int lookahead = 240;            // delay and hold length in samples
    int writePos = 0;
    int holdRemaining = 0;
    float threshold = 0.5f;
    float release = 0.999f; // per-sample recovery coefficient
    float gain = 1.0f;
    double sampleRate = 48000.0;

    /** Sizes the delay for a 5 ms lookahead at the rate, clears it and sets the default
        threshold (-6 dB) and release (80 ms). Allocates; never on the audio thread. */
    void prepare (double newSampleRate);

    /** The threshold for a level in dB; -100 dB and below mute. */
    void setThresholdDb (float db) noexcept { threshold = db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f; }

    /** The recovery per sample for a release time in ms at the unit's rate (at least one sample). */
    void setReleaseMs (float ms) noexcept
    {
        release = std::exp (-1.0f / juce::jmax (ms * (float) sampleRate * 0.001f, 1.0f));
    }

    /** Clears the lookahead delay and releases any gain reduction. */
    void reset() noexcept
    {
        if (! delay.hasBeenCleared())
            delay.clear();
        writePos = 0;
        holdRemaining = 0;
        gain = 1.0f;
    }

    /** Limits both channels in place; 0 or fewer samples do nothing. A non-finite input
        mutes the output for the hold time and is stored as 0. */
    void process (float* left, float* right, int numSamples) noexcept;
};
