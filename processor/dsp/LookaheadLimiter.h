// Fixed lookahead peak limiter between the generation chain and the capture; audio thread only
// (prepare excepted).
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Delays both channels by `lookahead` samples and drops the gain at once when a peak above
    `threshold` comes in, so the peak is already attenuated when it is heard. The gain holds for
    `lookahead` samples after the last peak, then recovers towards 1 by `release` per sample.

    `threshold` and `release` are settings written by the parameter update; prepare() sets the
    values in force until then.
*/
class LookaheadLimiter
{
public:
    juce::AudioBuffer<float> delay;     // 2 x (lookahead + 4) samples once prepared
    int lookahead = 240;                // delay and hold length in samples
    int writePos = 0;
    int holdRemaining = 0;
    float threshold = 0.5f;
    float release = 0.999f;             // per-sample recovery coefficient
    float gain = 1.0f;
    double sampleRate = 48000.0;

    /** Sizes the delay for a 5 ms lookahead at the rate, clears it and sets the default
        threshold (-6 dB) and release (80 ms). Allocates; never on the audio thread. */
    void prepare (double newSampleRate);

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
    void processStereo (float* left, float* right, int numSamples) noexcept;
};
