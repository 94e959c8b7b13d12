// The six math-figure sources: a point moving along a figure at audio rate, x to the left
// channel and y to the right, then a 10 Hz DC blocker. Audio thread only.
#include "BrimvatAudioProcessor.h"
#include "dsp/DcBlocker.h"
#include "dsp/DspHelpers.h"
#include "dsp/FastMath.h"

#include <climits>
#include <cmath>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
using Dsp::twoPi;

/** Brings p into [0, period). One subtraction or addition covers the ordinary steps; a step
    longer than a period (high pitch times a large ratio or gear, or a negative one) takes
    the full reduction, so the phase never creeps out of range and loses its precision.
    A phase that stopped being finite starts again at 0 instead of silencing the figure. */
inline double wrapInto (double p, double period) noexcept
{
    if (p >= period)
        p -= period;
    else if (p < 0.0)
        p += period;

    if (p >= 0.0 && p < period)
        return p;

    if (! std::isfinite (p))
        return 0.0;

    p -= period * std::floor (p / period);

    if (p < 0.0)
        p += period;

    return p < period ? p : 0.0;
}

inline double wrapPhase (double p) noexcept { return wrapInto (p, twoPi); }

/** A step that is not finite (a setting of NaN or infinity) holds the phase where it is,
    and the figure moves on as soon as the setting is sane again. */
inline double finiteStep (double step) noexcept { return std::isfinite (step) ? step : 0.0; }

// The figures' phases stay within a turn or two: the polynomial (error below 1e-13) rounds to
// the same float as the library's sine but for a rare last bit, at a fraction of its cost.
inline float sinF (double phase) noexcept { return (float) FastMath::sin (phase); }
inline float cosF (double phase) noexcept { return (float) FastMath::cos (phase); }

struct FigureSteps
{
    double incA; // main phase, radians per sample
    double incD; // drift rotation, radians per sample
};

FigureSteps figureSteps (const BrimvatAudioProcessor::MathSettings& s, double fs) noexcept
{
    // The phase figures run between 1 Hz and 0.45 fs; NaN counts as the lower end.
    const float limit = (float) (0.45 * fs);
    const float fA = s.pitchHz >= 1.0f ? juce::jmin (s.pitchHz, limit) : 1.0f;

    return { finiteStep (twoPi * (double) fA / fs), finiteStep (twoPi * (double) s.drift / fs) };
}

//==============================================================================
void renderHarmonograph (MathSource& ms, const BrimvatAudioProcessor::MathSettings& s, float* L, float* R,
                         int numSamples) noexcept
{
    const double fs = ms.sampleRate;
    const auto [incA, incD] = figureSteps (s, fs);
    const double ratioStep = finiteStep ((double) s.ratio * incA);
    const double phaseOffset = pi * (double) s.harmPhase;

    // A strike every harmDecay seconds; below two samples it strikes on every sample.
    const double periodSamples = (double) s.harmDecay * fs;
    const int period = periodSamples >= 2.0 ? (int) juce::jmin (periodSamples, (double) INT_MAX) : 1;

    const float attackCoef = (float) (1.0 - std::exp (-1.0 / (0.003 * fs))); // 3 ms

    for (int i = 0; i < numSamples; ++i)
    {
        if (++ms.harmCount >= period)
        {
            ms.harmCount = 0;
            ms.harmRestart = true;
        }

        if (ms.harmRestart)
        {
            ms.harmEnv += (1.0f - ms.harmEnv) * attackCoef;

            if (ms.harmEnv > 0.999f)
                ms.harmRestart = false;
        }
        else
        {
            if (! juce::exactlyEqual (s.harmDecay, ms.harmDecayFor)) // NaN counts as a change
            {
                ms.harmDecayFor = s.harmDecay;
                const float decay = s.harmDecay > 0.01f ? s.harmDecay : 0.01f;
                ms.harmDecayCoef = (float) std::exp (-2.3025851 / (fs * (double) decay)); // -20 dB per decay time
            }

            ms.harmEnv *= ms.harmDecayCoef;
        }

        if (! std::isfinite (ms.harmEnv))
            ms.harmEnv = 0.0f;

        L[i] = ms.harmEnv * sinF (ms.phase);
        R[i] = ms.harmEnv * sinF (ms.ratioPhase + phaseOffset);

        ms.phase = wrapPhase (ms.phase + incA);
        ms.ratioPhase = wrapPhase (ms.ratioPhase + ratioStep + incD);
    }
}

