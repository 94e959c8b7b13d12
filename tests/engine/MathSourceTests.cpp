/*
 * Tests the reset of a mathematical sound source and the Clifford-map orbit it owns. The
 * MathSourceReset fixture runs the source's chaotic flow and orbit for 10000 steps and then
 * overwrites every running field. This lets reset be checked to return running state to its start
 * while keeping the rate, cached coefficients and flow settings. The CliffordOrbit tests check how
 * reset and tick work. Reset warms the map up with four iterates from (0.1, 0.1) into a four-point
 * history. Tick adds the rate to a fractional phase and advances the history once per whole step,
 * at most four per call. Non-finite coordinates become 0.1. Smoothing blends the held iterate with
 * a Catmull-Rom point, and the output is scaled by 1/2 on x and 1/1.7 on y.
 */
#include <gtest/gtest.h>

#include "processor/dsp/MathSource.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
using Point = CliffordOrbit::Point;

constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

// The defaults are the coefficients the hand-worked reset test uses; reset is called only after
// the coefficients are set, so the warm-up history is computed with them.
CliffordOrbit resetOrbit (float a = -1.4f, float b = 1.6f, float c = 1.0f, float d = 0.7f)
{
    CliffordOrbit orbit;
    orbit.a = a;
    orbit.b = b;
    orbit.c = c;
    orbit.d = d;
    orbit.reset();
    return orbit;
}

// Compares position, phase and all four history points exactly; the coefficients a to d are not
// compared.
void expectSameOrbit (const CliffordOrbit& actual, const CliffordOrbit& expected)
{
    EXPECT_EQ (actual.x, expected.x);
    EXPECT_EQ (actual.y, expected.y);
    EXPECT_EQ (actual.phase, expected.phase);

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (actual.history[i].x, expected.history[i].x) << "history " << i;
        EXPECT_EQ (actual.history[i].y, expected.history[i].y) << "history " << i;
    }
}
} // namespace

//==============================================================================
// A source that has run for a while, with every field moved off its construction value.
class MathSourceReset : public ::testing::Test
{
protected:
    // Every field gets a value different from what reset should leave, so a field reset wrongly or
    // not at all shows up as a mismatch.
    void SetUp() override
    {
        source.sampleRate = 44100.0;
        source.dcCoef = 0.9986f;
        source.harmDecayCoef = 0.9995f;
        source.harmDecayFor = 2.5f;
        source.superN2For = 3.0f;
        source.superN3For = 4.0f;
        source.superNormLog = -0.6f;

        // Prepare comes before setFlow and setMorph so the flow has its rate when type 3 and morph
        // 0.8 are applied.
        source.flow.prepare (source.sampleRate);
        source.flow.setFlow (3);
        source.flow.setMorph (0.8f);

        source.clifford.a = 1.7f;
        source.clifford.b = 1.7f;
        source.clifford.c = 0.6f;
        source.clifford.d = 1.2f;

        float x, y, z;

        // 10000 steps of flow (step 0.01) and orbit (rate 0.37, full smoothing) move their
        // internal state well away from where reset puts it.
        for (int i = 0; i < 10000; ++i)
        {
            source.flow.tick (0.01, x, y, z);
            source.clifford.tick (0.37f, 1.0f, x, y);
        }

        // Distinct non-zero values per field; harmRestart is set false because reset is expected
        // to set it true.
        source.phase = 1.0;
        source.ratioPhase = 2.0;
        source.gearPhase = 3.0;
        source.rotation = 4.0;
        source.angle = 5.0;
        source.harmEnv = 0.7f;
        source.harmRestart = false;
        source.harmCount = 123;
        source.dcInL = 0.1f;
        source.dcOutL = 0.2f;
        source.dcInR = 0.3f;
        source.dcOutR = 0.4f;
    }

    MathSource source;
};

