// The per-block reading of the parameters: key state, key locking, macros, change caches.
#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

namespace
{
struct Prepared : ::testing::Test
{
    BrimvatAudioProcessor p;
    // prepareToPlay runs before any test body, so values that depend on the sample rate are
    // computed at 48000 Hz; for example, echo.delaySamples in the half-way rounding test.
    void SetUp() override { p.prepareToPlay (48000.0, 512); }
};

// Converts a MIDI note to equal-tempered frequency with note 69 at 440 Hz. For example, hz(81) =
// 440 · 2^(12/12) = 880 and hz(57) = 220.
float hz (float note) { return 440.0f * std::exp2 ((note - 69.0f) / 12.0f); }
} // namespace

using ParameterUpdate = Prepared;

// The cases run in order on one processor, so each update also switches away from the previous
// case's pitch mode.
TEST_F (ParameterUpdate, KeyStatePerPitchMode)
{
    struct Case
    {
        const char* what;
        int mode;
        bool keyGate;
        int lastPlayedKey;
        int gateMode;
        bool scaleKeyed, keyLocked;
        // A recordKey of -1 is what the Free and Key cases expect when the mode records no key.
        float keyNote, recordKey;
    };

    // "pitchRoot" index 24 is MIDI note 48.
    const Case cases[] = {
        { "Free", 0, true, 70, 0, false, false, 48.0f, -1.0f },
        { "Key", 1, true, 70, 0, true, false, 48.0f, -1.0f },
        { "Lock", 2, true, 70, 0, true, true, 48.0f, 48.0f },
        { "Play before any key", 3, true, -1, 2, false, true, 48.0f, 48.0f },
        { "Play after a key", 3, true, 70, 2, false, true, 70.0f, 70.0f },
        { "Play without key gate", 3, false, 62, 1, false, true, 62.0f, 62.0f },
    };

    for (const auto& c : cases)
    {
        setParam (p, ParamId::pitchMode, (float) c.mode);
        setParam (p, ParamId::keyGate, c.keyGate ? 1.0f : 0.0f);
        // A lastPlayedKey of -1 means no key has been played yet. In Play mode with a key, keyNote
        // follows that key (70) instead of the root (48).
        p.lastPlayedKey = c.lastPlayedKey;
        // heldKeyCount is reset to 3 before every update, so the final check shows whether this
        // update cleared it.
        p.heldKeyCount = 3;
        p.updateParameters();

        SCOPED_TRACE (c.what);
        EXPECT_EQ (p.pitchModeIndex, c.mode);
        EXPECT_EQ (p.gateMode, c.gateMode);
        EXPECT_EQ (p.scaleKeyed, c.scaleKeyed);
        EXPECT_EQ (p.keyLocked, c.keyLocked);
        EXPECT_EQ (p.rootNote, 48);
        EXPECT_EQ (p.keyNote, c.keyNote);
        EXPECT_EQ (p.captureBuffer.recordKey, c.recordKey);
        // Leaving Play mode forgets the held keys; Play keeps them.
        EXPECT_EQ (p.heldKeyCount, c.mode == 3 ? 3 : 0);
    }
}

