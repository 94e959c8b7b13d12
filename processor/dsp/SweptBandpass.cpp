#include "SweptBandpass.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
// Back into 0..2 pi by whole turns: one turn in the usual case, any number for an
// increment longer than a turn or below zero.
inline float wrapLfoPhase (float phase) noexcept
{
    using Dsp::twoPiF;
    if (phase >= 0.0f && phase <= twoPiF)
        return phase;

    if (! std::isfinite (phase))
        return 0.0f;

    // The quotient's rounding can leave the result a hair outside the turn.
    const float wrapped = phase - twoPiF * std::floor (phase / twoPiF);
    return wrapped < 0.0f ? std::min (wrapped + twoPiF, twoPiF) : std::min (wrapped, twoPiF);
}
} // namespace

void SweptBandpass::prepare (double newSampleRate, int maxBlockSize) noexcept
{
    sampleRate = newSampleRate;
    filter.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, maxBlockSize), 2 });
    filter.setType (ModulatedStateVariableFilter::Type::bandpass);
    filter.setCutoffAndResonance (800.0f, 2.0f);

    const int rampFrames = juce::jmax (0, (int) std::floor (0.02 * sampleRate));
    eqCenterSmoothed.reset (rampFrames);
    eqCenterSmoothed.setCurrentAndTargetValue (800.0f);
    eqResonanceSmoothed.reset (rampFrames);
    eqResonanceSmoothed.setCurrentAndTargetValue (2.0f);

    lfoPhase = 0.0f;
    sineRateHz = 0.3f; // until the first chunk brings its rate
    lfoPhaseIncrement = sineStep (sineRateHz);
    lfoClifford.reset();
    lfoFlow.prepare (sampleRate);
}

void SweptBandpass::setTargets (float centreHz, float resonance) noexcept
{
    eqCenterSmoothed.setTargetValue (centreHz);
    eqResonanceSmoothed.setTargetValue (resonance);
}

float SweptBandpass::depthWithChaos (float lfoDepth, float chaos) noexcept
{
    return lfoDepth + (1.0f - lfoDepth) * juce::jlimit (0.0f, 1.0f, 0.6f * chaos);
}

void SweptBandpass::process (float* left, float* right, int numSamples, const Sweep& sweep) noexcept
{
    const float shapeValue = sweep.shape;
    const int shape = std::isfinite (shapeValue) ? (int) std::round (juce::jlimit (-1.0f, 64.0f, shapeValue)) : 0;
    const float rate = sweep.rateHz;
    const double fs = sampleRate;

    // Worked out again only when the rate moves (a NaN always counts as moved).
    if (! juce::exactlyEqual (rate, sineRateHz))
    {
        sineRateHz = rate;
        lfoPhaseIncrement = sineStep (rate);
    }

    if (shape >= firstFlowShape)
    {
        const int k = juce::jmin (shape - firstFlowShape, ChaoticFlow::numFlows - 1);

        // A flow that has never been set up (no morph applied yet) counts as a change too,
        // so the first flow chosen always starts from its own initial point and parameters.
        if (k != lfoFlow.type || lfoFlow.morph < 0.0f)
            lfoFlow.setFlow (k);
    }

    if (numSamples < 1)
        return;

    const float lfoDepth = sweep.depth;
    const float lfoQDepth = sweep.qDepth;
    const float cliffordStep = juce::jlimit (0.0f, 4.0f, 2.0f * rate / (float) fs);
    const double flowDt = (double) rate / fs;
    const float maxCentre = 0.45f * (float) fs;

    for (int n = 0; n < numSamples; ++n)
    {
        float lfoX, lfoY;

        // The orbit and the flows write both outputs; only the sine shape needs the sine.
        if (shape == cliffordShape)
        {
            lfoClifford.tick (cliffordStep, 1.0f, lfoX, lfoY);
        }
        else if (shape >= firstFlowShape)
        {
            lfoFlow.tick (flowDt, lfoX, lfoY);
        }
        else // sineShape, and any shape below it
        {
            lfoX = std::sin (lfoPhase);
            lfoY = lfoX;
        }

        lfoPhase = wrapLfoPhase (lfoPhase + lfoPhaseIncrement);

        const float centre = eqCenterSmoothed.getNextValue();
        const float resonance = eqResonanceSmoothed.getNextValue();

        // Written so that NaN lands on the lower limit.
        float f = centre * (lfoDepth * lfoX + 1.0f);
        f = f >= 80.0f ? juce::jmin (f, maxCentre) : 80.0f;

        float q = (lfoQDepth * lfoY + 1.0f) * resonance;
        q = q >= 0.1f ? juce::jmin (q, 20.0f) : 0.1f;

        filter.setCutoffAndResonance (f, q);
        left[n] = filter.processSample (0, left[n]);
        right[n] = filter.processSample (1, right[n]);
    }

    // A non-finite input would stay in the integrators for good.
    Dsp::silenceIfNotFinite (left, right, numSamples, [this] { filter.reset(); });
}