TEST_F (MathSourceReset, ReturnsRunningStateToItsStart)
{
    source.reset();

    EXPECT_EQ (source.phase, 0.0);
    EXPECT_EQ (source.ratioPhase, 0.0);
    EXPECT_EQ (source.gearPhase, 0.0);
    EXPECT_EQ (source.rotation, 0.0);
    EXPECT_EQ (source.angle, 0.0);
    EXPECT_EQ (source.harmEnv, 0.0f);
    EXPECT_TRUE (source.harmRestart);
    EXPECT_EQ (source.harmCount, 0);

    EXPECT_EQ (source.dcInL, 0.0f);
    EXPECT_EQ (source.dcOutL, 0.0f);
    EXPECT_EQ (source.dcInR, 0.0f);
    EXPECT_EQ (source.dcOutR, 0.0f);

    // The orbit restarts with the coefficients it had.
    expectSameOrbit (source.clifford, resetOrbit (1.7f, 1.7f, 0.6f, 1.2f));

    // Table row for flow type 3; reset must copy its initial state and start the mean from the
    // same values.
    const auto& row = ChaoticFlow::def (3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (source.flow.state[i], row.initial[i]);
        // The mean is compared with the table value cast to float.
        EXPECT_EQ (source.flow.mean[i], (float) row.initial[i]);
        EXPECT_EQ (source.flow.envelope[i], 0.0f);
    }

    // Envelopes go back to zero and the settling flag comes back on after reset.
    EXPECT_TRUE (source.flow.settling);
}

TEST_F (MathSourceReset, KeepsRateCachesCoefficientsAndFlowSettings)
{
    // A copy from before reset, so the cached coefficients can be compared with whatever prepare
    // computed without restating their formulas.
    const auto flowBefore = source.flow;

    source.reset();

    EXPECT_EQ (source.sampleRate, 44100.0);
    EXPECT_EQ (source.dcCoef, 0.9986f);
    EXPECT_EQ (source.harmDecayCoef, 0.9995f);
    EXPECT_EQ (source.harmDecayFor, 2.5f);
    EXPECT_EQ (source.superN2For, 3.0f);
    EXPECT_EQ (source.superN3For, 4.0f);
    EXPECT_EQ (source.superNormLog, -0.6f);

    EXPECT_EQ (source.clifford.a, 1.7f);
    EXPECT_EQ (source.clifford.b, 1.7f);
    EXPECT_EQ (source.clifford.c, 0.6f);
    EXPECT_EQ (source.clifford.d, 1.2f);

    EXPECT_EQ (source.flow.type, 3);
    EXPECT_EQ (source.flow.morph, 0.8f);
    EXPECT_EQ (source.flow.meanCoef, flowBefore.meanCoef);
    EXPECT_EQ (source.flow.attackCoef, flowBefore.attackCoef);
    EXPECT_EQ (source.flow.releaseCoef, flowBefore.releaseCoef);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (source.flow.params[i], flowBefore.params[i]) << "param " << i;
}

// A fresh source with flow type 5, prepared at 48 kHz, then morph set to -1 and all six parameters
// zeroed. Reset must leave the type alone, set morph to 0.5 and reload the parameters from the
// type 5 table row.
TEST (MathSourceResetFresh, AppliesTheBaseFlowParametersWhenNoMorphWasEverSet)
{
    MathSource source;
    source.flow.type = 5;
    source.flow.prepare (48000.0);
    source.flow.morph = -1.0f;
    std::fill (std::begin (source.flow.params), std::end (source.flow.params), 0.0);

    source.reset();

    EXPECT_EQ (source.flow.type, 5);
    EXPECT_EQ (source.flow.morph, 0.5f);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (source.flow.params[i], ChaoticFlow::def (5).params[i]) << "param " << i;
}

//==============================================================================
TEST (CliffordOrbitReset, WarmsUpWithFourMapStepsFromPointOne)
{
    // Phase and position are dirtied first, to show that reset overwrites them rather than
    // iterating from them.
    CliffordOrbit orbit;
    orbit.phase = 0.6f;
    orbit.x = 5.0f;
    orbit.y = -5.0f;
    orbit.reset();

    // The map by hand, in single precision.
    const float a = -1.4f, b = 1.6f, c = 1.0f, d = 0.7f;
    float x = 0.1f, y = 0.1f;

    for (size_t i = 0; i < 4; ++i)
    {
        // The Clifford map: x' = sin(a y) + c cos(a x), y' = sin(b x) + d cos(b y), both computed
        // from the old point before either is stored.
        const float nx = std::sin (a * y) + c * std::cos (a * x);
        const float ny = std::sin (b * x) + d * std::cos (b * y);
        x = nx;
        y = ny;

        EXPECT_FLOAT_EQ (orbit.history[i].x, x) << "iterate " << i + 1;
        EXPECT_FLOAT_EQ (orbit.history[i].y, y) << "iterate " << i + 1;
    }

    // The same four iterates worked out in double precision.
    const Point expected[] { { 0.8506729f, 0.8503773f },
                             { -0.5577800f, 1.1241431f },
                             { -0.2897096f, -0.9367169f },
                             { 1.8854144f, -0.3967223f } };

    // A 1e-5 tolerance absorbs the float rounding that builds up over four steps against the
    // double-precision values.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (orbit.history[i].x, expected[i].x, 1.0e-5f) << "iterate " << i + 1;
        EXPECT_NEAR (orbit.history[i].y, expected[i].y, 1.0e-5f) << "iterate " << i + 1;
    }

    // After reset the current point is the newest history entry and the phase starts at zero.
    EXPECT_EQ (orbit.x, orbit.history[3].x);
    EXPECT_EQ (orbit.y, orbit.history[3].y);
    EXPECT_EQ (orbit.phase, 0.0f);
}

