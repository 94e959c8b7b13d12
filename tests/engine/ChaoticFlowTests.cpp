#include <gtest/gtest.h>

#include "processor/dsp/ChaoticFlow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace
{
ChaoticFlow preparedFlow (int index, double sampleRate = 48000.0)
{
    ChaoticFlow flow;
    flow.prepare (sampleRate);
    flow.setFlow (index);
    return flow;
}

std::string flowTestName (const ::testing::TestParamInfo<int>& flowIndex)
{
    std::string name (ChaoticFlow::def (flowIndex.param).name);

    for (auto& c : name)
        if (! std::isalnum ((unsigned char) c))
            c = '_';

    return name;
}
} // namespace

//==============================================================================
TEST (ChaoticFlowTable, NamesAreTheFifteenFlowsInTableOrder)
{
    const juce::StringArray expected { "Lorenz",  "Rossler",    "Aizawa",    "Thomas",          "Halvorsen",
                                       "Dadras",  "Chen-Lee",   "Sprott",    "Four-Wing",       "Lorenz-84",
                                       "Arneodo", "Burke-Shaw", "Rucklidge", "Shimizu-Morioka", "Nose-Hoover" };

    const auto names = ChaoticFlow::names();
    EXPECT_EQ (names, expected);

    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (names[i], juce::String (ChaoticFlow::def (i).name));
}

TEST (ChaoticFlowTable, DefClampsItsIndex)
{
    EXPECT_EQ (&ChaoticFlow::def (-1), &ChaoticFlow::def (0));
    EXPECT_EQ (&ChaoticFlow::def (std::numeric_limits<int>::min()), &ChaoticFlow::def (0));
    EXPECT_EQ (&ChaoticFlow::def (15), &ChaoticFlow::def (14));
    EXPECT_EQ (&ChaoticFlow::def (1000), &ChaoticFlow::def (14));
}

