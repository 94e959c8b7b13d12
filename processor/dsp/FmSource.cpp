/*
 * Generates FM pings. process counts samples against a jittered period and calls startPing when it
 * runs out. startPing draws the period, pitch and pan from the shared generator and restarts both
 * envelopes and phases. Each sample then runs a feedback modulator into a carrier, shaped by a
 * decaying amplitude and a falling pitch sweep. The number and order of draws per ping is fixed
 * (period, pitch, pan), so a given generator state always gives the same ping sequence.
 */
#include "FmSource.h"

#include "DspHelpers.h"
#include "FastMath.h"

#include <cmath>

namespace
{
float uniformDraw (std::mt19937& rng) noexcept
{
    // The float conversion can round the largest draws up to exactly 1, which is why the candidate
    // index below is clamped to count - 1.
    return (float) rng() * 2.3283064365386963e-10f; // 2^-32
}
} // namespace

void FmSource::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void FmSource::reset() noexcept
{
    counter = 0;
    period = 0;
    amp = 0.0f;
    sweepEnv = 0.0f;
}

void FmSource::startPing (int interval, std::mt19937& rng) noexcept
{
    counter = 0;
    const float u1 = uniformDraw (rng);
    // Jitters the period to 75..125 % of the interval, e.g. interval 24000 and u1 = 0.5 give 24000
    // samples.
    period = (int) ((0.75f + 0.5f * u1) * (float) interval);
    if (period < 2)
        period = 1;

    const float p = settings.pitchHz;
    const float s = settings.spread;
    const auto& set = settings.scale;

    float f;
    if (set.count == 0)
    {
        const float u2 = uniformDraw (rng);
        // Uniform in semitones within the spread: spread 12 and u2 = 1 give one octave above the
        // pitch.
        f = p * std::exp2 ((2.0f * u2 - 1.0f) * s / 12.0f);
    }
    else
    {
        const bool keyed = settings.scaleKeyed;
        // Keyed, c is the pitch's MIDI note (440 Hz gives 69), so pitch classes count from
        // rootNote; unkeyed, notes are semitone offsets from the pitch itself, and the pitch is
        // class 0.
        const float c = keyed ? 12.0f * std::log2 (p / 440.0f) + 69.0f : 0.0f;
        const int r = keyed ? settings.rootNote : 0;

        const auto inScale = [&set, r] (int n) noexcept
        {
            const int pc = Dsp::wrapIndex (n - r, 12);
            for (int k = 0; k < set.count; ++k)
                if (set.pitchClasses[k] == pc)
                    return true;
            return false;
        };

        int candidates[64];
        int count = 0;
        // The 0.01 slack keeps a candidate lying exactly on the spread's edge despite rounding;
        // with spread 0 and c = 69, lo and hi are both 69.
        const int lo = (int) std::ceil (c - s - 0.01f);
        const int hi = (int) std::floor (c + s + 0.01f);
        for (int n = lo; n <= hi && count < 64; ++n)
            if (inScale (n))
                candidates[count++] = n;

        if (count == 0)
        {
            // The in-scale note nearest the whole note next to the pitch, the lower first.
            const int centre = (int) std::nearbyint (c);
            candidates[count++] = centre;
            for (int d = 0; d <= 12; ++d)
            {
                if (inScale (centre - d))
                {
                    candidates[0] = centre - d;
                    break;
                }
                if (inScale (centre + d))
                {
                    candidates[0] = centre + d;
                    break;
                }
            }
        }

        const float u2 = uniformDraw (rng);
        const int k = juce::jmin ((int) ((float) count * u2), count - 1);
        f = p * std::exp2 (((float) candidates[k] - c) / 12.0f);
    }

    const float limit = 0.45f * (float) sampleRate;
    // A NaN pitch passes both comparisons unchanged, so the finiteness check below is what
    // replaces it.
    pingFreq = f < 20.0f ? 20.0f : juce::jmin (f, limit);
    if (! std::isfinite (pingFreq))
        pingFreq = 20.0f;
    carrierPhase = modPhase = 0.0;
    lastMod = 0.0f;

    const float q = (2.0f * uniformDraw (rng) - 1.0f) * 0.8f;
    // Equal-power pan scaled by sqrt 2 so the centre gives 1 on each side; q = 0.8 gives about
    // 0.447 left and 1.342 right.
    gainL = std::sqrt ((1.0f - q) * 0.5f) * 1.4142135f;
    gainR = std::sqrt ((1.0f + q) * 0.5f) * 1.4142135f;
    amp = 1.0f;
    sweepEnv = 1.0f;
}

void FmSource::process (float* left, float* right, int numSamples, std::mt19937& rng) noexcept
{
    using Dsp::twoPi;
    const auto fs = (float) sampleRate;
    const int interval = juce::jmax (1, (int) ((double) settings.intervalSeconds * sampleRate));
    // 6.9 is about ln 1000, so the amplitude falls by 60 dB over decaySeconds.
    const float ampCoef = std::exp (-6.9f / (settings.decaySeconds * fs));
    const float sweepCoef = std::exp (-1.0f / (0.012f * fs));
    const float fbAmount = 1.5f * settings.feedback;
    const float limit = 0.45f * fs;
    const float sweep = settings.sweep;
    const float indexAmount = settings.index;
    const float ratio = settings.ratio;

    for (int i = 0; i < numSamples; ++i)
    {
        // After reset, period is 0, so the first sample starts a ping; retrigger relies on the
        // same test.
        if (++counter >= period)
            startPing (interval, rng);
        else if (amp <= 0.0001f)
        {
            // Below about -80 dB the ping is treated as ended, and phases and envelopes stop
            // advancing until the next ping.
            left[i] = right[i] = 0.0f;
            continue;
        }

        // The modulator is fed its own output from the previous sample.
        const double fb = (double) (lastMod * fbAmount);
        // The pitch starts sweep semitones above pingFreq and settles onto it with a 12 ms time
        // constant.
        const float f = juce::jmin (pingFreq * std::exp2 (sweepEnv * sweep / 12.0f), limit);
        // The index follows amp squared, so brightness fades faster than level.
        const double index = (double) (indexAmount * amp * amp);

        // The polynomial sine (error below 1e-13) rounds to the library's float but for a
        // rare last bit.
        const double m = FastMath::sin (modPhase + fb);
        lastMod = (float) m;
        const double c = FastMath::sin (carrierPhase + index * m);

        const float out = (float) c * amp;
        left[i] = out * gainL;
        right[i] = out * gainR;

        // Phase increments stay below pi (f <= 0.45 fs, and the ratio is at most 12 turns of that),
        // but a wrap by whole turns keeps the phase bounded whatever the ratio.
        carrierPhase += twoPi * (double) f / (double) fs;
        modPhase += twoPi * (double) f * (double) ratio / (double) fs;
        if (carrierPhase > twoPi)
            carrierPhase -= twoPi * std::floor (carrierPhase / twoPi);
        if (modPhase > twoPi)
            modPhase -= twoPi * std::floor (modPhase / twoPi);

        amp *= ampCoef;
        sweepEnv *= sweepCoef;
    }
}
