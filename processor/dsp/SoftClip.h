// Level-dependent soft clipper of the echo and reverb feedback loops; audio thread only.
#pragma once

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// s / (|s|^p + 1)^(1/p): untouched well below 1, bending smoothly towards +-1 above it.
// The settings are plain fields that the parameter update writes.
struct SoftClip
{
    float exponent = 8.0f;
    float inverseExponent = 0.125f;
    float threshold = 0.316f; // 0.0001^(1/p): below it the curve differs from s by less than 0.01 %

    float processSample (float s) const noexcept
    {
        const float magnitude = std::abs (s);

        if (magnitude < threshold)
            return s;

        // Keeps non-finite values out of the delay lines.
        if (! std::isfinite (s))
            return 0.0f;

        // The usual exponent, 8 (the reverb's, and the echo's without drive), by squarings and
        // square roots instead of two calls of pow, within 3 ulp of the pow form. From 1 up the
        // curve is taken as 1 / (1 + |s|^-8)^(1/8), whose every step is monotonic: the curve
        // then never falls where it flattens out below 1 (an overflow of |s|^8 is no case there).
        if (exponent >= 8.0f && exponent <= 8.0f)
        {
            const bool above = magnitude >= 1.0f;
            const float x = above ? 1.0f / magnitude : magnitude;
            const float x2 = x * x;
            const float x4 = x2 * x2;
            const float root = std::sqrt (std::sqrt (std::sqrt (x4 * x4 + 1.0f)));
            return std::copysign ((above ? 1.0f : magnitude) / root, s);
        }

        const float powered = std::pow (magnitude, exponent);

        // |s|^p overflows long before s does; the curve's limit there is the sign of s
        // (dividing by the infinite root would silence a loud loop instead).
        if (! std::isfinite (powered))
            return std::copysign (1.0f, s);

        const float root = std::pow (powered + 1.0f, inverseExponent);
        const float clipped = s / root;
        return std::isfinite (clipped) ? clipped : 0.0f;
    }

#if defined(__SSE2__)
    /** processSample for four values with the exponent 8 and the given threshold, with the same
        operations (and so the same results) lane by lane, and without a branch. */
    static __m128 processEighth (__m128 s, __m128 threshold) noexcept
    {
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 signBit = _mm_set1_ps (-0.0f);
        const __m128 largest = _mm_set1_ps (std::numeric_limits<float>::max());

        const __m128 magnitude = _mm_andnot_ps (signBit, s);
        const __m128 above = _mm_cmpge_ps (magnitude, one);
        // 1 / |s| where it is used; the other lanes divide by 1, so that no lane divides by 0.
        const __m128 inverse = _mm_div_ps (one, _mm_max_ps (magnitude, one));
        const __m128 x = _mm_or_ps (_mm_and_ps (above, inverse), _mm_andnot_ps (above, magnitude));
        const __m128 x2 = _mm_mul_ps (x, x);
        const __m128 x4 = _mm_mul_ps (x2, x2);
        const __m128 root = _mm_sqrt_ps (_mm_sqrt_ps (_mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (x4, x4), one))));
        const __m128 numerator = _mm_or_ps (_mm_and_ps (above, one), _mm_andnot_ps (above, magnitude));
        __m128 out = _mm_or_ps (_mm_div_ps (numerator, root), _mm_and_ps (s, signBit));

        out = _mm_and_ps (_mm_cmple_ps (magnitude, largest), out); // a non-finite input leaves as 0
        const __m128 below = _mm_cmplt_ps (magnitude, threshold);
        return _mm_or_ps (_mm_and_ps (below, s), _mm_andnot_ps (below, out));
    }
#endif
};
