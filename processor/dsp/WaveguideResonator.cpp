#include "WaveguideResonator.h"

#include "DcBlocker.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>

namespace
{
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;

// The loop's largest gain per pass at any frequency: below one by far more than float rounding.
constexpr double kStableLoopGain = 0.99999;

// No partial of the loop rings longer than this many times the decay setting.
constexpr double kRingLimit = 2.0;
} // namespace

void WaveguideResonator::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    delay.assign ((size_t) (newSampleRate / 15.0) + 8, 0.0f);
    dcCoef = 1.0f - 16.0f * juce::MathConstants<float>::pi / sampleRate; // 8 Hz corner
    levelRelease = std::exp (-1.0f / (0.1f * sampleRate));
    envCoef = 1.0f - std::exp (-1.0f / (0.03f * sampleRate));
    makeupCoef = 1.0f - std::exp (-1.0f / (0.25f * sampleRate));
    reset();
}

void WaveguideResonator::tuneLoop (float hz) noexcept
{
    const float k = pipe == 1 ? 0.5f : 1.0f;
    const float w = kTwoPi * hz / sampleRate;
    const float s = std::sin (w);
    const float c = std::cos (w);

    // Phase delays of the loop's other filters at hz, taken off the line length.
    const float lossDelay = std::atan2 (lossCoef * s, 1.0f - lossCoef * c) / w;
    const float dcDelay =
        pipe == 1 ? 0.0f : (std::atan2 (dcCoef * s, 1.0f - dcCoef * c) - std::atan2 (s, 1.0f - c)) / w;

    const int maxDelay = std::max (1, (int) delay.size() - 2);

    float D = sampleRate * k / hz - lossDelay - dcDelay;
    if (! (D >= 1.6f)) // also catches a NaN from a degenerate rate or frequency
        D = 1.6f;
    D = std::min (D, (float) maxDelay + 1.5f);

    int N = (int) std::floor (D);
    float fr = D - (float) N;
    if (fr < 0.5f)
    {
        // Keep the allpass between 0.5 and 1.5 samples, where its delay is flattest.
        fr += 1.0f;
        N -= 1;
    }
    delaySamples = N < 1 ? 1 : std::min (N, maxDelay);

    const float rem = D - (float) delaySamples;
    float d = fr;

    for (int step = 0; step < 3; ++step)
    {
        const float eta = (1.0f - d) / (1.0f + d);
        const float allpassDelay = -(std::atan2 (-s, c + eta) - std::atan2 (-eta * s, 1.0f + eta * c)) / w;
        d = std::clamp (d + (rem - allpassDelay), 0.3f, 1.7f);
    }

    apCoef = (1.0f - d) / (1.0f + d);
}

float WaveguideResonator::loopPeakHz() const noexcept
{
    using Complex = std::complex<float>;

    const float sign = pipe == 1 ? -1.0f : 1.0f;
    const float step = 0.08f * freq / 80.0f;
    const float eta = apCoef;
    const float c = lossCoef;

    const auto resonance = [&] (float f)
    {
        const float w = kTwoPi * f / sampleRate;
        const Complex zInv = std::polar (1.0f, -w);
        Complex loop = sign * feedback * (eta + zInv) / (1.0f + eta * zInv) * (1.0f - c) / (1.0f - c * zInv);
        if (pipe != 1)
            loop *= (1.0f - zInv) / (1.0f - dcCoef * zInv);
        loop *= std::polar (1.0f, -w * (float) delaySamples);
        return -std::log (std::abs (1.0f - loop) + 1.0e-12f);
    };

    float best = -1.0e9f;
    float f = freq;
    for (int i = 0; i <= 80; ++i)
    {
        const float fi = 0.96f * freq + (float) i * step;
        const float r = resonance (fi);
        if (r > best)
        {
            best = r;
            f = fi;
        }
    }

    const float yMinus = resonance (f - step);
    const float yPlus = resonance (f + step);
    const float den = yMinus - 2.0f * best + yPlus;
    if (std::abs (den) > 1.0e-9f)
        return f + 0.5f * step * (yMinus - yPlus) / den;
    return f;
}

