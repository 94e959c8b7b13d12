// What prepareToPlay leaves behind: every size follows the rate, the recording starts empty.
#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

TEST (Preparation, SizesFollowTheRate)
{
    struct Case
    {
        double rate;
        int captureFrames, keyMap, pitchMap, rampLength, decimation, maxLag;
    };

    const Case cases[] = {
        { 44100.0, 882000, 13782, 862, 441, 2, 441 },
        { 48000.0, 960000, 15001, 938, 480, 2, 480 },
        { 96000.0, 1920000, 30001, 1876, 960, 4, 480 },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        p.prepareToPlay (c.rate, 256);
        SCOPED_TRACE (c.rate);

        EXPECT_EQ (p.captureBuffer.length, c.captureFrames);
        EXPECT_EQ (p.captureBuffer.buffer.getNumSamples(), c.captureFrames);
        EXPECT_EQ (p.captureBuffer.buffer.getNumChannels(), 2);
        EXPECT_EQ ((int) p.captureBuffer.keyMap.size(), c.keyMap);
        EXPECT_EQ ((int) p.captureBuffer.pitchMap.size(), c.pitchMap);
        EXPECT_EQ ((int) p.captureBuffer.clarityMap.size(), c.pitchMap);
        // Only the ends are sampled: the first key-map entry and the last pitch-map entry must
        // already hold -1 straight after preparation.
        EXPECT_EQ (p.captureBuffer.keyMap.front(), -1.0f);
        EXPECT_EQ (p.captureBuffer.pitchMap.back(), -1.0f);
        EXPECT_EQ (p.captureBuffer.filled, 0);
        EXPECT_EQ (p.captureBuffer.writePos, 0);

        for (const auto& b : p.bypass)
            EXPECT_EQ (b.rampLength, c.rampLength);

        EXPECT_EQ (p.pitchDetector.decimation, c.decimation);
        EXPECT_EQ (p.pitchDetector.maxLag, c.maxLag);
        // The fade step is 1 / (0.01 × rate), so a fade from 0 to 1 takes 10 ms. At 48 kHz that is
        // a step of 1/480.
        EXPECT_NEAR (p.orderFadeStep, 1.0 / (0.01 * c.rate), 1e-9);
        EXPECT_EQ (p.genBuffer.getNumSamples(), 256);
        EXPECT_EQ (p.mathSource.sampleRate, c.rate);
        EXPECT_EQ (p.sampleRateForDisplay.load(), c.rate);
    }
}

// Preparing again at an unchanged rate must still wipe the recording and the voices, not keep them
// because the sizes already fit.
TEST (Preparation, PreparingAgainEmptiesTheRecordingAndResizesIt)
{
    BrimvatAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    // Pretend some material was recorded.
    p.captureBuffer.buffer.setSample (0, 1234, 0.5f);
    // The recording and voice state is written straight into the members, so the next
    // prepareToPlay has something to clear.
    p.captureBuffer.writePos = 1235;
    p.captureBuffer.filled = 1235;
    p.voices[3].active = true;
    p.voices[3].state = 2;

    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.captureBuffer.filled, 0);
    EXPECT_EQ (p.captureBuffer.writePos, 0);
    EXPECT_EQ (p.captureBuffer.buffer.getSample (0, 1234), 0.0f);
    EXPECT_FALSE (p.voices[3].active);
    EXPECT_EQ (p.voices[3].state, 0);

    // A new rate and block size then resize the capture to 20 s at 96 kHz and the generator buffer
    // to the new block.
    p.prepareToPlay (96000.0, 128);
    EXPECT_EQ (p.captureBuffer.length, 1920000);
    EXPECT_EQ (p.genBuffer.getNumSamples(), 128);
    EXPECT_EQ (p.sampleRate, 96000.0);
}

TEST (Preparation, DegenerateHostValuesStillGiveAWorkingEngine)
{
    struct Case
    {
        double rate;
        int block;
    };

    // The block sizes are zero and negative, and the rates are zero, negative and NaN. Each must
    // still yield a positive rate and finite audio.
    for (const auto& c : { Case { 48000.0, 0 }, Case { 48000.0, -5 }, Case { 0.0, 512 }, Case { -44100.0, 64 },
                           Case { std::numeric_limits<double>::quiet_NaN(), 64 } })
    {
        BrimvatAudioProcessor p;
        p.prepareToPlay (c.rate, c.block);
        SCOPED_TRACE (juce::String (c.rate) + " / " + juce::String (c.block));

        // The generator buffer gets at least one sample, so a block of -5 gives 1.
        EXPECT_EQ (p.genBuffer.getNumSamples(), juce::jmax (1, c.block));
        EXPECT_GT (p.sampleRate, 0.0);
        EXPECT_EQ (p.sampleRateForDisplay.load(), p.sampleRate);
        EXPECT_TRUE (std::isfinite (p.orderFadeStep));

        // 100 samples are rendered after the degenerate preparation, and any NaN or infinity fails
        // the case.
        const auto out = renderBlock (p, 100);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 100; ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i)));
    }
}

TEST (Preparation, RequestedOrdersAreInForceAtOnce)
{
    BrimvatAudioProcessor p;
    p.requestedGenOrder = 0x2A3; // 3,4,2,1,0
    p.requestedOutOrder = 1;     // 1,0
    // Preparation installs the requested orders directly. Fade state 0 and gain 1 mean no
    // crossfade is running from an old order.
    p.prepareToPlay (48000.0, 512);

    EXPECT_EQ (p.activeGenOrder, 0x2A3);
    EXPECT_EQ (p.activeOutOrder, 1);
    const int expectedGen[] = { 3, 4, 2, 1, 0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (p.genSlots[i], expectedGen[i]);
    EXPECT_EQ (p.outSlots[0], 1);
    EXPECT_EQ (p.outSlots[1], 0);
    EXPECT_EQ (p.orderFadeState, 0);
    EXPECT_EQ (p.orderFadeGain, 1.0f);
}

TEST (Preparation, SwitchOffAtPreparationStartsSilentAndResetsOnFirstSwitchOn)
{
    BrimvatAudioProcessor p;
    setParam (p, ParamId::echoOn, 0.0f);
    p.prepareToPlay (48000.0, 512);

    auto& echo = p.bypass[1];
    // Off at preparation: gain and target are both 0 with no ramp pending, so the block is silent
    // from the first sample, and needsReset stays set until it is switched on.
    EXPECT_EQ (echo.gain, 0.0f);
    EXPECT_EQ (echo.target, 0.0f);
    EXPECT_EQ (echo.rampRemaining, 0);
    EXPECT_TRUE (echo.needsReset);

    setParam (p, ParamId::echoOn, 1.0f);
    p.updateParameters();
    EXPECT_EQ (echo.target, 1.0f);
    // Switching on starts a ramp toward 1 of 480 samples, which is 10 ms at 48 kHz, and
    // updateParameters clears needsReset.
    EXPECT_EQ (echo.rampRemaining, 480);
    EXPECT_FALSE (echo.needsReset);
}
