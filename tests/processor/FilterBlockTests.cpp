// Generation block 3: the band-pass and the LFO that sweeps it.
#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double kRates[] { 44100.0, 48000.0, 96000.0 };
constexpr double twoPi = 6.283185307179586;

/** A processor with the filter block prepared at a rate, driven chunk by chunk. */
struct FilterBlock
{
    BrimvatAudioProcessor p;
    double fs;
    std::vector<float> left, right;

    explicit FilterBlock (double rate)
        : fs (rate)
    {
        p.prepareToPlay (fs, 512);
        p.filterBlock.prepare (fs, 512);
    }

    void setShape (int shape) { setParam (p, ParamId::lfoShape, (float) shape); }

    /** The rate as the LFO reads it, including values the parameter's range would refuse. */
    void setRate (float hz)
    {
        p.apvts.getRawParameterValue (ParamId::lfoRate)->store (hz);
        p.filterBlock.lfoPhaseIncrement = (float) (twoPi * hz / fs);
    }

    /** Runs frames of the given input (silence by default) and keeps the output. */
    void run (int frames, float depth, float qDepth, float input = 0.0f)
    {
        left.assign ((size_t) frames, input);
        right.assign ((size_t) frames, input);
        p.runFilterBlock (left.data(), right.data(), frames, depth, qDepth);
    }

    void run (std::vector<float> l, std::vector<float> r, float depth, float qDepth)
    {
        left = std::move (l);
        right = std::move (r);
        p.runFilterBlock (left.data(), right.data(), (int) left.size(), depth, qDepth);
    }
};

std::vector<float> sine (double hz, double fs, int n)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) std::sin (twoPi * hz * i / fs);
    return v;
}

float peakAfter (const std::vector<float>& v, size_t from)
{
    float peak = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        peak = std::max (peak, std::abs (v[i]));
    return peak;
}
} // namespace

TEST (FilterBlock, PreparedAsABandPassWhosePeakGainIsTheResonance)
{
    for (const double fs : kRates)
    {
        SCOPED_TRACE (fs);
        FilterBlock b (fs);

        EXPECT_EQ (b.p.filterBlock.filter.getType(), ModulatedStateVariableFilter::Type::bandpass);
        EXPECT_EQ (b.p.filterBlock.filter.getCutoffFrequency(), 800.0f);
        EXPECT_EQ (b.p.filterBlock.filter.getResonance(), 2.0f);
        EXPECT_EQ (b.p.filterBlock.lfoPhase, 0.0f);
        EXPECT_EQ (b.p.filterBlock.lfoPhaseIncrement, 1.8849558f / (float) fs);
        EXPECT_FALSE (b.p.filterBlock.eqCenterSmoothed.isSmoothing());
        EXPECT_EQ (b.p.filterBlock.eqCenterSmoothed.getTargetValue(), 800.0f);
        EXPECT_EQ (b.p.filterBlock.eqResonanceSmoothed.getTargetValue(), 2.0f);

        // The output is the band-pass alone: resonance 2 at the centre, a steep fall away from it.
        const int n = (int) fs / 2;
        b.run (sine (800.0, fs, n), sine (800.0, fs, n), 0.0f, 0.0f);
        EXPECT_NEAR (peakAfter (b.left, (size_t) n / 2), 2.0f, 0.01f);
        EXPECT_NEAR (peakAfter (b.right, (size_t) n / 2), 2.0f, 0.01f);

        // |H| = w / sqrt ((1 - w^2)^2 + (w / Q)^2) at w = 100 / 800.
        const double w = 0.125;
        const double expected = w / std::sqrt ((1.0 - w * w) * (1.0 - w * w) + (w / 2.0) * (w / 2.0));
        b.run (sine (100.0, fs, n), sine (100.0, fs, n), 0.0f, 0.0f);
        EXPECT_NEAR (peakAfter (b.left, (size_t) n / 2), expected, 0.01 * expected);
    }
}

