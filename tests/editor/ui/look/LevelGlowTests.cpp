#include <gtest/gtest.h>

#include "ui/look/LevelGlow.h"

#include <cmath>
#include <limits>

// The read-outs, the meter bars and the glowing tiles and boxes share this maths: -60 dB is the
// floor, exactly, and nothing a tap can publish (silence, NaN, infinity) leaves 0..1.
TEST (LevelGlow, DecibelsAndGlowAcrossTheRangeAndAtItsEdges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float level, db, glow50, glow60;
    };
    for (const auto& c : { Case { 1.0f, 0.0f, 1.0f, 1.0f }, Case { 0.1f, -20.0f, 0.8f, 40.0f / 60.0f },
                           Case { 0.01f, -40.0f, 0.4f, 20.0f / 60.0f },
                           Case { 0.001f, -60.0f, 0.0f, 0.0f }, // the floor lands on 0, not a hair above
                           Case { 1.0e-6f, -60.0f, 0.0f, 0.0f }, Case { 4.0f, 20.0f * std::log10 (4.0f), 1.0f, 1.0f },
                           Case { 0.0f, -60.0f, 0.0f, 0.0f }, Case { -0.5f, -60.0f, 0.0f, 0.0f },
                           Case { nan, -60.0f, 0.0f, 0.0f }, Case { inf, -60.0f, 1.0f, 1.0f } })
    {
        EXPECT_NEAR (LevelGlow::toDb (c.level), c.db, 1.0e-4f) << c.level;
        EXPECT_NEAR (LevelGlow::glow (c.level, 50.0f), c.glow50, 1.0e-6f) << c.level;
        EXPECT_NEAR (LevelGlow::glow (c.level, 60.0f), c.glow60, 1.0e-6f) << c.level;
    }
    EXPECT_EQ (LevelGlow::glow (0.001f, 50.0f), 0.0f);
}
