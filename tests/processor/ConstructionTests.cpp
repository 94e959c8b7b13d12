/*
 * Checks that each DSP record starts in the state its constructor gives it, before any preparation
 * or processing. Each test builds fresh instances, on the heap where a record is large, reads
 * their public fields directly and compares them with fixed values. The generator tests check
 * repeatability in two ways: two instances must draw the same values, and a draw must match an
 * independent reference.
 */
#include "processor/dsp/Arpeggiator.h"
#include "processor/dsp/CircularAudioBuffer.h"
#include "processor/dsp/EchoFeedbackUnit.h"
#include "processor/dsp/ModalBank.h"
#include "processor/dsp/Scope.h"
#include "processor/dsp/Voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace
{
// Independent reference for the echo's generator: Park-Miller with multiplier 48271, by Schrage's method.
std::int32_t lehmerStep (std::int32_t state)
{
    // Schrage's constants are q = m / a and r = m % a: 48271 × 44488 = 2,147,480,248, which leaves
    // 3399 below m. With them, neither product can overflow a 32-bit int.
    constexpr std::int32_t a = 48271, m = 2147483647, q = 44488, r = 3399;
    auto next = a * (state % q) - r * (state / q);
    // A negative difference is wrapped by adding m, so any non-zero state maps into 1 .. m - 1.
    // For example, state 1 gives 48271 × 1 - 3399 × 0 = 48271.
    return next > 0 ? next : next + m;
}
} // namespace

//==============================================================================
TEST (ConstructionArpeggiator, StartingPatternAccentsEveryFourSteps)
{
    // Heap: the record holds a few kilobytes of tables.
    auto arp = std::make_unique<Arpeggiator>();
    // The pattern repeats every four steps, so step i expects accents[i % 4]; step 5, for
    // instance, expects 0.55.
    const float accents[] { 1.0f, 0.55f, 0.7f, 0.55f };

    // ASSERT rather than EXPECT, so a wrong step count ends the test before any per-step check
    // runs.
    ASSERT_EQ (arp->steps.size(), 16u);

    for (size_t i = 0; i < arp->steps.size(); ++i)
    {
        // Tags every failure inside the loop with the index of the step that failed.
        SCOPED_TRACE ("step " + std::to_string (i));
        const auto& step = arp->steps[i];
        EXPECT_TRUE (step.on.load());
        EXPECT_FLOAT_EQ (step.velocity.load(), accents[i % 4]);
        EXPECT_EQ (step.ratchet.load(), 1);
        EXPECT_FLOAT_EQ (step.chance.load(), 1.0f);
    }
}

TEST (ConstructionArpeggiator, IdleStateMeansNothingBuiltOrPlayed)
{
    auto arp = std::make_unique<Arpeggiator>();

    for (auto& pos : arp->lanePos)
        EXPECT_EQ (pos.load(), -1);

    // -1 forces the first block to build the sequence for whatever mode is set.
    EXPECT_EQ (arp->builtMode, -1);
    EXPECT_EQ (arp->builtOctaves, -1);
    EXPECT_EQ (arp->lastStepIndex, std::numeric_limits<juce::int64>::min());
    // The step length starts at 6000 samples before any tempo is applied.
    EXPECT_DOUBLE_EQ (arp->stepSamples, 6000.0);

    for (const auto& p : arp->pending)
        EXPECT_FALSE (p.active);
}

TEST (ConstructionArpeggiator, GeneratorIsFixedAcrossInstances)
{
    auto first = std::make_unique<Arpeggiator>();
    auto second = std::make_unique<Arpeggiator>();

    for (int i = 0; i < 8; ++i)
    {
        // Each instance draws from its own generator through its own distribution, so equal draws
        // show the seed does not vary between instances.
        const auto a = first->chanceDist (first->rng);
        const auto b = second->chanceDist (second->rng);
        EXPECT_EQ (a, b) << "draw " << i;
        EXPECT_GE (a, 0.0f);
        EXPECT_LT (a, 1.0f);
    }

    // Seeded with 42217, not left at the generator's default seed.
    auto fresh = std::make_unique<Arpeggiator>();
    // A third, untouched instance is used because the first two have already advanced their
    // generators.
    std::mt19937 expected (42217u);
    EXPECT_EQ (fresh->rng(), expected());
}

//==============================================================================
TEST (ConstructionEcho, GeneratorFollowsTheFixedLehmerSequence)
{
    EchoFeedbackUnit first, second;
    // The reference starts from 32343 and is stepped before each comparison, so draw i is compared
    // with the (i + 1)-th state.
    std::int32_t state = 32343;

    // The unit's own formula for a target, from the generator's new state.
    for (int i = 0; i < 16; ++i)
    {
        state = lehmerStep (state);
        // 4.65661287e-10 is about 2^-31, so (state - 1) × 2^-31 lies in [0, 1) and the target lies
        // in [-1, 1).
        const auto expected = -1.0f + 2.0f * ((float) (state - 1) * 4.65661287e-10f);
        const auto a = first.modDistribution (first.rng);
        const auto b = second.modDistribution (second.rng);

        // The two instances must agree exactly, while the comparison with the reference allows the
        // small float tolerance of EXPECT_FLOAT_EQ.
        EXPECT_EQ (a, b) << "draw " << i;
        EXPECT_FLOAT_EQ (a, expected) << "draw " << i;
    }
}