// Names a parameter case; xReplaced and yReplaced say which coordinate a bad coefficient must
// force to 0.1.
struct NonFiniteCase
{
    const char* name;
    float a, b, c, d;
    bool xReplaced, yReplaced;
};

class CliffordOrbitNonFinite : public ::testing::TestWithParam<NonFiniteCase>
{
};

TEST_P (CliffordOrbitNonFinite, CoordinatesBecomePointOneAndOutputStaysFinite)
{
    // A NaN a or c makes x non-finite, since both appear only in the x equation; an infinite b or
    // d makes y non-finite, since sin and cos of an infinite argument are NaN.
    const auto& p = GetParam();
    auto orbit = resetOrbit (p.a, p.b, p.c, p.d);

    float outX = 0.0f, outY = 0.0f;

    for (int i = 0; i < 100; ++i)
    {
        // Each history point is checked before every tick, including the four written by the
        // warm-up in reset.
        for (const auto& h : orbit.history)
        {
            ASSERT_TRUE (std::isfinite (h.x) && std::isfinite (h.y));

            if (p.xReplaced)
            {
                EXPECT_EQ (h.x, 0.1f);
            }

            if (p.yReplaced)
            {
                EXPECT_EQ (h.y, 0.1f);
            }
        }

        orbit.tick (0.7f, 1.0f, outX, outY);

        ASSERT_TRUE (std::isfinite (outX) && std::isfinite (outY)) << "tick " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (CliffordOrbitCoefficients, CliffordOrbitNonFinite,
                          ::testing::Values (NonFiniteCase { "aNaN", notANumber, 1.6f, 1.0f, 0.7f, true, false },
                                             NonFiniteCase { "bInfinite", -1.4f, infinity, 1.0f, 0.7f, false, true },
                                             NonFiniteCase { "cNaN", -1.4f, 1.6f, notANumber, 0.7f, true, false },
                                             NonFiniteCase { "dInfinite", -1.4f, 1.6f, 1.0f, infinity, false, true },
                                             NonFiniteCase { "allNaN", notANumber, notANumber, notANumber, notANumber,
                                                             true, true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (CliffordOrbitMap, ReplacedCoordinateFeedsTheNextStep)
{
    // With a NaN, x is 0.1 at every step and y follows the map from it.
    const auto orbit = resetOrbit (notANumber, 1.6f, 1.0f, 0.7f);

    // x is replaced by 0.1 at every step, so sin(b x) stays sin(0.16) and only the cos(b y) term
    // carries the map forward.
    float y = 0.1f;

    for (size_t i = 0; i < 4; ++i)
    {
        y = std::sin (1.6f * 0.1f) + 0.7f * std::cos (1.6f * y);
        EXPECT_FLOAT_EQ (orbit.history[i].y, y) << "iterate " << i + 1;
    }
}

//==============================================================================
TEST (CliffordOrbitTick, RateZeroAfterResetOutputsTheSecondIterateWhateverTheSmoothing)
{
    // Smoothing should not matter at phase 0, because the Catmull-Rom curve passes through p1 at t
    // = 0.
    for (const float smooth : { 0.0f, 0.5f, 1.0f })
    {
        auto orbit = resetOrbit();
        const auto before = orbit;
        float outX, outY;

        orbit.tick (0.0f, smooth, outX, outY);

        // history[1] is p1, the point held at phase 0; x is divided by 2 and y by 1.7 as the
        // output scaling.
        EXPECT_FLOAT_EQ (outX, before.history[1].x / 2.0f) << "smooth " << smooth;
        EXPECT_FLOAT_EQ (outY, before.history[1].y / 1.7f) << "smooth " << smooth;
        // Rate 0 neither moves the phase nor iterates, so the orbit is unchanged.
        expectSameOrbit (orbit, before);
    }
}

TEST (CliffordOrbitTick, RatesThatAreZeroNegativeOrNaNFreezeTheOrbitMidStep)
{
    // Negative, negative-infinite and NaN rates must all act like zero.
    for (const float rate : { 0.0f, -3.0f, -infinity, notANumber })
    {
        auto orbit = resetOrbit();
        float firstX, firstY;
        // A first tick at 0.3 leaves the phase at 0.3, so freezing is tested mid-step, where the
        // output depends on the phase.
        orbit.tick (0.3f, 1.0f, firstX, firstY);
        const auto before = orbit;

        for (int i = 0; i < 10; ++i)
        {
            float outX, outY;
            orbit.tick (rate, 1.0f, outX, outY);

            // Every later tick must repeat the first output bit for bit.
            EXPECT_EQ (outX, firstX) << "rate " << rate;
            EXPECT_EQ (outY, firstY) << "rate " << rate;
        }

        expectSameOrbit (orbit, before);
    }
}

TEST (CliffordOrbitTick, FractionalRatesAccumulateIntoWholeIterations)
{
    auto orbit = resetOrbit();
    const auto start = orbit;
    float outX, outY;

    // Three ticks of 0.25 reach a phase of exactly 0.75 in float without completing a step.
    for (int i = 0; i < 3; ++i)
        orbit.tick (0.25f, 1.0f, outX, outY);

    EXPECT_EQ (orbit.history[3].x, start.history[3].x);
    EXPECT_FLOAT_EQ (orbit.phase, 0.75f);

    // The fourth 0.25 reaches 1.0, which wraps the phase to 0 and runs one iteration.
    orbit.tick (0.25f, 1.0f, outX, outY);

    // One iteration: the history moved up by one, the new iterate is the newest point.
    EXPECT_EQ (orbit.phase, 0.0f);

    // The history shifts down one slot, dropping the oldest point.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (orbit.history[i].x, start.history[i + 1].x);
        EXPECT_EQ (orbit.history[i].y, start.history[i + 1].y);
    }

    EXPECT_NE (orbit.history[3].x, start.history[3].x);
    EXPECT_EQ (orbit.x, orbit.history[3].x);
    EXPECT_EQ (orbit.y, orbit.history[3].y);
}

TEST (CliffordOrbitTick, RateAboveFourAdvancesFourIterations)
{
    // Rates of 4, 10 and infinity must each match four unit ticks exactly, phase included, so
    // infinity is capped rather than turning the phase into NaN.
    for (const float rate : { 4.0f, 10.0f, infinity })
    {
        auto fast = resetOrbit();
        auto stepped = resetOrbit();
        float outX, outY;

        fast.tick (rate, 1.0f, outX, outY);

        for (int i = 0; i < 4; ++i)
            stepped.tick (1.0f, 1.0f, outX, outY);

        expectSameOrbit (fast, stepped);
    }
}

TEST (CliffordOrbitTick, AFractionJustBelowOneStillAdvancesAtMostFourIterations)
{
    auto orbit = resetOrbit();
    auto stepped = resetOrbit();
    // The largest float below 1.
    orbit.phase = std::nextafter (1.0f, 0.0f);
    float outX, outY;

    // 0.99999994 + 4 rounds to 5 in single precision.
    orbit.tick (4.0f, 1.0f, outX, outY);

    // Matching four unit steps and a phase kept in [0, 1) shows that the rounding to 5 does not
    // produce a fifth iteration.
    for (int i = 0; i < 4; ++i)
        stepped.tick (1.0f, 1.0f, outX, outY);

    EXPECT_EQ (orbit.history[3].x, stepped.history[3].x);
    EXPECT_EQ (orbit.history[3].y, stepped.history[3].y);
    EXPECT_GE (orbit.phase, 0.0f);
    EXPECT_LT (orbit.phase, 1.0f);
}

TEST (CliffordOrbitTick, SmoothingBlendsBetweenHeldIterateAndCatmullRomPoint)
{
    const auto start = resetOrbit();
    const auto& h = start.history;

    // The Catmull-Rom spline halfway between p1 and p2.
    const float midX = (-h[0].x + 9.0f * h[1].x + 9.0f * h[2].x - h[3].x) / 16.0f;
    // Catmull-Rom at t = 0.5 reduces to (-p0 + 9 p1 + 9 p2 - p3) / 16.
    const float midY = (-h[0].y + 9.0f * h[1].y + 9.0f * h[2].y - h[3].y) / 16.0f;

    struct Case
    {
        float smooth;
        float expectedX, expectedY;
    };
    // Smooth 0 gives the held iterate p1, 1 gives the spline point, and 0.5 gives their mean, so
    // the blend is linear.
    const Case cases[] { { 0.0f, h[1].x, h[1].y },
                         { 0.5f, 0.5f * (h[1].x + midX), 0.5f * (h[1].y + midY) },
                         { 1.0f, midX, midY } };

    for (const auto& tc : cases)
    {
        auto orbit = start;
        float outX, outY;
        // One tick at rate 0.5 from a fresh reset leaves the phase at 0.5, where the output is
        // evaluated.
        orbit.tick (0.5f, tc.smooth, outX, outY);

        EXPECT_NEAR (outX, tc.expectedX / 2.0f, 1.0e-6f) << "smooth " << tc.smooth;
        EXPECT_NEAR (outY, tc.expectedY / 1.7f, 1.0e-6f) << "smooth " << tc.smooth;
    }
}

TEST (CliffordOrbitTick, FullSmoothingGlidesWithoutJumpsAcrossIterations)
{
    auto orbit = resetOrbit();
    float lastX, lastY;
    // A rate-0 tick gives the starting output without advancing the orbit.
    orbit.tick (0.0f, 1.0f, lastX, lastY);

    float largestStep = 0.0f;

    // 20000 ticks of 0.01 cross 200 iterations, so any jump where one step hands over to the next
    // would be caught.
    for (int i = 0; i < 20000; ++i)
    {
        float outX, outY;
        orbit.tick (0.01f, 1.0f, outX, outY);
        largestStep = std::max ({ largestStep, std::abs (outX - lastX), std::abs (outY - lastY) });
        lastX = outX;
        lastY = outY;
    }

    // Iterates lie up to two units apart; a hop at an iteration would show as a step of that size.
    EXPECT_LT (largestStep, 0.1f);
}

TEST (CliffordOrbitTick, ZeroCoefficientsGiveZeroOutput)
{
    // With every coefficient zero the map gives sin(0) + 0 * cos(0) = 0, so the warm-up history is
    // all (0, 0) and the spline can only output zero.
    auto orbit = resetOrbit (0.0f, 0.0f, 0.0f, 0.0f);

    for (int i = 0; i < 50; ++i)
    {
        float outX, outY;
        orbit.tick (0.7f, 1.0f, outX, outY);
        EXPECT_EQ (outX, 0.0f);
        EXPECT_EQ (outY, 0.0f);
    }
}

// Map coefficients plus the rate and smoothing passed to each tick.
struct BoundedCase
{
    float a, b, c, d, rate, smooth;
};

class CliffordOrbitBounded : public ::testing::TestWithParam<BoundedCase>
{
};

TEST_P (CliffordOrbitBounded, StaysFiniteAndNearUnitRangeOverALongRun)
{
    const auto& p = GetParam();
    auto orbit = resetOrbit (p.a, p.b, p.c, p.d);

    float peak = 0.0f;

    // 200000 ticks per case; the phase must stay in [0, 1) after each one, whatever the rate.
    for (int i = 0; i < 200000; ++i)
    {
        float outX, outY;
        orbit.tick (p.rate, p.smooth, outX, outY);

        ASSERT_TRUE (std::isfinite (outX) && std::isfinite (outY)) << "tick " << i;
        peak = std::max ({ peak, std::abs (outX), std::abs (outY) });
        ASSERT_GE (orbit.phase, 0.0f);
        ASSERT_LT (orbit.phase, 1.0f);
    }

    // The spline may overshoot the map's bounds a little, never by much.
    EXPECT_LT (peak, 1.5f);
    // A lower bound of 0.1 rules out an orbit that collapsed to a fixed point near zero.
    EXPECT_GT (peak, 0.1f);
}

// Cases include very small per-tick rates, the four-step cap, rates above one, partial and no
// smoothing, and coefficients of magnitude 3, where the map covers more of its range.
INSTANTIATE_TEST_SUITE_P (CliffordOrbitSettings, CliffordOrbitBounded,
                          ::testing::Values (BoundedCase { -1.4f, 1.6f, 1.0f, 0.7f, 8.0f * 110.0f / 48000.0f, 1.0f },
                                             BoundedCase { -1.4f, 1.6f, 1.0f, 0.7f, 4.0f, 1.0f },
                                             BoundedCase { -1.4f, 1.6f, 1.0f, 0.7f, 2.0f * 0.3f / 48000.0f, 1.0f },
                                             BoundedCase { 1.7f, 1.7f, 0.6f, 1.2f, 0.37f, 0.5f },
                                             BoundedCase { -3.0f, 3.0f, -3.0f, 3.0f, 1.3f, 1.0f },
                                             BoundedCase { 3.0f, -3.0f, 0.0f, 0.0f, 0.9f, 0.0f }));
