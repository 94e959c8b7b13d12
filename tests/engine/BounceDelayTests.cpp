// The bounce delay: its tap table, its impulse response and when it stays out of the way.
#include <gtest/gtest.h>

#include "processor/dsp/BounceDelay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<BounceDelay> preparedBounce (double fs)
{
    auto unit = std::make_unique<BounceDelay>();
    unit->prepare (fs);
    return unit;
}

// Position of tap k: the gaps form a geometric series from the first gap.
double tapPosition (double firstGap, double accel, int k)
{
    return std::abs (accel - 1.0) < 1.0e-12 ? firstGap * (k + 1)
                                            : firstGap * (1.0 - std::pow (accel, k + 1)) / (1.0 - accel);
}
} // namespace

TEST (BounceDelay, TapTableFollowsTheBall)
{
    struct Case
    {
        const char* what;
        double fs;
        float timeMs, accel, decay;
        int taps;
    };

    const Case cases[] = {
        { "gaps halve until below a sample", 48000.0, 100.0f, 0.5f, 0.7f, 13 },
        { "even gaps fill all 24 taps", 48000.0, 100.0f, 1.0f, 0.85f, 24 },
        { "a fifth tap at 5 s would lie beyond the line", 48000.0, 1000.0f, 1.0f, 0.85f, 4 },
        { "shrinking gaps, 24 taps", 44100.0, 250.0f, 0.8f, 0.85f, 24 },
        { "growing gaps end at the line", 96000.0, 10.0f, 1.5f, 0.3f, 13 },
        { "short time, halving gaps", 44100.0, 10.0f, 0.5f, 0.85f, 9 },
        { "the first gap is at least one sample", 48000.0, 0.01f, 0.5f, 0.85f, 1 },
        { "no decay, silent taps", 48000.0, 100.0f, 0.5f, 0.0f, 13 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto unit = preparedBounce (c.fs);
        // The line holds four seconds of samples plus four spare, so at 48 kHz it is 192004 long
        // and every tap must stay below 192002.
        ASSERT_EQ (unit->bufferLength, (int) (4.0 * c.fs) + 4);
        unit->buildTaps (c.timeMs, c.accel, c.decay);

        EXPECT_EQ (unit->lastTime, c.timeMs);
        EXPECT_EQ (unit->lastAccel, c.accel);
        EXPECT_EQ (unit->lastDecay, c.decay);
        ASSERT_EQ (unit->tapCount, c.taps);

        // The first gap is the time in samples, raised to one sample; 0.01 ms at 48 kHz gives
        // 0.48, so it becomes 1, and with halving gaps the next gap of 0.5 ends the table after
        // one tap.
        const double firstGap = std::max ((double) c.timeMs * 0.001 * c.fs, 1.0);
        double sumOfSquares = 0.0;
        for (int k = 0; k < c.taps; ++k)
        {
            const auto& tap = unit->taps[(size_t) k];
            const double g = std::pow ((double) c.decay, k + 1);
            // The relative tolerance lets distant taps, such as those near 9600 samples, differ by
            // rounding in the series while short taps stay tight.
            EXPECT_NEAR (tap.delay, tapPosition (firstGap, c.accel, k), 1.0e-6 * tap.delay) << "tap " << k;
            // Keeping each tap two samples short of the line's end leaves room for both neighbours
            // of a fractional read.
            EXPECT_LT (tap.delay, unit->bufferLength - 2);

            // The first tap leans left, the second right, and so on.
            const double lean = k % 2 == 0 ? 0.25 : -0.25;
            // An even tap gets 1.25 times its gain on the left and 0.75 on the right, and an odd
            // tap the reverse, so the stereo energy is the same for each tap.
            EXPECT_FLOAT_EQ (tap.gainL, (float) (g * (1.0 + lean))) << "tap " << k;
            EXPECT_FLOAT_EQ (tap.gainR, (float) (g * (1.0 - lean))) << "tap " << k;
            sumOfSquares += g * g;
        }

        // The norm comes from the unleaned gains: for decay 0.7 and 13 taps, the sum of 0.49^(k+1)
        // is about 0.9607, which gives 1.0203. With decay 0 every gain is 0 and the norm must be
        // 0, not a division by zero.
        EXPECT_FLOAT_EQ (unit->norm, sumOfSquares > 0.0 ? (float) (1.0 / std::sqrt (sumOfSquares)) : 0.0f);
    }

    // The figures quoted for the default bouncing ball.
    auto unit = preparedBounce (48000.0);
    unit->buildTaps (100.0f, 0.5f, 0.7f);
    // 4800 times (1 - 0.5^13) / 0.5 is 9600 - 1.171875, which is 9598.83; the next gap of 0.59
    // samples would be below one sample.
    EXPECT_NEAR (unit->taps[12].delay, 9598.83, 0.005);
    EXPECT_NEAR (unit->norm, 1.0203f, 1.0e-4f);
}

TEST (BounceDelay, ImpulseComesBackAtEveryTap)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (fs);
        auto unit = preparedBounce (fs);
        // With the first gap at 441 samples and a ratio of 1.5, the taps lie at 441 times
        // (1.5^(k+1) - 1) / 0.5. Most of them fall between samples, which exercises the
        // interpolation.
        unit->buildTaps (10.0f, 1.5f, 0.5f); // fractional positions: 441, 1102.5, 2094.75, ... at 44.1 kHz
        unit->mix = 0.5f;
        ASSERT_GT (unit->tapCount, 10);

        // The test runs ten samples past the last tap so that both of its interpolation neighbours
        // land inside the output.
        const double lastDelay = unit->taps[(size_t) unit->tapCount - 1].delay;
        const int total = (int) lastDelay + 10;
        std::vector<float> l ((size_t) total, 0.0f), r ((size_t) total, 0.0f);
        l[0] = 1.0f;
        // A right impulse of a different size and sign shows that the two channels are kept apart
        // and use their own gains.
        r[0] = -0.5f;

        std::vector<double> expectedL ((size_t) total, 0.0), expectedR ((size_t) total, 0.0);
        expectedL[0] = 1.0;
        expectedR[0] = -0.5;
        for (int k = 0; k < unit->tapCount; ++k)
        {
            // A fractional delay splits the impulse linearly over its two neighbours.
            const auto& tap = unit->taps[(size_t) k];
            // Reading at writePos - delay splits the impulse: sample m gets the weight 1 - frac
            // (the read wraps to the line's end) and sample m + 1 gets frac, so 1102.5 puts half
            // on 1102 and half on 1103.
            const auto m = (size_t) std::floor (tap.delay);
            const double frac = tap.delay - (double) m;
            // The wet path is scaled by mix times norm, on top of the dry signal that is left in
            // place.
            const double wet = 0.5 * unit->norm;
            expectedL[m] += wet * tap.gainL * (1.0 - frac);
            expectedL[m + 1] += wet * tap.gainL * frac;
            expectedR[m] -= 0.5 * wet * tap.gainR * (1.0 - frac);
            expectedR[m + 1] -= 0.5 * wet * tap.gainR * frac;
        }

        // Blocks of 333 frames make taps reach back across block boundaries; the last block takes
        // whatever frames remain.
        for (int pos = 0; pos < total; pos += 333)
        {
            const int n = std::min (333, total - pos);
            unit->process (l.data() + pos, r.data() + pos, n);
        }

        for (size_t i = 0; i < (size_t) total; ++i)
        {
            ASSERT_NEAR (l[i], expectedL[i], 1.0e-6) << "sample " << i;
            ASSERT_NEAR (r[i], expectedR[i], 1.0e-6) << "sample " << i;
        }
    }
}

