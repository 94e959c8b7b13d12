// Polynomial stand-ins for the libm functions the hot loops call per sample, each with a
// stated worst error against the exact function (FastMathTests measures it). Plain inline
// functions without tables or state: safe on any thread, nothing allocates.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace FastMath
{
/** sin (x) in double precision. For |x| up to 2^16 the argument is reduced by multiples of pi
    (pi split in three parts, so the reduction itself is exact to far below the result's
    rounding) and the remainder in [-pi/2, pi/2] goes through the Taylor polynomial to x^17:
    the error stays below 1e-13. Larger or non-finite arguments take std::sin. */
inline double sin (double x) noexcept
{
    if (! (std::abs (x) <= 65536.0))
        return std::sin (x);

    // The nearest whole number of half turns, rounded by the addition of 1.5 * 2^52: its low
    // mantissa bit is then the parity of k, which decides the sign.
    constexpr double roundingShift = 6755399441055744.0;
    const double shifted = x * 0.31830988618379067154 + roundingShift;
    const double k = shifted - roundingShift;

    std::uint64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);

    // pi = piA + piB + piC: piA has 24 significant bits, so k * piA is exact for every k here,
    // and x - k * piA is exact too (the two lie within a factor of two). piB + piC is taken as
    // one constant: what that drops is below 1e-23 per half turn.
    constexpr double piA = 3.1415927410125732422;                           // pi as a float
    constexpr double piBC = -8.742278012618954e-8 + 1.2246467991473532e-16; // the rest of pi
    const double r = (x - k * piA) - k * piBC;

    // The polynomial in Estrin's form: independent pairs first, so that the sum is not one long
    // chain of dependent steps (the chaotic flows call this four times in a row per sub-step).
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double r8 = r4 * r4;
    const double a = -1.6666666666666666667e-1 + 8.3333333333333333333e-3 * r2;   // -1/3! + r^2/5!
    const double b = -1.9841269841269841270e-4 + 2.7557319223985890653e-6 * r2;   // -1/7! + r^2/9!
    const double c = -2.5052108385441718775e-8 + 1.6059043836821614599e-10 * r2;  // -1/11! + r^2/13!
    const double d = -7.6471637318198164759e-13 + 2.8114572543455207632e-15 * r2; // -1/15! + r^2/17!
    const double p = (a + b * r4) + (c + d * r4) * r8;
    const double s = r + (r * r2) * p;

    return (bits & 1u) != 0 ? -s : s;
}

/** cos (x) as sin (x + pi/2): the shift adds at most half an ulp of x to the error of sin. */
inline double cos (double x) noexcept { return FastMath::sin (x + 1.5707963267948966192); }

/** tan (x) for 0 <= x < pi/2 as sin (x) / sin (pi/2 - x), both without a reduction: relative
    error below 1e-13 up to 1.5 (tan 14), growing towards the pole as 1e-16 / (pi/2 - x).
    Other arguments take std::tan. */
inline double tan (double x) noexcept
{
    constexpr double halfPi = 1.5707963267948966192;
    if (! (x >= 0.0 && x < halfPi))
        return std::tan (x);

    return FastMath::sin (x) / FastMath::sin (halfPi - x);
}

/** tanh (x) in single precision: an odd polynomial of degree 13 over an even one of degree 6,
    with the argument limited to +-7.90531 (where tanh rounds to +-1 in float). The error stays
    below 5e-7 (3.6e-7 at worst over the tested sweep); tiny arguments come back unchanged, NaN
    stays NaN. */
inline float tanh (float x) noexcept
{
    constexpr float limit = 7.90531110763549805f;
    const float c = x > limit ? limit : (x < -limit ? -limit : x);
    const float c2 = c * c;

    float p = -2.76076847742355e-16f;
    p = p * c2 + 2.00018790482477e-13f;
    p = p * c2 - 8.60467152213735e-11f;
    p = p * c2 + 5.12229709037114e-08f;
    p = p * c2 + 1.48572235717979e-05f;
    p = p * c2 + 6.37261928875436e-04f;
    p = p * c2 + 4.89352455891786e-03f;

    float q = 1.19825839466702e-06f;
    q = q * c2 + 1.18534705686654e-04f;
    q = q * c2 + 2.26843463243900e-03f;
    q = q * c2 + 4.89352518554385e-03f;

    return std::abs (x) < 0.0004f ? x : c * p / q;
}

