#include "PitchDetector.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if PITCH_DETECTOR_WIDE_LANES
#include <immintrin.h>
#endif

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

/** sumOfSquaredDifferences for two neighbouring lags at once, b0 and b1 = b0 - 1, each with the
    same lanes and the same order of additions (so the same sums) as one lag alone; the window's
    values are loaded once for both. */
void sumsOfSquaredDifferencesForTwoLags (const float* a, const float* b0, const float* b1, int n, float& sum0,
                                         float& sum1) noexcept
{
    constexpr int lanes = 16;
    float acc0[lanes] = {};
    float acc1[lanes] = {};
    int j = 0;

#if defined(__SSE2__)
    // Written out: left to itself the compiler interleaves the two lags' lanes through shuffles.
    __m128 s0[4], s1[4];
    for (int r = 0; r < 4; ++r)
        s0[r] = s1[r] = _mm_setzero_ps();

    for (; j + lanes <= n; j += lanes)
        for (int r = 0; r < 4; ++r)
        {
            const __m128 x = _mm_loadu_ps (a + j + 4 * r);
            const __m128 d0 = _mm_sub_ps (x, _mm_loadu_ps (b0 + j + 4 * r));
            const __m128 d1 = _mm_sub_ps (x, _mm_loadu_ps (b1 + j + 4 * r));
            s0[r] = _mm_add_ps (s0[r], _mm_mul_ps (d0, d0));
            s1[r] = _mm_add_ps (s1[r], _mm_mul_ps (d1, d1));
        }

    for (int r = 0; r < 4; ++r)
    {
        _mm_storeu_ps (acc0 + 4 * r, s0[r]);
        _mm_storeu_ps (acc1 + 4 * r, s1[r]);
    }
#else
    for (; j + lanes <= n; j += lanes)
        for (int k = 0; k < lanes; ++k)
        {
            const float d0 = a[j + k] - b0[j + k];
            const float d1 = a[j + k] - b1[j + k];
            acc0[k] += d0 * d0;
            acc1[k] += d1 * d1;
        }
#endif

    float tail0 = 0.0f, tail1 = 0.0f;
    for (; j < n; ++j)
    {
        const float d0 = a[j] - b0[j];
        const float d1 = a[j] - b1[j];
        tail0 += d0 * d0;
        tail1 += d1 * d1;
    }

    for (int width = lanes / 2; width > 0; width /= 2)
        for (int k = 0; k < width; ++k)
        {
            acc0[k] += acc0[k + width];
            acc1[k] += acc1[k + width];
        }

    sum0 = acc0[0] + tail0;
    sum1 = acc1[0] + tail1;
}

#if PITCH_DETECTOR_WIDE_LANES
/** sumsOfSquaredDifferencesForTwoLags with the sixteen lanes in two eight-wide registers: the
    same lanes, the same operations in the same order (no fused multiply-add), so the same sums;
    for processors that have the wider registers (PitchDetector::prepare asks). */
__attribute__ ((target ("avx"))) void sumsOfSquaredDifferencesForTwoLagsWide (const float* a, const float* b0,
                                                                              const float* b1, int n, float& sum0,
                                                                              float& sum1) noexcept
{
    constexpr int lanes = 16;
    alignas (32) float acc0[lanes];
    alignas (32) float acc1[lanes];
    int j = 0;

    __m256 s0[2] { _mm256_setzero_ps(), _mm256_setzero_ps() };
    __m256 s1[2] { _mm256_setzero_ps(), _mm256_setzero_ps() };

    for (; j + lanes <= n; j += lanes)
        for (int r = 0; r < 2; ++r)
        {
            const __m256 x = _mm256_loadu_ps (a + j + 8 * r);
            const __m256 d0 = _mm256_sub_ps (x, _mm256_loadu_ps (b0 + j + 8 * r));
            const __m256 d1 = _mm256_sub_ps (x, _mm256_loadu_ps (b1 + j + 8 * r));
            s0[r] = _mm256_add_ps (s0[r], _mm256_mul_ps (d0, d0));
            s1[r] = _mm256_add_ps (s1[r], _mm256_mul_ps (d1, d1));
        }

    for (int r = 0; r < 2; ++r)
    {
        _mm256_store_ps (acc0 + 8 * r, s0[r]);
        _mm256_store_ps (acc1 + 8 * r, s1[r]);
    }

    float tail0 = 0.0f, tail1 = 0.0f;
    for (; j < n; ++j)
    {
        const float d0 = a[j] - b0[j];
        const float d1 = a[j] - b1[j];
        tail0 += d0 * d0;
        tail1 += d1 * d1;
    }

    for (int width = lanes / 2; width > 0; width /= 2)
        for (int k = 0; k < width; ++k)
        {
            acc0[k] += acc0[k + width];
            acc1[k] += acc1[k + width];
        }

    sum0 = acc0[0] + tail0;
    sum1 = acc1[0] + tail1;
}
#endif

// Above this peak the squared differences of a window could overflow single precision.
constexpr float largestUnscaledPeak = 1099511627776.0f; // 2^40
} // namespace

bool PitchDetector::hasWideLanes() noexcept
{
#if PITCH_DETECTOR_WIDE_LANES
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
#else
    return false;
#endif
}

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

    int tau = nextLag;
#if PITCH_DETECTOR_WIDE_LANES
    if (useWideLanes)
        for (; tau + 1 <= last; tau += 2)
            sumsOfSquaredDifferencesForTwoLagsWide (window, window - tau, window - tau - 1, windowSize,
                                                    diff[(size_t) tau], diff[(size_t) tau + 1]);
#endif
    for (; tau + 1 <= last; tau += 2)
        sumsOfSquaredDifferencesForTwoLags (window, window - tau, window - tau - 1, windowSize, diff[(size_t) tau],
                                            diff[(size_t) tau + 1]);
    for (; tau <= last; ++tau)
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
