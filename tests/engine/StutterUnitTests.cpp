// The stutter: grid boundaries and trigger counts, repeat counts, pitch and shrink per repeat,
// the crossfade envelope, the slice limit, preparation and the random draws.
#include <gtest/gtest.h>

#include "processor/dsp/StutterUnit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace
{
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

std::unique_ptr<StutterUnit> preparedUnit (double fs)
{
    auto unit = std::make_unique<StutterUnit>();
    unit->prepare (fs);
    return unit;
}

StutterUnit::Settings settingsFor (int rateChoice, float chance, int repeats, float pitch = 0.0f, float shrink = 0.0f)
{
    return StutterUnit::makeSettings ((float) rateChoice, chance, (float) repeats, pitch, shrink);
}

double samplesPerBeat (double fs, double bpm) { return fs * 60.0 / bpm; }

/** Number of grid boundaries that the samples 0 .. numSamples - 1 cross, starting at
        `startBeat`. Fails when a boundary lies within `margin` samples of a sample, where
        rounding could move it to the neighbouring sample and the count would hang on the last
        bit (the free grid sums its beat steps, so it needs the wider margin). */
int boundariesCrossed (double startBeat, double perBeat, double division, int numSamples, double margin)
{
    const double first = std::floor (startBeat / division);
    const double last = std::floor ((startBeat + (numSamples - 1) / perBeat) / division);

    for (double slot = first + 1.0; slot <= last; slot += 1.0)
    {
        const double at = (slot * division - startBeat) * perBeat;
        EXPECT_GT (std::abs (at - std::round (at)), margin) << "boundary " << slot << " falls on a sample";
    }

    return (int) (last - first);
}

/** Runs the unit over silence the way the block loop does: host blocks of 480 frames, each
        cut into chunks of 37, 200 and 243 frames, the host position given per block. */
void runHostBlocks (StutterUnit& unit, int numSamples, double startPpq, double bpm,
                    const StutterUnit::Settings& settings, std::mt19937& rng)
{
    constexpr int chunks[] = { 37, 200, 243 };
    std::vector<float> l (480), r (480);

    for (int blockStart = 0; blockStart < numSamples; blockStart += 480)
    {
        const int blockLength = std::min (480, numSamples - blockStart);
        const double hostPpq = startPpq < 0.0 ? -1.0 : startPpq + blockStart * bpm / (60.0 * unit.sampleRate);

        for (int pos = 0, c = 0; pos < blockLength; ++c)
        {
            const int n = std::min (chunks[c % 3], blockLength - pos);
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            unit.process (l.data() + pos, r.data() + pos, n, bpm, hostPpq, pos, settings, rng);
            pos += n;
        }
    }
}
} // namespace

