// The first stage of every chunk: one of the ten sources into genBuffer, the Play-mode key
// gate, the input gain, the Source meter and the XY ring. Audio thread only.
#include "BrimvatAudioProcessor.h"
#include "dsp/Scales.h"

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

inline int positiveModulo (int a, int m) noexcept { return ((a % m) + m) % m; }

/** The XY scope reads these rings without a lock while they fill; it may see a slot of the
    newest chunk before the index moves past it. */
void writeXyRing (std::array<RelaxedAtomic<float>, 2048>& ringL, std::array<RelaxedAtomic<float>, 2048>& ringR,
                  std::atomic<int>& ringIndex, const float* L, const float* R, int numSamples) noexcept
{
    int k = ringIndex.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        ringL[(size_t) k] = std::isfinite (L[i]) ? L[i] : 0.0f;
        ringR[(size_t) k] = std::isfinite (R[i]) ? R[i] : 0.0f;
        k = (k + 1) & 2047;
    }
    ringIndex.store (k, std::memory_order_relaxed);
}
} // namespace

float BrimvatAudioProcessor::uniformDraw() noexcept
{
    return (float) sourceRng() * 2.3283064365386963e-10f; // 2^-32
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

        case InputMode::click:
            renderClick (L, R, numSamples);
            break;

        case InputMode::fm:
            renderFm (L, R, numSamples);
            break;

        case InputMode::harmonograph:
        case InputMode::attractor:
        case InputMode::superformula:
        case InputMode::spirograph:
        case InputMode::moire:
        case InputMode::flow:
            renderMathFigure (mode, L, R, numSamples);
            break;

        default: // InputMode::wav
            renderWav (L, R, numSamples);
            break;
    }
}

void BrimvatAudioProcessor::renderClick (float* L, float* R, int numSamples) noexcept
{
    const auto fs = sampleRate;
    clickIntervalSamples = (int) (clickIntervalParam->load() * fs);
    clickLengthSamples = (int) (clickLengthParam->load() * fs);
    if (clickIntervalSamples < 2)
        clickIntervalSamples = 1;
    if (clickLengthSamples < 2)
        clickLengthSamples = 1;

    for (int i = 0; i < numSamples; ++i)
    {
        if (clickActive)
        {
            const float x = noiseDist (sourceRng);
            if (++clickPos >= clickLengthSamples)
            {
                clickActive = false;
                clickPos = 0;
                clickGap = 0;
            }
            L[i] = R[i] = x;
        }
        else
        {
            L[i] = R[i] = 0.0f;
            if (++clickGap >= clickIntervalSamples)
            {
                clickActive = true;
                clickPos = 0;
                clickGap = 0;
            }
        }
    }
}

void BrimvatAudioProcessor::startFmPing (int interval) noexcept
{
    fmCounter = 0;
    const float u1 = uniformDraw();
    fmPeriod = (int) ((0.75f + 0.5f * u1) * (float) interval);
    if (fmPeriod < 2)
        fmPeriod = 1;

    const float p = keyLocked ? fmKeyHz : fmPitchParam->load();
    const float s = fmSpreadParam->load();
    const auto set = scaleFor (juce::jlimit (0, 16, (int) scaleParam->load()), (int) customScaleParam->load());

    float f;
    if (set.count == 0)
    {
        const float u2 = uniformDraw();
        f = p * std::exp2 ((2.0f * u2 - 1.0f) * s / 12.0f);
    }
    else
    {
        const bool keyed = scaleKeyed;
        const float c = keyed ? 12.0f * std::log2 (p / 440.0f) + 69.0f : 0.0f;
        const int r = keyed ? rootNote : 0;

        const auto inScale = [&set, r] (int n) noexcept
        {
            const int pc = positiveModulo (n - r, 12);
            for (int k = 0; k < set.count; ++k)
                if (set.pitchClasses[k] == pc)
                    return true;
            return false;
        };

        int candidates[64];
        int count = 0;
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
                if (inScale (centre - d)) { candidates[0] = centre - d; break; }
                if (inScale (centre + d)) { candidates[0] = centre + d; break; }
            }
        }

        const float u2 = uniformDraw();
        const int k = juce::jmin ((int) ((float) count * u2), count - 1);
        f = p * std::exp2 (((float) candidates[k] - c) / 12.0f);
    }

    const float limit = 0.45f * (float) sampleRate;
    fmPingFreq = f < 20.0f ? 20.0f : juce::jmin (f, limit);
    if (! std::isfinite (fmPingFreq))
        fmPingFreq = 20.0f;
    fmCarrierPhase = fmModPhase = 0.0;
    fmLastMod = 0.0f;

    const float q = (2.0f * uniformDraw() - 1.0f) * 0.8f;
    fmGainL = std::sqrt ((1.0f - q) * 0.5f) * 1.4142135f;
    fmGainR = std::sqrt ((1.0f + q) * 0.5f) * 1.4142135f;
    fmAmp = 1.0f;
    fmSweepEnv = 1.0f;
}

void BrimvatAudioProcessor::renderFm (float* L, float* R, int numSamples) noexcept
{
    const auto fs = (float) sampleRate;
    const int interval = juce::jmax (1, (int) (clickIntervalParam->load() * sampleRate));
    const float ampCoef = std::exp (-6.9f / (fmDecayParam->load() * fs));
    const float sweepCoef = std::exp (-1.0f / (0.012f * fs));
    const float fbAmount = 1.5f * fmFeedbackParam->load();
    const float limit = 0.45f * fs;
    const float sweep = fmSweepParam->load();
    const float indexAmount = fmIndexParam->load();
    const float ratio = fmRatioParam->load();

    for (int i = 0; i < numSamples; ++i)
    {
        if (++fmCounter >= fmPeriod)
            startFmPing (interval);
        else if (fmAmp <= 0.0001f)
        {
            L[i] = R[i] = 0.0f;
            continue;
        }

        const double fb = (double) (fmLastMod * fbAmount);
        const float f = juce::jmin (fmPingFreq * std::exp2 (fmSweepEnv * sweep / 12.0f), limit);
        const double index = (double) (indexAmount * fmAmp * fmAmp);

        const double m = std::sin (fmModPhase + fb);
        fmLastMod = (float) m;
        const double c = std::sin (fmCarrierPhase + index * m);

        const float out = (float) c * fmAmp;
        L[i] = out * fmGainL;
        R[i] = out * fmGainR;

        // Phase increments stay below pi (f <= 0.45 fs, and the ratio is at most 12 turns of that),
        // but a wrap by whole turns keeps the phase bounded whatever the ratio.
        fmCarrierPhase += twoPi * (double) f / (double) fs;
        fmModPhase += twoPi * (double) f * (double) ratio / (double) fs;
        if (fmCarrierPhase > twoPi)
            fmCarrierPhase -= twoPi * std::floor (fmCarrierPhase / twoPi);
        if (fmModPhase > twoPi)
            fmModPhase -= twoPi * std::floor (fmModPhase / twoPi);

        fmAmp *= ampCoef;
        fmSweepEnv *= sweepCoef;
    }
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
        const int i0 = (int) wavReadPos;
        const int i1 = i0 + 1 < len ? i0 + 1 : 0;
        const float t = (float) (wavReadPos - i0);
        L[i] = a[i0] + (a[i1] - a[i0]) * t;
        R[i] = b[i0] + (b[i1] - b[i0]) * t;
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
            clickActive = true;
            clickPos = 0;
            clickGap = 0;
            fmCounter = fmPeriod;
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
