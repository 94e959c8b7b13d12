#include <gtest/gtest.h>

#include "processor/dsp/BlockBypass.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

namespace
{
// A switchable block whose output is a constant 1 while its input is 0, run the way
// the engine runs every block: skipped while off, in place while on, against a dry
// copy while fading. What comes out is the crossfade gain, one value per sample.
class BlockBypassFixture : public ::testing::Test
{
protected:
    void prepare (bool on, double sampleRate)
    {
        param.store (on ? 1.0f : 0.0f);
        bypass.onParam = &param;
        bypass.prepare (sampleRate);
    }

    void setSwitch (bool on) { param.store (on ? 1.0f : 0.0f); }

    std::vector<float> runChunk (int numSamples)
    {
        std::array<std::vector<float>, 2> io, dry;

        for (auto& ch : io)
            ch.assign ((size_t) numSamples, 0.0f);

        ++chunksRun;

        if (bypass.skipWhileOff())
            return io[0];

        if (bypass.isFading())
            dry = io;

        for (auto& ch : io) // the block itself
            std::fill (ch.begin(), ch.end(), 1.0f);

        if (! dry[0].empty())
        {
            const float* dryPtrs[] = { dry[0].data(), dry[1].data() };
            float* wetPtrs[] = { io[0].data(), io[1].data() };
            bypass.applyCrossfade (dryPtrs, wetPtrs, numSamples);
        }

        EXPECT_EQ (io[0], io[1]);
        return io[0];
    }

    std::vector<float> runSamples (int total, int chunkSize)
    {
        std::vector<float> out;

        while ((int) out.size() < total)
        {
            const auto chunk = runChunk (std::min (chunkSize, total - (int) out.size()));
            out.insert (out.end(), chunk.begin(), chunk.end());
        }

        return out;
    }

    std::atomic<float> param { 0.0f };
    BlockBypass bypass;
    int chunksRun = 0;
};
} // namespace

