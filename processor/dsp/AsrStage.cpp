/*
 * Runs each stereo frame, in place, through four optional stages in a fixed order: tanh drive, a
 * peak compressor, sample-rate reduction and bit reduction. Sample-rate reduction first low-passes
 * with two cascaded biquads per channel, then samples and holds. The filter states, held samples,
 * hold phase and compressor envelope persist across blocks. buildFilter reads sampleRate and
 * rateIndex, so the coefficients match whichever values were set when it last ran. Non-finite
 * input and output samples become 0.
 */
#include "AsrStage.h"

#include "FastMath.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
inline float runSection (AsrStage::Biquad& s, float x) noexcept
{
    // The output uses only the old z1; z1 is then updated before z2, because it needs the old z2.
    const float y = s.b0 * x + s.z1;
    s.z1 = s.b1 * x - s.a1 * y + s.z2;
    s.z2 = s.b2 * x - s.a2 * y;
    return y;
}

inline bool isFinite (const AsrStage::Biquad& s) noexcept { return std::isfinite (s.z1) && std::isfinite (s.z2); }
} // namespace

void AsrStage::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // Index 0 means no reduction, because process skips the stage when rateIndex is 0.
    targetRates = { 0.0, 29761.9, 22050.0, 14880.95 };
    rateIndex = 0;
    envelope = 0.0f;
    // One-pole coefficients with 0.5 ms attack and 60 ms release; at 48000 Hz the attack
    // coefficient is exp(-1/24), about 0.959.
    attackCoef = (float) std::exp (-1.0 / (0.0005 * sampleRate));
    releaseCoef = (float) std::exp (-1.0 / (0.06 * sampleRate));
}

void AsrStage::buildFilter() noexcept
{
    const double r = targetRates[(size_t) std::clamp (rateIndex, 0, 3)];
    const double fc = 0.45 * r;
    using Dsp::twoPi;
    // Cutoff is 0.45 of the reduced rate, capped at 0.49 of the host rate; below 10 Hz, as for
    // index 0 (rate 0), it uses 10 Hz.
    const double w = fc < 10.0 ? twoPi * 10.0 / sampleRate : twoPi * std::min (0.49 * sampleRate, fc) / sampleRate;

    // Low-pass with quality 1/√2; all four sections share the coefficients, and two in series per
    // channel give a steeper slope.
    const double alpha = std::sin (w) / 1.4142; // quality 0.7071
    const double a0 = 1.0 + alpha;
    const double cosW = std::cos (w);

    Biquad c;
    c.b0 = (float) ((1.0 - cosW) / 2.0 / a0);
    c.b1 = (float) ((1.0 - cosW) / a0);
    c.b2 = c.b0;
    c.a1 = (float) (-2.0 * cosW / a0);
    c.a2 = (float) ((1.0 - alpha) / a0);

    for (auto& f : filters)
    {
        f.b0 = c.b0;
        f.b1 = c.b1;
        f.b2 = c.b2;
        f.a1 = c.a1;
        f.a2 = c.a2;
    }
}

void AsrStage::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    // Dividing by tanh(m) keeps full scale at 1; drive 0 gives m = 1.
    const float m = 7.0f * drive + 1.0f;
    const float n = FastMath::tanh (m);
    const bool driveOn = drive > 0.001f;

    const double r = targetRates[(size_t) std::clamp (rateIndex, 0, 3)];
    const bool reduce = rateIndex > 0 && r < 0.98 * sampleRate;
    const double step = reduce ? r / sampleRate : 1.0;

    const bool compOn = comp > 0.001f;
    // For comp = 1: ratio 8:1, slope 0.875, threshold -30 dB, makeup 13.125 dB.
    const float slope = 1.0f - 1.0f / (7.0f * comp + 1.0f); // ratio 7 comp + 1 : 1
    const float threshold = -30.0f * comp;
    const float makeup = 15.0f * comp * slope;

    const bool crush = bits < 15.99f;
    // For bits = 8, q = 128, so samples round to steps of 1/128.
    const float q = std::exp2 (bits - 1.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        float l = std::isfinite (left[i]) ? left[i] : 0.0f;
        float rr = std::isfinite (right[i]) ? right[i] : 0.0f;

        if (driveOn)
        {
            l = FastMath::tanh (m * l) / n;
            rr = FastMath::tanh (m * rr) / n;
        }

        if (compOn)
        {
            const float peak = std::max (std::abs (l), std::abs (rr));
            const float c = peak > envelope ? attackCoef : releaseCoef;
            envelope = peak + (envelope - peak) * c;
            // Decibels through base-2 logarithms and powers: the polynomial ones (relative
            // errors below 3e-7) instead of a log10 and a pow per frame.
            const float level = envelope > 0.0f ? std::max (6.02059991f * FastMath::log2 (envelope), -100.0f) : -100.0f;
            const float over = std::max (level - threshold, 0.0f);
            const float gainDb = makeup - over * slope;
            // 0.166096404 is log2(10)/20, turning decibels into a base-2 exponent; -100 dB or less
            // mutes.
            const float g = gainDb > -100.0f ? FastMath::exp2 (0.166096404f * gainDb) : 0.0f;
            l *= g;
            rr *= g;
        }

        if (reduce)
        {
            const float fl = runSection (filters[1], runSection (filters[0], l));
            const float fr = runSection (filters[3], runSection (filters[2], rr));
            // The phase gains r/sampleRate per frame; at 22050 over 44100 a new sample latches
            // every second frame.
            holdPhase += step;
            if (holdPhase >= 1.0)
            {
                holdPhase -= 1.0;
                heldL = fl;
                heldR = fr;
            }
            l = heldL;
            rr = heldR;
        }

        if (crush)
        {
            l = std::round (l * q) / q;
            rr = std::round (rr * q) / q;
        }

        left[i] = std::isfinite (l) ? l : 0.0f;
        right[i] = std::isfinite (rr) ? rr : 0.0f;
    }

    // Only an input near the float limit can overflow the filters; start them afresh then.
    if (! (std::isfinite (envelope) && std::isfinite (heldL) && std::isfinite (heldR))
        || ! std::all_of (filters.begin(), filters.end(), isFinite))
        reset();
}
