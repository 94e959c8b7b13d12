#include "WaveguideResonator.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>

namespace
{
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;

// The loop never gains more than this per pass at any frequency.
constexpr float kMaxLoopGain = 0.9995f;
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
    const float dcDelay = pipe == 1 ? 0.0f
                                    : (std::atan2 (dcCoef * s, 1.0f - dcCoef * c) - std::atan2 (s, 1.0f - c)) / w;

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

float WaveguideResonator::filterGainPeak() const noexcept
{
    // Loss low-pass |(1 - c) / (1 - c z^-1)| is largest at DC (1); the String's DC blocker
    // |(1 - z^-1) / (1 - p z^-1)| rises to 2 / (1 + p) at Nyquist. With u = 1 - cos w the squared
    // product is 2 (1 - c)^2 u / (((1 - c)^2 + 2 c u) ((1 - p)^2 + 2 p u)), largest at
    // u* = sqrt (ac / bd) or, past Nyquist, at u = 2.
    if (pipe == 1)
        return 1.0f;

    const double c = std::clamp ((double) lossCoef, 0.0, 0.999999);
    const double p = std::clamp ((double) dcCoef, 0.0, 0.999999);
    const double a = (1.0 - c) * (1.0 - c), b = 2.0 * c;
    const double g = (1.0 - p) * (1.0 - p), d = 2.0 * p;

    double u = 2.0;
    if (b > 0.0 && d > 0.0)
        u = std::min (2.0, std::sqrt (a * g / (b * d)));

    const double squared = 2.0 * a * u / ((a + b * u) * (g + d * u));
    return (float) std::sqrt (squared);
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
    const float c = lossCoef;

    // The loop filters' gain at the fundamental: the loss low-pass and, in the String, the lift
    // of the DC blocker above a few hundred hertz (up to 0.05 % per pass). Left out, that lift
    // made a long String ring up to four times too long near 1 kHz. Where the blocker takes
    // rather than lifts (low roots), it is left out: making up for it there would let the
    // harmonics, which it passes at full gain, ring far longer than the setting.
    float H = (1.0f - c) / std::sqrt (1.0f - 2.0f * c * std::cos (w0) + c * c);
    if (pipe != 1)
    {
        const float half = std::sin (0.5f * w0);
        const float u = 2.0f * half * half; // 1 - cos w0, without the cancellation
        const float p = dcCoef;
        H *= std::max (1.0f, std::sqrt (2.0f * u / ((1.0f - p) * (1.0f - p) + 2.0f * p * u)));
    }

    // 60 dB in `decay` seconds at the fundamental. The String's DC blocker lifts the highs a
    // little above unity, so the cap is taken on the loop's largest gain at any frequency:
    // otherwise a bright, long loop gains more than 1 per pass up there and never dies away.
    const float perPass = std::pow (0.001f, period / (sampleRate * decay));
    const float ceiling = kMaxLoopGain / std::max (filterGainPeak(), 1.0f);
    feedback = std::min (perPass / std::max (H, 0.05f), ceiling);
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
            const float before = v;
            v = dcCoef * dcOut + (v - dcIn);
            dcIn = before;
            dcOut = v;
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
