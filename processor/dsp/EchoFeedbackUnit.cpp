#include "EchoFeedbackUnit.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMinModDepth = 0.0001f;

struct Line
{
    std::vector<float>& buffer;
    int& write;
    float& damp;
    DcBlocker& dc;
};

inline float runLine (Line line, float x, int length, int i, float frac, float damping, float feedback,
                      const SoftClip& saturator) noexcept
{
    // With 2 <= i <= length - 2 and the write position inside the line, each sum below stays
    // under twice the length: one conditional subtraction is the remainder.
    auto* b = line.buffer.data();
    int idx0 = length - i + line.write;
    idx0 = idx0 >= length ? idx0 - length : idx0;
    const int idx1 = idx0 == 0 ? length - 1 : idx0 - 1;
    const float tap = b[idx0] + (b[idx1] - b[idx0]) * frac;

    float d = damping * line.damp + (1.0f - damping) * tap;
    line.damp = std::isfinite (d) ? d : 0.0f;

    b[line.write] = saturator.process (line.dc.process (line.damp * feedback) + x);
    line.write = line.write + 1 == length ? 0 : line.write + 1;

    return x + tap;
}
} // namespace

void EchoFeedbackUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    bufferLength = (int) (200.0 * sampleRate / 1000.0) + 4;
    bufferL.assign ((size_t) bufferLength, 0.0f);
    bufferR.assign ((size_t) bufferLength, 0.0f);
    writeL = writeR = 0;
    dampL = dampR = 0.0f;
    dcL.prepare (sampleRate);
    dcR.prepare (sampleRate);
    delaySamples = (float) (0.00117 * sampleRate);
    feedback = 0.85f;
    damping = 0.5f;
}

void EchoFeedbackUnit::setDelayMs (float ms) noexcept
{
    const float d = ms * (float) sampleRate / 1000.0f;
    const float maxDelay = (float) (bufferLength - 2);
    delaySamples = std::max (2.0f, std::min (d, maxDelay)); // a NaN ends at 2 as well
}

void EchoFeedbackUnit::setDrive (float drive) noexcept
{
    saturator.exponent = 8.0f - 6.8f * drive;
    saturator.inverseExponent = 1.0f / saturator.exponent;
    saturator.threshold = std::pow (0.0001f, saturator.inverseExponent);
}

void EchoFeedbackUnit::reset() noexcept
{
    std::fill (bufferL.begin(), bufferL.end(), 0.0f);
    std::fill (bufferR.begin(), bufferR.end(), 0.0f);
    writeL = writeR = 0;
    dampL = dampR = 0.0f;
    dcL.reset();
    dcR.reset();
}

void EchoFeedbackUnit::processStereoBlock (float* left, float* right, int numSamples) noexcept
{
    const int length = bufferLength;

    // Before prepare (or with a line too short to hold a delay of 2) there is nothing to read.
    if (numSamples < 1 || length < 4 || bufferL.size() < (size_t) length || bufferR.size() < (size_t) length)
        return;

    const auto fs = (float) sampleRate;
    const float k = std::exp (-1.0f / (0.004f * fs)); // 4 ms glide towards each target
    const float maxDelay = (float) (length - 2);
    const bool modulated = modDepth > kMinModDepth;

    for (int n = 0; n < numSamples; ++n)
    {
        float d = delaySamples;

        if (modulated)
        {
            modPhase += modRate / fs;

            if (! (modPhase >= 0.0f && modPhase < 1.0f))
            {
                // Wrapped by whole turns, so no rate can make the clock run away.
                modPhase = std::isfinite (modPhase) ? modPhase - std::floor (modPhase) : 0.0f;

                if (modPhase >= 1.0f)
                    modPhase = 0.0f;

                modTarget = modDistribution (rng);
            }

            modSmoothed += (modTarget - modSmoothed) * (1.0f - k);

            const float e = pitchLocked ? std::round (2.0f * modDepth * modTarget) : 2.0f * modDepth * modSmoothed;
            d = delaySamples * std::exp2 (e);
        }

        // Clamped in every case, so no read can leave the line whatever delaySamples holds
        // (NaN included).
        d = d >= 2.0f ? std::min (d, maxDelay) : 2.0f;

        const int i = (int) d;
        const float frac = d - (float) i;

        left[n] = runLine ({ bufferL, writeL, dampL, dcL }, left[n], length, i, frac, damping, feedback, saturator);
        right[n] = runLine ({ bufferR, writeR, dampR, dcR }, right[n], length, i, frac, damping, feedback, saturator);
    }

    // A non-finite input reaches the output through the dry path.
    Dsp::silenceIfNotFinite (left, right, numSamples, [this] { reset(); });
}