TEST (ChaoticFlowTable, EveryFlowsDerivativesAtOnePoint)
{
    // dx/dt, dy/dt, dz/dt of each flow at (0.7, -1.3, 2.1) with its base parameters, worked out
    // apart from this code from the equations; a point where every term of every equation counts.
    struct Case
    {
        int flow;
        double d[3];
    };

    const Case cases[] {
        { 0, { -20, 19.43, -6.51 } },         { 1, { -0.8, 0.44, -10.3 } },
        { 2, { 5.53, 0.63, -3.74447 } },      { 3, { -1.109288385, 1.133851167, 0.2070270872 } },
        { 4, { -6.213, -13.153, -2.059 } },   { 5, { -10.771, -1.58, -20.72 } },
        { 6, { 6.23, 14.47, -1.101333333 } }, { 7, { -1.7137, -2.6071, -1.48 } },
        { 8, { -2.59, -0.943, -1.19 } },      { 9, { -2.1765, -6.5777, -7.8281 } },
        { 10, { -1.3, 2.1, 5.957 } },         { 11, { 6, -13.4, -4.828 } },
        { 12, { -7.38, 0.7, -0.41 } },        { 13, { -1.3, 0.205, -0.455 } },
        { 14, { -1.3, -3.43, -0.19 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (ChaoticFlow::def (c.flow).name);
        const auto flow = preparedFlow (c.flow);
        const double s[3] { 0.7, -1.3, 2.1 };
        double ds[3] {};
        flow.deriv (s, ds);

        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR (ds[axis], c.d[axis], 1.0e-9 * std::max (1.0, std::abs (c.d[axis]))) << "axis " << axis;
    }
}

//==============================================================================
TEST (ChaoticFlowMorph, EveryFlowMovesOnlyItsMorphParameterBetweenLowBaseAndHigh)
{
    for (int f = 0; f < ChaoticFlow::numFlows; ++f)
    {
        SCOPED_TRACE (ChaoticFlow::def (f).name);
        const auto& row = ChaoticFlow::def (f);
        const double base = row.params[row.morphIndex];

        struct Case
        {
            float morph;
            double expected;
        };
        // clang-format off
        const Case cases[] = { { 0.0f,  row.morphLow },
                               { 0.25f, 0.5 * (row.morphLow + base) },
                               { 0.5f,  base },
                               { 0.75f, 0.5 * (base + row.morphHigh) },
                               { 1.0f,  row.morphHigh },
                               { -3.0f, row.morphLow },
                               { 1.7f,  row.morphHigh } };
        // clang-format on

        auto flow = preparedFlow (f);

        for (const auto& c : cases)
        {
            flow.setMorph (c.morph);
            EXPECT_EQ (flow.morph, c.morph);

            for (int p = 0; p < 6; ++p)
            {
                if (p == row.morphIndex)
                    EXPECT_NEAR (flow.params[p], c.expected, 1.0e-12) << "morph " << c.morph;
                else
                    EXPECT_EQ (flow.params[p], row.params[p]);
            }
        }
    }
}

TEST (ChaoticFlowMorph, RepeatedMorphIsIgnoredAndTheTrajectoryIsKept)
{
    auto flow = preparedFlow (0);
    float x, y, z;

    for (int i = 0; i < 100; ++i)
        flow.tick (110.0 / 48000.0, x, y, z);

    const double stateBefore[3] = { flow.state[0], flow.state[1], flow.state[2] };

    flow.setMorph (1.7f);
    EXPECT_DOUBLE_EQ (flow.params[1], 45.0);

    flow.params[1] = 33.0; // an exact repeat must not recompute
    flow.setMorph (1.7f);
    EXPECT_EQ (flow.params[1], 33.0);

    flow.setMorph (1.0f);
    EXPECT_DOUBLE_EQ (flow.params[1], 45.0);

    flow.setMorph (0.0f);
    EXPECT_DOUBLE_EQ (flow.params[1], 25.0);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (flow.state[i], stateBefore[i]);
}

TEST (ChaoticFlowMorph, NaNMorphFallsBackToTheBaseParameters)
{
    auto flow = preparedFlow (0);
    flow.setMorph (std::numeric_limits<float>::quiet_NaN());
    EXPECT_DOUBLE_EQ (flow.params[1], 28.0);

    float x, y, z;
    for (int i = 0; i < 48000; ++i)
        flow.tick (110.0 / 48000.0, x, y, z);

    EXPECT_EQ (flow.restartCount, 0);
    EXPECT_TRUE (std::isfinite (x) && std::isfinite (y) && std::isfinite (z));
}

//==============================================================================
TEST (ChaoticFlowLifecycle, UnpreparedFlowStandsStill)
{
    ChaoticFlow flow;
    float x = 1.0f, y = 1.0f, z = 1.0f;

    for (int i = 0; i < 100; ++i)
        flow.tick (0.01, x, y, z);

    EXPECT_EQ (flow.state[0], 0.0);
    EXPECT_EQ (flow.state[1], 0.0);
    EXPECT_EQ (flow.state[2], 0.0);
    EXPECT_EQ (x, 0.0f);
}

TEST (ChaoticFlowLifecycle, PrepareAppliesBaseParametersOnlyWhenNoMorphWasApplied)
{
    ChaoticFlow fresh;
    fresh.prepare (44100.0);
    EXPECT_EQ (fresh.morph, 0.5f);
    EXPECT_DOUBLE_EQ (fresh.params[1], 28.0);
    EXPECT_EQ (fresh.state[2], 20.0);
    EXPECT_EQ (fresh.mean[2], 20.0f);
    EXPECT_FLOAT_EQ (fresh.releaseCoef, 1.0f - std::exp (-1.0f / (1.5f * 44100.0f)));

    auto morphed = preparedFlow (0);
    morphed.setMorph (1.0f);
    morphed.prepare (48000.0);
    EXPECT_EQ (morphed.morph, 1.0f);
    EXPECT_DOUBLE_EQ (morphed.params[1], 45.0);
}

TEST (ChaoticFlowLifecycle, SetFlowRestartsAtTheInitialPointWithBaseMorph)
{
    auto flow = preparedFlow (0);
    flow.setMorph (0.9f);

    float x, y, z;
    for (int i = 0; i < 6000; ++i)
        flow.tick (110.0 / 48000.0, x, y, z);

    EXPECT_FALSE (flow.settling);

    flow.setFlow (4);
    const auto& row = ChaoticFlow::def (4);

    EXPECT_EQ (flow.type, 4);
    EXPECT_EQ (flow.morph, 0.5f);
    EXPECT_TRUE (flow.settling);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (flow.state[i], row.initial[i]);
        EXPECT_EQ (flow.mean[i], (float) row.initial[i]);
        EXPECT_EQ (flow.envelope[i], 0.0f);
    }

    for (int p = 0; p < 6; ++p)
        EXPECT_EQ (flow.params[p], row.params[p]);
}

TEST (ChaoticFlowLifecycle, SettlingLastsFortyEightHundredAndOneTicks)
{
    auto flow = preparedFlow (0);
    float x, y, z;

    for (int i = 0; i < 4800; ++i)
        flow.tick (110.0 / 48000.0, x, y, z);

    EXPECT_TRUE (flow.settling);
    EXPECT_EQ (flow.settleCount, 4800);

    flow.reset(); // a reset while settling does not lengthen it
    flow.tick (110.0 / 48000.0, x, y, z);
    EXPECT_FALSE (flow.settling);
    EXPECT_EQ (flow.settleCount, 0);
}

TEST (ChaoticFlowTick, ZeroOrInvalidStepLeavesThePointButAdvancesSettling)
{
    for (double dt : { 0.0, -1.0, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (dt);
        auto flow = preparedFlow (0);
        float x, y, z;

        flow.tick (dt, x, y, z);

        EXPECT_EQ (flow.state[0], 1.0);
        EXPECT_EQ (flow.state[1], 1.0);
        EXPECT_EQ (flow.state[2], 20.0);
        EXPECT_EQ (flow.settleCount, 1);
        EXPECT_EQ (x, 0.0f);
    }
}

TEST (ChaoticFlowTick, OversizedStepIsClampedToHalf)
{
    auto clamped = preparedFlow (0);
    auto half = preparedFlow (0);
    float x, y, z;

    clamped.tick (1.0e9, x, y, z);
    half.tick (0.5, x, y, z);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (clamped.state[i], half.state[i]);
}

TEST (ChaoticFlowTick, DivergenceGuardRestartsWithSilentOutputs)
{
    struct Case
    {
        const char* what;
        double x, y, z;
    };
    // clang-format off
    const Case cases[] = { { "beyond the bound", 20000.0, 0.0, 0.0 },
                           { "not finite",       std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0 },
                           { "infinite",         std::numeric_limits<double>::infinity(), 0.0, 0.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto flow = preparedFlow (0);
        float x = 1.0f, y = 1.0f, z = 1.0f;

        for (int i = 0; i < 5000; ++i)
            flow.tick (110.0 / 48000.0, x, y, z);

        flow.state[0] = c.x;
        flow.state[1] = c.y;
        flow.state[2] = c.z;
        flow.tick (110.0 / 48000.0, x, y, z);

        EXPECT_EQ (flow.restartCount, 1);
        EXPECT_EQ (flow.state[0], 1.0);
        EXPECT_EQ (flow.state[1], 1.0);
        EXPECT_EQ (flow.state[2], 20.0);
        EXPECT_EQ (x, 0.0f);
        EXPECT_EQ (y, 0.0f);
        EXPECT_EQ (z, 0.0f);
        EXPECT_TRUE (flow.settling);
    }
}

//==============================================================================
// Long runs: every flow, a couple of minutes of ticks, must stay on its attractor
// (no guard restart: each one is an audible click) and keep its outputs in -1..1.
namespace
{
    struct RunResult
    {
        int restarts = 0;
        bool allFinite = true;
        float minOut = 0.0f, maxOut = 0.0f;
    };
// clang-format on

RunResult runFlow (int index, float morph, double sampleRate, double hz, double seconds)
{
    auto flow = preparedFlow (index, sampleRate);
    flow.setMorph (morph);

    RunResult r;
    const auto ticks = (long) (seconds * sampleRate);
    const double dt = hz / sampleRate;
    float out[3];

    for (long i = 0; i < ticks; ++i)
    {
        flow.tick (dt, out[0], out[1], out[2]);

        for (auto v : out)
        {
            r.allFinite = r.allFinite && std::isfinite (v);
            r.minOut = std::min (r.minOut, v);
            r.maxOut = std::max (r.maxOut, v);
        }
    }

    r.restarts = flow.restartCount;
    return r;
}

class ChaoticFlowLongRun : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (ChaoticFlowLongRun, DefaultSettingsStayBoundedAtAudioAndLfoRates)
{
    const int index = GetParam();

    struct Case
    {
        double hz;
        bool shouldSwing;
    };
    // clang-format off
    const Case cases[] = { { 110.0, true },     // the FLOW source's default pitch
                           { 1.0,   false } };  // an LFO-like rate
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        const auto r = runFlow (index, 0.5f, 48000.0, c.hz, 120.0);

        EXPECT_EQ (r.restarts, 0);
        EXPECT_TRUE (r.allFinite);
        EXPECT_GE (r.minOut, -1.0f);
        EXPECT_LE (r.maxOut, 1.0f);

        if (c.shouldSwing)
        {
            EXPECT_LT (r.minOut, -0.5f);
            EXPECT_GT (r.maxOut, 0.5f);
        }
    }
}

TEST_P (ChaoticFlowLongRun, HighestPitchesAtEveryMorphNeverRestart)
{
    const int index = GetParam();

    // 2000 Hz is the top of the FLOW source's pitch at 44.1 kHz; 735 Hz gives exactly
    // one sub-step per tick at the longest step the sub-step rule allows.
    for (double hz : { 2000.0, 735.0 })
    {
        for (float morph : { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << hz << " Hz, morph " << morph);
            const auto r = runFlow (index, morph, 44100.0, hz, 60.0);

            EXPECT_EQ (r.restarts, 0);
            EXPECT_TRUE (r.allFinite);
            EXPECT_GE (r.minOut, -1.0f);
            EXPECT_LE (r.maxOut, 1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (ChaoticFlow, ChaoticFlowLongRun, ::testing::Range (0, ChaoticFlow::numFlows), flowTestName);

//==============================================================================
// The Thomas flow carries the sines and cosines of its state from step to step and turns them,
// and each stage's, by the small moves with the angle-sum rule (two coordinates at a time when
// every move is known to be small, one at a time with a check of each move otherwise, and with
// the sine itself for a large one); its outputs go through the polynomial tanh. Against the
// equations stepped with the library's functions, tick by tick from the same state (over a
// longer run the trajectories part, as any two chaotic ones do), the state may differ by
// rounding and the series' remainder alone (below 1e-13 per step) and the outputs by the tanh's
// error. A state moved by a caller between ticks must be taken up at once.
TEST (ChaoticFlowTick, ThomasStepsMatchTheEquationsWithTheLibrarysFunctions)
{
    struct Case
    {
        const char* name;
        double pitchHz;     // figure pitch: flow time per tick is pitch / 48 kHz times the speed
        int moveStateEvery; // ticks between states set from outside; 0 for never
    };
    const Case cases[] {
        { "small moves, two coordinates at a time", 40.0, 0 },
        { "moves near the series' range, one at a time", 400.0, 0 },
        { "large moves, the sine itself", 6000.0, 0 },
        { "a caller moving the state", 40.0, 997 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto flow = preparedFlow (3);
        flow.setMorph (0.3f);
        const double b = flow.params[0];
        const double dt = c.pitchHz / 48000.0;
        const double h = dt * ChaoticFlow::def (3).speed / std::ceil (dt * ChaoticFlow::def (3).speed / 0.15);

        double worstState = 0.0, worstOutput = 0.0;
        for (int tick = 0; tick < 50000; ++tick)
        {
            if (c.moveStateEvery > 0 && tick % c.moveStateEvery == c.moveStateEvery - 1)
                for (int i = 0; i < 3; ++i)
                    flow.state[i] = -0.5 * flow.state[i] + 0.25;

            // Classic Runge-Kutta steps of the Thomas equations with std::sin.
            const auto derivative = [b] (const double* s, double* ds)
            {
                ds[0] = std::sin (s[1]) - b * s[0];
                ds[1] = std::sin (s[2]) - b * s[1];
                ds[2] = std::sin (s[0]) - b * s[2];
            };
            double s[3];
            std::copy (flow.state, flow.state + 3, s);
            const int steps = (int) std::lround (dt * ChaoticFlow::def (3).speed / h);
            for (int step = 0; step < steps; ++step)
            {
                double k1[3], k2[3], k3[3], k4[3], t[3];
                derivative (s, k1);
                for (int i = 0; i < 3; ++i)
                    t[i] = s[i] + 0.5 * h * k1[i];
                derivative (t, k2);
                for (int i = 0; i < 3; ++i)
                    t[i] = s[i] + 0.5 * h * k2[i];
                derivative (t, k3);
                for (int i = 0; i < 3; ++i)
                    t[i] = s[i] + h * k3[i];
                derivative (t, k4);
                for (int i = 0; i < 3; ++i)
                    s[i] += h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
            }

            float x, y, z;
            flow.tick (dt, x, y, z);
            const float outputs[3] { x, y, z };

            for (int i = 0; i < 3; ++i)
            {
                worstState = std::max (worstState, std::abs (flow.state[i] - s[i]));

                // The normaliser's output from its state after the tick, with the library's tanh.
                const float dev = (float) flow.state[i] - flow.mean[i];
                const float exact = std::tanh (1.3f * dev / (3.0f * std::max (flow.envelope[i], 1.0e-6f)));
                worstOutput = std::max (worstOutput, (double) std::abs (outputs[i] - exact));
            }
        }

        EXPECT_LT (worstState, 1.0e-13 * std::max (1, (int) std::lround (dt * ChaoticFlow::def (3).speed / h)));
        EXPECT_LT (worstOutput, 5.0e-7);
        EXPECT_EQ (flow.restartCount, 0);
    }
}

//==============================================================================
// The flows without sines step their equations with classic Runge-Kutta sub-steps (the Sprott
// flow with two coordinates side by side): from the same state every tick must land exactly
// where the equations, stepped one coordinate at a time through deriv, land.
TEST (ChaoticFlowTick, PolynomialFlowsStepTheirEquationsExactly)
{
    struct Case
    {
        const char* name;
        int flow;
        double rateHz;      // flow time per tick is rate / 48 kHz times the speed
        int moveStateEvery; // ticks between states set from outside; 0 for never
    };
    const Case cases[] {
        { "Sprott at a sweep's rate, one sub-step", 7, 2.0, 0 },
        { "Sprott at a pitch, one sub-step", 7, 400.0, 0 },
        { "Sprott at a high pitch, several sub-steps", 7, 6000.0, 0 },
        { "Sprott with a caller moving the state", 7, 40.0, 997 },
        { "Lorenz at a pitch", 0, 400.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto flow = preparedFlow (c.flow);
        flow.setMorph (0.7f);
        const auto& row = ChaoticFlow::def (c.flow);
        const double dt = c.rateHz / 48000.0;
        const double total = dt * row.speed;
        const int steps = (int) std::ceil (total / std::min (row.speed / 60.0, ChaoticFlow::maxSubStepTime));
        const double h = total / steps;

        for (int tick = 0; tick < 20000; ++tick)
        {
            if (c.moveStateEvery > 0 && tick % c.moveStateEvery == c.moveStateEvery - 1)
                for (int i = 0; i < 3; ++i)
                    flow.state[i] = -0.5 * flow.state[i] + 0.25;

            double s[3];
            std::copy (flow.state, flow.state + 3, s);
            const double halfStep = 0.5 * h, sixthStep = h / 6.0;
            for (int step = 0; step < steps; ++step)
            {
                double k1[3], k2[3], k3[3], k4[3], t[3];
                flow.deriv (s, k1);
                for (int i = 0; i < 3; ++i)
                    t[i] = s[i] + halfStep * k1[i];
                flow.deriv (t, k2);
                for (int i = 0; i < 3; ++i)
                    t[i] = s[i] + halfStep * k2[i];
                flow.deriv (t, k3);
                for (int i = 0; i < 3; ++i)
                    t[i] = s[i] + h * k3[i];
                flow.deriv (t, k4);
                for (int i = 0; i < 3; ++i)
                    s[i] += sixthStep * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
            }

            float x, y;
            flow.tick (dt, x, y);

            for (int i = 0; i < 3; ++i)
                ASSERT_EQ (flow.state[i], s[i]) << "tick " << tick << ", coordinate " << i;
        }

        EXPECT_EQ (flow.restartCount, 0);
    }
}