double WaveguideResonator::filterGainSquared (double u) const noexcept
{
    // With u = 1 - cos w: |1 - c z^-1|^2 = (1 - c)^2 + 2 c u, |1 - z^-1|^2 = 2 u, |1 - p z^-1|^2 = (1 - p)^2 + 2 p u.
    const double c = lossCoef;
    const double a = (1.0 - c) * (1.0 - c);
    double g = a / (a + 2.0 * c * u);
    if (pipe != 1)
    {
        const double p = dcCoef;
        g *= 2.0 * u / ((1.0 - p) * (1.0 - p) + 2.0 * p * u);
    }
    return g;
}

double WaveguideResonator::filterGainPeak (double fromHz) const noexcept
{
    // The loss low-pass falls with u; the String's DC blocker rises from 0 at DC to 2 / (1 + p) at
    // Nyquist. Their squared product, 2 a u / ((a + b u) (g + d u)), has a single maximum, at
    // u* = sqrt (a g / (b d)), so the largest value over [uFrom, 2] lies at u* clamped into it.
    const double half = std::sin (juce::MathConstants<double>::pi * fromHz / (double) sampleRate);
    const double uFrom = std::clamp (2.0 * half * half, 0.0, 2.0);

    double u = uFrom;
    if (pipe != 1)
    {
        const double c = std::clamp ((double) lossCoef, 0.0, 0.999999);
        const double p = std::clamp ((double) dcCoef, 0.0, 0.999999);
        const double a = (1.0 - c) * (1.0 - c), b = 2.0 * c;
        const double g = (1.0 - p) * (1.0 - p), d = 2.0 * p;
        const double peakU = b > 0.0 ? std::sqrt (a * g / (b * d)) : 2.0;
        u = std::clamp (peakU, uFrom, 2.0);
    }
    return std::sqrt (filterGainSquared (u));
}

double WaveguideResonator::groupMinusPhaseDelay (double w) const noexcept
{
    // A one-pole 1 / (1 - a z^-1) delays the envelope by (a cos w - a^2) / (1 - 2 a cos w + a^2) and
    // the phase by atan2 (a sin w, 1 - a cos w) / w; the blocker's zero at DC adds half a sample of
    // group delay and a phase lead of a quarter turn less half a sample.
    const double s = std::sin (w), co = std::cos (w);
    const auto onePole = [&] (double a)
    {
        const double group = (a * co - a * a) / (1.0 - 2.0 * a * co + a * a);
        return group - std::atan2 (a * s, 1.0 - a * co) / w;
    };

    double extra = onePole (lossCoef);
    if (pipe != 1)
        extra += onePole (dcCoef) + 0.5 + std::atan2 (s, 1.0 - co) / w;
    return extra;
}

