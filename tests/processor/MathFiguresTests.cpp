// The six math-figure sources as the source stage renders them: output bounds, the figures'
// geometry, the flow's settings, and phases and settings that are out of the ordinary.
#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int harmonograph = 4, attractor = 5, superformula = 6, spirograph = 7, moire = 8, flow = 9;
constexpr double fs = 48000.0;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

const char* figureName (int mode)
{
    static const char* names[] { "HARMONOGRAPH", "ATTRACTOR", "SUPERFORMULA", "SPIROGRAPH", "MOIRE", "FLOW" };
    return names[mode - 4];
}

struct Stereo
{
    std::vector<float> l, r;
};

struct Point
{
    float x, y;
};

/** A prepared processor whose Source signal is the figure itself (input gain 1, no key gate). */
struct MathFigures : ::testing::Test
{
    BrimvatAudioProcessor p;
    std::vector<float> outL = std::vector<float> (512), outR = std::vector<float> (512);

    void SetUp() override
    {
        p.prepareToPlay (fs, 512);
        setParam (p, ParamId::inputGain, 1.0f);
    }

    void select (int mode)
    {
        setParam (p, ParamId::inputMode, (float) mode);
        p.updateParameters();
    }

    /** One chunk; returns the source signal from the XY ring, which sees the source stage's output. */
    Stereo renderChunk (int n)
    {
        const int start = p.xyRingIndex.load();
        p.renderChunk (outL.data(), outR.data(), n);
        EXPECT_EQ (p.xyRingIndex.load(), (start + n) & 2047) << "the XY ring moves on by the chunk's frames";

        Stereo s;
        for (int i = 0; i < n; ++i)
        {
            s.l.push_back (p.xyRingL[(size_t) ((start + i) & 2047)]);
            s.r.push_back (p.xyRingR[(size_t) ((start + i) & 2047)]);
        }
        return s;
    }

    Stereo render (int frames)
    {
        Stereo all;
        for (int done = 0; done < frames; done += 512)
        {
            const auto s = renderChunk (std::min (512, frames - done));
            all.l.insert (all.l.end(), s.l.begin(), s.l.end());
            all.r.insert (all.r.end(), s.r.begin(), s.r.end());
        }
        return all;
    }

    /** The figure's point before the DC blocker, which keeps it as its previous input. */
    Point nextFigurePoint()
    {
        p.renderChunk (outL.data(), outR.data(), 1);
        return { p.mathSource.dcInL, p.mathSource.dcInR };
    }

    void expectPhasesInRange (const std::string& what) const
    {
        const auto& m = p.mathSource;
        for (const double phase : { m.phase, m.ratioPhase, m.gearPhase, m.rotation })
        {
            EXPECT_GE (phase, 0.0) << what;
            EXPECT_LT (phase, twoPi) << what;
        }
        EXPECT_GE (m.angle, 0.0) << what;
        EXPECT_LT (m.angle, 2.0 * twoPi) << what;
    }
};

float rms (const std::vector<float>& v, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i)
        sum += (double) v[i] * v[i];
    return (float) std::sqrt (sum / (double) (v.size() - from));
}

void expectFiniteWithin (const Stereo& s, float bound, const std::string& what)
{
    for (size_t i = 0; i < s.l.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (s.l[i]) && std::isfinite (s.r[i])) << what << " frame " << i;
        ASSERT_LE (std::abs (s.l[i]), bound) << what << " frame " << i;
        ASSERT_LE (std::abs (s.r[i]), bound) << what << " frame " << i;
    }
}
} // namespace

//==============================================================================
TEST_F (MathFigures, EveryFigureAtItsDefaultsIsBoundedAndSounds)
{
    for (int mode = harmonograph; mode <= flow; ++mode)
    {
        SCOPED_TRACE (figureName (mode));
        p.prepareToPlay (fs, 512);
        select (mode);

        // The figure itself stays within the unit square, except that the attractor's spline may
        // overshoot the map's bound a little and the flow's turning x-z plane reaches sqrt 2.
        const float figureBound = mode == attractor ? 1.2f : mode == flow ? 1.4143f : 1.0f + 1.0e-6f;
        float largest = 0.0f;
        for (int i = 0; i < 2000; ++i)
        {
            const auto pt = nextFigurePoint();
            ASSERT_TRUE (std::isfinite (pt.x) && std::isfinite (pt.y));
            largest = std::max ({ largest, std::abs (pt.x), std::abs (pt.y) });
        }
        EXPECT_LE (largest, figureBound);
        EXPECT_GT (largest, 0.3f);

        // Through the DC blocker a signal within +-b stays within +-2b.
        const auto out = render (48000);
        expectFiniteWithin (out, 2.0f * figureBound, figureName (mode));
        EXPECT_GT (rms (out.l), 0.05f);
        EXPECT_GT (rms (out.r), 0.05f);
    }
}

