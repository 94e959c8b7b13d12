// Generation block 3: a band-pass whose centre and resonance an LFO of seventeen shapes sweeps.
// Audio thread only.
#include "BrimvatAudioProcessor.h"

namespace
{
constexpr float twoPi = 6.2831855f;
constexpr int firstFlowShape = 2;

// Back into 0..2 pi by whole turns: one turn in the usual case, any number for an
// increment longer than a turn or below zero.
inline float wrapLfoPhase (float phase) noexcept
{
    if (phase >= 0.0f && phase <= twoPi)
        return phase;

    if (!std::isfinite (phase))
        return 0.0f;

    // The quotient's rounding can leave the result a hair outside the turn.
    const float wrapped = phase - twoPi * std::floor (phase / twoPi);
    return wrapped < 0.0f ? std::min (wrapped + twoPi, twoPi) : std::min (wrapped, twoPi);
}
} // namespace

void BrimvatAudioProcessor::prepareFilterBlock (double fs) noexcept
{
    eqFilter.prepare ({ fs, (juce::uint32) juce::jmax (1, blockSize), 2 });
    eqFilter.setType (ModulatedStateVariableFilter::Type::bandpass);
    eqFilter.setCutoffAndResonance (800.0f, 2.0f);

    const int rampFrames = juce::jmax (0, (int) std::floor (0.02 * fs));
    eqCenterSmoothed.reset (rampFrames);
    eqCenterSmoothed.setCurrentAndTargetValue (800.0f);
    eqResonanceSmoothed.reset (rampFrames);
    eqResonanceSmoothed.setCurrentAndTargetValue (2.0f);

    lfoPhase = 0.0f;
    lfoPhaseIncrement = 1.8849558f / (float) fs; // 0.3 Hz until the first parameter update
    lfoClifford.reset();
    lfoFlow.prepare (fs);
}

float BrimvatAudioProcessor::filterLfoDepth (float lfoDepth, float chaos) noexcept
{
    return lfoDepth + (1.0f - lfoDepth) * juce::jlimit (0.0f, 1.0f, 0.6f * chaos);
}

void BrimvatAudioProcessor::runFilterBlock (float* left, float* right, int numSamples, float lfoDepth,
                                            float lfoQDepth) noexcept
{
    if (lfoShapeParam == nullptr || lfoRateParam == nullptr)
        return;

    const float shapeValue = lfoShapeParam->load (std::memory_order_relaxed);
    const int shape = std::isfinite (shapeValue) ? (int) std::round (juce::jlimit (-1.0f, 64.0f, shapeValue)) : 0;
    const float rate = lfoRateParam->load (std::memory_order_relaxed);
    const double fs = sampleRate;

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

    const float cliffordStep = juce::jlimit (0.0f, 4.0f, 2.0f * rate / (float) fs);
    const double flowDt = (double) rate / fs;
    const float maxCentre = 0.45f * (float) fs;

    for (int n = 0; n < numSamples; ++n)
    {
        float lfoX, lfoY;

        // The orbit and the flows write both outputs; only the sine shape needs the sine.
        if (shape == 1)
        {
            lfoClifford.tick (cliffordStep, 1.0f, lfoX, lfoY);
        }
        else if (shape >= firstFlowShape)
        {
            lfoFlow.tick (flowDt, lfoX, lfoY);
        }
        else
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

        eqFilter.setCutoffAndResonance (f, q);
        left[n] = eqFilter.processSample (0, left[n]);
        right[n] = eqFilter.processSample (1, right[n]);
    }

    // A non-finite input would stay in the integrators for good.
    for (int n = 0; n < numSamples; ++n)
    {
        if (!(std::isfinite (left[n]) && std::isfinite (right[n])))
        {
            eqFilter.reset();

            for (int k = 0; k < numSamples; ++k)
                left[k] = right[k] = 0.0f;

            return;
        }
    }
}