void WaveguideResonator::recompute (int numSamples) noexcept
{
    if (freq < targetFreq || freq > targetFreq)
    {
        // A 20 ms one-pole glide per block, snapping within 0.05 %.
        freq += (targetFreq - freq) * (1.0f - std::exp (-(float) numSamples / (0.02f * sampleRate)));
        if (std::abs (targetFreq - freq) < 0.0005f * targetFreq)
            freq = targetFreq;
    }
    else if (! dirty)
    {
        return;
    }

    dirty = false;
    const float w0 = kTwoPi * freq / sampleRate;

    if (bright < 0.999f)
    {
        // The corner runs from 1.5 to 40 times the fundamental.
        const float corner = std::min (1.5f * freq * std::pow (26.666666f, bright), 0.45f * sampleRate);
        lossCoef = std::exp (-kTwoPi * corner / sampleRate);
    }
    else
    {
        lossCoef = 0.0f;
    }

    const float k = pipe == 1 ? 0.5f : 1.0f;
    const float period = sampleRate * k / freq;

    // The loop filters' gain at the fundamental: the loss low-pass and, in the String, the DC
    // blocker, which takes a few percent per pass from a low root and lifts a high one a little.
    const float half = std::sin (0.5f * w0);
    const float H = (float) std::sqrt (filterGainSquared (2.0 * (double) half * (double) half));

    // A partial's envelope moves on by the loop's group delay per pass, which the DC blocker and the
    // loss low-pass make longer than the period their phase delays were taken from (4.6 % at 55 Hz).
    const double passTime = (double) period + groupMinusPhaseDelay (w0);

    // 60 dB in `decay` seconds at the fundamental, within two ceilings on the loop's true peak gain.
    // Below one at every frequency, so the loop never grows; the String's DC blocker lifts the highs
    // above unity, so the peak may lie well away from the fundamental. And at and above the
    // fundamental, where the partials lie, no partial rings longer than kRingLimit times the
    // setting: the blocker takes from a low fundamental what it gives its harmonics, and making up
    // for it in full would let a low, bright String's overtones ring on for minutes. Below the
    // fundamental lies only the blocker's own heavily damped mode.
    const double decaySamples = (double) sampleRate * (double) decay;
    const double perPass = std::pow (0.001, passTime / decaySamples);
    const double ringCeiling = std::pow (0.001, (double) period / (decaySamples * kRingLimit));
    feedback = (float) std::min ({ perPass / std::max ((double) H, 0.05), kStableLoopGain / filterGainPeak (0.0),
                                   ringCeiling / filterGainPeak ((double) freq) });
    if (! std::isfinite (feedback))
        feedback = 0.0f;

    inputGain = std::clamp ((1.0f - feedback * H) * 1.6f, 0.002f, 1.0f);

    // Tune on the measured peak, not the nominal delay: correct the design frequency twice.
    tuneLoop (freq);
    const float p1 = loopPeakHz();
    if (p1 > 0.0f)
    {
        const float f2 = freq * freq / p1;
        tuneLoop (f2);
        const float p2 = loopPeakHz();
        if (p2 > 0.0f)
            tuneLoop (f2 * freq / p2);
    }
}

void WaveguideResonator::process (float* buffer, int numSamples) noexcept
{
    if (numSamples <= 0 || delay.empty())
        return;

    recompute (numSamples);

    const int size = (int) delay.size();
    const float eta = apCoef;
    const float c = lossCoef;
    const bool isPipe = pipe == 1;

    for (int i = 0; i < numSamples; ++i)
    {
        int readPos = writePos - delaySamples;
        if (readPos < 0)
            readPos += size;
        const float r = delay[(size_t) readPos];

        const float a = eta * r + apIn - eta * apOut;
        apIn = r;
        apOut = a;

        float l = (1.0f - c) * a + c * lossState;
        lossState = l;
        if (isPipe)
            l = -l;

        const float x = buffer[i];
        float v = l * feedback + x * inputGain;

        if (! isPipe)
        {
            v = DcBlocker::step (v, dcIn, dcOut, dcCoef);
        }

        float out = v / (0.25f * std::abs (v) + 1.0f);

        if (! std::isfinite (out))
        {
            // Start again from silence with the tuning in force.
            reset();
            out = 0.0f;
            writePos = 0;
        }

        delay[(size_t) writePos] = out;
        writePos = writePos + 1 == size ? 0 : writePos + 1;

        // A non-finite input is kept out of the envelope, which would otherwise stay NaN.
        const float ax = std::isfinite (x) ? std::abs (x) : 0.0f;
        inEnv += (ax - inEnv) * envCoef;
        outEnv += (std::abs (out) - outEnv) * envCoef;

        float g = 1.0f;
        if (outEnv > 1.0e-6f && inEnv > 1.0e-4f)
            g = std::clamp (0.7f * inEnv / outEnv, 1.0f, 30.0f);
        makeupGain += (g - makeupGain) * makeupCoef;

        const float y = out * makeupGain;
        buffer[i] = y;
        const float ay = std::abs (y);
        level = ay > level ? ay : level * levelRelease;
    }
}