TEST (FilterBlock, CentreAndResonanceStayWithinTheirLimits)
{
    struct Case
    {
        float centre, resonance;
        float expectedCentre; // negative: 0.45 of the rate
        float expectedResonance;
    };

    const Case cases[] {
        { 50.0f, 2.0f, 80.0f, 2.0f },    { 50000.0f, 2.0f, -1.0f, 2.0f },
        { 800.0f, 0.05f, 800.0f, 0.1f }, { 800.0f, 30.0f, 800.0f, 20.0f },
        { 1.0e6f, 19.0f, -1.0f, 19.0f }, { std::numeric_limits<float>::quiet_NaN(), 2.0f, 80.0f, 2.0f }
    };

    for (const double fs : kRates)
    {
        FilterBlock b (fs);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, centre " << c.centre << ", resonance " << c.resonance);

            b.p.filterBlock.eqCenterSmoothed.setCurrentAndTargetValue (c.centre);
            b.p.filterBlock.eqResonanceSmoothed.setCurrentAndTargetValue (c.resonance);
            b.run (16, 0.0f, 0.0f, 0.1f);

            EXPECT_EQ (b.p.filterBlock.filter.getCutoffFrequency(),
                       c.expectedCentre < 0.0f ? 0.45f * (float) fs : c.expectedCentre);
            EXPECT_EQ (b.p.filterBlock.filter.getResonance(), c.expectedResonance);
        }
    }
}

TEST (FilterBlock, ChangesReachTheFilterOverTwentyMillisecondRamps)
{
    for (const double fs : kRates)
    {
        SCOPED_TRACE (fs);
        FilterBlock b (fs);
        const int ramp = (int) std::floor (0.02 * fs); // 882, 960, 1920

        b.p.filterBlock.eqCenterSmoothed.setTargetValue (1600.0f);
        b.p.filterBlock.eqResonanceSmoothed.setTargetValue (4.0f);

        b.run (ramp / 2, 0.0f, 0.0f);
        EXPECT_NEAR (b.p.filterBlock.filter.getCutoffFrequency(), 1200.0f, 2.0f);
        EXPECT_NEAR (b.p.filterBlock.filter.getResonance(), 3.0f, 0.01f);

        b.run (ramp - ramp / 2 - 1, 0.0f, 0.0f);
        EXPECT_LT (b.p.filterBlock.filter.getCutoffFrequency(), 1600.0f);
        EXPECT_GT (b.p.filterBlock.filter.getCutoffFrequency(), 1598.0f);

        b.run (1, 0.0f, 0.0f);
        EXPECT_EQ (b.p.filterBlock.filter.getCutoffFrequency(), 1600.0f);
        EXPECT_EQ (b.p.filterBlock.filter.getResonance(), 4.0f);
    }
}

TEST (FilterBlock, TheLfoSweepsCentreAndResonanceByTheirDepths)
{
    const double fs = 48000.0;
    FilterBlock b (fs);
    b.setShape (0);
    b.setRate (1.0f);

    const int frames = 9000; // the last frame reads the sine at phase 8999 steps
    b.run (frames, 0.5f, 0.25f);

    // The phase the last frame read, accumulated in single precision as the block does.
    float phase = 0.0f;
    for (int i = 0; i < frames - 1; ++i)
        phase += b.p.filterBlock.lfoPhaseIncrement;
    const float lfo = std::sin (phase);
    EXPECT_NEAR (lfo, std::sin ((frames - 1) * twoPi / fs), 1.0e-3);
    EXPECT_FLOAT_EQ (b.p.filterBlock.filter.getCutoffFrequency(), 800.0f * (0.5f * lfo + 1.0f));
    EXPECT_FLOAT_EQ (b.p.filterBlock.filter.getResonance(), (0.25f * lfo + 1.0f) * 2.0f);

    // Full depth: a trough of the sine sends the centre to the 80 Hz floor.
    b.p.filterBlock.lfoPhase = 1.5f * 3.1415927f;
    b.run (1, 1.0f, 1.0f);
    EXPECT_EQ (b.p.filterBlock.filter.getCutoffFrequency(), 80.0f);
    EXPECT_EQ (b.p.filterBlock.filter.getResonance(), 0.1f);
}

TEST (FilterBlock, WithoutDepthEveryShapeLeavesAPlainBandPass)
{
    std::mt19937 rng (9);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> in (4096);
    for (auto& v : in)
        v = noise (rng);

    for (const int shape : { 0, 1, 2, 9, 16 })
    {
        SCOPED_TRACE (shape);
        FilterBlock b (48000.0);
        b.setShape (shape);
        b.setRate (7.0f);
        b.run (in, in, SweptBandpass::depthWithChaos (0.0f, 0.0f), 0.0f);

        juce::dsp::StateVariableTPTFilter<float> reference;
        reference.prepare ({ 48000.0, 4096, 1 });
        reference.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
        reference.setCutoffFrequency (800.0f);
        reference.setResonance (2.0f);

        for (size_t i = 0; i < in.size(); ++i)
        {
            const float expected = reference.processSample (0, in[i]);
            ASSERT_EQ (b.left[i], expected) << i;
            ASSERT_EQ (b.right[i], expected) << i;
        }
    }
}

