#include "CombResonatorBank.h"

#include <cmath>
#include <limits>

void CombResonatorBank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto& c : combs)
    {
        c.bufferL.assign ((size_t) kLineLength, 0.0f);
        c.bufferR.assign ((size_t) kLineLength, 0.0f);
    }

    reset();
}

void CombResonatorBank::process (float* left, float* right, int numSamples, float mix, Ramp& root, Ramp& loopGain,
                                 Ramp& brightness) noexcept
{
    if (numSamples <= 0)
        return;

    if (! isPrepared())
    {
        root.skip (numSamples);
        loopGain.skip (numSamples);
        brightness.skip (numSamples);
        return;
    }

    const auto fs = (float) sampleRate;
    const float dryGain = 1.0f - mix;
    constexpr float sumScale = 0.35355338f; // 1 / sqrt (8): eight combs at unit gain each

    // The read positions depend on the root alone, which rests most of the time: they are
    // only worked out again when it moves (NaN never compares equal, so it always does).
    std::array<int, kRatios.size()> delayInts {};
    std::array<float, kRatios.size()> delayFracs {};
    float positionsRoot = std::numeric_limits<float>::quiet_NaN();

    for (int n = 0; n < numSamples; ++n)
    {
        const float rootHz = root.getNextValue();
        const float g = loopGain.getNextValue();
        const float bright = brightness.getNextValue();

        if (! juce::exactlyEqual (rootHz, positionsRoot))
        {
            positionsRoot = rootHz;

            for (size_t k = 0; k < combs.size(); ++k)
            {
                // Written so that a NaN root also lands on the 1 Hz floor and the read stays in the line.
                float f = kRatios[k] * rootHz;
                if (! (f >= 1.0f))
                    f = 1.0f;

                float d = fs / f;
                d = d < 2.0f ? 2.0f : std::min (d, (float) (kLineLength - 1));

                delayInts[k] = (int) d;
                delayFracs[k] = d - (float) delayInts[k];
            }
        }

        // A non-finite input must not enter the lines, where it would ring for ever.
        const float inL = std::isfinite (left[n]) ? left[n] : 0.0f;
        const float inR = std::isfinite (right[n]) ? right[n] : 0.0f;

        float sumL = 0.0f, sumR = 0.0f;

        for (size_t k = 0; k < combs.size(); ++k)
        {
            const int i = delayInts[k];
            const float frac = delayFracs[k];

            auto& comb = combs[k];
            float tap[2];
            std::vector<float>* lines[2] { &comb.bufferL, &comb.bufferR };
            const float in[2] { inL, inR };

            for (size_t ch = 0; ch < 2; ++ch)
            {
                float* line = lines[ch]->data();
                const int w = write[k][ch];

                int idx0 = w - i;
                if (idx0 < 0)
                    idx0 += kLineLength;
                const int idx1 = idx0 == 0 ? kLineLength - 1 : idx0 - 1;

                const float t = line[idx0] + (line[idx1] - line[idx0]) * frac;

                float dampState = bright * damp[k][ch] + (1.0f - bright) * t;
                if (! std::isfinite (dampState))
                    dampState = 0.0f;
                damp[k][ch] = dampState;

                line[w] = dampState * g + in[ch];
                write[k][ch] = w + 1 == kLineLength ? 0 : w + 1;
                tap[ch] = t;
            }

            const float a = (std::abs (tap[0]) + std::abs (tap[1])) * 0.5f;
            levels[k] = levels[k] < a ? a : levels[k] * 0.9998f;

            sumL += tap[0];
            sumR += tap[1];
        }

        left[n] = left[n] * dryGain + sumScale * sumL * mix;
        right[n] = right[n] * dryGain + sumScale * sumR * mix;
    }
}
