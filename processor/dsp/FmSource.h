// The FM source: pings of a two-operator FM voice at jittered intervals, each at a pitch drawn
// around the set pitch (on the scale when one is chosen) and panned at random. Audio thread only
// (prepare excepted).
#pragma once

#include "Scales.h"

#include <random>

class FmSource
{
public:
    struct Settings
    {
        float pitchHz = 440.0f;        // the centre of the pings' pitches
        float spread = 0.0f;           // semitones either way
        PitchClassSet scale { 0, {} }; // no pitch classes: any pitch within the spread
        bool scaleKeyed = false;       // the scale stands on rootNote rather than on C
        int rootNote = 48;
        float intervalSeconds = 0.5f; // mean time between pings
        float decaySeconds = 0.3f;    // to -60 dB
        float sweep = 0.0f;           // semitones the pitch falls from at the start of a ping
        float index = 0.0f;
        float ratio = 1.0f;    // modulator to carrier frequency
        float feedback = 0.0f; // modulator self-feedback, 0..1
    };

    /** Sets the rate and clears; the first ping starts with the first sample. */
    void prepare (double newSampleRate) noexcept;

    /** Silence until the next ping, which starts at once. */
    void reset() noexcept;

    void setSettings (const Settings& newSettings) noexcept { settings = newSettings; }

    /** The next ping starts with the next sample. */
    void retrigger() noexcept { counter = period; }

    /** Writes numSamples frames, drawing each ping's timing, pitch and pan from the generator the
        sources share. */
    void process (float* left, float* right, int numSamples, std::mt19937& rng) noexcept;

    // What the tests look at: the current ping.
    int samplesSincePing() const noexcept { return counter; }
    float pingFrequency() const noexcept { return pingFreq; }
    float gainLeft() const noexcept { return gainL; }
    float gainRight() const noexcept { return gainR; }

private:
    void startPing (int interval, std::mt19937& rng) noexcept;

    Settings settings;
    double sampleRate = 48000.0;

    int counter = 0;       // samples since the ping started
    int period = 0;        // samples until the next ping
    float amp = 0.0f;      // amplitude envelope
    float sweepEnv = 0.0f; // pitch envelope
    double carrierPhase = 0.0;
    double modPhase = 0.0;
    float lastMod = 0.0f;
    float pingFreq = 440.0f;
    float gainL = 1.0f;
    float gainR = 1.0f;
};