TEST (BounceDelay, DoesNothingWhileOff)
{
    struct Case
    {
        const char* what;
        float mix;
        bool buildTaps;
        bool records;
    };

    // A mix of exactly 0.0001 still counts as off, while 0.00011 records. With no taps built, even
    // a mix of 0.5 leaves the line untouched.
    const Case cases[] = {
        { "mix at the threshold", 0.0001f, true, false },
        { "mix 0", 0.0f, true, false },
        { "no taps", 0.5f, false, false },
        { "mix just above the threshold", 0.00011f, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto unit = preparedBounce (48000.0);
        if (c.buildTaps)
            unit->buildTaps (5.0f, 1.0f, 0.9f);
        unit->mix = c.mix;

        // The signal is a non-zero sine, so any write to the line would leave a trace that any_of
        // finds.
        std::vector<float> l (2000), r (2000);
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = std::sin (0.05f * (float) i);
            r[i] = -l[i];
        }
        const auto dryL = l, dryR = r;

        unit->process (l.data(), r.data(), (int) l.size());
        // A zero-length call must change neither the buffers nor the write position.
        unit->process (l.data(), r.data(), 0);

        const bool lineWritten =
            std::any_of (unit->lineL.begin(), unit->lineL.end(), [] (float x) { return std::abs (x) > 0.0f; })
            || std::any_of (unit->lineR.begin(), unit->lineR.end(), [] (float x) { return std::abs (x) > 0.0f; });
        EXPECT_EQ (lineWritten, c.records);
        // 2000 frames are far shorter than the line, so while recording the write position ends at
        // 2000 without wrapping. While off it must not move at all.
        EXPECT_EQ (unit->writePos, c.records ? 2000 : 0);
        if (! c.records)
        {
            EXPECT_EQ (l, dryL);
            EXPECT_EQ (r, dryR);
        }
    }
}