// JUCE's two setters each recompute the tangent; the block sets both with one update and
// must still produce JUCE's filter exactly.
TEST (FilterBlock, OneUpdatePerFrameMatchesJucesFilterSampleForSample)
{
    std::mt19937 rng (4);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (const double fs : kRates)
    {
        ModulatedStateVariableFilter filter;
        juce::dsp::StateVariableTPTFilter<float> reference;
        filter.prepare ({ fs, 512, 2 });
        reference.prepare ({ fs, 512, 2 });
        filter.setType (ModulatedStateVariableFilter::Type::bandpass);
        reference.setType (juce::dsp::StateVariableTPTFilterType::bandpass);

        for (int i = 0; i < 20000; ++i)
        {
            const float f = 80.0f + unit (rng) * (0.45f * (float) fs - 80.0f);
            const float q = 0.1f + unit (rng) * 19.9f;
            filter.setCutoffAndResonance (f, q);
            reference.setCutoffFrequency (f);
            reference.setResonance (q);

            const float x = 2.0f * unit (rng) - 1.0f;
            ASSERT_EQ (filter.processSample (i & 1, x), reference.processSample (i & 1, x)) << fs << " Hz, frame " << i;
        }
    }
}

TEST (FilterBlock, RateZeroFreezesEveryShape)
{
    for (int shape = 0; shape <= 16; ++shape)
    {
        SCOPED_TRACE (shape);
        FilterBlock b (48000.0);
        b.setShape (shape);
        b.setRate (3.0f);
        b.run (3000, 0.5f, 0.5f, 0.1f);

        b.setRate (0.0f);
        b.run (1, 0.5f, 0.5f, 0.1f); // takes up the new rate

        const float phase = b.p.filterBlock.lfoPhase;
        const auto orbit = b.p.filterBlock.lfoClifford;
        const auto flow = b.p.filterBlock.lfoFlow;
        const float cutoff = b.p.filterBlock.filter.getCutoffFrequency();

        b.run (5000, 0.5f, 0.5f, 0.1f);

        EXPECT_EQ (b.p.filterBlock.lfoPhase, phase);
        EXPECT_EQ (b.p.filterBlock.lfoClifford.phase, orbit.phase);
        EXPECT_EQ (b.p.filterBlock.lfoClifford.x, orbit.x);
        EXPECT_EQ (b.p.filterBlock.lfoClifford.history[3].y, orbit.history[3].y);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (b.p.filterBlock.lfoFlow.state[i], flow.state[i]);

        // Sine and orbit hold their value; a flow's normaliser may still settle on its frozen point.
        if (shape < 2)
        {
            EXPECT_EQ (b.p.filterBlock.filter.getCutoffFrequency(), cutoff);
        }
    }
}

