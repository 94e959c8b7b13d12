// The echo of generation block 1 and the DC blocker and soft clipper of its loop.
#include <gtest/gtest.h>

#include "processor/dsp/EchoFeedbackUnit.h"

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace
{
constexpr double kRates[] { 44100.0, 48000.0, 96000.0 };

/** An echo prepared at a rate with the modulation off, and a stereo impulse response. */
struct Echo
{
    EchoFeedbackUnit unit;

    explicit Echo (double fs)
    {
        unit.prepare (fs);
        unit.modDepth = 0.0f;
    }

    /** Both channels' response to an impulse of height a at frame 0. */
    std::vector<float> impulseResponse (float a, int frames)
    {
        std::vector<float> l ((size_t) frames, 0.0f), r ((size_t) frames, 0.0f);
        l[0] = r[0] = a;
        unit.process (l.data(), r.data(), frames);

        for (size_t i = 0; i < l.size(); ++i)
            EXPECT_EQ (l[i], r[i]) << "frame " << i;

        return l;
    }
};
} // namespace

TEST (EchoFeedbackUnit, PreparationSizesTheLinesForTheRate)
{
    struct Case
    {
        double fs;
        int length;
    };

    for (const auto& c : { Case { 44100.0, 8824 }, Case { 48000.0, 9604 }, Case { 96000.0, 19204 } })
    {
        EchoFeedbackUnit u;
        u.modRate = 3.0f;
        u.pitchLocked = true;
        u.prepare (c.fs);

        EXPECT_EQ (u.bufferLength, c.length);
        EXPECT_EQ ((int) u.bufferL.size(), c.length);
        EXPECT_EQ ((int) u.bufferR.size(), c.length);
        EXPECT_FLOAT_EQ (u.delaySamples, (float) (0.00117 * c.fs));
        EXPECT_EQ (u.feedback, 0.85f);
        EXPECT_EQ (u.damping, 0.5f);
        EXPECT_EQ (u.modRate, 3.0f); // the modulation settings survive
        EXPECT_TRUE (u.pitchLocked);
        EXPECT_EQ (u.dcL.coef, (float) (-62.83185307179586 / c.fs) + 1.0f);
    }
}

TEST (EchoFeedbackUnit, ImpulseWithoutFeedbackAppearsOnceAtTheDelay)
{
    for (const double fs : kRates)
    {
        SCOPED_TRACE (fs);

        // A whole-sample delay of 10 ms: one exact copy.
        {
            Echo e (fs);
            const int d = (int) (0.01 * fs);
            e.unit.delaySamples = (float) d;
            e.unit.feedback = 0.0f;
            const auto out = e.impulseResponse (0.25f, 4 * d);

            for (int i = 0; i < 4 * d; ++i)
                ASSERT_EQ (out[(size_t) i], (i == 0 || i == d) ? 0.25f : 0.0f) << "frame " << i;
        }

        // A fractional delay splits the copy between its two neighbours.
        {
            Echo e (fs);
            e.unit.delaySamples = 100.25f;
            e.unit.feedback = 0.0f;
            const auto out = e.impulseResponse (0.2f, 400);

            EXPECT_FLOAT_EQ (out[100], 0.75f * 0.2f);
            EXPECT_FLOAT_EQ (out[101], 0.25f * 0.2f);
            for (int i = 1; i < 400; ++i)
            {
                const float expected = (i == 100 || i == 101) ? out[(size_t) i] : 0.0f;
                ASSERT_EQ (out[(size_t) i], expected) << "frame " << i;
            }
        }

        // A loud impulse is stored soft-clipped.
        {
            Echo e (fs);
            e.unit.delaySamples = 50.0f;
            e.unit.feedback = 0.0f;
            const auto out = e.impulseResponse (10.0f, 60);
            EXPECT_EQ (out[0], 10.0f);
            EXPECT_EQ (out[50], e.unit.saturator.processSample (10.0f));
        }
    }
}