//==============================================================================
TEST (ConstructionModalBank, RandomRatioTableIsDeterministicAndSpread)
{
    auto first = std::make_unique<ModalBank>();
    auto second = std::make_unique<ModalBank>();
    const auto& ratios = first->randomRatios;

    EXPECT_EQ (ratios, second->randomRatios);
    EXPECT_EQ (ratios[0], 1.0f);

    // Each entry must be at least 6% above the one before it, so no two modes of the table crowd
    // together.
    for (size_t k = 1; k < ratios.size(); ++k)
        EXPECT_GE (ratios[k], 1.06f * ratios[k - 1]) << "entry " << k;

    // (k + 1)^1.32 x (0.7 .. 1.6) bounds every raw entry; the table ends near 143.45.
    EXPECT_LT (ratios.back(), 1.6f * std::pow (32.0f, 1.32f));

    struct Known
    {
        size_t index;
        float value;
    };
    // The tolerance is 0.1% of each value; entry 31, for example, must fall within ±0.143 of
    // 143.45.
    const Known known[] { { 1, 2.734f }, { 2, 5.946f }, { 3, 6.310f }, { 4, 9.369f }, { 31, 143.45f } };

    for (const auto& k : known)
        EXPECT_NEAR (ratios[k.index], k.value, k.value * 1.0e-3f) << "entry " << k.index;
}

TEST (ConstructionModalBank, ResetSilencesButKeepsTuning)
{
    auto bank = std::make_unique<ModalBank>();
    // 1 / tanh(1) is about 1.313, the factor that scales tanh(1) up to exactly 1.
    EXPECT_FLOAT_EQ (bank->driveNorm, 1.0f / std::tanh (1.0f));

    // Every field that reset might touch is moved off its default first, so each check afterwards
    // shows whether reset cleared the field or kept it.
    bank->targetRoot = 440.0f;
    bank->numModes = 12;
    bank->activeModes = 20;
    bank->dirty = false;
    bank->makeupGain = 5.0f;
    bank->inEnv = bank->outEnv = bank->dcIn = bank->dcOut = 0.3f;

    for (auto& mode : bank->modes)
    {
        mode.gain = mode.level = mode.s1 = mode.s2 = 0.5f;
        mode.a1 = -1.5f;
        mode.freq = 330.0f;
    }

    // Copied before the reset, so the table can be compared afterwards.
    const auto ratiosBefore = bank->randomRatios;
    bank->reset();

    // After reset, root takes the value of targetRoot, activeModes takes numModes, and the bank is
    // marked dirty.
    EXPECT_EQ (bank->root, 440.0f);
    EXPECT_EQ (bank->activeModes, 12);
    EXPECT_TRUE (bank->dirty);
    EXPECT_EQ (bank->makeupGain, 1.0f);
    EXPECT_EQ (bank->inEnv + bank->outEnv + bank->dcIn + bank->dcOut, 0.0f);
    EXPECT_EQ (bank->randomRatios, ratiosBefore);

    for (const auto& mode : bank->modes)
    {
        // Filter state and gains are cleared, while the coefficient a1 and the frequency set
        // earlier stay.
        EXPECT_EQ (mode.gain + mode.level + mode.s1 + mode.s2, 0.0f);
        EXPECT_EQ (mode.a1, -1.5f);
        EXPECT_EQ (mode.freq, 330.0f);
    }
}

//==============================================================================
TEST (ConstructionRecords, ScopeStartsSilentWithPlaceholderCoefficients)
{
    Scope scope;

    EXPECT_FLOAT_EQ (scope.rmsCoef, 0.001f);
    EXPECT_FLOAT_EQ (scope.peakDecay, 0.9999f);
    EXPECT_EQ (scope.writeIndex.load(), 0);
    EXPECT_EQ (scope.rms.load(), 0.0f);
    EXPECT_EQ (scope.peak.load(), 0.0f);

    for (auto v : scope.ring)
        EXPECT_EQ (v, 0.0f);
}

TEST (ConstructionRecords, CaptureBufferIsEmptyUntilPrepared)
{
    CircularAudioBuffer capture;

    // Until the buffer is prepared it holds no samples and its three maps are empty.
    EXPECT_EQ (capture.recordKey, -1.0f);
    EXPECT_EQ (capture.numChannels, 2);
    EXPECT_EQ (capture.length, 0);
    EXPECT_EQ (capture.writePos, 0);
    EXPECT_EQ (capture.filled, 0);
    EXPECT_EQ (capture.buffer.getNumSamples(), 0);
    EXPECT_TRUE (capture.keyMap.empty() && capture.pitchMap.empty() && capture.clarityMap.empty());
}

TEST (ConstructionRecords, VoiceDefaults)
{
    const Voice v;

    EXPECT_FALSE (v.active);
    EXPECT_EQ (v.state, 0);
    EXPECT_FALSE (v.stolen);
    EXPECT_FALSE (v.pitchLock);

    // The non-zero starting values; everything else of the voice starts at 0.
    struct Case
    {
        const char* name;
        double actual;
        double expected;
    };
    // Every field is widened to double, so a single loop can check the float, double and integer
    // fields alike; midiNote needs an explicit cast.
    const Case cases[] {
        { "rate", v.rate, 1.0 },
        { "gain", v.gain, 1.0 },
        { "sustain", v.sustain, 1.0 },
        { "lockNote", v.lockNote, 60.0 },
        { "lockScale", v.lockScale, 1.0 },
        { "lastKey", v.lastKey, -2.0 },
        { "lockFallbackRate", v.lockFallbackRate, 1.0 },
        { "baseRate", v.baseRate, 1.0 },
        { "note", v.note, 60.0 },
        { "crossfade", v.crossfade, 1.0 },
        { "midiNote", (double) v.midiNote, 0.0 },
        { "readPos", v.readPos, 0.0 },
        { "env", v.env, 0.0 },
        { "loopSize", v.loopSize, 0.0 },
        { "scrubPhase", v.scrubPhase, 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (c.actual, c.expected) << c.name;
}
