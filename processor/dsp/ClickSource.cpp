/*
 * Alternates bursts of noise, each lengthSamples long, with silences of intervalSamples, writing
 * the same sample to both channels; prepare sets the default counts for the rate, and reset or
 * retrigger move to the start of a gap or a burst.
 */
#include "ClickSource.h"

void ClickSource::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // At 48000 Hz these give 24000 samples of silence and 480 of noise.
    intervalSamples = (int) (0.5 * sampleRate);
    lengthSamples = (int) (0.01 * sampleRate);
    reset();
}

void ClickSource::reset() noexcept
{
    gap = 0;
    pos = 0;
    active = false;
}

void ClickSource::setSettings (const Settings& settings) noexcept
{
    intervalSamples = (int) ((double) settings.intervalSeconds * sampleRate);
    lengthSamples = (int) ((double) settings.lengthSeconds * sampleRate);
    // Zero or negative counts become 1, so the cycle keeps moving.
    if (intervalSamples < 2)
        intervalSamples = 1;
    if (lengthSamples < 2)
        lengthSamples = 1;
}

void ClickSource::retrigger() noexcept
{
    active = true;
    pos = 0;
    gap = 0;
}

void ClickSource::process (float* left, float* right, int numSamples, std::mt19937& rng,
                           std::uniform_real_distribution<float>& noise) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (active)
        {
            const float x = noise (rng);
            // pos counts after the draw, so lengthSamples 1 gives a single-sample burst.
            if (++pos >= lengthSamples)
            {
                active = false;
                pos = 0;
                gap = 0;
            }
            left[i] = right[i] = x;
        }
        else
        {
            left[i] = right[i] = 0.0f;
            // The silence lasts intervalSamples samples; the burst begins with the following
            // sample.
            if (++gap >= intervalSamples)
            {
                active = true;
                pos = 0;
                gap = 0;
            }
        }
    }
}
