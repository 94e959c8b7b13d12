#include "BounceDelay.h"

#include "DspHelpers.h"

#include <cmath>

void BounceDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    bufferLength = (int) (4.0 * sampleRate) + 4;
    lineL.assign ((size_t) bufferLength, 0.0f);
    lineR.assign ((size_t) bufferLength, 0.0f);
    writePos = 0;
    lastTime = lastAccel = lastDecay = -1.0f;

    // Taps built for a higher rate could reach beyond the new lines before the next rebuild.
    tapCount = 0;
}

void BounceDelay::buildTaps (float timeMs, float accel, float decay) noexcept
{
    lastTime = timeMs;
    lastAccel = accel;
    lastDecay = decay;

    // Written so that a non-finite input ends the table instead of making a tap of it.
    const double firstGap = (double) timeMs * 0.001 * sampleRate;
    double gap = firstGap >= 1.0 ? firstGap : 1.0;
    const double d = std::isfinite (decay) ? (double) decay : 0.0;
    double position = 0.0;
    double g = 1.0;
    double sum = 0.0;
    tapCount = 0;

    for (int k = 0; k < (int) taps.size(); ++k)
    {
        position += gap;
        if (! (position < (double) bufferLength - 2.0))
            break;

        g *= d;
        const double pan = (k % 2 == 0) ? 0.25 : -0.25;
        taps[(size_t) k] = { position, (float) (g * (1.0 + pan)), (float) (g * (1.0 - pan)) };
        sum += g * g;
        tapCount = k + 1;

        gap *= (double) accel;
        if (! (gap >= 1.0))
            break;
    }

    norm = (sum > 0.0 && std::isfinite (sum)) ? (float) (1.0 / std::sqrt (sum)) : 0.0f;
}

void BounceDelay::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (mix <= 0.0001f || tapCount == 0 || numSamples < 1)
        return;
    if (lineL.size() != (size_t) bufferLength || lineR.size() != (size_t) bufferLength)
        return;

    const float wetGain = mix * norm;
    const auto length = (double) bufferLength;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = std::isfinite (left[i]) ? left[i] : 0.0f;
        const float inR = std::isfinite (right[i]) ? right[i] : 0.0f;
        lineL[(size_t) writePos] = inL;
        lineR[(size_t) writePos] = inR;

        float wetL = 0.0f, wetR = 0.0f;
        for (int t = 0; t < tapCount; ++t)
        {
            const auto& tap = taps[(size_t) t];
            const double p = Dsp::foldIntoRing ((double) writePos - tap.delay, length);
            float tapL, tapR;
            Dsp::readLoopedFrame (lineL.data(), lineR.data(), bufferLength, p, tapL, tapR);
            wetL += tapL * tap.gainL;
            wetR += tapR * tap.gainR;
        }

        const float outL = inL + wetGain * wetL;
        const float outR = inR + wetGain * wetR;
        left[i] = std::isfinite (outL) ? outL : 0.0f;
        right[i] = std::isfinite (outR) ? outR : 0.0f;

        if (++writePos >= bufferLength)
            writePos = 0;
    }
}
