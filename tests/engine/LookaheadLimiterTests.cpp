/*
 * Checks a stereo lookahead limiter at three sample rates. Preparing it sizes a delay line for 5
 * ms of lookahead and resets all state. Signals below the threshold come out delayed by exactly
 * that lookahead. A peak lowers a gain shared by both channels before the peak is heard, the gain
 * holds for the lookahead after the last peak and then recovers through a one-pole release.
 * Non-finite input mutes the output rather than reaching it. Every test drives the limiter through
 * run, whose uneven chunk sizes make state carry across calls.
 */
#include "processor/dsp/LookaheadLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Linear amplitude of -6 dB, 10^(-6/20); prepare is expected to set the threshold to exactly this
// float.
constexpr float minus6dB = 0.5011872f;

// Two equal-length channel buffers; run takes them by value and returns the processed copy, so
// callers keep their input intact for comparison.
struct Stereo
{
    std::vector<float> left, right;
};

/** Runs the limiter over both channels in uneven chunks, so state must carry across calls. */
Stereo run (LookaheadLimiter& limiter, Stereo signal)
{
    const int n = (int) signal.left.size();
    // Chunk lengths used in turn; the 0 and -3 entries hand process empty and negative lengths,
    // and pos moves by max(0, len) so those calls consume nothing. With n = 10 the lengths are 1,
    // 7, then min(64, 2) = 2, which ends the loop.
    const int chunks[] = { 1, 7, 64, 333, 0, 512, -3, 97 };
    int pos = 0;
    for (int c = 0; pos < n; c = (c + 1) % (int) std::size (chunks))
    {
        const int len = std::min (chunks[c], n - pos);
        limiter.process (signal.left.data() + pos, signal.right.data() + pos, len);
        pos += std::max (0, len);
    }
    return signal;
}

Stereo constant (int n, float value)
{
    return { std::vector<float> ((size_t) n, value), std::vector<float> ((size_t) n, value) };
}

// Parameterised by sample rate; SetUp prepares the limiter so each test starts from a fresh
// preparation at that rate.
class LookaheadLimiterRates : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override { limiter.prepare (GetParam()); }
    LookaheadLimiter limiter;
};
} // namespace

TEST_P (LookaheadLimiterRates, PreparationSizesTheDelayForFiveMillisecondsAndClearsEverything)
{
    const double fs = GetParam();
    // Truncated to whole samples: 220 at 44.1 kHz (220.5 cut down), 240 at 48 kHz, 480 at 96 kHz.
    const int expectedLookahead = (int) (0.005 * fs);

    // Dirty every piece of state, then prepare again: the result must equal a fresh preparation.
    auto loud = constant (1000, 3.0f);
    // A constant 3.0 sits far above the threshold, so gain, hold count, write position and delay
    // contents all leave their prepared values.
    run (limiter, loud);
    limiter.threshold = 0.1f;
    limiter.release = 0.5f;
    limiter.prepare (fs);

    EXPECT_EQ (limiter.lookahead, expectedLookahead);
    EXPECT_EQ (limiter.delay.getNumChannels(), 2);
    // Four samples beyond the lookahead, e.g. 244 at 48 kHz.
    EXPECT_EQ (limiter.delay.getNumSamples(), expectedLookahead + 4);
    EXPECT_EQ (limiter.writePos, 0);
    EXPECT_EQ (limiter.holdRemaining, 0);
    EXPECT_EQ (limiter.gain, 1.0f);
    EXPECT_EQ (limiter.threshold, minus6dB);
    // One-pole coefficient for an 80 ms time constant; at 48 kHz, exp(-1 / 3840) is about 0.99974.
    EXPECT_FLOAT_EQ (limiter.release, (float) std::exp (-1.0 / (0.08 * fs)));
    EXPECT_EQ (limiter.sampleRate, fs);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < limiter.delay.getNumSamples(); ++i)
            ASSERT_EQ (limiter.delay.getSample (ch, i), 0.0f);
}

TEST_P (LookaheadLimiterRates, BelowThresholdTheOutputIsTheInputDelayedByTheLookahead)
{
    // Peaks of 0.45 and 0.3 stay under the 0.501 threshold, so the gain should never move from 1.
    const int n = 3000, L = limiter.lookahead;
    Stereo in { std::vector<float> (n), std::vector<float> (n) };
    for (int i = 0; i < n; ++i)
    {
        // Different amplitudes, frequencies and phases on the two channels, so swapped or
        // misaligned channels would fail the exact comparison.
        in.left[(size_t) i] = 0.45f * std::sin (0.013f * (float) i);
        in.right[(size_t) i] = -0.3f * std::cos (0.029f * (float) i);
    }

    const auto out = run (limiter, in);

    for (int i = 0; i < n; ++i)
    {
        // The first L outputs are the zeros the delay was cleared to; after that each output must
        // equal the input L samples earlier, bit for bit.
        const float expectedL = i < L ? 0.0f : in.left[(size_t) (i - L)];
        const float expectedR = i < L ? 0.0f : in.right[(size_t) (i - L)];
        ASSERT_EQ (out.left[(size_t) i], expectedL) << "sample " << i;
        ASSERT_EQ (out.right[(size_t) i], expectedR) << "sample " << i;
    }
    EXPECT_EQ (limiter.gain, 1.0f);
}