TEST (EchoFeedbackUnit, FeedbackAndDampingShapeTheRepeats)
{
    struct Case
    {
        float feedback, damping;
    };

    const Case cases[] { { 0.5f, 0.0f }, { 0.8f, 0.3f }, { 0.95f, 0.6f }, { 1.2f, 0.5f } };
    const float a = 0.1f;

    for (const double fs : kRates)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, feedback " << c.feedback << ", damping " << c.damping);

            Echo e (fs);
            const int d = (int) (0.01 * fs);
            e.unit.delaySamples = (float) d;
            e.unit.feedback = c.feedback;
            e.unit.damping = c.damping;
            const auto out = e.impulseResponse (a, 3 * d + 2);

            const float loopGain = c.feedback * (1.0f - c.damping);

            EXPECT_EQ (out[(size_t) d], a);                             // first repeat: undamped tap
            EXPECT_NEAR (out[(size_t) (2 * d)], a * loopGain, 1.0e-7f); // once round the loop
            EXPECT_NEAR (out[(size_t) (3 * d)] / out[(size_t) (2 * d)], loopGain, 0.01f * loopGain);

            // The damping low-pass smears each repeat into a tail falling by its coefficient
            // (less the DC blocker's slight pull).
            EXPECT_NEAR (out[(size_t) (2 * d + 1)] / out[(size_t) (2 * d)], c.damping, 0.005f);
        }
    }
}

TEST (EchoFeedbackUnit, PitchLockedDelayJumpsBetweenOctaveMultiples)
{
    struct Case
    {
        float modDepth;
        std::set<int> allowed;
        size_t minimumDistinct;
    };

    const Case cases[] { { 0.5f, { 200, 400, 800 }, 2 }, { 0.2f, { 400 }, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.modDepth);

        EchoFeedbackUnit u;
        u.prepare (48000.0);
        u.delaySamples = 400.0f;
        u.feedback = 0.0f;
        u.modDepth = c.modDepth;
        u.modRate = 20.0f;
        u.pitchLocked = true;

        // A ramp below the clipper's threshold is stored unchanged, so the tap names the
        // frame it was read from.
        const int frames = 31000;
        std::vector<float> l ((size_t) frames), r ((size_t) frames);
        for (int i = 0; i < frames; ++i)
            l[(size_t) i] = r[(size_t) i] = (float) i * 1.0e-5f;

        const auto in = l;
        u.process (l.data(), r.data(), frames);

        std::set<int> seen;
        for (int i = 1000; i < frames; ++i)
        {
            const float tap = l[(size_t) i] - in[(size_t) i];
            const int delay = i - (int) std::lround (tap / 1.0e-5f);
            ASSERT_TRUE (c.allowed.count (delay) == 1) << "frame " << i << " delay " << delay;
            seen.insert (delay);
        }

        EXPECT_GE (seen.size(), c.minimumDistinct);
    }
}

// Without modulation the delay used to be taken as given, so a setting outside the line
// (or NaN) indexed outside the buffer. It is now held inside, like the modulated delay.
TEST (EchoFeedbackUnit, UnmodulatedDelayIsHeldInsideTheLine)
{
    struct Case
    {
        float delay;
        bool atTop;
    };

    const Case cases[] { { 1.0e6f, true },
                         { 9604.0f + 50.0f, true },
                         { 9603.0f, true },
                         { 1.0f, false },
                         { 0.0f, false },
                         { -10.0f, false },
                         { std::numeric_limits<float>::quiet_NaN(), false },
                         { -std::numeric_limits<float>::infinity(), false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delay);

        Echo e (48000.0);
        e.unit.delaySamples = c.delay;
        e.unit.feedback = 0.0f;
        const int expected = c.atTop ? e.unit.bufferLength - 2 : 2;
        const auto out = e.impulseResponse (0.25f, e.unit.bufferLength + 10);

        for (int i = 1; i < (int) out.size(); ++i)
            ASSERT_EQ (out[(size_t) i], i == expected ? 0.25f : 0.0f) << "frame " << i;
    }
}