//==============================================================================
TEST (BlockBypassPrepare, RampIsTenMillisecondsAndTheStateFollowsTheSwitch)
{
    struct Case
    {
        double sampleRate;
        float switchValue;
        int rampLength;
        float gain;
        bool needsReset;
    };
    // clang-format off
    const Case cases[] =
    {
        { 44100.0,  1.0f,  441, 1.0f, false },
        { 48000.0,  0.0f,  480, 0.0f, true },
        { 96000.0,  0.5f,  960, 0.0f, true },     // at 0.5 the block is off
        { 22050.0,  0.51f, 220, 1.0f, false },    // floor, not round
        { 99.0,     1.0f,  0,   1.0f, false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        std::atomic<float> param { c.switchValue };
        BlockBypass b;
        b.onParam = &param;
        b.rampRemaining = 7;
        b.prepare (c.sampleRate);

        EXPECT_EQ (b.rampLength, c.rampLength);
        EXPECT_EQ (b.gain, c.gain);
        EXPECT_EQ (b.target, c.gain);
        EXPECT_EQ (b.rampRemaining, 0);
        EXPECT_EQ (b.needsReset, c.needsReset);
    }
}

//==============================================================================
TEST_F (BlockBypassFixture, FadeOutStepsLinearlyAcrossChunksAndLandsOnTarget)
{
    prepare (true, 48000.0);
    setSwitch (false);

    EXPECT_FALSE (bypass.update());
    EXPECT_EQ (bypass.rampRemaining, 480);
    EXPECT_FLOAT_EQ (bypass.step, -1.0f / 480.0f);

    // Chunks that do not divide the ramp: the fade carries over chunk boundaries.
    const auto out = runSamples (600, 64);

    for (int k = 0; k < 479; ++k)
        ASSERT_NEAR (out[(size_t) k], 1.0f - (float) (k + 1) / 480.0f, 1.0e-5f) << "sample " << k;

    for (size_t k = 479; k < 512; ++k) // the last ramp sample and the rest of its chunk
        ASSERT_EQ (out[k], 0.0f) << "sample " << k;

    EXPECT_EQ (bypass.gain, 0.0f);
    EXPECT_EQ (bypass.rampRemaining, 0);

    // The chunks after the fade are skipped, which marks the block for a reset.
    EXPECT_TRUE (bypass.needsReset);
}

TEST_F (BlockBypassFixture, FadeInAfterSittingBypassedResetsOnceAndStartsFromZero)
{
    prepare (true, 44100.0);
    setSwitch (false);
    bypass.update();
    runSamples (441, 441);
    EXPECT_FALSE (bypass.needsReset); // faded out, but not yet skipped

    runChunk (32);
    EXPECT_TRUE (bypass.needsReset);

    EXPECT_FALSE (bypass.update()); // still off: no reset yet

    setSwitch (true);
    EXPECT_TRUE (bypass.update());
    EXPECT_FALSE (bypass.update());
    EXPECT_FALSE (bypass.needsReset);

    EXPECT_EQ (bypass.rampRemaining, 441);
    EXPECT_FLOAT_EQ (bypass.step, 1.0f / 441.0f);

    const auto out = runSamples (441, 100);
    EXPECT_NEAR (out.front(), 1.0f / 441.0f, 1.0e-6f);
    EXPECT_EQ (out.back(), 1.0f);
}

TEST_F (BlockBypassFixture, SwitchReversedMidFadeFadesBackWithoutReset)
{
    prepare (true, 48000.0);
    setSwitch (false);
    bypass.update();
    runSamples (120, 120); // a quarter of the way out

    const float gainAtReversal = bypass.gain;
    EXPECT_NEAR (gainAtReversal, 0.75f, 1.0e-5f);

    setSwitch (true);
    EXPECT_FALSE (bypass.update());        // the block never sat bypassed
    EXPECT_EQ (bypass.rampRemaining, 480); // a full ramp back
    EXPECT_FLOAT_EQ (bypass.step, (1.0f - gainAtReversal) / 480.0f);

    const auto out = runSamples (480, 256);
    EXPECT_GT (out.front(), gainAtReversal);
    EXPECT_EQ (out.back(), 1.0f);
    EXPECT_FALSE (bypass.needsReset);
}

TEST_F (BlockBypassFixture, BlockThatStartsOffReportsAResetOnItsFirstSwitchOn)
{
    prepare (false, 48000.0);
    EXPECT_FALSE (bypass.update());

    setSwitch (true);
    EXPECT_TRUE (bypass.update());
    EXPECT_FALSE (bypass.update());
}

TEST_F (BlockBypassFixture, WithoutARampSwitchingIsImmediate)
{
    prepare (true, 50.0);
    ASSERT_EQ (bypass.rampLength, 0);

    setSwitch (false);
    EXPECT_FALSE (bypass.update());
    EXPECT_EQ (bypass.gain, 0.0f);
    EXPECT_EQ (bypass.target, 0.0f);
    EXPECT_EQ (bypass.rampRemaining, 0);
    EXPECT_EQ (runChunk (8), std::vector<float> (8, 0.0f)); // skipped at once
    EXPECT_TRUE (bypass.needsReset);

    setSwitch (true);
    EXPECT_TRUE (bypass.update());
    EXPECT_EQ (bypass.gain, 1.0f);
    EXPECT_EQ (runChunk (8), std::vector<float> (8, 1.0f));
}

TEST_F (BlockBypassFixture, RunningBlockNeverFadesToSilence)
{
    // During a fade-out the output moves towards the dry input, not towards zero.
    prepare (true, 48000.0);
    setSwitch (false);
    bypass.update();

    std::vector<float> dryL (480, 0.25f), dryR (480, -0.5f), wetL (480, 1.0f), wetR (480, 1.0f);
    const float* dry[] = { dryL.data(), dryR.data() };
    float* wet[] = { wetL.data(), wetR.data() };
    bypass.applyCrossfade (dry, wet, 480);

    EXPECT_EQ (wetL.back(), 0.25f);
    EXPECT_EQ (wetR.back(), -0.5f);
    EXPECT_NEAR (wetL[239], 0.25f + 0.75f * 0.5f, 1.0e-5f);
    EXPECT_NEAR (wetR[239], -0.5f + 1.5f * 0.5f, 1.0e-5f);
}

TEST (BlockBypassUpdate, NullSwitchCountsAsOn)
{
    BlockBypass b; // as constructed: target 0, no switch
    b.rampLength = 480;
    b.needsReset = true;

    EXPECT_TRUE (b.update()); // settles on: one fade in, one reset
    EXPECT_EQ (b.target, 1.0f);
    EXPECT_EQ (b.rampRemaining, 480);
    EXPECT_FALSE (b.update());
    EXPECT_EQ (b.rampRemaining, 480); // no second fade

    b.needsReset = true; // reset whenever flagged while on
    EXPECT_TRUE (b.update());
    EXPECT_FALSE (b.needsReset);
}