TEST_P (LookaheadLimiterRates, APeakIsScaledToTheThresholdWhenItIsHeardAndTheGainHoldsAfterTheLastPeak)
{
    // Peaks arrive on the right channel only: the gain is shared, so the left is ducked too.
    struct Case
    {
        std::vector<int> peaks;
        std::vector<float> heights;
    };
    // In the second case the extra peak of 1.0 would need a gain of 0.501, higher than the 0.2506
    // already in force, so the gain stays at the lower value.
    const Case cases[] = {
        { { 500 }, { 2.0f } }, { { 500, 600 }, { 2.0f, 1.0f } }, // a second, smaller peak renews the hold only
    };

    for (const auto& c : cases)
    {
        limiter.prepare (GetParam());
        const int L = limiter.lookahead;
        // Leaves room for the last peak to pass the delay, for the hold, and for some recovery
        // after it.
        const int n = c.peaks.back() + 3 * L + 400;
        // A base level of 0.25 is below the threshold, so outside the hold the output is just the
        // delayed input.
        auto in = constant (n, 0.25f);
        for (size_t k = 0; k < c.peaks.size(); ++k)
            in.right[(size_t) c.peaks[k]] = c.heights[k];

        const auto out = run (limiter, in);

        const int first = c.peaks.front(), last = c.peaks.back();
        // Gain needed to bring the 2.0 peak down to the threshold, about 0.2506.
        const float held = minus6dB / 2.0f;

        // 2.0 times threshold / 2 gives the threshold exactly, since halving and doubling are
        // exact in float.
        EXPECT_EQ (out.right[(size_t) (first + L)], minus6dB); // exactly the threshold
        for (int i = 0; i < first; ++i)
            ASSERT_EQ (out.left[(size_t) i], i < L ? 0.0f : 0.25f) << i;
        // Lowered before the peak is heard (the lookahead) and held for L samples after the last.
        for (int i = first; i <= last + L; ++i)
        {
            // The gain drops on sample first, when the peak enters the delay, so left samples from
            // first onward are ducked even though their own input is the 0.25 base level.
            const float expected = in.left[(size_t) (i - L)] * held;
            ASSERT_EQ (out.left[(size_t) i], expected) << i;
        }
        // Recovery starts on the sample after the hold.
        const float recovered = held + (1.0f - held) * (1.0f - limiter.release);
        EXPECT_EQ (out.left[(size_t) (last + L + 1)], 0.25f * recovered);
        // With constant input and the gain moving toward 1 every sample, the output must rise
        // strictly.
        for (int i = last + L + 2; i < n; ++i)
            ASSERT_GT (out.left[(size_t) i], out.left[(size_t) (i - 1)]) << i;
    }
}

TEST_P (LookaheadLimiterRates, GainRecoversWithTheReleaseTimeConstant)
{
    const double fs = GetParam();
    for (const double releaseMs : { 10.0, 80.0, 500.0 })
    {
        for (const int timeConstants : { 1, 3 })
        {
            limiter.prepare (fs);
            // The band around 80 avoids comparing doubles for equality; only 10 and 500 ms replace
            // the prepared coefficient.
            if (releaseMs < 79.0 || releaseMs > 81.0) // 80 ms is the prepared default
                limiter.release = (float) std::exp (-1.0 / (releaseMs * 0.001 * fs));
            const int L = limiter.lookahead;
            // One time constant in samples, e.g. 3840 for 80 ms at 48 kHz.
            const int tc = (int) std::lround (releaseMs * 0.001 * fs);

            auto in = constant (1 + L + timeConstants * tc, 0.0f);
            in.left[0] = 4.0f; // gain threshold / 4, then L samples of hold
            run (limiter, in);

            // After the hold, the distance to unity shrinks by e^-1 per time constant.
            const double startGap = 1.0 - minus6dB / 4.0;
            EXPECT_NEAR (1.0 - limiter.gain, startGap * std::exp (-(double) timeConstants), 2.0e-3)
                << releaseMs << " ms after " << timeConstants << " time constants";
        }
    }
}

TEST_P (LookaheadLimiterRates, NonFiniteInputMutesAndIsNeverPassedOn)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (const float value : bad)
    {
        for (const bool onLeft : { true, false })
        {
            limiter.prepare (GetParam());
            const int L = limiter.lookahead, at = 300;
            // The 20000 samples after the hold give the release time to bring the gain back up.
            const int n = at + 2 * L + 20000;
            auto in = constant (n, 0.25f);
            (onLeft ? in.left : in.right)[(size_t) at] = value;

            const auto out = run (limiter, in);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (std::isfinite (out.left[(size_t) i]) && std::isfinite (out.right[(size_t) i])) << i;
                // The bad value enters the delay at sample at and leaves it at at + L; across that
                // span both channels must be exactly 0, even the one fed the finite 0.25, so the
                // shared gain is zero there.
                if (i >= at && i <= at + L)
                {
                    ASSERT_EQ (out.left[(size_t) i], 0.0f) << i; // muted through the hold
                    ASSERT_EQ (out.right[(size_t) i], 0.0f) << i;
                }
            }
            // 0.25 * gain > 0.2 needs the gain back above 0.8; even at 96 kHz the 20000 samples
            // after the hold are about 2.6 time constants of 7680 samples, leaving a gap near
            // e^-2.6, about 0.074.
            EXPECT_GT (out.left.back(), 0.2f); // and recovered at the release rate
        }
    }
}

// The 5 ms lookahead truncates differently at each rate: 220.5 becomes 220 at 44.1 kHz.
INSTANTIATE_TEST_SUITE_P (Rates, LookaheadLimiterRates, ::testing::Values (44100.0, 48000.0, 96000.0));