TEST (EchoFeedbackUnit, ModulationStandsStillBelowItsDepthThresholdAndSurvivesReset)
{
    EchoFeedbackUnit u;
    u.prepare (48000.0);
    u.modDepth = 0.3f;
    u.modRate = 7.0f;

    // Long enough for the clock to wrap once and draw a target.
    std::vector<float> l (10000, 0.1f), r (10000, -0.1f);
    u.process (l.data(), r.data(), 10000);

    const float phase = u.modPhase, target = u.modTarget, smoothed = u.modSmoothed;
    const auto rng = u.rng;
    ASSERT_NE (phase, 0.0f);
    ASSERT_NE (smoothed, 0.0f);

    u.reset();

    EXPECT_EQ (u.modPhase, phase);
    EXPECT_EQ (u.modTarget, target);
    EXPECT_EQ (u.modSmoothed, smoothed);
    EXPECT_TRUE (u.rng == rng);
    EXPECT_EQ (u.writeL, 0);
    EXPECT_EQ (u.dampR, 0.0f);
    EXPECT_EQ (u.dcL.y1, 0.0f);
    EXPECT_EQ (u.dcR.coef, (float) (-62.83185307179586 / 48000.0) + 1.0f);
    for (const float s : u.bufferL)
        ASSERT_EQ (s, 0.0f);

    u.modDepth = 0.0001f;
    u.process (l.data(), r.data(), 10000);

    EXPECT_EQ (u.modPhase, phase);
    EXPECT_EQ (u.modTarget, target);
    EXPECT_EQ (u.modSmoothed, smoothed);
    EXPECT_TRUE (u.rng == rng);
}

TEST (EchoFeedbackUnit, TargetsFollowTheLehmerSequenceFromItsFixedSeed)
{
    EchoFeedbackUnit u;
    u.prepare (48000.0);
    u.modDepth = 0.5f;
    u.modRate = 48000.0f; // one new target per frame

    std::uint64_t state = 32343;

    for (int k = 0; k < 50; ++k)
    {
        state = state * 48271u % 2147483647u;
        const float expected = -1.0f + 2.0f * ((float) (state - 1) * 4.65661287e-10f);

        float l = 0.0f, r = 0.0f;
        u.process (&l, &r, 1);
        ASSERT_EQ (u.modTarget, expected) << "draw " << k;
        ASSERT_GE (u.modPhase, 0.0f);
        ASSERT_LT (u.modPhase, 1.0f);
    }
}

TEST (EchoFeedbackUnit, NonFiniteInputSilencesTheChunkAndClearsTheLines)
{
    EchoFeedbackUnit u;
    u.prepare (48000.0);

    std::vector<float> l (256, 0.2f), r (256, 0.2f);
    u.process (l.data(), r.data(), 256);
    l.assign (256, 0.2f);
    r.assign (256, 0.2f);
    r[30] = std::numeric_limits<float>::infinity();
    u.process (l.data(), r.data(), 256);

    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ (l[i], 0.0f) << "frame " << i;
        ASSERT_EQ (r[i], 0.0f) << "frame " << i;
    }

    for (size_t i = 0; i < u.bufferR.size(); ++i)
        ASSERT_EQ (u.bufferR[i], 0.0f);
}

TEST (EchoFeedbackUnit, UnpreparedUnitLeavesTheSignalAlone)
{
    EchoFeedbackUnit u;
    float l[3] { 0.1f, 0.2f, 0.3f }, r[3] { 0.4f, 0.5f, 0.6f };
    u.process (l, r, 3);
    EXPECT_EQ (l[2], 0.3f);
    EXPECT_EQ (r[0], 0.4f);
}

