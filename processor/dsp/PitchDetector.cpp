#include "PitchDetector.h"

namespace
{
/** Sum over j < n of (a[j] - b[j])^2, in independent lanes so the compiler can vectorise it. */
float sumOfSquaredDifferences (const float* a, const float* b, int n) noexcept
{
    constexpr int lanes = 16;
    float acc[lanes] = {};
    int j = 0;

    for (; j + lanes <= n; j += lanes)
        for (int k = 0; k < lanes; ++k)
        {
            const float d = a[j + k] - b[j + k];
            acc[k] += d * d;
        }

    float tail = 0.0f;
    for (; j < n; ++j)
    {
        const float d = a[j] - b[j];
        tail += d * d;
    }

    for (int width = lanes / 2; width > 0; width /= 2)
        for (int k = 0; k < width; ++k)
            acc[k] += acc[k + width];

    return acc[0] + tail;
}

// Above this peak the squared differences of a window could overflow single precision.
constexpr float largestUnscaledPeak = 1099511627776.0f; // 2^40
} // namespace

bool PitchDetector::pushAnalysisSample() noexcept
{
    float x = accumulator / (float) decimation;
    if (! std::isfinite (x))
        x = 0.0f;
    accumulator = 0.0f;
    decimCount = 0;

    const int ringSize = (int) ring.size();
    if (ringSize == 0 || (int) frame.size() != maxLag + windowSize || ringSize < (int) frame.size()
        || (int) diff.size() < maxLag + 2 || maxLag <= minLag || lagsPerStep < 1)
        return false; // not prepared for a usable rate

    ring[(size_t) ringPos] = x;
    if (++ringPos >= ringSize)
        ringPos = 0;

    const int h = hopCount;
    if (h >= 511)
    {
        hopCount = 0;
        if (! startAnalysis())
            return false;
    }
    else
    {
        hopCount = h + 1;
        if (nextLag <= 0)
            return false;
    }

    return lagStep();
}

bool PitchDetector::startAnalysis() noexcept
{
    // The newest maxLag + windowSize ring values, oldest first.
    const int ringSize = (int) ring.size();
    const int count = (int) frame.size();
    const int start = (ringPos + ringSize - count) % ringSize;
    const int firstPart = std::min (count, ringSize - start);
    std::copy_n (ring.data() + start, firstPart, frame.data());
    std::copy_n (ring.data(), count - firstPart, frame.data() + firstPart);

    const float* window = frame.data() + maxLag;
    double energy = 0.0;
    for (int j = 0; j < windowSize; ++j)
        energy += (double) window[j] * (double) window[j];

    if (energy < windowSize * 1.0e-7)
    {
        nextLag = 0; // silent: nothing computed, published or written
        return false;
    }

    // The normalised difference function does not change when the whole frame is scaled, so an
    // absurdly loud frame is brought down by a power of two (exact) rather than letting its
    // squared differences overflow into a NaN clarity.
    float peak = 0.0f;
    for (int j = 0; j < count; ++j)
        peak = std::max (peak, std::abs (frame[(size_t) j]));

    if (peak > largestUnscaledPeak)
    {
        int exponent = 0;
        std::frexp (peak, &exponent);
        const float scale = std::ldexp (1.0f, -exponent);
        for (auto& v : frame)
            v *= scale;
    }

    nextLag = 1;
    return true;
}

bool PitchDetector::lagStep() noexcept
{
    const int last = std::min (nextLag + lagsPerStep - 1, maxLag);
    const float* window = frame.data() + maxLag;

    for (int tau = nextLag; tau <= last; ++tau)
        diff[(size_t) tau] = sumOfSquaredDifferences (window, window - tau, windowSize);

    nextLag = last + 1;
    if (last < maxLag)
        return false;

    nextLag = 0;
    completeAnalysis();
    return true;
}

void PitchDetector::completeAnalysis() noexcept
{
    float* d = diff.data();

    // Cumulative mean normalisation.
    d[0] = 1.0f;
    double sum = 0.0;
    for (int tau = 1; tau <= maxLag; ++tau)
    {
        sum += d[tau];
        d[tau] = sum > 0.0 ? (float) ((double) d[tau] * tau / sum) : 1.0f;
    }

    // The first dip below the threshold, followed down to its bottom; failing that, the deepest.
    int t = -1;
    for (int tau = minLag; tau <= maxLag; ++tau)
    {
        if (d[tau] < 0.15f)
        {
            t = tau;
            while (t < maxLag && d[t + 1] < d[t])
                ++t;
            break;
        }
    }

    if (t < 0)
    {
        t = minLag;
        for (int tau = minLag + 1; tau <= maxLag; ++tau)
            if (d[tau] < d[t])
                t = tau;
    }

    // Parabolic refinement of the lag between its neighbours.
    double period = t;
    if (t > minLag && t < maxLag)
    {
        const double a = d[t - 1], b = d[t], c = d[t + 1];
        const double curvature = a - 2.0 * b + c;
        if (std::abs (curvature) > 1.0e-12)
            period = t + 0.5 * (a - c) / curvature;
    }

    clarity = std::clamp (1.0f - d[t], 0.0f, 1.0f);
    note = (float) (12.0 * std::log2 (analysisRate / period / 440.0) + 69.0);
}