/** log2 (x) in single precision: the exponent, and the mantissa (brought to 0.71..1.41)
    through the series of atanh to the ninth power. Relative error below 3e-7 away from
    x = 1, absolute below 3e-8 near it; zero, negative, subnormal and non-finite arguments
    take std::log2. */
inline float log2 (float x) noexcept
{
    if (! (x >= std::numeric_limits<float>::min() && x <= std::numeric_limits<float>::max()))
        return std::log2 (x);

    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    int exponent = (int) ((bits >> 23) & 0xffu) - 127;
    bits = (bits & 0x7fffffu) | 0x3f800000u;
    float m;
    std::memcpy (&m, &bits, sizeof m);
    if (m > 1.41421356f)
    {
        m *= 0.5f;
        ++exponent;
    }

    // ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172.
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    float p = 1.0f / 9.0f;
    p = p * s2 + 1.0f / 7.0f;
    p = p * s2 + 1.0f / 5.0f;
    p = p * s2 + 1.0f / 3.0f;
    const float lnM = 2.0f * s + 2.0f * s * s2 * p;
    return (float) exponent + lnM * 1.44269504088896341f;
}

/** 2^x in single precision: the nearest whole power, times the Taylor polynomial of 2^f for
    the rest |f| <= 1/2 to the seventh power. Relative error below 3e-7; arguments outside
    -126..127 (and NaN) take std::exp2. */