//==============================================================================
TEST (SoftClip, PassesSmallValuesAndSaturatesTowardsOne)
{
    const SoftClip clip; // exponent 8

    for (const float s : { 0.0f, 0.0001f, 0.2f, -0.3f, 0.315f })
        EXPECT_EQ (clip.processSample (s), s);

    EXPECT_FLOAT_EQ (clip.processSample (10.0f), 10.0f / std::pow (1.0e8f + 1.0f, 0.125f));
    EXPECT_LE (clip.processSample (10.0f), 1.0f); // 1 - 1.25e-9 rounds to 1 in single precision
    EXPECT_GT (clip.processSample (10.0f), 0.9999f);
    EXPECT_FLOAT_EQ (clip.processSample (-10.0f), -clip.processSample (10.0f));

    // Monotonic, always below 1 in magnitude, approaching it.
    float previous = 0.0f;
    for (float s = 0.32f; s < 100.0f; s *= 1.1f)
    {
        const float y = clip.processSample (s);
        ASSERT_GE (y, previous) << s;
        ASSERT_LE (y, 1.0f) << s;
        previous = y;
    }
    EXPECT_GT (previous, 0.99999f);

    // A softer curve (full drive) bends much earlier.
    SoftClip soft;
    soft.exponent = 1.2f;
    soft.inverseExponent = 1.0f / 1.2f;
    soft.threshold = std::pow (0.0001f, soft.inverseExponent);
    EXPECT_NEAR (soft.processSample (1.0f), std::pow (2.0f, -1.0f / 1.2f), 1.0e-6f);
}