TEST (StutterUnit, SettingsFromParameterValues)
{
    struct Case
    {
        float rateChoice, repeats;
        double division;
        int expectedRepeats;
    };

    // Choice and integer values are read nearest-even.
    // clang-format off
    const Case cases[] = {
        { 0.0f, 1.0f, 1.0, 1 },   { 1.0f, 4.0f, 0.5, 4 },      { 2.0f, 16.0f, 0.25, 16 },
        { 3.0f, 3.0f, 0.125, 3 }, { 4.0f, 2.5f, 0.0625, 2 },   { 2.5f, 3.5f, 0.25, 4 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto s = StutterUnit::makeSettings (c.rateChoice, 0.3f, c.repeats, -2.0f, 0.45f);
        EXPECT_EQ (s.division, c.division) << c.rateChoice;
        EXPECT_EQ (s.repeats, c.expectedRepeats) << c.repeats;
        EXPECT_EQ (s.chance, 0.3f);
        EXPECT_EQ (s.pitch, -2.0f);
        EXPECT_EQ (s.shrink, 0.45f);
    }
}

TEST (StutterUnit, ChanceOneTriggersAtEveryBoundaryAndChanceZeroNever)
{
    struct Case
    {
        const char* what;
        double fs, bpm;
        int rateChoice;
        double startPpq; // negative: no host position, the grid runs from the reset
        int numSamples;
    };

    // Slot lengths are not whole sample counts (4828.47, 30967.74, 524.17, 13008.85 samples).
    const Case cases[] = {
        { "44.1 kHz, 137 bpm, 1/16, host grid", 44100.0, 137.0, 2, 0.37, 200000 },
        { "48 kHz, 93 bpm, 1/4, free grid", 48000.0, 93.0, 0, -1.0, 300000 },
        { "96 kHz, 171.7 bpm, 1/64, host grid", 96000.0, 171.7, 4, 12.013, 200000 },
        { "44.1 kHz, 101.7 bpm, 1/8, free grid", 44100.0, 101.7, 1, -1.0, 150000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const double division = 1.0 / std::exp2 (c.rateChoice);
        const int expected = boundariesCrossed (std::max (c.startPpq, 0.0), samplesPerBeat (c.fs, c.bpm), division,
                                                c.numSamples, c.startPpq < 0.0 ? 1.0e-3 : 1.0e-6);
        ASSERT_GT (expected, 5);

        // One repeat of one slot ends before the next boundary, so every boundary is free.
        std::mt19937 rng (1);
        auto always = preparedUnit (c.fs);
        runHostBlocks (*always, c.numSamples, c.startPpq, c.bpm, settingsFor (c.rateChoice, 1.0f, 1), rng);
        EXPECT_EQ (always->triggerCount.load(), expected);

        auto never = preparedUnit (c.fs);
        runHostBlocks (*never, c.numSamples, c.startPpq, c.bpm, settingsFor (c.rateChoice, 0.0f, 1), rng);
        EXPECT_EQ (never->triggerCount.load(), 0);
    }
}

TEST (StutterUnit, ChunkStartFollowsTheHostTempo)
{
    struct Case
    {
        double bpm, ppq;
        int offset;
        double expected;
    };

    // Above 400 bpm the grid inside a chunk is limited, but a chunk starts where the host is.
    // clang-format off
    const Case cases[] = {
        { 120.0, 2.0, 4800, 2.2 },  { 500.0, 2.0, 4800, 2.0 + 4800.0 * 500.0 / (60.0 * 48000.0) },
        { 120.0, 0.0, 0, 0.0 },     { 120.0, -1.0, 4800, -1.0 },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_NEAR (StutterUnit::chunkPosition (c.bpm, c.ppq, c.offset, 48000.0), c.expected, 1.0e-12)
            << c.bpm << " bpm, " << c.ppq << ", " << c.offset;
}

TEST (StutterUnit, AJumpBackwardsIsABoundary)
{
    auto unit = preparedUnit (48000.0);
    std::mt19937 rng (2);
    std::vector<float> l (1000, 0.0f), r (1000, 0.0f);
    const auto settings = settingsFor (2, 1.0f, 1); // slots of 6000 samples at 120 bpm

    unit->process (l.data(), r.data(), 1000, 3.1, 120.0, settings, rng);
    EXPECT_EQ (unit->triggerCount.load(), 0); // the first sample only records its slot

    unit->process (l.data(), r.data(), 1000, 0.4, 120.0, settings, rng); // the host loops back
    EXPECT_EQ (unit->triggerCount.load(), 1);
}

TEST (StutterUnit, CrossfadeRampsLinearlyOverItsLength)
{
    struct Case
    {
        double fs;
        int crossfade;
    };

    // 1.5 ms, but never below 8 samples.
    const Case cases[] = { { 5000.0, 8 }, { 44100.0, 66 }, { 48000.0, 72 }, { 96000.0, 144 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fs);
        auto unit = preparedUnit (c.fs);
        ASSERT_EQ (unit->crossfadeLength, c.crossfade);

        // 137 bpm, quarter-beat slots; the host grid starts at beat 0, so the first boundary
        // falls on the first sample at or after one slot.
        const double slot = 0.25 * samplesPerBeat (c.fs, 137.0);
        const int boundary = (int) std::ceil (slot);
        ASSERT_GT (boundary - slot, 1.0e-6);
        const int repeatLength = (int) slot;
        ASSERT_GT (repeatLength, 2 * c.crossfade);

        // Ones up to the boundary, zeros from it on: the slice holds only ones, so the stutter's
        // output is the envelope times the wet gain.
        const int total = boundary + repeatLength + 4 * c.crossfade;
        std::vector<float> l ((size_t) total, 0.0f), r;
        std::fill (l.begin(), l.begin() + boundary, 1.0f);
        r = l;

        // Chance 1 up to the boundary, then 0 so that no second stutter follows.
        std::mt19937 rng (3);
        const int first = boundary + 1;
        unit->process (l.data(), r.data(), first, 137.0, 0.0, 0, settingsFor (2, 1.0f, 1), rng);
        unit->process (l.data() + first, r.data() + first, total - first, 137.0, 0.0, first, settingsFor (2, 0.0f, 1),
                       rng);
        ASSERT_EQ (unit->triggerCount.load(), 1);

        const float step = 1.0f / (float) c.crossfade;
        float wet = 0.0f;
        for (int i = 0; i < total; ++i)
        {
            float expected = 1.0f;
            if (i >= boundary)
            {
                const int j = i - boundary;
                float envelope = 0.0f;
                if (j < repeatLength)
                {
                    envelope = std::min (std::min ((float) j / (float) c.crossfade, 1.0f),
                                         (float) (repeatLength - j) / (float) c.crossfade);
                    wet = j < repeatLength - 1 ? std::min (wet + step, 1.0f) : std::max (wet - step, 0.0f);
                }
                else
                {
                    wet = std::max (wet - step, 0.0f);
                }
                expected = envelope * wet;
            }

            ASSERT_NEAR (l[(size_t) i], expected, 1.0e-5f) << "sample " << i;
            ASSERT_EQ (l[(size_t) i], r[(size_t) i]);
        }
    }
}

TEST (StutterUnit, RepeatCountsFollowTheSetting)
{
    struct Case
    {
        float repeats;
        int lowest, highest;
    };

    // clang-format off
    const Case cases[] = { { 1.0f, 1, 1 },  { 2.5f, 1, 2 },   { 3.0f, 2, 3 },
                           { 4.0f, 2, 4 },  { 16.0f, 8, 16 }, { 0.0f, 1, 1 }, { 40.0f, 8, 16 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.repeats);
        auto unit = preparedUnit (48000.0);
        std::mt19937 rng (4);
        const auto settings = StutterUnit::makeSettings (4.0f, 1.0f, c.repeats, 0.0f, 0.0f);

        // 400 bpm and 1/64-beat slots of 450 samples; one sample per call to see each start.
        std::set<int> seen;
        int started = 0, startedWith = 0;
        float l = 0.0f, r = 0.0f;
        while (started < 150)
        {
            const bool wasActive = unit->active;
            const int countBefore = unit->triggerCount.load();
            unit->process (&l, &r, 1, -1.0, 400.0, settings, rng);

            if (unit->triggerCount.load() != countBefore)
            {
                ++started;
                startedWith = unit->repeatsLeft;
                seen.insert (startedWith);
            }
            else if (wasActive && ! unit->active)
            {
                ASSERT_EQ (unit->repeatIndex, startedWith) << "repeats played";
            }
        }

        std::set<int> expected;
        for (int n = c.lowest; n <= c.highest; ++n)
            expected.insert (n);
        EXPECT_EQ (seen, expected);
    }
}

TEST (StutterUnit, EachRepeatTransposesAndShrinks)
{
    struct Case
    {
        float pitch, shrink;
    };
    // clang-format on

    const Case cases[] = { { 12.0f, 0.0f }, { -12.0f, 0.0f }, { 12.0f, 1.0f }, { 7.0f, 0.5f } };

    const double fs = 48000.0, bpm = 119.0;
    const double slice = 0.25 * samplesPerBeat (fs, bpm); // 6050.42 samples
    const int boundary = (int) std::ceil (slice);
    ASSERT_GT (boundary - slice, 1.0e-6);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "pitch " << c.pitch << ", shrink " << c.shrink);
        auto unit = preparedUnit (fs);
        const int fade = unit->crossfadeLength;
        std::mt19937 rng (5);
        const auto settings = settingsFor (2, 1.0f, 16, c.pitch, c.shrink);

        // A ramp that stays a ramp in the ring: each read shows where in the ring it came from.
        const int total = 110000; // the longest stutter, 16 whole slices, ends before this
        ASSERT_LT (total, (int) unit->ringL.size());
        std::vector<float> out ((size_t) total);
        std::vector<int> repeatStarts;
        std::vector<float> rates;
        bool ended = false;

        for (int i = 0; i < total; ++i)
        {
            float l = (float) i * 1.0e-5f, r = l;
            const int indexBefore = unit->repeatIndex;
            const bool wasActive = unit->active;
            unit->process (&l, &r, 1, bpm, 0.0, i, settings, rng); // host block from beat 0
            out[(size_t) i] = l;

            if (unit->active && (! wasActive || unit->repeatIndex != indexBefore))
            {
                repeatStarts.push_back (! wasActive ? i : i + 1);
                rates.push_back (unit->rate);
            }
            if (wasActive && ! unit->active)
            {
                repeatStarts.push_back (i + 1);
                ended = true;
                break;
            }
        }

        ASSERT_TRUE (ended);
        ASSERT_EQ (unit->triggerCount.load(), 1);
        ASSERT_GE (repeatStarts.size(), 9u); // 8 to 16 repeats and the end
        ASSERT_EQ (repeatStarts[0], boundary);

        for (size_t k = 0; k + 1 < repeatStarts.size(); ++k)
        {
            SCOPED_TRACE (testing::Message() << "repeat " << k);
            const auto expectedLength =
                std::max ((int) (slice * std::pow (1.0 - 0.5 * c.shrink, (double) k)), 2 * fade);
            const float rate = std::exp2 ((float) k * c.pitch / 12.0f);
            EXPECT_EQ (repeatStarts[k + 1] - repeatStarts[k], expectedLength);
            EXPECT_FLOAT_EQ (rates[k], rate);

            // Past both fades the output is the slice read at the repeat's rate, wrapping
            // inside the whole slice.
            if (k >= 4)
                continue;
            const double sliceStart = boundary - slice;
            for (int m = (k == 0 ? 2 * fade : fade); m < expectedLength - fade; ++m)
            {
                const double position = sliceStart + std::fmod (m * (double) rate, slice);
                ASSERT_NEAR (out[(size_t) (repeatStarts[k] + m)], position * 1.0e-5, 1.0e-6) << "offset " << m;
            }
        }
    }
}

TEST (StutterUnit, SlowTempoLimitsTheSliceToTheRing)
{
    struct Case
    {
        double fs, bpm;
        int rateChoice;
        double expectedSlice;
    };

    const Case cases[] = {
        { 48000.0, 20.0, 0, 120004.0 - 8.0 }, // a 3 s beat against a ring of 2.5 s + 4 samples
        { 48000.0, 10.0, 0, 120004.0 - 8.0 }, // limited to 20 bpm
        { 44100.0, 20.0, 1, 66150.0 },        // half a beat fits
        { 48000.0, 1000.0, 0, 7200.0 },       // limited to 400 bpm
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fs << " Hz, " << c.bpm << " bpm");
        auto unit = preparedUnit (c.fs);
        std::mt19937 rng (6);
        const double division = 1.0 / std::exp2 (c.rateChoice);
        const auto settings = settingsFor (c.rateChoice, 1.0f, 1);

        // Start just before a boundary so the first one comes within the chunk.
        std::vector<float> l (4000, 0.1f), r (4000, 0.1f);
        unit->process (l.data(), r.data(), 4000, division * 0.999, c.bpm, settings, rng);

        ASSERT_EQ (unit->triggerCount.load(), 1);
        EXPECT_NEAR (unit->sliceLength, c.expectedSlice, 1.0e-6);
        EXPECT_EQ (unit->repeatLength, (int) c.expectedSlice);
    }
}