TEST (BounceDelay, PrepareSizesTheLinesAndAsksForNewTaps)
{
    // At 96 kHz, 1000 ms with even gaps puts four taps at 96000 to 384000 samples, which is far
    // past the 176404-sample line that 44.1 kHz gives.
    auto unit = preparedBounce (96000.0);
    unit->buildTaps (1000.0f, 1.0f, 0.85f); // taps up to 4 s at 96 kHz
    unit->mix = 1.0f;

    for (const double fs : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (fs);
        unit->prepare (fs);
        const auto length = (size_t) (4.0 * fs) + 4;
        EXPECT_EQ (unit->bufferLength, (int) length);
        EXPECT_EQ (unit->lineL.size(), length);
        EXPECT_EQ (unit->lineR.size(), length);
        EXPECT_EQ (unit->writePos, 0);
        // The last settings go to -1 after prepare, so the next buildTaps with the old settings
        // does not match them and rebuilds the table.
        EXPECT_EQ (unit->lastTime, -1.0f);
        EXPECT_EQ (unit->lastAccel, -1.0f);
        EXPECT_EQ (unit->lastDecay, -1.0f);

        // Taps of another rate could point past the new lines: none is used until the rebuild.
        EXPECT_EQ (unit->tapCount, 0);
        std::vector<float> l (512, 0.25f), r (512, 0.25f);
        // With mix at 1 but no taps, the block must pass through unchanged.
        unit->process (l.data(), r.data(), 512);
        EXPECT_EQ (l, std::vector<float> (512, 0.25f));

        unit->buildTaps (1000.0f, 1.0f, 0.85f);
        // 1000 ms gives taps at 1, 2, 3 and 4 seconds; the fourth, at 4 fs, is still below 4 fs +
        // 2, so all four fit.
        EXPECT_EQ (unit->tapCount, 4);
    }
}

TEST (BounceDelay, NonFiniteInputNeverLeaves)
{
    auto unit = preparedBounce (44100.0);
    unit->buildTaps (20.0f, 0.9f, 0.95f);
    unit->mix = 1.0f;

    std::vector<float> l (20000), r (20000);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = std::sin (0.02f * (float) i);
        r[i] = l[i];
    }
    // NaN and infinities on both channels must neither reach the output nor poison the line for
    // the taps that read them later.
    l[10] = std::numeric_limits<float>::quiet_NaN();
    r[11] = std::numeric_limits<float>::infinity();
    l[500] = -std::numeric_limits<float>::infinity();

    unit->process (l.data(), r.data(), (int) l.size());
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;
    // The NaN sample itself comes out as 0, not as the dry input.
    EXPECT_EQ (l[10], 0.0f);
}

