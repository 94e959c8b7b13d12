// The polynomial stand-ins for libm against the exact functions (the library's double
// precision), with the worst error each may have, and the soft clipper's squaring form against
// its pow form.
#include <gtest/gtest.h>

#include "processor/dsp/FastMath.h"
#include "processor/dsp/SoftClip.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
/** The worst |f (x) - exact (x)| over `count` evenly spread arguments from `from` to `to`. */
template <typename F, typename Exact>
double worstError (F&& f, Exact&& exact, double from, double to, int count)
{
    double worst = 0.0;
    for (int i = 0; i <= count; ++i)
    {
        const double x = from + (to - from) * i / count;
        worst = std::max (worst, std::abs ((double) f (x) - exact (x)));
    }
    return worst;
}
} // namespace

TEST (FastMath, SineCosineAndTangentWithinOneTenTrillionth)
{
    struct Range
    {
        double from, to;
        int count;
    };
    // The figures' phases (a few turns), the flows' states (up to the divergence guard's
    // 10000) and the top of the reduced range.
    const Range ranges[] { { -13.0, 13.0, 400001 }, { -10000.0, 10000.0, 400001 }, { 65000.0, 65536.0, 100001 } };

    for (const auto& r : ranges)
    {
        SCOPED_TRACE (testing::Message() << r.from << " .. " << r.to);
        const auto sine = [] (double x) { return FastMath::sin (x); };
        const auto cosine = [] (double x) { return FastMath::cos (x); };
        const auto exactSine = [] (double x) { return std::sin (x); };
        const auto exactCosine = [] (double x) { return std::cos (x); };
        EXPECT_LT (worstError (sine, exactSine, r.from, r.to, r.count), 1.0e-13);

        // The cosine's shift by pi/2 rounds to the argument's own precision: 1.2e-16 |x| more.
        const double largest = std::max (std::abs (r.from), std::abs (r.to));
        EXPECT_LT (worstError (cosine, exactCosine, r.from, r.to, r.count), 1.0e-13 + 1.2e-16 * largest);
    }

    // Exact at the points where the result is exact, odd, and left to the library outside the range.
    EXPECT_EQ (FastMath::sin (0.0), 0.0);
    EXPECT_EQ (FastMath::sin (-1.25), -FastMath::sin (1.25));
    for (const double x : { 70000.0, -1.0e9, 1.0e300 })
        EXPECT_EQ (FastMath::sin (x), std::sin (x)) << x;
    EXPECT_TRUE (std::isnan (FastMath::sin (std::numeric_limits<double>::infinity())));
    EXPECT_TRUE (std::isnan (FastMath::sin (std::numeric_limits<double>::quiet_NaN())));

    // The tangent of a filter's cutoff (pi f / fs, up to 0.45 pi) relative to the exact one.
    double worstTangent = 0.0;
    for (double x = 1.0e-4; x < 1.5; x += 1.0e-6)
        worstTangent = std::max (worstTangent, std::abs (FastMath::tan (x) / std::tan (x) - 1.0));
    EXPECT_LT (worstTangent, 1.0e-13);
    for (const double x : { -0.5, 1.5707963267948966, 2.0 })
        EXPECT_EQ (FastMath::tan (x), std::tan (x)) << x;
}

// Without the reductions in its range the tangent must be the same bit for bit (so a filter's
// coefficients do not move), and outside it must hand over to FastMath::tan.
TEST (FastMath, FirstQuadrantTangentIsTheTangentBitForBit)
{
    for (double x = 1.0e-6; x <= 1.5707; x += 3.7e-7)
        ASSERT_EQ (FastMath::tanInFirstQuadrant (x), FastMath::tan (x)) << x;

    for (const double x : { 1.0e-6, 1.5707, std::nextafter (1.5707, 2.0), 1.5707963267948966, 0.0, 5.0e-7, -0.25, 3.0 })
        EXPECT_EQ (FastMath::tanInFirstQuadrant (x), FastMath::tan (x)) << x;
    EXPECT_TRUE (std::isnan (FastMath::tanInFirstQuadrant (std::numeric_limits<double>::quiet_NaN())));
}

