#include "TraceCoverage.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define BRIMVATTER_TRACE_SSE2 1
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define BRIMVATTER_TRACE_NEON 1
#endif

namespace TraceCoverage
{
namespace
{
// std::ceil and std::floor of a float that fits an int, without a library call.
int ceilToInt (float x) noexcept
{
    const int i = (int) x; // towards zero
    return (float) i < x ? i + 1 : i;
}

int floorToInt (float x) noexcept
{
    const int i = (int) x;
    return (float) i > x ? i - 1 : i;
}

// Four pixels at once. Every pixel's coverage comes out of the same float operations in the
// same order whichever way a segment is walked and however many pixels are worked out at once,
// so a pixel's coverage never depends on the walk or on its neighbours:
//     t = clamp (((x + 0.5 - ax) * dx + (y + 0.5 - ay) * dy) / length2, 0, 1)
//     distance2 = (ax + t * dx - (x + 0.5))^2 + (ay + t * dy - (y + 0.5))^2
//     coverage = min (255, (int) ((reach - sqrt (distance2)) * gain * 255 + 0.5))
// where distance2 < reach^2 and reach - sqrt (distance2) > 0, else none.
#if BRIMVATTER_TRACE_SSE2
using F4 = __m128;
inline F4 splat (float x) noexcept { return _mm_set1_ps (x); }
inline F4 add (F4 a, F4 b) noexcept { return _mm_add_ps (a, b); }
inline F4 sub (F4 a, F4 b) noexcept { return _mm_sub_ps (a, b); }
inline F4 mul (F4 a, F4 b) noexcept { return _mm_mul_ps (a, b); }
inline F4 clampUnit (F4 a) noexcept { return _mm_min_ps (_mm_max_ps (a, _mm_setzero_ps()), _mm_set1_ps (1.0f)); }
/** The centres of four pixels in a row from first on. */
inline F4 centres (int first) noexcept
{
    return _mm_add_ps (_mm_set1_ps ((float) first), _mm_setr_ps (0.5f, 1.5f, 2.5f, 3.5f));
}
/** The four coverages as bytes, the first pixel's lowest. The levels are saturated to 0..255
    as bytes: a pixel at reach or beyond has c of at most an ulp or below nought, which gives
    no level, exactly as the test of distance2 against reach^2 does. */
inline std::uint32_t levelsOf (F4 distance2, F4 reach) noexcept
{
    const F4 c = _mm_sub_ps (reach, _mm_sqrt_ps (distance2));
    const __m128i levels = _mm_cvttps_epi32 (
        _mm_add_ps (_mm_mul_ps (_mm_mul_ps (c, _mm_set1_ps (gain)), _mm_set1_ps (255.0f)), _mm_set1_ps (0.5f)));
    const __m128i words = _mm_packs_epi32 (levels, levels);
    return (std::uint32_t) _mm_cvtsi128_si32 (_mm_packus_epi16 (words, words));
}
/** Raises four bytes in a row to the levels. */
inline void raise4 (juce::uint8* pixels, std::uint32_t levels) noexcept
{
    std::uint32_t old;
    std::memcpy (&old, pixels, 4);
    const std::uint32_t raised = (std::uint32_t) _mm_cvtsi128_si32 (
        _mm_max_epu8 (_mm_cvtsi32_si128 ((int) old), _mm_cvtsi32_si128 ((int) levels)));
    std::memcpy (pixels, &raised, 4);
}
#elif BRIMVATTER_TRACE_NEON
using F4 = float32x4_t;
inline F4 splat (float x) noexcept { return vdupq_n_f32 (x); }
inline F4 add (F4 a, F4 b) noexcept { return vaddq_f32 (a, b); }
inline F4 sub (F4 a, F4 b) noexcept { return vsubq_f32 (a, b); }
inline F4 mul (F4 a, F4 b) noexcept { return vmulq_f32 (a, b); }
inline F4 clampUnit (F4 a) noexcept { return vminq_f32 (vmaxq_f32 (a, vdupq_n_f32 (0.0f)), vdupq_n_f32 (1.0f)); }
inline F4 centres (int first) noexcept
{
    const float offsets[4] { 0.5f, 1.5f, 2.5f, 3.5f };
    return vaddq_f32 (vdupq_n_f32 ((float) first), vld1q_f32 (offsets));
}
inline std::uint32_t levelsOf (F4 distance2, F4 reach) noexcept
{
    const F4 c = vsubq_f32 (reach, vsqrtq_f32 (distance2));
    const int32x4_t levels = vcvtq_s32_f32 (
        vaddq_f32 (vmulq_f32 (vmulq_f32 (c, vdupq_n_f32 (gain)), vdupq_n_f32 (255.0f)), vdupq_n_f32 (0.5f)));
    const uint16x4_t words = vqmovun_s32 (levels);
    const uint8x8_t bytes = vqmovn_u16 (vcombine_u16 (words, words));
    return vget_lane_u32 (vreinterpret_u32_u8 (bytes), 0);
}
inline void raise4 (juce::uint8* pixels, std::uint32_t levels) noexcept
{
    for (int i = 0; i < 4; ++i)
        pixels[i] = juce::jmax (pixels[i], (juce::uint8) (levels >> (8 * i)));
}
#else
struct F4
{
    float v[4];
};
template <typename Op>
inline F4 each (F4 a, F4 b, Op op) noexcept
{
    return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
}
inline F4 splat (float x) noexcept { return { { x, x, x, x } }; }
inline F4 add (F4 a, F4 b) noexcept
{
    return each (a, b, [] (float x, float y) { return x + y; });
}
inline F4 sub (F4 a, F4 b) noexcept
{
    return each (a, b, [] (float x, float y) { return x - y; });
}
inline F4 mul (F4 a, F4 b) noexcept
{
    return each (a, b, [] (float x, float y) { return x * y; });
}
inline F4 clampUnit (F4 a) noexcept
{
    return each (a, a, [] (float x, float) { return juce::jlimit (0.0f, 1.0f, x); });
}
inline F4 centres (int first) noexcept
{
    return { { (float) first + 0.5f, (float) first + 1.5f, (float) first + 2.5f, (float) first + 3.5f } };
}
inline std::uint32_t levelsOf (F4 distance2, F4 reach) noexcept
{
    std::uint32_t bytes = 0;
    for (int i = 0; i < 4; ++i)
    {
        const float r = reach.v[i];
        const float c = distance2.v[i] < r * r ? r - std::sqrt (distance2.v[i]) : 0.0f;
        if (c > 0.0f)
            bytes |= (std::uint32_t) juce::jmin (255, (int) (c * gain * 255.0f + 0.5f)) << (8 * i);
    }
    return bytes;
}
inline void raise4 (juce::uint8* pixels, std::uint32_t levels) noexcept
{
    for (int i = 0; i < 4; ++i)
        pixels[i] = juce::jmax (pixels[i], (juce::uint8) (levels >> (8 * i)));
}
#endif

/** A segment's values for the arithmetic above, in all four lanes. */
struct Segment
{
    F4 ax, ay, dx, dy, inverse, reach;
};

/** The coverage of four pixels, given their centres and the parts of t along x and y. */
inline std::uint32_t coverage4 (const Segment& s, F4 xTerm, F4 yTerm, F4 px, F4 py) noexcept
{
    const F4 t = clampUnit (mul (add (xTerm, yTerm), s.inverse));
    const F4 ex = sub (add (s.ax, mul (t, s.dx)), px);
    const F4 ey = sub (add (s.ay, mul (t, s.dy)), py);
    return levelsOf (add (mul (ex, ex), mul (ey, ey)), s.reach);
}

/** Raises count (1 to 4) pixels a step apart to the levels, the first pixel's lowest. */
inline void raise (juce::uint8* pixel, std::ptrdiff_t step, int count, std::uint32_t levels) noexcept
{
    for (int i = 0; i < count; ++i, pixel += step, levels >>= 8)
        if ((levels & 0xff) > *pixel)
            *pixel = (juce::uint8) (levels & 0xff);
}

/** Every pixel of the box (inclusive, within the window), row by row and four at once along a
    row: for a box a few pixels wide, where finding the line's band would cost more than the
    pixels beyond it. */
void coverBox (Raster& bits, const Segment& s, float ay, float dy, int x0, int x1, int y0, int y1) noexcept
{
    const auto stride = (std::ptrdiff_t) bits.window.getWidth();
    const int right = bits.window.getRight();
    const F4 px[2] = { centres (x0), centres (x0 + 4) };
    const F4 xTerm[2] = { mul (sub (px[0], s.ax), s.dx), mul (sub (px[1], s.ax), s.dx) };
    const int groups = x1 - x0 < 4 ? 1 : 2;
    auto* row = bits.data + (std::ptrdiff_t) (y0 - bits.window.getY()) * stride + (x0 - bits.window.getX());
    for (int y = y0; y <= y1; ++y, row += stride)
    {
        const float centre = (float) y + 0.5f;
        const F4 py = splat (centre), yTerm = splat ((centre - ay) * dy);
        for (int g = 0; g < groups; ++g)
        {
            const int first = x0 + 4 * g;
            const auto levels = coverage4 (s, xTerm[g], yTerm, px[g], py);
            // Pixels past the box's right but within the window lie beyond the segment's reach:
            // the arithmetic gives them no coverage, and raising them to none leaves them.
            if (first + 4 <= right)
                raise4 (row + 4 * g, levels);
            else
                raise (row + 4 * g, 1, right - first, levels);
        }
    }
}

/** The pixels of the box near the line: walks the segment's longer direction (u) one pixel at
    a time and covers, across it (v), the band the line crosses there. */
template <bool alongX>
void walkBand (Raster& bits, const Segment& s, juce::Point<float> a, juce::Point<float> b, float length2, float reach,
               int u0, int u1, int vMin, int vMax) noexcept
{
    constexpr float margin = 1.0f / 64.0f;
    const float au = alongX ? a.x : a.y, bu = alongX ? b.x : b.y;
    const float av = alongX ? a.y : a.x, bv = alongX ? b.y : b.x;
    const float du = bu - au, dv = bv - av;
    // The band the line crosses at each step is reach / cos(angle) wide on either side.
    const float band = reach * std::sqrt (length2) / std::abs (du); // du is the longer side: never 0
    const float uLow = juce::jmin (au, bu), uHigh = juce::jmax (au, bu);
    const float vLow = juce::jmin (av, bv) - reach, vHigh = juce::jmax (av, bv) + reach;

    const auto stride = (std::ptrdiff_t) bits.window.getWidth();
    // A step along u and one across, in the raster's bytes.
    const std::ptrdiff_t uStep = alongX ? 1 : stride, vStep = alongX ? stride : 1;
    const int uFirst = alongX ? bits.window.getX() : bits.window.getY();
    const int vFirst = alongX ? bits.window.getY() : bits.window.getX();
    const float ax = a.x, ay = a.y, dx = b.x - a.x, dy = b.y - a.y;
    for (int u = u0; u <= u1; ++u)
    {
        const float centre = (float) u + 0.5f;
        const float v = av + (juce::jlimit (uLow, uHigh, centre) - au) * dv / du;
        const int v0 = juce::jmax (vMin, ceilToInt (juce::jmax (vLow, v - band) - 0.5f - margin));
        const int v1 = juce::jmin (vMax, floorToInt (juce::jmin (vHigh, v + band) - 0.5f + margin));
        auto* pixel = bits.data + (std::ptrdiff_t) (u - uFirst) * uStep + (std::ptrdiff_t) (v0 - vFirst) * vStep;
        const F4 uCentre = splat (centre);
        const F4 uTerm = splat (alongX ? (centre - ax) * dx : (centre - ay) * dy);
        for (int w = v0; w <= v1; w += 4, pixel += 4 * vStep)
        {
            const F4 across = centres (w);
            const F4 vTerm = alongX ? mul (sub (across, s.ay), s.dy) : mul (sub (across, s.ax), s.dx);
            const auto levels =
                alongX ? coverage4 (s, uTerm, vTerm, uCentre, across) : coverage4 (s, vTerm, uTerm, across, uCentre);
            raise (pixel, vStep, juce::jmin (4, v1 - w + 1), levels);
        }
    }
}
} // namespace

void drawSegment (Raster& raster, juce::Point<float> a, juce::Point<float> b, float reach) noexcept
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    if (! (length2 > 0.0f))
        return; // as a stroked path, a step of no length draws nothing