// The delay runs a piece of frames at a time, tap after tap. Whatever the taps (shorter than a
// piece, reaching to the end of the line, fractional or whole) and the block sizes, the output
// must be the one of the plain frame-by-frame multi-tap read, sample for sample, also after
// the write position has gone round the line.
TEST (BounceDelay, PiecesMatchTheFrameByFrameRead)
{
    struct Case
    {
        const char* what;
        double rate;
        std::vector<double> delays; // empty: the table buildTaps makes of the three settings
        float timeMs, accel, decay;
        int blockSize;
    };

    // This is the longest delay that still passes the two-sample margin: the line length minus
    // 2.0001.
    const auto longest = [] (double rate) { return (double) ((int) (4.0 * rate) + 4) - 2.0001; };
    const Case cases[] {
        { "dense table", 48000.0, {}, 1.0f, 1.3f, 0.97f, 512 },
        { "slowing ball", 44100.0, {}, 30.0f, 0.8f, 0.9f, 37 },
        { "second apart", 48000.0, {}, 1000.0f, 1.0f, 0.9f, 2048 },
        { "short, whole and half taps", 48000.0, { 1.0, 1.5, 2.0, 63.25, 64.0, 65.75 }, 0, 0, 0, 256 },
        { "taps at the line's end", 48000.0, { 3.5, longest (48000.0), longest (48000.0) - 40.5 }, 0, 0, 0, 512 },
        // A hair above a whole delay: where the position's precision coarsens, its rounding
        // makes the whole part skip a sample between neighbouring frames.
        { "rounding skips", 48000.0, { std::nextafter (994.0, 1.0e9), std::nextafter (3.0, 1.0e9) }, 0, 0, 0, 512 },
        { "single frames", 22050.0, { 1.0, 700.3, longest (22050.0) }, 0, 0, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto unit = preparedBounce (c.rate);
        if (c.delays.empty())
            unit->buildTaps (c.timeMs, c.accel, c.decay);
        else
        {
            // The tap table, tap count and norm are written directly, bypassing buildTaps, so that
            // delays shorter than a block or right at the limit can be tested.
            unit->tapCount = (int) c.delays.size();
            for (size_t k = 0; k < c.delays.size(); ++k)
                unit->taps[k] = { c.delays[k], 0.9f - 0.1f * (float) k, 0.5f + 0.1f * (float) k };
            unit->norm = 0.7f;
        }
        unit->mix = 0.8f;

        const int length = unit->bufferLength;
        // Thirty thousand frames beyond the line's length make the write position wrap at least
        // once during the run.
        const size_t frames = (size_t) length + 30000;
        std::vector<float> l (frames), r (frames);
        for (size_t i = 0; i < frames; ++i)
        {
            l[i] = std::sin (0.0137f * (float) i) + 0.25f * std::sin (1.9f * (float) i);
            r[i] = std::cos (0.0071f * (float) i) - 0.25f * std::sin (2.3f * (float) i);
        }

        // The reference: each frame written, then every tap read behind it, interpolated linearly.
        std::vector<float> lineL ((size_t) length), lineR ((size_t) length);
        std::vector<float> expectedL (frames), expectedR (frames);
        int writePos = 0;
        for (size_t i = 0; i < frames; ++i)
        {
            lineL[(size_t) writePos] = l[i];
            lineR[(size_t) writePos] = r[i];
            float wetL = 0.0f, wetR = 0.0f;
            for (int t = 0; t < unit->tapCount; ++t)
            {
                const auto& tap = unit->taps[(size_t) t];
                // The read position is wrapped into 0 to length; i1 wraps to 0 when i0 is the last
                // slot, which matches a ring buffer.
                double p = (double) writePos - tap.delay;
                if (p < 0.0)
                    p += (double) length;
                if (p >= (double) length)
                    p -= (double) length;
                const int i0 = (int) p;
                const int i1 = i0 + 1 < length ? i0 + 1 : 0;
                // The fraction is taken in double and then rounded to float, and the taps are
                // added in table order; the exact comparison below holds only if the block code
                // rounds at the same points.
                const float f = (float) (p - (double) i0);
                wetL += (lineL[(size_t) i0] + (lineL[(size_t) i1] - lineL[(size_t) i0]) * f) * tap.gainL;
                wetR += (lineR[(size_t) i0] + (lineR[(size_t) i1] - lineR[(size_t) i0]) * f) * tap.gainR;
            }
            // The product is evaluated as mix times norm first and then times the wet sum; a
            // different grouping could change the last bit.
            expectedL[i] = l[i] + unit->mix * unit->norm * wetL;
            expectedR[i] = r[i] + unit->mix * unit->norm * wetR;
            writePos = writePos + 1 < length ? writePos + 1 : 0;
        }

        for (size_t start = 0; start < frames; start += (size_t) c.blockSize)
        {
            const int n = (int) std::min ((size_t) c.blockSize, frames - start);
            unit->process (l.data() + start, r.data() + start, n);
        }

        for (size_t i = 0; i < frames; ++i)
        {
            // Equality is checked exactly, not within a tolerance, so any change in the order of
            // float operations in process fails here.
            ASSERT_EQ (l[i], expectedL[i]) << i;
            ASSERT_EQ (r[i], expectedR[i]) << i;
        }
    }
}