void renderAttractor (MathSource& ms, const BrimvatAudioProcessor::MathSettings& s, float* L, float* R,
                      int numSamples) noexcept
{
    // Eight map steps per second per hertz of pitch; the orbit limits the rate to 0..4 per sample.
    const float rate = (float) (8.0 * (double) s.pitchHz / ms.sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        ms.clifford.a = s.attrA;
        ms.clifford.b = s.attrB;
        ms.clifford.c = s.attrC;
        ms.clifford.d = s.attrD;
        ms.clifford.tick (rate, s.attrSmooth, L[i], R[i]);
    }
}

/** |x|^e: for a positive finite |x| and a finite e as 2^(e log2 |x|) with the polynomial
    logarithm and power, in place of a pow per term and sample. For |x| <= 1 and e > 0, as
    the figure has them, the result is at most 1 and off by less than 3e-7; 0, infinities
    and NaN go to std::pow. */
inline float powerOfMagnitude (float x, float e) noexcept
{
    const float magnitude = std::abs (x);
    if (! (magnitude > 0.0f && std::isfinite (magnitude) && std::isfinite (e)))
        return std::pow (magnitude, e);

    return FastMath::exp2 (e * FastMath::log2 (magnitude));
}

/** The natural log of the smallest of 1 and |cos t|^n2 + |sin t|^n3 over 513 angles from 0 to pi/2:
    the largest radius of the curve, by which every radius is divided. */
float superformulaNormaliser (float n2, float n3) noexcept
{
    constexpr float step = juce::MathConstants<float>::halfPi / 512.0f;
    float smallest = 1.0f;

    for (int k = 0; k <= 512; ++k)
    {
        const float t = (float) k * step;
        const float sum = std::pow (std::abs (std::cos (t)), n2) + std::pow (std::abs (std::sin (t)), n3);

        if (sum < smallest) // a NaN sum never wins
            smallest = sum;
    }

    return std::log (juce::jmax (smallest, 1.0e-30f));
}

void renderSuperformula (MathSource& ms, const BrimvatAudioProcessor::MathSettings& s, float* L, float* R,
                         int numSamples) noexcept
{
    const auto [incA, incD] = figureSteps (s, ms.sampleRate);
    const int m = s.superM < 2 ? 1 : s.superM;
    const bool odd = (m & 1) != 0;

    // The curve closes after one turn for an even m and two for an odd one; one closed curve
    // is drawn per period of the figure frequency either way.
    const double closeAngle = odd ? 2.0 * twoPi : twoPi;
    const double angleStep = odd ? 2.0 * incA : incA;

    const float n1 = s.superN1 > 0.01f ? s.superN1 : 0.01f;
    const float n2 = s.superN2;
    const float n3 = s.superN3;

    if (! juce::exactlyEqual (n2, ms.superN2For) || ! juce::exactlyEqual (n3, ms.superN3For)) // NaN counts as a change
    {
        ms.superN2For = n2;
        ms.superN3For = n3;
        ms.superNormLog = superformulaNormaliser (n2, n3);
    }

    const double uScale = (double) m / 4.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const double u = uScale * ms.angle;
        const float sum = powerOfMagnitude (cosF (u), n2) + powerOfMagnitude (sinF (u), n3);
        const float logSum = std::log (sum > 1.0e-30f ? sum : 1.0e-30f);
        const float r = juce::jmin (1.0f, std::exp (-(logSum - ms.superNormLog) / n1));

        const float ct = cosF (ms.angle), st = sinF (ms.angle);
        const float cr = cosF (ms.rotation), sr = sinF (ms.rotation);

        L[i] = r * ct * cr - r * st * sr;
        R[i] = r * ct * sr + r * st * cr;

        ms.angle = wrapInto (ms.angle + angleStep, closeAngle);
        ms.rotation = wrapPhase (ms.rotation + incD);
    }
}