    // Only pixels whose centres lie within reach of the segment's box: a centre farther out lies
    // farther than reach from the line, so the line covers none of it. The margin keeps every
    // pixel whose coverage the float arithmetic could still find above zero.
    constexpr float margin = 1.0f / 64.0f;
    const auto& window = raster.window;
    const int x0 = juce::jmax (window.getX(), ceilToInt (juce::jmin (a.x, b.x) - reach - 0.5f - margin));
    const int x1 = juce::jmin (window.getRight() - 1, floorToInt (juce::jmax (a.x, b.x) + reach - 0.5f + margin));
    const int y0 = juce::jmax (window.getY(), ceilToInt (juce::jmin (a.y, b.y) - reach - 0.5f - margin));
    const int y1 = juce::jmin (window.getBottom() - 1, floorToInt (juce::jmax (a.y, b.y) + reach - 0.5f + margin));
    if (x0 > x1 || y0 > y1)
        return;
    raster.touch (x0, y0, x1, y1);

    const Segment s { splat (a.x), splat (a.y), splat (dx), splat (dy), splat (1.0f / length2), splat (reach) };
    if (x1 - x0 < 8)
        coverBox (raster, s, a.y, dy, x0, x1, y0, y1);
    else if (std::abs (dx) >= std::abs (dy))
        walkBand<true> (raster, s, a, b, length2, reach, x0, x1, y0, y1);
    else
        walkBand<false> (raster, s, a, b, length2, reach, y0, y1, x0, x1);
}
} // namespace TraceCoverage