TEST_F (ParameterUpdate, LockModeSnapsSettingsToTheKey)
{
    // Key note 57 (220 Hz): "pitchRoot" index 33.
    setParam (p, ParamId::pitchMode, 2.0f);
    setParam (p, ParamId::pitchRoot, 33.0f);

    // The read argument is generic, so each call can pass a lambda for a different member. Setting
    // the value, updating and reading happen in that order on every call.
    const auto check = [this] (const char* id, float value, auto read, float expected)
    {
        setParam (p, id, value);
        p.updateParameters();
        EXPECT_NEAR (read(), expected, 1e-3f) << id << " = " << value;
    };

    // 50/220 ≈ 0.23 still gives one key period (220 Hz). 700/220 ≈ 3.18 gives 3 periods, or 660
    // Hz.
    check (
        ParamId::ringFreq, 50.0f, [this] { return p.ringShift.ringFreq; }, 220.0f);
    check (
        ParamId::ringFreq, 700.0f, [this] { return p.ringShift.ringFreq; }, 660.0f);
    // 100/220 ≈ 0.45 gives 0. -350/220 ≈ -1.59 gives -2 periods, or -440 Hz.
    check (
        ParamId::shiftHz, 100.0f, [this] { return p.ringShift.shiftHz; }, 0.0f);
    check (
        ParamId::shiftHz, -350.0f, [this] { return p.ringShift.shiftHz; }, -440.0f);
    // The gear goes to a whole number, and ±0.3 still gives ±1 rather than 0.
    check (
        ParamId::spiroGear, 0.3f, [this] { return p.mathSettings.spiroGear; }, 1.0f);
    check (
        ParamId::spiroGear, -0.3f, [this] { return p.mathSettings.spiroGear; }, -1.0f);
    check (
        ParamId::spiroGear, 2.6f, [this] { return p.mathSettings.spiroGear; }, 3.0f);
    // The ratio goes to half steps: 1.3 becomes 1.5, and 0.25 becomes 0.5 rather than 0.
    check (
        ParamId::mathRatio, 1.3f, [this] { return p.mathSettings.ratio; }, 1.5f);
    check (
        ParamId::mathRatio, 0.25f, [this] { return p.mathSettings.ratio; }, 0.5f);
    // Lock: the key in the octave nearest "mathPitch".
    check (
        ParamId::mathPitch, 500.0f, [this] { return p.mathSettings.pitchHz; }, 440.0f);
    // 1000 Hz lands on 880, the key's octave nearest to it.
    check (
        ParamId::fmPitch, 1000.0f, [this] { return p.fmKeyHz; }, 880.0f);

    // Free mode leaves every one of them as set.
    setParam (p, ParamId::pitchMode, 0.0f);
    // pitchMode is now 0, so each check reads back exactly the value it set.
    check (
        ParamId::ringFreq, 50.0f, [this] { return p.ringShift.ringFreq; }, 50.0f);
    check (
        ParamId::spiroGear, 0.3f, [this] { return p.mathSettings.spiroGear; }, 0.3f);
    check (
        ParamId::mathRatio, 1.3f, [this] { return p.mathSettings.ratio; }, 1.3f);
    check (
        ParamId::mathPitch, 500.0f, [this] { return p.mathSettings.pitchHz; }, 500.0f);
}

TEST_F (ParameterUpdate, LockModeRoundsHalvesAwayFromZero)
{
    // Key note 57 (220 Hz). Each value sits exactly half way between two steps, where rounding
    // half away from zero and rounding half to even part: the higher magnitude must win.
    setParam (p, ParamId::pitchMode, 2.0f);
    setParam (p, ParamId::pitchRoot, 33.0f);

    // read is a plain function pointer. The lambdas below capture nothing, so they convert to it.
    struct Case
    {
        const char* id;
        float value;
        float (*read) (const BrimvatAudioProcessor&);
        float expected;
    };

    const auto ring = [] (const BrimvatAudioProcessor& q) { return q.ringShift.ringFreq; };
    const auto shift = [] (const BrimvatAudioProcessor& q) { return q.ringShift.shiftHz; };
    const auto ratio = [] (const BrimvatAudioProcessor& q) { return q.mathSettings.ratio; };
    const auto gear = [] (const BrimvatAudioProcessor& q) { return q.mathSettings.spiroGear; };

    const Case cases[] = {
        { ParamId::ringFreq, 550.0f, ring, 660.0f },   // 2.5 key periods -> 3
        { ParamId::ringFreq, 110.0f, ring, 220.0f },   // 0.5 -> 1
        { ParamId::shiftHz, 110.0f, shift, 220.0f },   // 0.5 -> 1
        { ParamId::shiftHz, -550.0f, shift, -660.0f }, // -2.5 -> -3
        { ParamId::mathRatio, 1.25f, ratio, 1.5f },    // 2.5 half steps -> 3
        { ParamId::mathRatio, 2.25f, ratio, 2.5f },    // 4.5 -> 5
        { ParamId::spiroGear, 0.5f, gear, 1.0f },      { ParamId::spiroGear, 2.5f, gear, 3.0f },
        { ParamId::spiroGear, -2.5f, gear, -3.0f },
    };

    for (const auto& c : cases)
    {
        // Stored as the engine reads it: the host's normalised round trip may miss the half.
        p.apvts.getRawParameterValue (c.id)->store (c.value);
        p.updateParameters();
        EXPECT_FLOAT_EQ (c.read (p), c.expected) << c.id << " = " << c.value;
    }

    // Key note 81 (880 Hz): 18.75 ms is 16.5 key periods, so the echo takes 17 of them.
    setParam (p, ParamId::pitchRoot, 57.0f);
    // 18.75 ms divided by the 880 Hz period (about 1.136 ms) is 16.5. That rounds to 17 periods:
    // 17/880 s · 48000 ≈ 927.27 samples.
    p.apvts.getRawParameterValue (ParamId::echoTime)->store (18.75f);
    p.updateParameters();
    EXPECT_NEAR (p.echo.delaySamples, 17.0f / 880.0f * 48000.0f, 1.0e-2f);
}