TEST (FilterBlock, FlowShapesStartTheirFlowOnlyWhenTheFlowChanges)
{
    const auto& lorenz = ChaoticFlow::def (0);
    const auto& thomas = ChaoticFlow::def (3);

    FilterBlock b (48000.0);

    // Lorenz (shape 2) is the flow's construction type: choosing it first still gives a
    // running Lorenz with its own parameters, even on a flow that was never set up.
    b.p.filterBlock.lfoFlow = ChaoticFlow();
    b.setShape (2);
    b.run (0, 1.0f, 1.0f);
    EXPECT_EQ (b.p.filterBlock.lfoFlow.type, 0);
    EXPECT_EQ (b.p.filterBlock.lfoFlow.morph, 0.5f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (b.p.filterBlock.lfoFlow.params[i], lorenz.params[i]) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (b.p.filterBlock.lfoFlow.state[i], lorenz.initial[i]) << i;

    b.p.filterBlock.lfoFlow.prepare (48000.0);
    b.setRate (5.0f);
    b.run (4000, 1.0f, 1.0f, 0.1f);
    EXPECT_NE (b.p.filterBlock.lfoFlow.state[0], lorenz.initial[0]);
    const float firstCutoff = b.p.filterBlock.filter.getCutoffFrequency();
    b.run (4000, 1.0f, 1.0f, 0.1f);
    EXPECT_NE (b.p.filterBlock.filter.getCutoffFrequency(), firstCutoff); // the flow moves the centre

    // The same flow again (another chunk) continues where it was.
    b.setRate (0.0f);
    const double x = b.p.filterBlock.lfoFlow.state[0];
    b.run (1, 1.0f, 1.0f);
    EXPECT_EQ (b.p.filterBlock.lfoFlow.state[0], x);

    // Another flow starts from its own initial point; back to the first, that one restarts too.
    b.setShape (5);
    b.run (1, 1.0f, 1.0f);
    EXPECT_EQ (b.p.filterBlock.lfoFlow.type, 3);
    EXPECT_EQ (b.p.filterBlock.lfoFlow.state[0], thomas.initial[0]);
    EXPECT_EQ (b.p.filterBlock.lfoFlow.params[0], thomas.params[0]);

    b.setShape (2);
    b.run (1, 1.0f, 1.0f);
    EXPECT_EQ (b.p.filterBlock.lfoFlow.type, 0);
    EXPECT_EQ (b.p.filterBlock.lfoFlow.state[0], lorenz.initial[0]);

    // "Clifford" and "Sine" leave the flow alone.
    b.setShape (1);
    b.run (10, 1.0f, 1.0f);
    EXPECT_EQ (b.p.filterBlock.lfoFlow.type, 0);
    EXPECT_EQ (b.p.filterBlock.lfoFlow.state[0], lorenz.initial[0]);
}

TEST (FilterBlock, ChaosMacroSetsAFloorUnderTheSweepDepth)
{
    struct Case
    {
        float depth, chaos, expected;
    };

    const Case cases[] { { 0.0f, 0.0f, 0.0f },  { 0.3f, 0.0f, 0.3f }, { 0.0f, 1.0f, 0.6f },  { 0.3f, 1.0f, 0.72f },
                         { 0.5f, 0.5f, 0.65f }, { 0.0f, 2.0f, 1.0f }, { 0.9f, 1.0f, 0.96f }, { 0.2f, -1.0f, 0.2f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (SweptBandpass::depthWithChaos (c.depth, c.chaos), c.expected) << c.depth << ", " << c.chaos;

    for (float depth = 0.0f; depth <= 1.0f; depth += 0.05f)
        EXPECT_GE (SweptBandpass::depthWithChaos (depth, 1.0f), 0.6f) << depth;
}

// The sine's phase was wrapped by one subtraction, so an increment above a turn (or below
// zero) let it run away; it now stays within one turn.
TEST (FilterBlock, SinePhaseStaysWithinATurnForAnyIncrement)
{
    FilterBlock b (48000.0);
    b.setShape (0);
    // One chunk first: the step is worked out from the rate only when the rate moves, so the
    // increments written below stay in place from then on.
    b.run (100, 0.5f, 0.5f, 0.1f);

    for (const float increment : { 100.0f, 7.0f, -0.01f, -50.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (increment);
        b.p.filterBlock.lfoPhaseIncrement = increment;

        for (int chunk = 0; chunk < 10; ++chunk)
        {
            b.run (100, 0.5f, 0.5f, 0.1f);
            if (! std::isnan (increment))
            {
                ASSERT_EQ (b.p.filterBlock.lfoPhaseIncrement, increment); // still the step under test
            }
            ASSERT_GE (b.p.filterBlock.lfoPhase, 0.0f);
            ASSERT_LE (b.p.filterBlock.lfoPhase, 6.2831855f);
            for (size_t i = 0; i < b.left.size(); ++i)
                ASSERT_TRUE (std::isfinite (b.left[i])) << i;
        }
    }
}

TEST (FilterBlock, NonFiniteInputSilencesTheChunkAndClearsTheFilter)
{
    FilterBlock b (48000.0);
    auto in = sine (800.0, 48000.0, 256);
    auto bad = in;
    bad[40] = std::numeric_limits<float>::infinity();

    b.run (bad, in, 0.0f, 0.0f);
    for (size_t i = 0; i < b.left.size(); ++i)
    {
        ASSERT_EQ (b.left[i], 0.0f) << i;
        ASSERT_EQ (b.right[i], 0.0f) << i;
    }

    // A fresh filter and the cleared one give the same output.
    FilterBlock fresh (48000.0);
    b.run (in, in, 0.0f, 0.0f);
    fresh.run (in, in, 0.0f, 0.0f);
    EXPECT_EQ (b.left, fresh.left);
}
