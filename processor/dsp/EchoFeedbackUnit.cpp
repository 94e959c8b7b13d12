#include "EchoFeedbackUnit.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMinModDepth = 0.0001f;

// The frames are taken in pieces no longer than this, and never longer than the shortest delay
// in them, so that no frame of a piece reads what an earlier frame of it wrote.
constexpr int maxPiece = 64;

/** One channel's line over a piece whose reads all lie before it: the taps first, then the
    loop's damping and DC blocker frame by frame, then the clipper over the piece (four at a
    time for the exponent 8), then the writes. Each frame does the arithmetic it would do on
    its own, so the samples are the same. */
void runLinePiece (float* io, int n, float* line, int length, int& write, float& damp, DcBlocker& dc,
                   const int* delayInts, const float* delayFracs, float damping, float feedback,
                   const SoftClip& saturator) noexcept
{
    float taps[maxPiece];
    alignas (16) float pushed[maxPiece];

    for (int k = 0; k < n; ++k)
    {
        // With 2 <= delay <= length - 2 and the write position inside the line, each sum below
        // stays under twice the length: one conditional subtraction is the remainder.
        const int w = write + k < length ? write + k : write + k - length;
        int idx0 = length - delayInts[k] + w;
        idx0 = idx0 >= length ? idx0 - length : idx0;
        const int idx1 = idx0 == 0 ? length - 1 : idx0 - 1;
        taps[k] = line[idx0] + (line[idx1] - line[idx0]) * delayFracs[k];
    }

    float state = damp;
    for (int k = 0; k < n; ++k)
    {
        const float d = damping * state + (1.0f - damping) * taps[k];
        state = std::isfinite (d) ? d : 0.0f;
        pushed[k] = dc.processSample (state * feedback) + io[k];
    }
    damp = state;

    int k = 0;
#if defined(__SSE2__)
    if (saturator.exponent >= 8.0f && saturator.exponent <= 8.0f)
    {
        const __m128 threshold = _mm_set1_ps (saturator.threshold);
        for (; k + 4 <= n; k += 4)
            _mm_store_ps (pushed + k, SoftClip::processEighth (_mm_load_ps (pushed + k), threshold));
    }
#endif
    for (; k < n; ++k)
        pushed[k] = saturator.processSample (pushed[k]);

    for (int j = 0; j < n; ++j)
    {
        line[write] = pushed[j];
        write = write + 1 == length ? 0 : write + 1;
        io[j] += taps[j];
    }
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

void EchoFeedbackUnit::process (float* left, float* right, int numSamples) noexcept
{
    const int length = bufferLength;

    // Before prepare (or with a line too short to hold a delay of 2) there is nothing to read.
    if (numSamples < 1 || length < 4 || bufferL.size() < (size_t) length || bufferR.size() < (size_t) length)
        return;

    const auto fs = (float) sampleRate;
    const float k = std::exp (-1.0f / (0.004f * fs)); // 4 ms glide towards each target
    const float maxDelay = (float) (length - 2);
    const bool modulated = modDepth > kMinModDepth;

    // The delays of up to a piece of frames, the modulation running frame by frame. A frame
    // whose delay would read what its piece writes is carried over to start the next piece.
    int delayInts[maxPiece];
    float delayFracs[maxPiece];
    bool carried = false;

    for (int start = 0; start < numSamples;)
    {
        int n = 0;
        if (carried)
        {
            delayInts[0] = delayInts[maxPiece - 1];
            delayFracs[0] = delayFracs[maxPiece - 1];
            carried = false;
            n = 1;
        }

        for (; n < maxPiece && start + n < numSamples; ++n)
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

            const int whole = (int) d;
            if (whole <= n) // at least 2, so never the piece's first or second frame
            {
                delayInts[maxPiece - 1] = whole;
                delayFracs[maxPiece - 1] = d - (float) whole;
                carried = true;
                break;
            }

            delayInts[n] = whole;
            delayFracs[n] = d - (float) whole;
        }

        runLinePiece (left + start, n, bufferL.data(), length, writeL, dampL, dcL, delayInts, delayFracs, damping,
                      feedback, saturator);
        runLinePiece (right + start, n, bufferR.data(), length, writeR, dampR, dcR, delayInts, delayFracs, damping,
                      feedback, saturator);
        start += n;
    }

    // A non-finite input reaches the output through the dry path.
    Dsp::silenceIfNotFinite (left, right, numSamples, [this] { reset(); });
}
