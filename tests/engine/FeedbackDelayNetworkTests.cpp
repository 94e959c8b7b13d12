// The eight-line reverb of generation block 2 and the block's wet/dry mix.
#include <gtest/gtest.h>

#include "processor/dsp/FeedbackDelayNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double kRates[] { 44100.0, 48000.0, 96000.0 };

double energy (const std::vector<float>& l, const std::vector<float>& r, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) l[i] * l[i] + (double) r[i] * r[i];
    return sum / (double) (to - from);
}

/** The wet response of a network to a stereo impulse of height a at frame 0. */
void impulseResponse (FeedbackDelayNetwork& fdn, float a, std::vector<float>& l, std::vector<float>& r)
{
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = r[i] = i == 0 ? a : 0.0f;
        fdn.processSample (l[i], r[i]);
    }
}
} // namespace

TEST (FeedbackDelayNetwork, LineAndDiffuserLengthsFollowTheRate)
{
    struct Case
    {
        double fs;
        std::array<int, 8> lines;
        std::array<int, 4> left, right;
    };

    const Case cases[] {
        { 8000.0, { 298, 333, 374, 417, 463, 511, 558, 602 }, { 38, 29, 102, 74 }, { 41, 30, 107, 79 } },
        { 29761.0, { 1109, 1239, 1391, 1552, 1722, 1902, 2075, 2240 }, { 142, 107, 379, 277 }, { 151, 113, 397, 293 } },
        { 48000.0, FeedbackDelayNetwork::kFDNLengths, { 229, 173, 611, 447 }, { 244, 182, 640, 473 } },
        { 96000.0,
          { 3578, 3998, 4486, 5006, 5554, 6134, 6694, 7226 },
          { 458, 345, 1223, 894 },
          { 487, 365, 1281, 945 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fs);

        FeedbackDelayNetwork fdn;
        fdn.prepare (c.fs);

        EXPECT_FLOAT_EQ (fdn.modDepth, (float) (0.00015 * c.fs));
        EXPECT_EQ (fdn.baseDelays, c.lines);

        for (size_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ (fdn.lines[i].getMaximumDelayInSamples(), c.lines[i] + (int) fdn.modDepth + 4);
            EXPECT_EQ (fdn.dc[i].coef, (float) (-62.83185307179586 / c.fs) + 1.0f);
            EXPECT_FLOAT_EQ (fdn.lfoPhase[i], 0.125f * (float) i);
        }

        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ ((int) fdn.diffusers[0][k].buffer.size(), c.left[k]);
            EXPECT_EQ ((int) fdn.diffusers[1][k].buffer.size(), c.right[k]);
            EXPECT_EQ (fdn.diffusers[0][k].gain, k < 2 ? 0.75f : 0.625f);
        }
    }
}

TEST (FeedbackDelayNetwork, SilenceAfterPrepareOrResetIsExactSilence)
{
    for (const double fs : kRates)
    {
        SCOPED_TRACE (fs);

        FeedbackDelayNetwork fdn;
        fdn.prepare (fs);

        const auto checkSilent = [&fdn] (int frames)
        {
            for (int i = 0; i < frames; ++i)
            {
                float l = 0.0f, r = 0.0f;
                fdn.processSample (l, r);
                ASSERT_EQ (l, 0.0f) << "frame " << i;
                ASSERT_EQ (r, 0.0f) << "frame " << i;
            }
        };

        checkSilent (4000);

        std::mt19937 rng (3);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (int i = 0; i < (int) (0.3 * fs); ++i)
        {
            float l = noise (rng), r = noise (rng);
            fdn.processSample (l, r);
        }

        const auto phases = fdn.lfoPhase;
        fdn.reset();
        EXPECT_EQ (fdn.lfoPhase, phases); // the modulation runs on
        checkSilent ((int) fs);
    }
}

