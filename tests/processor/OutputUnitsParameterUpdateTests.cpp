// The parameter update rebuilds the bounce taps and the ASR filter only when their inputs change.
#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

namespace
{
struct OutputUnitsUpdate : ::testing::Test
{
    BrimvatAudioProcessor p;

    void SetUp() override
    {
        p.prepareToPlay (48000.0, 512);
        p.bounce.prepare (48000.0);
        p.asr.prepare (48000.0);
    }
};
} // namespace

TEST_F (OutputUnitsUpdate, BounceTapsFollowTheirThreeInputs)
{
    setParam (p, ParamId::bounceTime, 100.0f);
    setParam (p, ParamId::bounceAccel, 0.5f);
    setParam (p, ParamId::bounceDecay, 0.7f);
    p.updateParameters();
    ASSERT_EQ (p.bounce.tapCount, 13);
    EXPECT_NEAR (p.bounce.taps[12].delay, 9598.83, 0.005);

    // Unchanged inputs leave the table alone (the marker survives).
    p.bounce.tapCount = 0;
    p.updateParameters();
    EXPECT_EQ (p.bounce.tapCount, 0);

    setParam (p, ParamId::bounceAccel, 1.0f);
    p.updateParameters();
    EXPECT_EQ (p.bounce.tapCount, 24);
    EXPECT_EQ (p.bounce.lastAccel, 1.0f);
}

TEST_F (OutputUnitsUpdate, AsrFilterIsBuiltWhenAReducedRateIsChosen)
{
    AsrStage reference;
    reference.prepare (48000.0);
    reference.rateIndex = 2;
    reference.buildFilter();

    setParam (p, ParamId::asrRate, 2.0f);
    p.updateParameters();
    EXPECT_EQ (p.asr.rateIndex, 2);
    EXPECT_EQ (p.asr.filters[3].b0, reference.filters[0].b0);
    EXPECT_EQ (p.asr.filters[3].a1, reference.filters[0].a1);

    // The same choice again, or Off, does not rebuild.
    p.asr.filters[3].b0 = 42.0f;
    p.updateParameters();
    EXPECT_EQ (p.asr.filters[3].b0, 42.0f);
    setParam (p, ParamId::asrRate, 0.0f);
    p.updateParameters();
    EXPECT_EQ (p.asr.rateIndex, 0);
    EXPECT_EQ (p.asr.filters[3].b0, 42.0f);

    setParam (p, ParamId::asrRate, 2.0f);
    p.updateParameters();
    EXPECT_EQ (p.asr.filters[3].b0, reference.filters[0].b0);
}