TEST (StutterUnit, PrepareKeepsTheTriggerCountAndClearsTheRest)
{
    auto unit = preparedUnit (48000.0);
    std::mt19937 rng (7);
    runHostBlocks (*unit, 40000, 0.1, 120.0, settingsFor (2, 1.0f, 4, 3.0f, 0.5f), rng);
    const int count = unit->triggerCount.load();
    ASSERT_GT (count, 0);

    for (int pass = 0; pass < 2; ++pass)
    {
        unit->prepare (96000.0);
        EXPECT_EQ (unit->triggerCount.load(), count);
        EXPECT_EQ (unit->ringL.size(), 240004u);
        EXPECT_EQ (unit->ringR.size(), 240004u);
        EXPECT_EQ (std::count (unit->ringL.begin(), unit->ringL.end(), 0.0f), 240004);
        EXPECT_EQ (std::count (unit->ringR.begin(), unit->ringR.end(), 0.0f), 240004);
        EXPECT_EQ (unit->crossfadeLength, 144);
        EXPECT_EQ (unit->sampleRate, 96000.0);
        EXPECT_EQ (unit->writePos, 0);
        EXPECT_EQ (unit->lastSlot, -1);
        EXPECT_FALSE (unit->active);
        EXPECT_EQ (unit->wet, 0.0f);
        EXPECT_EQ (unit->freeBeatPos, 0.0);
    }

    // After the reset the first sample only records its slot.
    float l = 0.0f, r = 0.0f;
    unit->process (&l, &r, 1, 7.9, 120.0, settingsFor (2, 1.0f, 4), rng);
    EXPECT_EQ (unit->triggerCount.load(), count);
}

