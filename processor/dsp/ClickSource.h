// The CLICK source: bursts of noise at a steady interval. Audio thread only (prepare excepted).
#pragma once

#include <random>

class ClickSource
{
public:
    struct Settings
    {
        float intervalSeconds = 0.5f; // from one burst's end to the next burst
        float lengthSeconds = 0.01f;
    };

    /** Interval and burst length for the rate at their starting values (0.5 s, 0.01 s); clears. */
    void prepare (double newSampleRate) noexcept;

    /** Back to the start of a gap; keeps the settings. */
    void reset() noexcept;

    /** Turns the settings into whole samples for the rate, at least one each. */
    void setSettings (const Settings& settings) noexcept;

    /** A burst starts with the next sample (a played key in Play mode with the key gate). */
    void retrigger() noexcept;

    /** Writes numSamples frames (the same sample on both channels), drawing the bursts' noise
        from the generator the sources share. */
    void process (float* left, float* right, int numSamples, std::mt19937& rng,
                  std::uniform_real_distribution<float>& noise) noexcept;

private:
    double sampleRate = 48000.0;
    int gap = 0; // samples since the last burst ended
    int intervalSamples = 22050;
    int lengthSamples = 480;
    bool active = false; // inside a burst
    int pos = 0;         // samples into the burst
};