// |s|^p overflowed to infinity for loud values, and s / inf silenced them: a loop
// driven past about 65000 (exponent 8) dropped to 0 instead of staying at full level.
TEST (SoftClip, LoudAndNonFiniteValues)
{
    const SoftClip clip;

    EXPECT_EQ (clip.processSample (1.0e6f), 1.0f);
    EXPECT_EQ (clip.processSample (-3.0e38f), -1.0f);
    EXPECT_EQ (clip.processSample (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (clip.processSample (std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ (clip.processSample (-std::numeric_limits<float>::infinity()), 0.0f);
}

TEST (DcBlocker, TenHertzPoleRemovesDcAndPassesAudio)
{
    for (const double fs : kRates)
    {
        SCOPED_TRACE (fs);

        DcBlocker dc;
        dc.prepare (fs);
        EXPECT_EQ (dc.coef, (float) (-62.83185307179586 / fs) + 1.0f);
        EXPECT_NEAR (dc.coef, 1.0 - 2.0 * 3.141592653589793 * 10.0 / fs, 1.0e-7);

        // A step settles back to zero within a second.
        float y = 0.0f;
        for (int i = 0; i < (int) fs; ++i)
            y = dc.processSample (1.0f);
        EXPECT_LT (std::abs (y), 1.0e-6f);

        // 1 kHz passes at unit gain.
        dc.reset();
        float peak = 0.0f;
        for (int i = 0; i < (int) fs; ++i)
        {
            const float out = dc.processSample ((float) std::sin (2.0 * 3.141592653589793 * 1000.0 * i / fs));
            if (i > (int) fs / 2)
                peak = std::max (peak, std::abs (out));
        }
        EXPECT_NEAR (peak, 1.0f, 0.002f);
    }
}

//==============================================================================
namespace
{
/** The echo frame by frame, as the unit worked before it took its frames in pieces: the
    reference its pieces must match bit for bit. Uses and moves the unit's own state. */
void echoFrameByFrame (EchoFeedbackUnit& u, float* left, float* right, int numSamples)
{
    const int length = u.bufferLength;
    const auto fs = (float) u.sampleRate;
    const float k = std::exp (-1.0f / (0.004f * fs));
    const float maxDelay = (float) (length - 2);
    const bool modulated = u.modDepth > 0.0001f;

    struct Line
    {
        std::vector<float>& buffer;
        int& write;
        float& damp;
        DcBlocker& dc;
    };
    const auto runLine = [&] (Line line, float x, int i, float frac)
    {
        auto* b = line.buffer.data();
        int idx0 = length - i + line.write;
        idx0 = idx0 >= length ? idx0 - length : idx0;
        const int idx1 = idx0 == 0 ? length - 1 : idx0 - 1;
        const float tap = b[idx0] + (b[idx1] - b[idx0]) * frac;
        const float d = u.damping * line.damp + (1.0f - u.damping) * tap;
        line.damp = std::isfinite (d) ? d : 0.0f;
        b[line.write] = u.saturator.processSample (line.dc.processSample (line.damp * u.feedback) + x);
        line.write = line.write + 1 == length ? 0 : line.write + 1;
        return x + tap;
    };

    for (int n = 0; n < numSamples; ++n)
    {
        float d = u.delaySamples;
        if (modulated)
        {
            u.modPhase += u.modRate / fs;
            if (! (u.modPhase >= 0.0f && u.modPhase < 1.0f))
            {
                u.modPhase = std::isfinite (u.modPhase) ? u.modPhase - std::floor (u.modPhase) : 0.0f;
                if (u.modPhase >= 1.0f)
                    u.modPhase = 0.0f;
                u.modTarget = u.modDistribution (u.rng);
            }
            u.modSmoothed += (u.modTarget - u.modSmoothed) * (1.0f - k);
            const float e =
                u.pitchLocked ? std::round (2.0f * u.modDepth * u.modTarget) : 2.0f * u.modDepth * u.modSmoothed;
            d = u.delaySamples * std::exp2 (e);
        }
        d = d >= 2.0f ? std::min (d, maxDelay) : 2.0f;
        const int i = (int) d;
        const float frac = d - (float) i;
        left[n] = runLine ({ u.bufferL, u.writeL, u.dampL, u.dcL }, left[n], i, frac);
        right[n] = runLine ({ u.bufferR, u.writeR, u.dampR, u.dcR }, right[n], i, frac);
    }
}
} // namespace

// The unit takes its frames in pieces that never read what they write (the taps, then the
// loop, then the clipper four at a time): the same samples and state as frame by frame, for
// short and long delays (down to 2 frames), a delay swept by the modulation, glided or
// jumping between octaves, the gentle and the driven clipper, and chunks of any length.
TEST (EchoFeedbackUnit, PiecesMatchFrameByFrame)
{
    struct Case
    {
        const char* name;
        float delayMs, modDepth, drive;
        bool pitchLocked;
        int chunk;
    };
    const Case cases[] {
        { "short", 1.17f, 0.0f, 0.0f, false, 512 }, { "two frames", 0.01f, 0.0f, 0.0f, false, 61 },
        { "long", 180.0f, 0.0f, 0.0f, false, 1 },   { "glided", 3.0f, 0.8f, 0.0f, false, 97 },
        { "octaves", 2.0f, 1.0f, 0.0f, true, 256 }, { "driven", 10.0f, 0.3f, 0.7f, false, 480 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EchoFeedbackUnit pieces, frames;
        for (auto* u : { &pieces, &frames })
        {
            u->prepare (48000.0);
            u->setDelayMs (c.delayMs);
            u->feedback = 1.2f; // loud enough to reach the clipper
            u->damping = 0.3f;
            u->modDepth = c.modDepth;
            u->modRate = 7.0f;
            u->pitchLocked = c.pitchLocked;
            u->setDrive (c.drive);
        }

        std::mt19937 rng (9);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> l (20000), r (20000);
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = noise (rng) * (i < 2000 ? 1.0f : 0.05f);
            r[i] = noise (rng) * 0.5f;
        }

        auto pl = l, pr = r, fl = l, fr = r;
        for (size_t start = 0; start < l.size(); start += (size_t) c.chunk)
        {
            const int n = (int) std::min ((size_t) c.chunk, l.size() - start);
            pieces.process (pl.data() + start, pr.data() + start, n);
        }
        echoFrameByFrame (frames, fl.data(), fr.data(), (int) l.size());

        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ (pl[i], fl[i]) << i;
            ASSERT_EQ (pr[i], fr[i]) << i;
        }
        EXPECT_EQ (pieces.bufferL, frames.bufferL);
        EXPECT_EQ (pieces.bufferR, frames.bufferR);
        EXPECT_EQ (pieces.modSmoothed, frames.modSmoothed);
        EXPECT_EQ (pieces.writeL, frames.writeL);
    }
}