TEST (FastMath, TanhWithinFiveTenMillionthsEverywhere)
{
    // From -12 to 12 at a step of 2^-12, and from 1e-30 to 0.01 either way in steps of 0.01 %.
    double worst = 0.0;
    for (float x = -12.0f; x <= 12.0f; x += 1.0f / 4096.0f)
        worst = std::max (worst, std::abs ((double) FastMath::tanh (x) - std::tanh ((double) x)));
    for (float x = 1.0e-30f; x <= 0.01f; x *= 1.0001f)
        for (const float signedX : { x, -x })
            worst = std::max (worst, std::abs ((double) FastMath::tanh (signedX) - std::tanh ((double) signedX)));
    EXPECT_LT (worst, 5.0e-7);

    // Within +-1, odd, and exact for tiny and huge arguments.
    for (const float x : { 7.9f, 8.0f, 100.0f, 1.0e30f, std::numeric_limits<float>::infinity() })
    {
        EXPECT_LE (FastMath::tanh (x), 1.0f) << x;
        EXPECT_GT (FastMath::tanh (x), 0.9999995f) << x;
        EXPECT_EQ (FastMath::tanh (-x), -FastMath::tanh (x)) << x;
    }
    EXPECT_EQ (FastMath::tanh (1.0e-5f), 1.0e-5f);
    EXPECT_EQ (FastMath::tanh (0.0f), 0.0f);
    EXPECT_TRUE (std::isnan (FastMath::tanh (std::numeric_limits<float>::quiet_NaN())));

#if defined(__SSE2__)
    // The four-lane form gives the same bits as the scalar one, across the limits, the tiny
    // arguments' shortcut and the values that are not finite.
    std::vector<float> xs;
    for (float x = -12.0f; x <= 12.0f; x += 1.0f / 1024.0f)
        xs.push_back (x);
    for (float x = 1.0e-30f; x <= 0.01f; x *= 1.01f)
        xs.insert (xs.end(), { x, -x });
    const float inf = std::numeric_limits<float>::infinity();
    xs.insert (xs.end(), { 0.0004f, -0.0004f, 7.90531110763549805f, -7.90531110763549805f, 0.0f, -0.0f, inf, -inf,
                           std::numeric_limits<float>::quiet_NaN(), 1.0e30f });
    while (xs.size() % 4 != 0)
        xs.push_back (0.5f);

    for (size_t i = 0; i < xs.size(); i += 4)
    {
        alignas (16) float out[4];
        _mm_store_ps (out, FastMath::tanh (_mm_loadu_ps (&xs[i])));
        for (size_t k = 0; k < 4; ++k)
        {
            const float expected = FastMath::tanh (xs[i + k]);
            if (std::isnan (expected))
                EXPECT_TRUE (std::isnan (out[k])) << xs[i + k];
            else
                ASSERT_EQ (std::memcmp (&out[k], &expected, sizeof expected), 0) << xs[i + k];
        }
    }
#endif
}