// In the waveguide column the cases fit (bright − 0.3) / 0.7, held at 0 below 0.3. The modal
// column is checked point by point and must match on both channels.
TEST_F (ParameterUpdate, ResonatorBrightnessAndBody)
{
    struct Case
    {
        float bright, modal, waveguide;
    };

    for (const auto& c : { Case { 0.1f, 0.55f, 0.0f }, Case { 0.3f, 0.55f, 0.0f }, Case { 0.5f, 0.65f, 0.2f / 0.7f },
                           Case { 0.9f, 0.9f, 0.6f / 0.7f }, Case { 1.0f, 1.0f, 1.0f } })
    {
        setParam (p, ParamId::modalBright, c.bright);
        p.updateParameters();
        EXPECT_NEAR (p.modalL.bright, c.modal, 1e-5f) << c.bright;
        EXPECT_NEAR (p.modalR.bright, c.modal, 1e-5f) << c.bright;
        EXPECT_NEAR (p.waveguides[0].bright, c.waveguide, 1e-5f) << c.bright;
    }

    // The Body macro triples the decay, within each resonator's own limit.
    setParam (p, ParamId::modalDecay, 1.0f);
    setParam (p, ParamId::macroBody, 1.0f);
    p.updateParameters();
    EXPECT_FLOAT_EQ (p.modalL.decay, 3.0f);
    EXPECT_FLOAT_EQ (p.waveguides[1].decay, 3.0f);
    setParam (p, ParamId::modalDecay, 3.0f);
    p.updateParameters();
    EXPECT_FLOAT_EQ (p.modalL.decay, 5.0f);
    EXPECT_FLOAT_EQ (p.waveguides[1].decay, 9.0f);
}

// At macro 0, every derived value equals its raw parameter. Each expectation at macro 1 is written
// as the value set plus the pull the test expects.
TEST_F (ParameterUpdate, MacrosAtZeroChangeNothingAndPullWhenRaised)
{
    setParam (p, ParamId::echoFeedback, 0.3f);
    setParam (p, ParamId::ringMix, 0.1f);
    setParam (p, ParamId::bounceMix, 0.2f);
    setParam (p, ParamId::asrDrive, 0.2f);
    setParam (p, ParamId::asrBits, 12.0f);
    setParam (p, ParamId::reverbDecay, 2.0f);
    setParam (p, ParamId::modalResonance, 0.5f);
    p.updateParameters();

    EXPECT_FLOAT_EQ (p.echo.feedback, rawParam (p, ParamId::echoFeedback));
    EXPECT_FLOAT_EQ (p.ringShift.ringMix, rawParam (p, ParamId::ringMix));
    EXPECT_FLOAT_EQ (p.bounce.mix, rawParam (p, ParamId::bounceMix));
    EXPECT_FLOAT_EQ (p.asr.drive, rawParam (p, ParamId::asrDrive));
    EXPECT_FLOAT_EQ (p.asr.bits, 12.0f);
    EXPECT_FLOAT_EQ (p.reverb.decaySeconds, 2.0f);
    EXPECT_FLOAT_EQ (p.modalResonanceSmoothed.getTargetValue(), rawParam (p, ParamId::modalResonance));

    // All three macros are raised together, so each expectation below assumes the others are also
    // at 1.
    for (auto* id : { ParamId::macroSpace, ParamId::macroGrit, ParamId::macroBody })
        setParam (p, id, 1.0f);
    p.updateParameters();

    EXPECT_NEAR (p.echo.feedback, 0.3f + 0.6f * 0.5f, 1e-4f);
    EXPECT_NEAR (p.ringShift.ringMix, 0.1f + 0.5f * 0.4f, 1e-4f);
    EXPECT_NEAR (p.bounce.mix, 0.2f + 0.6f * 0.3f, 1e-4f);
    EXPECT_NEAR (p.asr.drive, 0.2f + 0.8f * 0.8f, 1e-4f);
    // The bits are pulled 0.8 of the way from 12 toward 6, which gives 7.2.
    EXPECT_NEAR (p.asr.bits, 12.0f + 0.8f * (6.0f - 12.0f), 1e-4f);
    // 2 s of reverb decay becomes 8 s. Below, 10 s gives the cap of 20 s.
    EXPECT_FLOAT_EQ (p.reverb.decaySeconds, 8.0f);
    EXPECT_NEAR (p.modalResonanceSmoothed.getTargetValue(), 0.5f + 0.6f * 0.47f, 1e-4f);
    // An exact float comparison: the exponent must equal 8 − 6.8 as computed in float.
    EXPECT_EQ (p.echo.saturator.exponent, 8.0f - 6.8f);

    setParam (p, ParamId::reverbDecay, 10.0f);
    p.updateParameters();
    EXPECT_FLOAT_EQ (p.reverb.decaySeconds, 20.0f); // capped
}