TEST_F (MathFigures, SymmetricSettingsGiveIdenticalChannels)
{
    struct Case
    {
        int mode;
        std::vector<std::pair<const char*, float>> settings;
    };

    const Case cases[] {
        { moire, { { ParamId::moireOffset, 0.0f } } },
        { harmonograph, { { ParamId::harmPhase, 0.0f }, { ParamId::mathRatio, 1.0f }, { ParamId::mathDrift, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (figureName (c.mode));
        p.prepareToPlay (fs, 512);
        for (const auto& [id, value] : c.settings)
            setParam (p, id, value);
        select (c.mode);

        const auto out = render (24000);
        for (size_t i = 0; i < out.l.size(); ++i)
            ASSERT_EQ (out.l[i], out.r[i]) << "frame " << i;
        EXPECT_GT (rms (out.l), 0.05f);
    }
}

TEST_F (MathFigures, SuperformulaWithAllExponentsTwoIsTheUnitCircle)
{
    for (const float m : { 7.0f, 4.0f, 1.0f })
    {
        SCOPED_TRACE (m);
        p.prepareToPlay (fs, 512);
        setParam (p, ParamId::superM, m);
        setParam (p, ParamId::superN1, 2.0f);
        setParam (p, ParamId::superN2, 2.0f);
        setParam (p, ParamId::superN3, 2.0f);
        select (superformula);

        for (int i = 0; i < 1000; ++i)
        {
            const auto pt = nextFigurePoint();
            ASSERT_NEAR (std::hypot (pt.x, pt.y), 1.0f, 1.0e-5f) << "frame " << i;
        }
    }
}

TEST_F (MathFigures, SuperformulaClosesOncePerFigurePeriod)
{
    // 120 Hz is 400 frames; an odd m needs two turns of the curve angle, an even m one.
    // Unequal exponents, so that an odd curve after one turn is not the same curve.
    for (const float m : { 7.0f, 4.0f, 1.0f })
    {
        SCOPED_TRACE (m);
        p.prepareToPlay (fs, 512);
        setParam (p, ParamId::superM, m);
        setParam (p, ParamId::superN2, 1.0f);
        setParam (p, ParamId::superN3, 4.0f);
        setParam (p, ParamId::mathPitch, 120.0f);
        setParam (p, ParamId::mathDrift, 0.0f);
        select (superformula);

        std::vector<Point> points;
        for (int i = 0; i < 800; ++i)
            points.push_back (nextFigurePoint());

        float distinct = 0.0f;
        for (int i = 0; i < 400; ++i)
        {
            ASSERT_NEAR (points[(size_t) i + 400].x, points[(size_t) i].x, 1.0e-4f) << "frame " << i;
            ASSERT_NEAR (points[(size_t) i + 400].y, points[(size_t) i].y, 1.0e-4f) << "frame " << i;
            distinct = std::max (distinct,
                                 std::hypot (points[(size_t) i].x - points[0].x, points[(size_t) i].y - points[0].y));
        }
        EXPECT_GT (distinct, 0.1f) << "the curve does not close any earlier than that";
    }
}

TEST_F (MathFigures, SuperformulaTurnsOnceForEvenMAndTwiceForOddMPerFigurePeriod)
{
    // Without drift the point lies in the direction of the curve angle, which grows by
    // 2 pi f / fs per frame for an even m and twice that for an odd m (the odd curve closes
    // only after two turns): at 120 Hz an angle of pi / 200 or pi / 100 per frame.
    for (const int m : { 1, 3, 7, 2, 4 })
    {
        SCOPED_TRACE (m);
        p.prepareToPlay (fs, 512);
        select (superformula);
        auto& s = p.mathSettings;
        s.superM = m;
        s.pitchHz = 120.0f;
        s.drift = 0.0f;

        const double turnsPerPeriod = m % 2 == 1 ? 2.0 : 1.0;
        for (int frame = 0; frame < 400; ++frame)
        {
            const auto pt = nextFigurePoint();
            const double angle = turnsPerPeriod * twoPi * 120.0 / fs * frame;
            const double miss = std::remainder (std::atan2 ((double) pt.y, (double) pt.x) - angle, twoPi);
            ASSERT_NEAR (miss, 0.0, 1.0e-4) << "frame " << frame;
        }
    }
}

TEST_F (MathFigures, MoireReadsTwoRingPatternsAlongItsLissajousPath)
{
    // s1 = sin (phase A) and s2 = sin (phase B + pi / 4), phase A turning at the figure
    // frequency and phase B at ratio times that plus the drift; each channel reads
    // sin (zoom r^2) around a centre moireOffset to either side.
    select (moire);
    auto& s = p.mathSettings;
    s.pitchHz = 110.0f;
    s.ratio = 1.5f;
    s.drift = 0.5f;
    s.moireZoom = 3.0f;
    s.moireOffset = 0.3f;

    for (int frame = 0; frame < 800; ++frame)
    {
        const double a = twoPi * 110.0 / fs * frame;
        const double b = (1.5 * twoPi * 110.0 / fs + twoPi * 0.5 / fs) * frame;
        const double s1 = std::sin (a), s2 = std::sin (b + juce::MathConstants<double>::pi / 4.0);
        const auto pt = nextFigurePoint();
        ASSERT_NEAR (pt.x, std::sin (3.0 * ((s1 + 0.3) * (s1 + 0.3) + s2 * s2)), 2.0e-5) << "frame " << frame;
        ASSERT_NEAR (pt.y, std::sin (3.0 * ((s1 - 0.3) * (s1 - 0.3) + s2 * s2)), 2.0e-5) << "frame " << frame;
    }
}

TEST_F (MathFigures, SuperformulaTakesAnMBelowTwoAsOne)
{
    const auto firstPoints = [this] (int m)
    {
        p.prepareToPlay (fs, 512);
        select (superformula);
        p.mathSettings.superM = m;
        std::vector<Point> points;
        for (int i = 0; i < 300; ++i)
            points.push_back (nextFigurePoint());
        return points;
    };

    const auto one = firstPoints (1);
    for (const int m : { 0, -3 })
    {
        const auto other = firstPoints (m);
        for (size_t i = 0; i < one.size(); ++i)
        {
            ASSERT_EQ (other[i].x, one[i].x) << "m " << m << " frame " << i;
            ASSERT_EQ (other[i].y, one[i].y) << "m " << m << " frame " << i;
        }
    }
}

TEST_F (MathFigures, SpirographArmEndsDrawUnitCircles)
{
    // Arm 0 follows the main circle; arm 1 the gear circle, on the opposite side.
    struct Case
    {
        float arm;
        double turnsPerFigureTurn;
        float sign;
    };

    const double gear = 6.0;
    const Case cases[] { { 0.0f, 1.0, 1.0f }, { 1.0f, gear, -1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arm);
        p.prepareToPlay (fs, 512);
        setParam (p, ParamId::spiroArm, c.arm);
        setParam (p, ParamId::spiroGear, (float) gear);
        setParam (p, ParamId::mathDrift, 0.0f);
        setParam (p, ParamId::mathPitch, 110.0f);
        select (spirograph);

        for (int n = 0; n < 2000; ++n)
        {
            const double a = twoPi * 110.0 / fs * c.turnsPerFigureTurn * n;
            const auto pt = nextFigurePoint();
            ASSERT_NEAR (pt.x, c.sign * (float) std::cos (a), 1.0e-5f) << "frame " << n;
            ASSERT_NEAR (pt.y, c.sign * (float) std::sin (a), 1.0e-5f) << "frame " << n;
        }
    }
}

TEST_F (MathFigures, HarmonographStrikesEveryDecayTime)
{
    // Phase 0.5 draws a circle whose radius is the envelope.
    setParam (p, ParamId::harmDecay, 0.1f);
    setParam (p, ParamId::harmPhase, 0.5f);
    setParam (p, ParamId::mathRatio, 1.0f);
    setParam (p, ParamId::mathDrift, 0.0f);
    select (harmonograph);

    const int period = 4800;
    std::vector<float> radius;
    for (int i = 0; i < 2 * period + 1200; ++i)
    {
        const auto pt = nextFigurePoint();
        radius.push_back (std::hypot (pt.x, pt.y));
    }

    const auto peakAfter = [&radius] (int strike)
    { return *std::max_element (radius.begin() + strike, radius.begin() + strike + 1100); };

    EXPECT_LT (radius[0], 0.05f) << "the strike fades in from silence";
    for (const int strike : { 0, period })
    {
        SCOPED_TRACE (strike);
        EXPECT_GT (peakAfter (strike), 0.99f) << "full within a few milliseconds";
        // About a tenth (less the attack's share of the period) just before the next strike.
        EXPECT_GT (radius[(size_t) strike + period - 2], 0.1f);
        EXPECT_LT (radius[(size_t) strike + period - 2], 0.2f);
    }
    EXPECT_GT (peakAfter (2 * period), 0.99f);
}

//==============================================================================
TEST_F (MathFigures, PhasesStayWrappedForLongSteps)
{
    // The pitch at its ceiling times a ratio of 4 or a gear of -12 steps the second phases
    // by more than a turn per frame.
    for (const int mode : { harmonograph, superformula, spirograph, moire, flow })
    {
        SCOPED_TRACE (figureName (mode));
        p.prepareToPlay (fs, 512);
        select (mode);
        auto& s = p.mathSettings;
        s.pitchHz = 30000.0f;
        s.ratio = 4.0f;
        s.spiroGear = -12.0f;
        s.drift = -100000.0f;

        for (int chunk = 0; chunk < 94; ++chunk)
        {
            renderChunk (512);
            expectPhasesInRange ("chunk " + std::to_string (chunk));
        }
    }
}

TEST_F (MathFigures, NonFiniteSettingsNeverReachTheOutputAndPass)
{
    const float values[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() };

    for (int mode = harmonograph; mode <= flow; ++mode)
    {
        for (const float v : values)
        {
            const auto what = std::string (figureName (mode)) + " with " + std::to_string (v);
            SCOPED_TRACE (what);
            p.prepareToPlay (fs, 512);
            select (mode);
            render (4800);

            auto& s = p.mathSettings;
            for (float* f : { &s.pitchHz, &s.drift, &s.ratio, &s.harmPhase, &s.harmDecay, &s.attrA, &s.attrB, &s.attrC,
                              &s.attrD, &s.attrSmooth, &s.superN1, &s.superN2, &s.superN3, &s.spiroGear, &s.spiroArm,
                              &s.moireZoom, &s.moireOffset, &s.flowMorph })
                *f = v;

            expectFiniteWithin (render (4800), 2.0f, what);
            expectPhasesInRange (what);

            // Sane settings again: the figure recovers instead of staying stuck.
            p.updateParameters();
            const auto after = render (24000);
            expectFiniteWithin (after, 2.0f, what);
            EXPECT_GT (rms (after.l, 12000), 0.05f);
            EXPECT_GT (rms (after.r, 12000), 0.05f);
        }
    }
}

//==============================================================================
TEST_F (MathFigures, FlowTakesTypeAndMorphOnlyWhenTheyChange)
{
    select (flow);

    // The same flow run on its own, with every change applied at the same frame.
    ChaoticFlow reference;
    reference.prepare (fs);
    const double dt = 110.0 / fs;

    const auto expectSameTrajectory = [&] (const char* what)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (p.mathSource.flow.state[i], reference.state[i]) << what << " coordinate " << i;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (p.mathSource.flow.params[i], reference.params[i]) << what << " parameter " << i;
        EXPECT_EQ (p.mathSource.flow.type, reference.type) << what;
    };

    const auto runBlocks = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            p.updateParameters(); // unchanged settings re-applied every block must not restart the flow
            renderChunk (512);
            float x, y, z;
            for (int i = 0; i < 512; ++i)
                reference.tick (dt, x, y, z);
        }
    };

    runBlocks (4);
    expectSameTrajectory ("unchanged");

    setParam (p, ParamId::flowMorph, 1.0f);
    reference.setMorph (1.0f);
    runBlocks (2);
    expectSameTrajectory ("morph moved");
    const auto& lorenz = ChaoticFlow::def (0);
    EXPECT_EQ (p.mathSource.flow.params[lorenz.morphIndex], lorenz.morphHigh);

    setParam (p, ParamId::flowType, 3.0f);
    reference.setFlow (3);
    reference.setMorph (1.0f);
    runBlocks (2);
    expectSameTrajectory ("type changed");
    const auto& thomas = ChaoticFlow::def (3);
    EXPECT_EQ (p.mathSource.flow.params[thomas.morphIndex], thomas.morphHigh);

    setParam (p, ParamId::flowMorph, 0.5f);
    reference.setMorph (0.5f);
    runBlocks (2);
    expectSameTrajectory ("morph back to the middle");
    EXPECT_EQ (p.mathSource.flow.params[thomas.morphIndex], thomas.params[thomas.morphIndex]);
}