TEST (StutterUnit, TheTopRandomDrawsStayInRange)
{
    // A 32-bit output times 2^-32 rounds to exactly 1 in single precision for the top 128
    // outputs. These seeds put such an output first (the chance test) or second (the repeat count).
    constexpr unsigned topFirst = 14784396u, topSecond = 2180022u;
    {
        std::mt19937 probe (topFirst);
        ASSERT_GE (probe(), 0xFFFFFF80u);
        std::mt19937 probe2 (topSecond);
        probe2();
        ASSERT_GE (probe2(), 0xFFFFFF80u);
    }

    const auto startAtBoundary = [] (StutterUnit& unit, const StutterUnit::Settings& settings, unsigned seed)
    {
        std::mt19937 rng (seed);
        float l = 0.0f, r = 0.0f;
        unit.process (&l, &r, 1, 0.2, 120.0, settings, rng); // records slot 0, draws nothing
        unit.process (&l, &r, 1, 0.3, 120.0, settings, rng); // slot 1: the boundary
    };

    auto unit = preparedUnit (48000.0);
    startAtBoundary (*unit, settingsFor (2, 1.0f, 1), topFirst);
    EXPECT_EQ (unit->triggerCount.load(), 1) << "chance 1 must always trigger";

    for (const int repeats : { 1, 3, 16 })
    {
        auto u = preparedUnit (48000.0);
        startAtBoundary (*u, settingsFor (2, 1.0f, repeats), topSecond);
        ASSERT_EQ (u->triggerCount.load(), 1);
        EXPECT_EQ (u->repeatsLeft, repeats) << "the top draw gives the largest count";
    }
}

TEST (StutterUnit, NonFiniteInputNeverLeaves)
{
    auto unit = preparedUnit (44100.0);
    std::mt19937 rng (8);
    const int total = 30000;
    std::vector<float> l ((size_t) total), r ((size_t) total);
    for (int i = 0; i < total; ++i)
    {
        l[(size_t) i] = std::sin (0.01f * (float) i);
        r[(size_t) i] = l[(size_t) i];
    }
    for (int i = 100; i < total; i += 997)
    {
        l[(size_t) i] = notANumber;
        r[(size_t) i] = (i % 2) ? infinity : -infinity;
    }

    unit->process (l.data(), r.data(), total, 0.0, 140.0, settingsFor (3, 1.0f, 8, 5.0f, 0.3f), rng);

    EXPECT_GT (unit->triggerCount.load(), 0);
    for (int i = 0; i < total; ++i)
        ASSERT_TRUE (std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i])) << i;

    // A non-finite host grid falls back to the free grid instead of an undefined slot.
    float a = 0.5f, b = 0.5f;
    unit->process (&a, &b, 1, (double) notANumber, (double) notANumber, settingsFor (3, 1.0f, 8), rng);
    EXPECT_TRUE (std::isfinite (a) && std::isfinite (b));
}