void renderSpirograph (MathSource& ms, const BrimvatAudioProcessor::MathSettings& s, float* L, float* R,
                       int numSamples) noexcept
{
    const auto [incA, incD] = figureSteps (s, ms.sampleRate);
    const double incC = finiteStep ((double) s.spiroGear * incA);
    const float k = s.spiroArm > 0.0f ? juce::jmin (s.spiroArm, 1.0f) : 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float X = (1.0f - k) * cosF (ms.phase) - k * cosF (ms.gearPhase);
        const float Y = (1.0f - k) * sinF (ms.phase) - k * sinF (ms.gearPhase);
        const float cr = cosF (ms.rotation), sr = sinF (ms.rotation);

        L[i] = X * cr - Y * sr;
        R[i] = X * sr + Y * cr;

        ms.phase = wrapPhase (ms.phase + incA);
        ms.gearPhase = wrapPhase (ms.gearPhase + incC);
        ms.rotation = wrapPhase (ms.rotation + incD);
    }
}

void renderMoire (MathSource& ms, const BrimvatAudioProcessor::MathSettings& s, float* L, float* R,
                  int numSamples) noexcept
{
    const auto [incA, incD] = figureSteps (s, ms.sampleRate);
    const double ratioStep = finiteStep ((double) s.ratio * incA);
    constexpr double quarterPi = pi / 4.0;

    const float zoom = s.moireZoom;
    const float offset = s.moireOffset;

    for (int i = 0; i < numSamples; ++i)
    {
        // Two ring patterns sin (zoom r^2) centred offset to either side, read along a Lissajous path.
        const float s1 = sinF (ms.phase);
        const float s2 = sinF (ms.ratioPhase + quarterPi);
        const float a = s1 + offset;
        const float b = s1 - offset;

        L[i] = std::sin (zoom * (a * a + s2 * s2));
        R[i] = std::sin (zoom * (b * b + s2 * s2));

        ms.phase = wrapPhase (ms.phase + incA);
        ms.ratioPhase = wrapPhase (ms.ratioPhase + ratioStep + incD);
    }
}

void renderFlow (MathSource& ms, const BrimvatAudioProcessor::MathSettings& s, float* L, float* R,
                 int numSamples) noexcept
{
    const double incD = figureSteps (s, ms.sampleRate).incD;
    const int type = juce::jlimit (0, ChaoticFlow::numFlows - 1, s.flowType);
    const double dt = (double) s.pitchHz / ms.sampleRate; // flow time per sample, not a frequency
    auto& flow = ms.flow;

    for (int i = 0; i < numSamples; ++i)
    {
        // Only a changed setting touches the flow: re-applying an unchanged one would restart it.
        if (type != flow.type)
            flow.setFlow (type);

        if (! juce::exactlyEqual (s.flowMorph, flow.morph)) // NaN counts as a change
            flow.setMorph (s.flowMorph);

        float x = 0.0f, y = 0.0f, z = 0.0f;
        flow.tick (dt, x, y, z);

        // The x-z plane turns with the drift.
        L[i] = x * cosF (ms.rotation) + z * sinF (ms.rotation);
        R[i] = y;

        ms.rotation = wrapPhase (ms.rotation + incD);
    }
}

/** out = (v - previous v) + pole * previous out; a value that is not finite leaves as 0. */
void blockDc (float* data, int numSamples, float coef, float& prevIn, float& prevOut) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        float out = DcBlocker::step (data[i], prevIn, prevOut, coef);

        if (! std::isfinite (out))
            out = prevOut = 0.0f;

        data[i] = out;
    }
}
} // namespace

void BrimvatAudioProcessor::renderMathFigure (int mode, float* L, float* R, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    auto& ms = mathSource;
    const auto& s = mathSettings;

    switch (mode)
    {
        case InputMode::harmonograph: renderHarmonograph (ms, s, L, R, numSamples); break;
        case InputMode::attractor: renderAttractor (ms, s, L, R, numSamples); break;
        case InputMode::superformula: renderSuperformula (ms, s, L, R, numSamples); break;
        case InputMode::spirograph: renderSpirograph (ms, s, L, R, numSamples); break;
        case InputMode::moire: renderMoire (ms, s, L, R, numSamples); break;
        case InputMode::flow: renderFlow (ms, s, L, R, numSamples); break;
        default: return;
    }

    // The blocker's states are per channel, so running it over the chunk after the figure
    // gives the same samples as interleaving it with every figure step.
    blockDc (L, numSamples, ms.dcCoef, ms.dcInL, ms.dcOutL);
    blockDc (R, numSamples, ms.dcCoef, ms.dcInR, ms.dcOutR);
}