TEST (FastMath, Log2AndExp2WithinThreeTenMillionths)
{
    // From 1e-30 to 1e30 in steps of 0.01 %, and every float from 0.9 to 1.1.
    double worstRelative = 0.0, worstNearOne = 0.0;
    for (float x = 1.0e-30f; x < 1.0e30f; x *= 1.0001f)
    {
        const double exact = std::log2 ((double) x);
        if (std::abs (exact) > 0.1)
            worstRelative = std::max (worstRelative, std::abs ((double) FastMath::log2 (x) - exact) / std::abs (exact));
    }
    for (float x = 0.9f; x < 1.1f; x = std::nextafter (x, 2.0f))
    {
        const double exact = std::log2 ((double) x);
        if (std::abs (exact) <= 0.1)
            worstNearOne = std::max (worstNearOne, std::abs ((double) FastMath::log2 (x) - exact));
    }
    EXPECT_LT (worstRelative, 3.0e-7);
    EXPECT_LT (worstNearOne, 3.0e-8);
    EXPECT_EQ (FastMath::log2 (1.0f), 0.0f);
    EXPECT_EQ (FastMath::log2 (0.0f), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::isnan (FastMath::log2 (-1.0f)));

    double worstPower = 0.0;
    for (float x = -126.0f; x <= 127.0f; x += 0.0007f)
        worstPower = std::max (worstPower, std::abs (FastMath::exp2 (x) / std::exp2 ((double) x) - 1.0));
    EXPECT_LT (worstPower, 3.0e-7);
    EXPECT_EQ (FastMath::exp2 (0.0f), 1.0f);
    EXPECT_EQ (FastMath::exp2 (-200.0f), std::exp2 (-200.0f));
    EXPECT_EQ (FastMath::exp2 (200.0f), std::numeric_limits<float>::infinity());
}

TEST (FastMath, SineOfTurnsWithinTwoTenMillionths)
{
    // Every float phase of a turn at a step of 2^-20, against the exact sine of the phase.
    double worst = 0.0;
    for (int i = 0; i <= (1 << 20); ++i)
    {
        const float t = (float) i / (float) (1 << 20);
        worst = std::max (worst, std::abs ((double) FastMath::sinTurns (t) - std::sin (2.0 * M_PI * (double) t)));
    }
    EXPECT_LT (worst, 2.0e-7);

#if defined(__SSE2__)
    // The four-lane form gives the same bits as the scalar one.
    for (int i = 0; i <= (1 << 20); i += 4)
    {
        alignas (16) float t[4], out[4];
        for (int k = 0; k < 4; ++k)
            t[k] = (float) (i + k) / (float) (1 << 20);
        _mm_store_ps (out, FastMath::sinTurns (_mm_load_ps (t)));
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ (out[k], FastMath::sinTurns (t[k])) << t[k];
    }
#endif
}

// The exponent 8 is taken by squarings and square roots, and from 1 up in the form whose
// every step is monotonic; against the pow form it stays within 3 ulp, and it never falls
// where the curve flattens out (where the pow form's rounding made it fall back by an ulp now
// and then). Every other exponent keeps the pow form.
TEST (SoftClip, SquaringFormMatchesThePowFormAndNeverFallsAboveOne)
{
    const SoftClip clip;
    const auto powForm = [] (float s)
    {
        const float powered = std::pow (std::abs (s), 8.0f);
        return std::isfinite (powered) ? s / std::pow (powered + 1.0f, 0.125f) : std::copysign (1.0f, s);
    };

    double worstUlps = 0.0;
    float previous = 0.0f;
    // Every float from 1 to 4, where the curve flattens, and steps of 0.001 % elsewhere.
    for (float s = clip.threshold; s < 3.0e38f; s = s >= 1.0f && s < 4.0f ? std::nextafter (s, 4.0e38f) : s * 1.00001f)
    {
        const float y = clip.processSample (s);
        const float reference = powForm (s);
        worstUlps =
            std::max (worstUlps, std::abs ((double) y - reference) / (std::nextafter (reference, 2.0f) - reference));
        ASSERT_EQ (clip.processSample (-s), -y) << s;

        if (s >= 1.0f)
        {
            ASSERT_GE (y, previous) << s;
            ASSERT_LE (y, 1.0f) << s;
        }
        previous = y;
    }
    EXPECT_LE (worstUlps, 3.0);

    SoftClip soft;
    soft.exponent = 1.2f;
    soft.inverseExponent = 1.0f / 1.2f;
    soft.threshold = std::pow (0.0001f, soft.inverseExponent);
    EXPECT_EQ (soft.processSample (1.5f), 1.5f / std::pow (std::pow (1.5f, 1.2f) + 1.0f, 1.0f / 1.2f));
}