TEST (FeedbackDelayNetwork, BlockMixPassesTheDryAtWetZeroAndTheSpaceMacroPullsTowardsPointNine)
{
    struct Case
    {
        float wet, space, mix;
    };

    const Case cases[] { { 0.0f, 0.0f, 0.0f },  { 0.85f, 0.0f, 0.85f }, { 0.3f, 1.0f, 0.3f + 0.8f * 0.6f },
                         { 0.0f, 0.5f, 0.36f }, { 0.0f, 2.0f, 0.9f },   { 1.0f, 1.0f, 0.92f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (FeedbackDelayNetwork::mixFor (c.wet, c.space), c.mix) << c.wet << ", " << c.space;

    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> l (2048), r (2048);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = noise (rng);
        r[i] = noise (rng);
    }

    // Wet 0 and Space 0: the dry signal bit for bit (the network still runs).
    {
        FeedbackDelayNetwork fdn;
        fdn.prepare (48000.0);
        auto outL = l, outR = r;
        fdn.process (outL.data(), outR.data(), (int) l.size(), FeedbackDelayNetwork::mixFor (0.0f, 0.0f));
        EXPECT_EQ (std::memcmp (outL.data(), l.data(), l.size() * sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (outR.data(), r.data(), r.size() * sizeof (float)), 0);
    }

    // Any other mix blends the dry signal with the frame-by-frame wet output.
    {
        FeedbackDelayNetwork fdn, reference;
        fdn.prepare (48000.0);
        reference.prepare (48000.0);
        auto outL = l, outR = r;
        fdn.process (outL.data(), outR.data(), (int) l.size(), 0.4f);

        for (size_t i = 0; i < l.size(); ++i)
        {
            float wl = l[i], wr = r[i];
            reference.processSample (wl, wr);
            ASSERT_EQ (outL[i], wl * 0.4f + l[i] * 0.6f) << i;
            ASSERT_EQ (outR[i], wr * 0.4f + r[i] * 0.6f) << i;
        }
    }
}

TEST (FeedbackDelayNetwork, EachLineReachesBothOutputsWithItsOwnSigns)
{
    // Taken apart so every line shows alone: no feedback, no delay modulation and diffusers of
    // gain 0 (plain delays), so an impulse on one input arrives once per line it feeds, at that
    // line's delay. Even lines take the left input and odd lines the right, each with its input
    // sign; then left = 0.147 (y0 - y1 + y2 - y3 + y4 - y5 + y6 - y7) and
    // right = 0.147 (y0 + y1 - y2 - y3 + y4 + y5 - y6 - y7).
    constexpr float inSign[8] { 1, 1, -1, -1, 1, -1, 1, -1 };
    constexpr float leftTap[8] { 1, -1, 1, -1, 1, -1, 1, -1 };
    constexpr float rightTap[8] { 1, 1, -1, -1, 1, 1, -1, -1 };
    constexpr float a = 0.1f; // below the clipper's threshold

    for (const bool blockPath : { false, true })
        for (const bool fromLeft : { true, false })
        {
            SCOPED_TRACE (testing::Message() << (blockPath ? "block path" : "frame path") << ", impulse on the "
                                             << (fromLeft ? "left" : "right"));
            FeedbackDelayNetwork fdn;
            fdn.prepare (48000.0);
            fdn.setFeedbackGain (0.0f);
            fdn.modDepth = 0.0f;
            for (auto& row : fdn.diffusers)
                for (auto& ap : row)
                    ap.gain = 0.0f;

            std::vector<float> l (64 * 94, 0.0f), r (64 * 94, 0.0f);
            (fromLeft ? l : r)[0] = a;
            if (blockPath)
            {
                for (size_t start = 0; start < l.size(); start += 64)
                    fdn.process (l.data() + start, r.data() + start, 64, 1.0f);
            }
            else
            {
                for (size_t i = 0; i < l.size(); ++i)
                    fdn.processSample (l[i], r[i]);
            }

            std::vector<size_t> arrivals;
            for (size_t i = 0; i < l.size(); ++i)
                if (l[i] != 0.0f || r[i] != 0.0f)
                    arrivals.push_back (i);

            // The lines fed by this input, in the order of their delays.
            ASSERT_EQ (arrivals.size(), 4u);
            for (size_t k = 0; k < 4; ++k)
            {
                const size_t line = 2 * k + (fromLeft ? 0 : 1);
                SCOPED_TRACE (testing::Message() << "line " << line);
                const auto& lengths = FeedbackDelayNetwork::kFDNLengths;
                EXPECT_EQ ((int) (arrivals[k] - arrivals[0]), lengths[line] - lengths[fromLeft ? 0 : 1]);
                EXPECT_FLOAT_EQ (l[arrivals[k]], 0.147f * a * inSign[line] * leftTap[line]);
                EXPECT_FLOAT_EQ (r[arrivals[k]], 0.147f * a * inSign[line] * rightTap[line]);
            }
        }
}

TEST (FeedbackDelayNetwork, DecayAtOrBelowZeroCountsAsOneHundredthOfASecond)
{
    FeedbackDelayNetwork fdn;
    fdn.prepare (48000.0);

    fdn.setDecay (0.01f);
    const auto shortest = fdn.lineGains;
    EXPECT_GT (shortest[0], 0.0f);

    for (const float decay : { 0.0f, -1.0f, -100.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        fdn.setDecay (2.0f);
        fdn.setDecay (decay);
        EXPECT_EQ (fdn.lineGains, shortest) << decay;
        for (const float g : fdn.lineGains)
            EXPECT_TRUE (std::isfinite (g));
    }

    fdn.setFeedbackGain (0.0f);
    for (const float g : fdn.lineGains)
        EXPECT_EQ (g, 0.0f);
}

TEST (FeedbackDelayNetwork, ImpulseTailFallsSixtyDecibelsInTheDecayTime)
{
    for (const double fs : kRates)
    {
        for (const float decay : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, " << decay << " s");

            FeedbackDelayNetwork fdn;
            fdn.prepare (fs);
            fdn.damping = 0.0f;
            fdn.setDecay (decay);

            const auto frames = (size_t) ((decay + 1.0) * fs);
            std::vector<float> l (frames), r (frames);
            impulseResponse (fdn, 0.2f, l, r);

            for (size_t i = 0; i < frames; ++i)
                ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;

            // 0.2 s windows, one decay time apart, once the network is dense.
            const auto w = (size_t) (0.2 * fs);
            const auto early = (size_t) (0.4 * fs);
            const auto late = early + (size_t) (decay * fs);
            const double dropDb = 10.0 * std::log10 (energy (l, r, late, late + w) / energy (l, r, early, early + w));
            EXPECT_NEAR (dropDb, -60.0, 4.0);
        }
    }
}

TEST (FeedbackDelayNetwork, DampingShortensTheTail)
{
    const double fs = 48000.0;
    double tails[2];

    for (int k = 0; k < 2; ++k)
    {
        FeedbackDelayNetwork fdn;
        fdn.prepare (fs);
        fdn.damping = k == 0 ? 0.0f : 0.6f;
        fdn.setDecay (3.0f);

        std::vector<float> l ((size_t) fs), r ((size_t) fs);
        impulseResponse (fdn, 0.2f, l, r);
        tails[k] = energy (l, r, (size_t) (0.8 * fs), (size_t) fs);
    }

    EXPECT_LT (tails[1], 0.5 * tails[0]);
}

TEST (FeedbackDelayNetwork, RunawayFeedbackStaysBoundedAndFinite)
{
    FeedbackDelayNetwork fdn;
    fdn.prepare (48000.0);
    fdn.damping = 0.0f;
    fdn.setDecay (20.0f);
    fdn.setFeedbackGain (1.05f);
    ASSERT_GT (fdn.lineGains[0], 1.0f); // the loop gain is above one

    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float peak = 0.0f;

    for (int i = 0; i < 5 * 48000; ++i)
    {
        float l = i < 4800 ? 4.0f * noise (rng) : 0.0f;
        float r = i < 4800 ? 4.0f * noise (rng) : 0.0f;
        fdn.processSample (l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
    }

    EXPECT_LT (peak, 2.0f);
    EXPECT_GT (peak, 0.1f);
}

TEST (FeedbackDelayNetwork, NonFiniteInputCountsAsSilence)
{
    FeedbackDelayNetwork a, b;
    a.prepare (48000.0);
    b.prepare (48000.0);

    std::vector<float> la (20000), ra (20000), lb (20000), rb (20000);
    for (size_t i = 0; i < la.size(); ++i)
    {
        const bool poison = i < 10;
        la[i] = poison ? std::numeric_limits<float>::quiet_NaN() : (i == 100 ? 0.3f : 0.0f);
        ra[i] = poison ? -std::numeric_limits<float>::infinity() : la[i];
        lb[i] = rb[i] = poison ? 0.0f : la[i];
        a.processSample (la[i], ra[i]);
        b.processSample (lb[i], rb[i]);
        ASSERT_EQ (la[i], lb[i]) << i;
        ASSERT_EQ (ra[i], rb[i]) << i;
    }

    EXPECT_NE (la[5000], 0.0f);

    // In the block, the dry part of such a chunk cannot be finite: the chunk is dropped
    // together with the network's memory.
    std::vector<float> l (64, 0.1f), r (64, 0.1f);
    l[7] = std::numeric_limits<float>::quiet_NaN();
    a.process (l.data(), r.data(), 64, 0.5f);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ (l[i], 0.0f) << i;
        ASSERT_EQ (r[i], 0.0f) << i;
    }

    EXPECT_EQ (a.dampState[0], 0.0f);
}

TEST (FeedbackDelayNetwork, UnpreparedNetworkOutputsSilence)
{
    FeedbackDelayNetwork fdn;
    float l = 0.5f, r = -0.5f;
    fdn.processSample (l, r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
}

// The block path runs the network a piece at a time; wherever that cannot hold (a rate so low
// that a diffuser is shorter than a piece, inputs so loud that the diffusers overflow and are
// cleared mid-piece) it must still give exactly what the network gives frame by frame.
TEST (FeedbackDelayNetwork, BlockPathMatchesFrameByFrameAtEveryRateAndLevel)
{
    struct Case
    {
        double rate;
        float level;
        int blockSize;
        float clipExponent = 8.0f; // the network's own; another one takes the clipper's general form
    };

    const Case cases[] {
        { 48000.0, 1.0f, 2048 },      { 48000.0, 1.0f, 37 },         { 96000.0, 1.0f, 512 },
        { 8000.0, 1.0f, 512 },        { 11025.0, 1.0f, 1 }, // diffusers shorter than a piece
        { 48000.0, 3.0e38f, 512 },                          // the diffusers overflow and are cleared
        { 48000.0, 0.02f, 512 },                            // every value below the clipper's threshold
        { 48000.0, 0.3f, 512 },                             // the threshold crossed now and then
        { 48000.0, 1.0f, 512, 4.0f }, { 48000.0, 0.02f, 256, 4.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, level " << c.level << ", blocks of " << c.blockSize
                                         << ", clipper exponent " << c.clipExponent);

        std::mt19937 rng (5);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const size_t frames = 6000;
        std::vector<float> l (frames), r (frames);
        for (size_t i = 0; i < frames; ++i)
        {
            // Full-scale noise with the sign flipping every frame: at the loud level the
            // allpasses' stored values and new inputs meet with opposite signs and overflow.
            const float sign = (i & 1) == 0 ? 1.0f : -1.0f;
            l[i] = c.level * sign * (0.5f + 0.5f * std::abs (noise (rng)));
            r[i] = c.level * sign * (0.5f + 0.5f * std::abs (noise (rng)));
        }

        FeedbackDelayNetwork block, reference;
        for (auto* fdn : { &block, &reference })
        {
            fdn->prepare (c.rate);
            if (c.clipExponent >= 8.0f && c.clipExponent <= 8.0f)
                continue;
            fdn->saturator.exponent = c.clipExponent;
            fdn->saturator.inverseExponent = 1.0f / c.clipExponent;
            fdn->saturator.threshold = std::pow (1.0e-4f, 1.0f / c.clipExponent);
        }

        auto outL = l, outR = r;
        for (size_t start = 0; start < frames; start += (size_t) c.blockSize)
        {
            const int n = (int) std::min ((size_t) c.blockSize, frames - start);
            block.process (outL.data() + start, outR.data() + start, n, 1.0f);
        }

        for (size_t i = 0; i < frames; ++i)
        {
            float wl = l[i], wr = r[i];
            reference.processSample (wl, wr);
            ASSERT_EQ (outL[i], wl) << i;
            ASSERT_EQ (outR[i], wr) << i;
        }
    }
}