TEST_F (ParameterUpdate, ChangeCachesRecomputeOnlyOnChange)
{
    p.updateParameters();
    const float gain0 = p.reverb.lineGains[0];
    const float feedback0 = rawParam (p, ParamId::feedbackGain);
    // gain0 must be positive because the later check divides by the old feedback and scales gain0.
    EXPECT_GT (gain0, 0.0f);

    // Unchanged inputs leave the derived values alone.
    p.reverb.lineGains[0] = 123.0f;
    p.limiter.threshold = 7.0f;
    p.updateParameters();
    EXPECT_EQ (p.reverb.lineGains[0], 123.0f);
    EXPECT_EQ (p.limiter.threshold, 7.0f);

    setParam (p, ParamId::feedbackGain, 0.5f);
    p.updateParameters();
    // The line gains scale in proportion to feedbackGain (gain0 · new / old). The limiter keeps
    // the 7.0 planted above because its own input did not change.
    EXPECT_NEAR (p.reverb.lineGains[0], gain0 * rawParam (p, ParamId::feedbackGain) / feedback0, 1e-5f);
    EXPECT_EQ (p.limiter.threshold, 7.0f);
}

TEST_F (ParameterUpdate, LimiterThresholdOfMinusOneDecibelIsApplied)
{
    // -1 dB is a real setting: it must not be mistaken for "not computed yet".
    BrimvatAudioProcessor q;
    // The threshold is set before prepareToPlay on a separate processor, so the very first
    // computation sees -1 dB.
    setParam (q, ParamId::limiterThreshold, -1.0f);
    ASSERT_EQ (rawParam (q, ParamId::limiterThreshold), -1.0f);
    q.prepareToPlay (48000.0, 512);
    q.updateParameters();
    // -1 dB is 10^(-1/20) ≈ 0.891. -24 dB, below, is 10^(-1.2) ≈ 0.0631.
    EXPECT_NEAR (q.limiter.threshold, std::pow (10.0f, -0.05f), 1e-6f);

    setParam (q, ParamId::limiterThreshold, -24.0f);
    q.updateParameters();
    EXPECT_NEAR (q.limiter.threshold, std::pow (10.0f, -1.2f), 1e-6f);
}

TEST_F (ParameterUpdate, ResonatorTypeChangeResetsEvenWhileOff)
{
    // The resonator is off throughout, and the type change must still reset its state.
    setParam (p, ParamId::resonatorOn, 0.0f);
    p.updateParameters();
    p.modalL.dcOut = 0.5f;
    p.modalL.dirty = false;
    // The type has not changed, so dcOut and dirty keep the values planted just before.
    p.updateParameters();
    EXPECT_EQ (p.modalL.dcOut, 0.5f); // no change, no reset

    setParam (p, ParamId::resonatorType, 2.0f);
    p.updateParameters();
    EXPECT_EQ (p.resonatorType, 2);
    EXPECT_EQ (p.modalL.dcOut, 0.0f);
    EXPECT_TRUE (p.modalL.dirty);
}

TEST_F (ParameterUpdate, PlayModeRetriggerJumpsTheResonatorRoot)
{
    setParam (p, ParamId::pitchMode, 3.0f);
    p.lastPlayedKey = 69;
    p.retrigger = true;
    // With retrigger set in Play mode, the root smoother jumps straight to hz(69) = 440 without
    // ramping.
    p.updateParameters();
    EXPECT_FLOAT_EQ (p.modalRootSmoothed.getCurrentValue(), 440.0f);
    EXPECT_FALSE (p.modalRootSmoothed.isSmoothing());
    EXPECT_TRUE (p.retrigger); // left for the source stage

    // Without a retrigger, moving to key 81 ramps toward 880 Hz instead of jumping.
    p.retrigger = false;
    p.lastPlayedKey = 81;
    p.updateParameters();
    EXPECT_TRUE (p.modalRootSmoothed.isSmoothing());
    EXPECT_FLOAT_EQ (p.modalRootSmoothed.getTargetValue(), hz (81.0f));
}
