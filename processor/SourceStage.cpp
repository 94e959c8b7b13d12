// The first stage of every chunk: one of the ten sources into genBuffer, the Play-mode key
// gate, the input gain, the Source meter and the XY ring. Audio thread only, but for
// readXyRing, which the XY scope calls on the message thread.
#include "BrimvatAudioProcessor.h"
#include "dsp/DspHelpers.h"
#include "dsp/Scales.h"

namespace
{
using XyRing = std::array<RelaxedAtomic<float>, BrimvatAudioProcessor::xyRingSize>;

/** The XY scope reads these rings without a lock while they fill; it may see a slot of the
    newest chunk before the index moves past it. */
void writeXyRing (XyRing& ringL, XyRing& ringR, std::atomic<int>& ringIndex, const float* L, const float* R,
                  int numSamples) noexcept
{
    int k = ringIndex.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        ringL[(size_t) k] = std::isfinite (L[i]) ? L[i] : 0.0f;
        ringR[(size_t) k] = std::isfinite (R[i]) ? R[i] : 0.0f;
        k = (k + 1) & (BrimvatAudioProcessor::xyRingSize - 1);
    }
    ringIndex.store (k, std::memory_order_relaxed);
}
} // namespace

void BrimvatAudioProcessor::readXyRing (float* left, float* right) const noexcept
{
    const int oldest = xyRingIndex.load (std::memory_order_relaxed) & (xyRingSize - 1);
    for (int k = 0; k < xyRingSize; ++k)
    {
        const auto j = (size_t) ((oldest + k) & (xyRingSize - 1));
        left[k] = xyRingL[j].get();
        right[k] = xyRingR[j].get();
    }
}

void BrimvatAudioProcessor::renderSource (int mode, float* L, float* R, int numSamples) noexcept
{
    switch (mode)
    {
        case InputMode::noise: // two independent draws, left first
            for (int i = 0; i < numSamples; ++i)
            {
                L[i] = noiseDist (sourceRng);
                R[i] = noiseDist (sourceRng);
            }
            break;

        case InputMode::click: renderClick (L, R, numSamples); break;

        case InputMode::fm: renderFm (L, R, numSamples); break;

        case InputMode::harmonograph:
        case InputMode::attractor:
        case InputMode::superformula:
        case InputMode::spirograph:
        case InputMode::moire:
        case InputMode::flow: renderMathFigure (mode, L, R, numSamples); break;

        default: // InputMode::wav
            renderWav (L, R, numSamples);
            break;
    }
}

void BrimvatAudioProcessor::renderClick (float* L, float* R, int numSamples) noexcept
{
    clickSource.setSettings ({ clickIntervalParam->load(), clickLengthParam->load() });
    clickSource.process (L, R, numSamples, sourceRng, noiseDist);
}

void BrimvatAudioProcessor::renderFm (float* L, float* R, int numSamples) noexcept
{
    FmSource::Settings s;
    s.pitchHz = keyLocked ? fmKeyHz : fmPitchParam->load();
    s.spread = fmSpreadParam->load();
    s.scale = scaleFor (juce::jlimit (0, 16, (int) scaleParam->load()), (int) customScaleParam->load());
    s.scaleKeyed = scaleKeyed;
    s.rootNote = rootNote;
    s.intervalSeconds = clickIntervalParam->load();
    s.decaySeconds = fmDecayParam->load();
    s.sweep = fmSweepParam->load();
    s.index = fmIndexParam->load();
    s.ratio = fmRatioParam->load();
    s.feedback = fmFeedbackParam->load();
    fmSource.setSettings (s);
    fmSource.process (L, R, numSamples, sourceRng);
}

void BrimvatAudioProcessor::renderWav (float* L, float* R, int numSamples) noexcept
{
    const juce::ScopedTryLock tryLock (wavLock);
    if (! tryLock.isLocked())
        return; // a file is being swapped in: this chunk stays silent

    const auto* file = wavBuffer.get();
    if (file == nullptr || ! wavLoaded.load() || file->getNumSamples() < 1 || file->getNumChannels() < 1)
        return;

    // A file rate that is not a positive number would stall or poison the read position.
    if (! (wavSampleRate > 0.0) || ! std::isfinite (wavSampleRate))
        return;

    const int len = file->getNumSamples();
    const double inc = wavSampleRate / sampleRate;
    const float* a = file->getReadPointer (0);
    const float* b = file->getReadPointer (file->getNumChannels() >= 2 ? 1 : 0);

    if (! (wavReadPos >= 0.0 && wavReadPos < (double) len))
        wavReadPos = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        Dsp::readLoopedFrame (a, b, len, wavReadPos, L[i], R[i]);
        wavReadPos += inc;
        if (wavReadPos >= (double) len)
            wavReadPos = std::fmod (wavReadPos, (double) len);
    }
}

void BrimvatAudioProcessor::runSourceStage (int numSamples, float inputGain, int monitorPoint) noexcept
{
    float* L = genBuffer.getWritePointer (0);
    float* R = genBuffer.getWritePointer (1);
    juce::FloatVectorOperations::clear (L, numSamples);
    juce::FloatVectorOperations::clear (R, numSamples);

    const int mode = (int) inputModeParam->load();
    if (mode != currentInputMode)
    {
        if (InputMode::isMathFigure (mode))
            mathSource.reset();
        currentInputMode = mode;
    }

    if (retrigger)
    {
        retrigger = false;
        if (gateMode == GateMode::playGated)
        {
            clickSource.retrigger();
            fmSource.retrigger();
            if (mode == InputMode::harmonograph)
                mathSource.reset();
        }
    }

    renderSource (mode, L, R, numSamples);

    // Key gate.
    if (gateMode == GateMode::playGated || gateGain > 0.0f)
    {
        const float target = gateMode == GateMode::playGated ? (heldKeyCount > 0 ? 1.0f : 0.0f) : 1.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const float coef = target <= gateGain ? gateReleaseCoef : gateAttackCoef;
            gateGain += (target - gateGain) * coef;
            L[i] *= gateGain;
            R[i] *= gateGain;
        }
        if (gateMode != GateMode::playGated && gateGain > 0.999f)
            gateGain = 0.0f; // left Play mode: the gate has opened fully and disengages
    }

    juce::FloatVectorOperations::multiply (L, inputGain, numSamples);
    juce::FloatVectorOperations::multiply (R, inputGain, numSamples);

    tapScope (ScopePoint::source, L, R, numSamples, monitorPoint);

    writeXyRing (xyRingL, xyRingR, xyRingIndex, L, R, numSamples);
}
