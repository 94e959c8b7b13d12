/*
 * Tests scaleFor, which turns a scale index and a bit mask into a PitchClassSet: indices 0 to 15
 * give fixed rows whatever the mask, negative indices give the empty Free set, and 16 or above
 * builds a custom set from the mask. The helpers turn a set into a vector of its used classes,
 * check that the unused slots are zero, and rebuild a mask from the classes, so each fixed row can
 * be checked against the custom path.
 */
#include <gtest/gtest.h>

#include "processor/dsp/Scales.h"

#include <vector>

namespace
{
std::vector<int> classesOf (const PitchClassSet& set) { return { set.pitchClasses, set.pitchClasses + set.count }; }

// The unused entries must stay 0 so that whole records compare equal.
void expectPaddedWithZeros (const PitchClassSet& set)
{
    // Starts at count, so a full set of 12 checks nothing and Free checks all 12 entries.
    for (int i = set.count; i < 12; ++i)
        EXPECT_EQ (set.pitchClasses[i], 0) << "entry " << i;
}

// Sets bit k for each pitch class k; for example classes { 0, 4, 7 } give 1 + 16 + 128 = 145.
int maskOf (const PitchClassSet& set)
{
    int mask = 0;

    for (int i = 0; i < set.count; ++i)
        mask |= 1 << set.pitchClasses[i];

    return mask;
}
} // namespace

TEST (Scales, FixedRowsHoldTheirPitchClasses)
{
    struct Row
    {
        const char* name;
        std::vector<int> classes;
    };
    // clang-format off
    const Row rows[16] =
    {
        { "Free",       {} },
        { "Chromatic",  { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "Harm Minor", { 0, 2, 3, 5, 7, 8, 11 } },
        { "Dark",       { 0, 1, 3, 6, 7, 8, 10 } },
        { "Octaves",    { 0 } },
        { "Major",      { 0, 2, 4, 5, 7, 9, 11 } },
        { "Minor",      { 0, 2, 3, 5, 7, 8, 10 } },
        { "Pent Minor", { 0, 3, 5, 7, 10 } },
        { "Maj Chord",  { 0, 4, 7 } },
        { "Min Chord",  { 0, 3, 7 } },
        { "Sus4",       { 0, 5, 7 } },
        { "Fifths",     { 0, 7 } },
        { "Maj7",       { 0, 4, 7, 11 } },
        { "Min7",       { 0, 3, 7, 10 } },
        { "Min9",       { 0, 2, 3, 7, 10 } },
        { "Quartal",    { 0, 3, 5, 10 } },
    };
    // clang-format on

    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (rows[i].name);
        const auto set = scaleFor (i, 0xFFF); // the mask must not matter for a fixed scale

        EXPECT_EQ (classesOf (set), rows[i].classes);
        expectPaddedWithZeros (set);

        // Every fixed scale except Free can also be built as a custom one.
        if (i > 0)
        {
            // Free is skipped because its empty set has mask 0, which the custom path turns into {
            // 0 }.
            EXPECT_EQ (classesOf (scaleFor (16, maskOf (set))), rows[i].classes);
        }
    }
}

TEST (Scales, IndexBelowZeroIsFreeAndSixteenOrAboveIsCustom)
{
    for (int scale : { 0, -1, -3, -1000 })
        EXPECT_EQ (scaleFor (scale, 2741).count, 0) << scale;

    for (int scale : { 16, 17, 1000 })
        EXPECT_EQ (classesOf (scaleFor (scale, 2741)), classesOf (kScales[5])) << scale;
}

TEST (Scales, CustomMaskAlwaysHasTheRootAndIgnoresBitZeroAndHighBits)
{
    struct Case
    {
        int mask;
        std::vector<int> classes;
    };
    // clang-format off
    const Case cases[] =
    {
        { 2741,     { 0, 2, 4, 5, 7, 9, 11 } },                   // the default: major
        { 0,        { 0 } },
        { 1,        { 0 } },
        { 4094,     { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },   // every bit but the root's
        { 4095,     { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { 0x1002,   { 0, 1 } },                                   // bit 12 ignored
        { 0x7FFFF000, { 0 } },                                    // only high bits
        { -1,       { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },   // all bits, sign bit too
        { 0x800,    { 0, 11 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mask);
        const auto set = scaleFor (16, c.mask);
        EXPECT_EQ (classesOf (set), c.classes);
        expectPaddedWithZeros (set);
    }
}

TEST (Scales, EveryCustomMaskGivesASortedSetOfItsBits)
{
    // Runs up to 0x1FFF so that bit 12 is also shown to drop out.
    for (int mask = 0; mask < 0x2000; ++mask)
    {
        const auto set = scaleFor (16, mask);

        // The root is always present, so even mask 0 gives a count of 1.
        ASSERT_GE (set.count, 1);
        ASSERT_LE (set.count, 12);
        ASSERT_EQ (set.pitchClasses[0], 0);

        for (int i = 1; i < set.count; ++i)
            ASSERT_LT (set.pitchClasses[i - 1], set.pitchClasses[i]) << "mask " << mask;

        // Bit 0 and bits above 11 are dropped and the root is forced on: 0x1002 gives (0x1002 &
        // 0xFFE) | 1 = 3, which is classes { 0, 1 }.
        ASSERT_EQ (maskOf (set), (mask & 0xFFE) | 1) << "mask " << mask;
    }
}