inline float exp2 (float x) noexcept
{
    if (! (x >= -126.0f && x <= 127.0f))
        return std::exp2 (x);

    constexpr float roundingShift = 12582912.0f; // 1.5 * 2^23: the sum keeps the nearest whole number
    const float n = (x + roundingShift) - roundingShift;
    const float y = (x - n) * 0.693147180559945309f;

    float p = 1.0f / 5040.0f;
    p = p * y + 1.0f / 720.0f;
    p = p * y + 1.0f / 120.0f;
    p = p * y + 1.0f / 24.0f;
    p = p * y + 1.0f / 6.0f;
    p = p * y + 0.5f;
    p = p * y + 1.0f;
    p = p * y + 1.0f;

    const std::uint32_t bits = (std::uint32_t) ((int) n + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}

/** sin (2 pi t) in single precision for a phase t in turns, 0 <= t <= 1: folded into a quarter
    turn, then the Taylor polynomial to x^11. The error stays below 2e-7. */
inline float sinTurns (float t) noexcept
{
    // sin (2 pi t) = -sin (2 pi q) with q = t - 1/2, and sin (2 pi q) = sin (2 pi (+-1/2 - q)),
    // which brings q into [-1/4, 1/4].
    float q = t - 0.5f;
    q = q < 0.5f - q ? q : 0.5f - q;
    q = q > -0.5f - q ? q : -0.5f - q;

    const float x = 6.28318530717958647692f * q;
    const float x2 = x * x;
    float p = -2.5052108385441718775e-8f;
    p = p * x2 + 2.7557319223985890653e-6f;
    p = p * x2 - 1.9841269841269841270e-4f;
    p = p * x2 + 8.3333333333333333333e-3f;
    p = p * x2 - 1.6666666666666666667e-1f;
    return -(x + x * x2 * p);
}

#if defined(__SSE2__)
/** sinTurns for four phases at once, with the same operations: the same results lane by lane. */
inline __m128 sinTurns (__m128 t) noexcept
{
    const __m128 half = _mm_set1_ps (0.5f);
    __m128 q = _mm_sub_ps (t, half);
    q = _mm_min_ps (q, _mm_sub_ps (half, q));                // q < 1/2 - q ? q : 1/2 - q
    q = _mm_max_ps (q, _mm_sub_ps (_mm_set1_ps (-0.5f), q)); // q > -1/2 - q ? q : -1/2 - q

    const __m128 x = _mm_mul_ps (_mm_set1_ps (6.28318530717958647692f), q);
    const __m128 x2 = _mm_mul_ps (x, x);
    __m128 p = _mm_set1_ps (-2.5052108385441718775e-8f);
    p = _mm_add_ps (_mm_mul_ps (p, x2), _mm_set1_ps (2.7557319223985890653e-6f));
    p = _mm_sub_ps (_mm_mul_ps (p, x2), _mm_set1_ps (1.9841269841269841270e-4f));
    p = _mm_add_ps (_mm_mul_ps (p, x2), _mm_set1_ps (8.3333333333333333333e-3f));
    p = _mm_sub_ps (_mm_mul_ps (p, x2), _mm_set1_ps (1.6666666666666666667e-1f));
    const __m128 s = _mm_add_ps (x, _mm_mul_ps (_mm_mul_ps (x, x2), p));
    return _mm_xor_ps (s, _mm_set1_ps (-0.0f)); // the negation
}
#endif
#if defined(__SSE2__)
/** tanh for four arguments at once, with the same operations as the single one, so every lane
    gives exactly its result (NaN included). */
inline __m128 tanh (__m128 x) noexcept
{
    const __m128 limit = _mm_set1_ps (7.90531110763549805f);
    // x > limit ? limit : (x < -limit ? -limit : x), where a NaN x stays x.
    const __m128 c = _mm_min_ps (limit, _mm_max_ps (_mm_sub_ps (_mm_setzero_ps(), limit), x));
    const __m128 c2 = _mm_mul_ps (c, c);

    __m128 p = _mm_set1_ps (-2.76076847742355e-16f);
    p = _mm_add_ps (_mm_mul_ps (p, c2), _mm_set1_ps (2.00018790482477e-13f));
    p = _mm_sub_ps (_mm_mul_ps (p, c2), _mm_set1_ps (8.60467152213735e-11f));
    p = _mm_add_ps (_mm_mul_ps (p, c2), _mm_set1_ps (5.12229709037114e-08f));
    p = _mm_add_ps (_mm_mul_ps (p, c2), _mm_set1_ps (1.48572235717979e-05f));
    p = _mm_add_ps (_mm_mul_ps (p, c2), _mm_set1_ps (6.37261928875436e-04f));
    p = _mm_add_ps (_mm_mul_ps (p, c2), _mm_set1_ps (4.89352455891786e-03f));

    __m128 q = _mm_set1_ps (1.19825839466702e-06f);
    q = _mm_add_ps (_mm_mul_ps (q, c2), _mm_set1_ps (1.18534705686654e-04f));
    q = _mm_add_ps (_mm_mul_ps (q, c2), _mm_set1_ps (2.26843463243900e-03f));
    q = _mm_add_ps (_mm_mul_ps (q, c2), _mm_set1_ps (4.89352518554385e-03f));

    const __m128 ratio = _mm_div_ps (_mm_mul_ps (c, p), q);
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x);
    const __m128 tiny = _mm_cmplt_ps (magnitude, _mm_set1_ps (0.0004f));
    return _mm_or_ps (_mm_and_ps (tiny, x), _mm_andnot_ps (tiny, ratio));
}
#endif

// ---- Stand-ins for the generation and output units ----

/** FastMath::tan for 1e-6 <= x <= 1.5707 (a band-pass's cutoff over pi times the rate, for
    instance), computed as tan computes it there without its two argument reductions: in that
    range both sines are their own remainders (no whole half turn to take off, no sign to flip),
    so the result is the same bit for bit at about four fifths of the cost. Other arguments take
    FastMath::tan. */
inline double tanInFirstQuadrant (double x) noexcept
{
    if (! (x >= 1.0e-6 && x <= 1.5707))
        return FastMath::tan (x);

    // The polynomial of FastMath::sin, operation for operation.
    const auto sinOfRemainder = [] (double r) noexcept
    {
        const double r2 = r * r;
        const double r4 = r2 * r2;
        const double r8 = r4 * r4;
        const double a = -1.6666666666666666667e-1 + 8.3333333333333333333e-3 * r2;
        const double b = -1.9841269841269841270e-4 + 2.7557319223985890653e-6 * r2;
        const double c = -2.5052108385441718775e-8 + 1.6059043836821614599e-10 * r2;
        const double d = -7.6471637318198164759e-13 + 2.8114572543455207632e-15 * r2;
        const double p = (a + b * r4) + (c + d * r4) * r8;
        return r + (r * r2) * p;
    };

    return sinOfRemainder (x) / sinOfRemainder (1.5707963267948966192 - x);
}
} // namespace FastMath
