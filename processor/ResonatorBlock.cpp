// Generation block 4: clearing the resonators, dispatch to the resonator kind in force, the dry/wet
// mix, and the snapshot the resonator display draws from.
#include "BrimvatAudioProcessor.h"

void BrimvatAudioProcessor::resetResonator() noexcept
{
    combBank.reset();
    modalL.reset();
    modalR.reset();
    for (auto& w : waveguides)
        w.reset();
}

void BrimvatAudioProcessor::runResonatorBlock (float* left, float* right, int numSamples, float resonatorMix) noexcept
{
    if (numSamples <= 0)
        return;

    const float m = resonatorMix;

    if (resonatorType <= ResonatorType::comb)
    {
        // The comb reads its three ramps once per frame.
        combBank.process (left, right, numSamples, m, modalRootSmoothed, modalResonanceSmoothed,
                          combBrightnessSmoothed);
    }
    else
    {
        // The chain never hands over more than a host block; pieces only guard against a smaller dry buffer.
        const int capacity = resonatorDry.getNumChannels() >= 2 ? resonatorDry.getNumSamples() : 0;
        float* dryL = capacity > 0 ? resonatorDry.getWritePointer (0) : nullptr;
        float* dryR = capacity > 0 ? resonatorDry.getWritePointer (1) : nullptr;

        for (int start = 0; capacity > 0 && start < numSamples; start += capacity)
        {
            const int n = std::min (capacity, numSamples - start);
            float* l = left + start;
            float* r = right + start;

            juce::FloatVectorOperations::copy (dryL, l, n);
            juce::FloatVectorOperations::copy (dryR, r, n);

            if (resonatorType == ResonatorType::modal)
            {
                modalL.process (l, n);
                modalR.process (r, n);
            }
            else
            {
                waveguides[0].process (l, n);
                waveguides[1].process (r, n);
            }

            const float dryGain = 1.0f - m;
            for (int i = 0; i < n; ++i)
            {
                l[i] = dryL[i] * dryGain + l[i] * m;
                r[i] = dryR[i] * dryGain + r[i] * m;
            }
        }

        // The comb's ramps keep moving while it is not in use, so they stay in step.
        modalRootSmoothed.skip (numSamples);
        modalResonanceSmoothed.skip (numSamples);
        combBrightnessSmoothed.skip (numSamples);
    }

    publishResonatorReadings();
}

ResonatorReadings BrimvatAudioProcessor::captureResonatorReadings() const noexcept
{
    ResonatorReadings r;

    r.combLevels = combBank.levels;

    r.modalSpacing = modalL.spacing;
    r.modalModes = modalL.numModes;
    for (size_t k = 0; k < r.modalLevels.size(); ++k)
        r.modalLevels[k] = 0.5f
                           * (modalL.modes[k].level * modalL.normGain * modalL.makeupGain
                              + modalR.modes[k].level * modalR.normGain * modalR.makeupGain);

    const auto& w = waveguides[0];
    r.waveguideLevel = 0.5f * (w.level + waveguides[1].level);
    r.waveguideFreq = w.freq;
    r.waveguideSampleRate = w.sampleRate;
    r.waveguideLossCoef = w.lossCoef;
    r.waveguidePipe = w.pipe;

    return r;
}

void BrimvatAudioProcessor::publishResonatorReadings() noexcept
{
    resonatorReadings.store (captureResonatorReadings());
}

ResonatorView BrimvatAudioProcessor::getResonatorView() const
{
    const auto readings = resonatorReadings.load();
    ResonatorView view;

    int type = 0;
    // The editor's thread must not read the cached pointer that preparation writes: it asks the
    // parameter tree instead, once preparation has published that the pointers exist.
    if (parameterPointersCached.load (std::memory_order_acquire))
    {
        // Ties go to the even neighbour.
        const float value = apvts.getRawParameterValue (ParamId::resonatorType)->load (std::memory_order_relaxed);
        type = std::isfinite (value) ? (int) std::nearbyint (juce::jlimit (-1.0f, 3.0f, value)) : 0;
        view.isModal = type > 0;
        view.isWaveguide = type >= 2;
    }

    if (type < 1)
    {
        view.count = (int) CombResonatorBank::kRatios.size();
        for (size_t i = 0; i < CombResonatorBank::kRatios.size(); ++i)
        {
            view.ratios[i] = CombResonatorBank::kRatios[i];
            view.levels[i] = readings.combLevels[i];
        }
    }
    else if (type == 1)
    {
        view.count = juce::jlimit (0, ModalBank::maxModes, readings.modalModes);
        for (int k = 0; k < view.count; ++k)
        {
            // randomRatios is written only by the bank's constructor, so reading it here is safe.
            view.ratios[(size_t) k] = ModalBank::ratioFor (readings.modalSpacing, k, modalL.randomRatios);
            view.levels[(size_t) k] = readings.modalLevels[(size_t) k];
        }
    }
    else
    {
        view.count = 8;
        const float f = readings.waveguideFreq;
        const float fs = readings.waveguideSampleRate;
        const float c = readings.waveguideLossCoef;
        const bool pipe = readings.waveguidePipe == 1;

        for (int i = 0; i < view.count; ++i)
        {
            // The Pipe rings on odd harmonics only.
            const int h = pipe ? 2 * i + 1 : i + 1;
            const auto fh = (float) h;
            const float w = juce::MathConstants<float>::twoPi * fh * f / fs;
            const float lossGain = (1.0f - c) / std::sqrt (1.0f - 2.0f * c * std::cos (w) + c * c);
            view.ratios[(size_t) i] = fh;
            view.levels[(size_t) i] = readings.waveguideLevel * lossGain / std::sqrt (fh);
        }
    }

    return view;
}
