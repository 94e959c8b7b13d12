// Note-on, note-off and the release controllers: voice start, pitch choice, placement, stealing.
#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/** A draw u as the voices take it: one 32-bit value to float, times 2^-32 in single precision. */
float draw (std::mt19937& rng) { return (float) rng() * 0x1p-32f; }

/** A prepared processor with hand-made recorded material, so voices start without any source. */
struct NoteFixture : ::testing::Test
{
    BrimvatAudioProcessor p;

    void SetUp() override
    {
        p.prepareToPlay (48000.0, 512);
        p.voiceRng.seed (1234u);
        setParam (p, ParamId::macroChaos, 0.0f);
        setParam (p, ParamId::reverseProb, 0.0f);
        setParam (p, ParamId::pitchRandMin, 1.0f);
        setParam (p, ParamId::pitchRandMax, 1.0f);
        setParam (p, ParamId::scale, 1.0f); // Chromatic
        p.updateParameters();
    }

    /** Pretends `frames` frames were recorded, all at `value`, with the write head at writePos. */
    void record (int frames, int writePos, float value = 0.5f)
    {
        auto& c = p.captureBuffer;
        for (int ch = 0; ch < c.buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (c.buffer.getWritePointer (ch), value, c.length);
        c.filled = frames;
        c.writePos = writePos;
    }

    void noteOn (int key, int velocity = 100)
    {
        p.handleMidiMessage (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity));
    }

    void noteOff (int key) { p.handleMidiMessage (juce::MidiMessage::noteOff (1, key)); }

    /** Stores the value exactly as the engine reads it (the host's normalised round trip may not). */
    void setRaw (const char* id, float value) { p.apvts.getRawParameterValue (id)->store (value); }

    int playing() const
    {
        int n = 0;
        for (const auto& v : p.voices)
            n += v.state != 0 ? 1 : 0;
        return n;
    }

    void render (int frames)
    {
        juce::AudioBuffer<float> out (2, 512);
        while (frames > 0)
        {
            const int n = std::min (frames, 512);
            out.clear();
            p.renderVoices (out.getWritePointer (0), out.getWritePointer (1), n, 0);
            frames -= n;
        }
    }
};
} // namespace

TEST_F (NoteFixture, NothingStartsBeforeTheMinimumRecording)
{
    setParam (p, ParamId::stack, 4.0f);

    record (511, 511);
    noteOn (60);
    EXPECT_EQ (playing(), 0);

    record (512, 512);
    noteOn (60);
    EXPECT_EQ (playing(), 4);
}

TEST_F (NoteFixture, TooLittleRecordedStillStealsAtTheLimit)
{
    record (48000, 48000);
    setParam (p, ParamId::maxVoices, 1.0f);
    noteOn (60);
    ASSERT_EQ (p.voices[0].state, 1);

    record (100, 100);
    noteOn (62);
    EXPECT_EQ (p.voices[0].state, 4);
    EXPECT_TRUE (p.voices[0].stolen);
    EXPECT_EQ (playing(), 1) << "the steal happens, the new voice does not start";
}

TEST (NoteHandlingBlocks, StackStartsThatManyVoicesAndTheCountIsPublished)
{
    for (int stack = 1; stack <= 4; ++stack)
    {
        BrimvatAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        setParam (p, ParamId::stack, (float) stack);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        // Freshly prepared: nothing recorded yet, so the note starts nothing.
        renderBlock (p, 64, midi);
        EXPECT_EQ (p.activeVoiceCount.load(), 0) << "stack " << stack;

        p.captureBuffer.filled = 48000;
        p.captureBuffer.writePos = 48000;
        renderBlock (p, 64, midi);
        EXPECT_EQ (p.activeVoiceCount.load(), stack) << "stack " << stack;
    }
}

TEST_F (NoteFixture, PitchFollowsScaleRootAndPitchMode)
{
    struct Case
    {
        const char* what;
        int mode;      // 0 Free, 1 Key, 2 Lock, 3 Play
        int rootIndex; // 24 = C (root note 48), 26 = D
        int scale;     // 1 Chromatic, 5 Major
        int key;
        float recordedKey;
        float note;
        float rate;
        bool locked;
    };

    const auto st = [] (float semitones) { return std::exp2 (semitones / 12.0f); };

    // clang-format off
    const Case cases[] = {
        { "Free, key 60 plays as recorded",       0, 24, 1, 60, -1.0f, 60.0f, 1.0f, false },
        { "Free, key 72 an octave up",            0, 24, 1, 72, -1.0f, 72.0f, 2.0f, false },
        { "Free, key 48 an octave down",          0, 24, 1, 48, -1.0f, 48.0f, 0.5f, false },
        { "Free, scale built on the played key",  0, 24, 5, 61, -1.0f, 61.0f, st (1), false },
        { "Key, C# in C major falls to C",        1, 24, 5, 61, -1.0f, 60.0f, 1.0f, false },
        { "Key, D in C major stays",              1, 24, 5, 62, -1.0f, 62.0f, st (2), false },
        { "Key, C# in D major stays",             1, 26, 5, 61, -1.0f, 61.0f, st (1), false },
        { "Key, C in D major falls to B",         1, 26, 5, 60, -1.0f, 59.0f, st (-1), false },
        { "Lock, rate from the recorded key",     2, 24, 5, 64, 55.0f, 64.0f, st (9), true },
        { "Lock, C# in C major, recorded at C",   2, 24, 5, 61, 60.0f, 60.0f, 1.0f, true },
        { "Lock, no key recorded: plain rate",    2, 24, 5, 64, -1.0f, 64.0f, st (4), true },
        { "Play, scale built on the played key",  3, 24, 5, 61, 60.0f, 61.0f, st (1), true },
        { "Play, material in the played key",     3, 24, 1, 72, 72.0f, 72.0f, 1.0f, true },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p.prepareToPlay (48000.0, 512);
        record (48000, 48000);
        std::fill (p.captureBuffer.keyMap.begin(), p.captureBuffer.keyMap.end(), c.recordedKey);
        setParam (p, ParamId::pitchMode, (float) c.mode);
        setParam (p, ParamId::pitchRoot, (float) c.rootIndex);
        setParam (p, ParamId::scale, (float) c.scale);
        p.updateParameters();

        noteOn (c.key);

        const auto& v = p.voices[0];
        ASSERT_EQ (v.state, 1);
        EXPECT_EQ (v.midiNote, c.key);
        EXPECT_FLOAT_EQ (v.note, c.note);
        EXPECT_EQ (p.voiceNotes[0].load(), (int) c.note);
        EXPECT_NEAR (v.rate, c.rate, 1.0e-5f);
        EXPECT_EQ (v.pitchLock, c.locked);
        if (c.locked)
        {
            EXPECT_FLOAT_EQ (v.lastKey, c.recordedKey);
        }
    }
}

TEST_F (NoteFixture, NarrowScaleWidensUpwardAndRepeatsWhenStillShort)
{
    record (48000, 48000);
    setParam (p, ParamId::scale, 4.0f); // Octaves

    for (int stack : { 3, 4 })
    {
        SCOPED_TRACE (stack);
        for (auto& v : p.voices)
            v = Voice();
        setParam (p, ParamId::stack, (float) stack);
        noteOn (60);

        std::vector<float> notes;
        for (int k = 0; k < stack; ++k)
            notes.push_back (p.voices[(size_t) k].note);

        std::vector<float> sorted (notes.begin(), notes.begin() + 3);
        std::sort (sorted.begin(), sorted.end());
        EXPECT_EQ (sorted, (std::vector<float> { 60.0f, 72.0f, 84.0f }));
        if (stack == 4)
        {
            EXPECT_EQ (notes[3], notes[0]) << "the fourth voice repeats the first offset";
        }
    }
}

TEST_F (NoteFixture, FreeScaleDrawsFractionalPitchesInsideTheRange)
{
    record (48000, 48000);
    setParam (p, ParamId::scale, 0.0f);
    setParam (p, ParamId::pitchRandMin, std::exp2 (-3.0f / 12.0f));
    setParam (p, ParamId::pitchRandMax, std::exp2 (3.0f / 12.0f));
    setParam (p, ParamId::stack, 4.0f);
    noteOn (60);

    bool fractional = false;
    for (int k = 0; k < 4; ++k)
    {
        const float note = p.voices[(size_t) k].note;
        EXPECT_GE (note, 57.0f - 1.0e-4f);
        EXPECT_LT (note, 63.0f + 1.0e-4f);
        EXPECT_EQ (p.voiceNotes[(size_t) k].load(), (int) std::nearbyint (note));
        fractional = fractional || std::abs (note - std::round (note)) > 1.0e-3f;
    }
    EXPECT_TRUE (fractional);
}

TEST_F (NoteFixture, VelocitySetsTheReadDistanceBehindTheWriteHead)
{
    // Spread 0: the voice starts trunc (d0) frames behind the write head, d0 = minD + (1 - v)
    // (maxD - minD), with minD 256 (up to filled - 2 for a forward voice faster than real
    // time) and maxD = max (minD + 1, min (reach x fs, filled - 1)).
    setParam (p, ParamId::readSpread, 0.0f);
    const int len = p.captureBuffer.length;

    struct Case
    {
        const char* what;
        int filled, writePos, key, velocity;
        float reach;
        int distance;
    };
    const int far = 256 + (int) ((1.0 - 1.0 / 127.0) * (48000.0 - 256.0));
    // clang-format off
    const Case cases[] = {
        { "loud: the minimum distance",           len, 100000, 60, 127, 1.0f, 256 },
        { "soft: near the reach",                 len, 100000, 60, 1, 1.0f, far },
        { "loud, wrapping behind frame 0",        len, 100, 60, 127, 1.0f, 256 },
        { "soft, wrapping behind frame 0",        len, 100, 60, 1, 1.0f, far },
        { "velocity 20, a second's reach",        len, 100000, 60, 20, 1.0f, 40481 },   // d0 = 40481.26
        { "velocity 64, half a second's reach",   len, 100000, 60, 64, 0.5f, 12034 },   // d0 = 12034.52
        { "reach beyond the recording",           1000, 1000, 60, 1, 1.0f, 993 },       // maxD 999, d0 = 993.15
        { "just over the minimum recorded",       520, 520, 60, 1, 1.0f, 516 },         // maxD 519, d0 = 516.93
        { "fast voice on a short recording",      600, 600, 72, 127, 1.0f, 598 },       // minD = filled - 2
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (auto& v : p.voices)
            v = Voice();
        record (c.filled, c.writePos);
        setRaw (ParamId::readReach, c.reach);
        noteOn (c.key, c.velocity);
        EXPECT_EQ (p.voices[0].readPos, (double) (((c.writePos - c.distance) % len + len) % len));
        EXPECT_FLOAT_EQ (p.voices[0].gain, (float) c.velocity / 127.0f);
    }
}

TEST_F (NoteFixture, DrawsComeInTheirOrder)
{
    // With the scale Free the stack's pitch offsets are drawn first; then each voice draws its
    // direction, attack, decay and release times, start point and, looping, its scrub rate and
    // scrub phase. Each draw shows in one field, so two draws taken in another order show too.
    record (p.captureBuffer.length, 100000);
    setParam (p, ParamId::scale, 0.0f);
    setParam (p, ParamId::stack, 2.0f);
    setRaw (ParamId::pitchRandMin, 0.5f); // offsets in [-12, 0) semitones: never faster than recorded
    setRaw (ParamId::pitchRandMax, 1.0f);
    setRaw (ParamId::reverseProb, 0.5f);
    setRaw (ParamId::velTime, 0.0f);
    setRaw (ParamId::adsrAttackMin, 0.01f);
    setRaw (ParamId::adsrAttackMax, 0.05f);
    setRaw (ParamId::adsrDecayMin, 0.2f);
    setRaw (ParamId::adsrDecayMax, 0.6f);
    setRaw (ParamId::adsrReleaseMin, 1.0f);
    setRaw (ParamId::adsrReleaseMax, 3.0f);
    setRaw (ParamId::readSpread, 1.0f);
    setRaw (ParamId::readReach, 1.0f);
    setRaw (ParamId::loopSize, 10.0f);

    p.voiceRng.seed (99u);
    std::mt19937 rng (99u);
    noteOn (60, 1);

    const double fs = 48000.0;
    double offsets[2];
    for (auto& m : offsets)
        m = -12.0 + 12.0 * draw (rng);

    const double d0 = 256.0 + (1.0 - (double) (1.0f / 127.0f)) * (48000.0 - 256.0);
    for (size_t k = 0; k < 2; ++k)
    {
        SCOPED_TRACE (k);
        const auto& v = p.voices[k];
        const bool reverse = draw (rng) < 0.5f;
        const double attack = 0.01 + draw (rng) * 0.04;
        const double decay = 0.2 + draw (rng) * 0.4;
        const double release = 1.0 + draw (rng) * 2.0;
        const int distance = (int) (256.0 + draw (rng) * (d0 - 256.0));
        const double scrubInc = (0.05 + 0.35 * draw (rng)) / fs;
        const float scrubPhase = draw (rng);

        EXPECT_NEAR (v.note, 60.0 + offsets[k], 1.0e-4);
        EXPECT_EQ (v.rate < 0.0f, reverse);
        EXPECT_NEAR (std::abs (v.rate), std::exp2 (offsets[k] / 12.0), 1.0e-5);
        EXPECT_NEAR (v.attackCoef, 1.0 - std::exp (-6.9078 / (attack * fs)), 2.0e-7);
        EXPECT_NEAR (v.decayCoef, std::exp (-6.9078 / (decay * fs)), 2.0e-7);
        EXPECT_NEAR (v.releaseMul, std::exp (-6.9078 / (release * fs)), 2.0e-7);
        EXPECT_EQ (v.readPos, (double) (100000 - distance));
        EXPECT_NEAR (v.scrubInc, scrubInc, 1.0e-11);
        EXPECT_EQ (v.scrubPhase, scrubPhase);
    }
}

TEST_F (NoteFixture, NewVoiceTakesTheSlotItsRulesName)
{
    // First the lowest idle slot; else a releasing slot, a stolen one before one that is not,
    // then the quietest (the first of equals); else the oldest (the first of equals). At the
    // voice limit the oldest playing voice is stolen first, and so its slot is taken.
    record (p.captureBuffer.length, 100000);
    setParam (p, ParamId::maxVoices, 16.0f);

    struct Slot
    {
        int slot, state;
        float env;
        bool stolen;
        int age;
    };
    struct Case
    {
        const char* what;
        std::vector<Slot> changed;
        int expected;
    };
    const Case cases[] = {
        { "lowest idle slot", { { 5, 0, 0.0f, false, 0 }, { 9, 0, 0.0f, false, 0 } }, 5 },
        { "quietest stolen release, first of equals",
          { { 2, 4, 0.5f, true, 100 }, { 6, 4, 0.2f, true, 100 }, { 11, 4, 0.2f, true, 100 } },
          6 },
        { "a stolen release before a quieter one", { { 3, 4, 0.01f, false, 100 }, { 12, 4, 0.9f, true, 100 } }, 12 },
        { "quietest release when none was stolen",
          { { 0, 3, 1.0f, true, 100 },
            { 4, 4, 0.3f, false, 100 },
            { 7, 4, 0.1f, false, 100 },
            { 13, 4, 0.1f, false, 100 } },
          7 },
        { "at the limit the oldest is stolen and reused", { { 9, 3, 1.0f, false, 50000 } }, 9 },
    };

    const auto fill = [this] (int state, bool stolen)
    {
        for (int k = 0; k < 16; ++k)
        {
            auto& v = p.voices[(size_t) k];
            v = Voice();
            v.active = state != 0;
            v.state = state;
            v.env = 1.0f;
            v.stolen = stolen;
            v.age = 1000 + k;
            v.midiNote = 40;
        }
    };

    const auto takenSlot = [this]
    {
        noteOn (90);
        for (int k = 0; k < 16; ++k)
            if (p.voices[(size_t) k].midiNote == 90 && p.voices[(size_t) k].state == 1)
                return k;
        return -1;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fill (3, false);
        for (const auto& s : c.changed)
        {
            auto& v = p.voices[(size_t) s.slot];
            v.active = s.state != 0;
            v.state = s.state;
            v.env = s.env;
            v.stolen = s.stolen;
            v.age = s.age;
        }
        EXPECT_EQ (takenSlot(), c.expected);
    }

    // No slot idle or releasing, none counting towards the limit: the oldest, the first of equals.
    fill (3, true);
    p.voices[6].age = 9000;
    p.voices[14].age = 9000;
    EXPECT_EQ (takenSlot(), 6);
}

TEST_F (NoteFixture, FastForwardVoiceStartsFarEnoughBack)
{
    // Rate 2 gains one frame per sample on the write head during attack and decay.
    setParam (p, ParamId::readSpread, 0.0f);
    setParam (p, ParamId::adsrAttackMin, 0.001f);
    setParam (p, ParamId::adsrAttackMax, 0.001f);
    setParam (p, ParamId::adsrDecayMin, 0.01f);
    setParam (p, ParamId::adsrDecayMax, 0.01f);
    record (p.captureBuffer.length, 100000);
    noteOn (72, 127);

    const double distance = 100000.0 - p.voices[0].readPos;
    EXPECT_GE (distance, 256.0 + 0.011 * 48000.0 - 1.0);
    EXPECT_LE (distance, 256.0 + 0.017 * 48000.0);
}

TEST_F (NoteFixture, EnvelopeEndsHoldsOrIsCutByTheHoldLimit)
{
    record (p.captureBuffer.length, 100000);
    setParam (p, ParamId::adsrAttackMin, 0.001f);
    setParam (p, ParamId::adsrAttackMax, 0.002f);
    setParam (p, ParamId::adsrDecayMin, 0.01f);
    setParam (p, ParamId::adsrDecayMax, 0.02f);

    // Sustain 0 (the default): the decay ends the voice without any release.
    setParam (p, ParamId::adsrSustain, 0.0f);
    noteOn (60);
    bool released = false;
    for (int i = 0; i < 100 && p.voices[0].state != 0; ++i)
    {
        render (64);
        released = released || p.voices[0].state == 4 || p.voices[0].state == 3;
    }
    EXPECT_EQ (p.voices[0].state, 0);
    EXPECT_FALSE (p.voices[0].active);
    EXPECT_FALSE (released);

    // Sustain 1: attack straight to sustain, held until the note-off.
    setParam (p, ParamId::adsrSustain, 1.0f);
    noteOn (60);
    render (48000);
    EXPECT_EQ (p.voices[0].state, 3);
    EXPECT_FLOAT_EQ (p.voices[0].env, 1.0f);
    noteOff (60);
    EXPECT_EQ (p.voices[0].state, 4);
    render (48000);
    EXPECT_EQ (p.voices[0].state, 0);

    // Held past the hold limit (10 s of samples): released at exactly that age.
    noteOn (60);
    const int holdLimit = p.voices[0].holdLimit;
    EXPECT_EQ (holdLimit, 480000);
    render (holdLimit - 1);
    EXPECT_EQ (p.voices[0].state, 3);
    render (1);
    EXPECT_EQ (p.voices[0].state, 4);
}

TEST_F (NoteFixture, AgeLimitsBoundEveryVoice)
{
    record (p.captureBuffer.length, 100000);
    setParam (p, ParamId::adsrSustain, 1.0f);

    // An attack that would never finish is released at the first chunk after 15 s.
    noteOn (60);
    p.voices[0].attackCoef = 0.0f;
    render (720000);
    EXPECT_EQ (p.voices[0].state, 1);
    render (1);
    EXPECT_EQ (p.voices[0].state, 1);
    render (1);
    EXPECT_EQ (p.voices[0].state, 0) << "released at the chunk start, the silent release ends at once";

    // A release that never fades ends after 4 x holdLimit + 4096 samples.
    noteOn (60);
    noteOff (60);
    p.voices[0].env = 0.5f;
    p.voices[0].releaseMul = 1.0f;
    const int endAge = 4 * p.voices[0].holdLimit + 4096;
    render (endAge);
    EXPECT_EQ (p.voices[0].state, 4);
    render (1);
    EXPECT_EQ (p.voices[0].state, 0);
}

TEST_F (NoteFixture, VoiceLimitStealsTheOldest)
{
    record (p.captureBuffer.length, 100000);
    setParam (p, ParamId::adsrSustain, 1.0f);
    const float fastRelease = std::exp (-1.0f / (0.0015f * 48000.0f));

    // maxVoices 1: every note cuts the previous one short.
    setParam (p, ParamId::maxVoices, 1.0f);
    noteOn (60);
    render (32);
    noteOn (62);
    EXPECT_EQ (p.voices[0].state, 4);
    EXPECT_TRUE (p.voices[0].stolen);
    EXPECT_FLOAT_EQ (p.voices[0].releaseMul, fastRelease);
    EXPECT_EQ (p.voices[1].state, 1);
    EXPECT_EQ (p.voices[1].midiNote, 62);

    // A voice already cut short no longer counts: the next note steals the newer one.
    noteOn (64);
    EXPECT_EQ (p.voices[1].state, 4);
    EXPECT_TRUE (p.voices[1].stolen);
    EXPECT_EQ (p.voices[2].midiNote, 64);
    EXPECT_EQ (p.voices[2].state, 1);

    render (48 * 20);
    EXPECT_EQ (p.voices[0].state, 0) << "fast release done in about 14 ms";
    EXPECT_EQ (p.voices[1].state, 0);

    // maxVoices 16 with all 16 playing: the oldest slot is stolen and reused at once.
    for (auto& v : p.voices)
        v = Voice();
    setParam (p, ParamId::maxVoices, 16.0f);
    for (int k = 0; k < 16; ++k)
    {
        noteOn (40 + k);
        render (500); // every attack done, ages apart
    }
    ASSERT_EQ (playing(), 16);
    noteOn (90);
    EXPECT_EQ (p.voices[0].midiNote, 90);
    EXPECT_EQ (p.voices[0].state, 1);
    EXPECT_FALSE (p.voices[0].stolen);
    for (int k = 1; k < 16; ++k)
        EXPECT_EQ (p.voices[(size_t) k].state, 3) << "slot " << k;
}

TEST_F (NoteFixture, ReleaseControllersReleaseEverythingAndForgetPlayKeys)
{
    record (p.captureBuffer.length, 100000);
    setParam (p, ParamId::adsrSustain, 1.0f);
    setParam (p, ParamId::pitchMode, 3.0f); // Play
    p.updateParameters();

    for (const auto& controller : { juce::MidiMessage::allNotesOff (1), juce::MidiMessage::allSoundOff (1) })
    {
        SCOPED_TRACE (controller.getControllerNumber());
        for (auto& v : p.voices)
            v = Voice();
        noteOn (60);
        noteOn (64);
        noteOn (67);
        render (256);
        ASSERT_EQ (p.heldKeyCount, 3);

        p.handleMidiMessage (controller);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (p.voices[(size_t) k].state, 4);
        EXPECT_EQ (p.heldKeyCount, 0);
        EXPECT_EQ (p.lastPlayedKey, 67) << "the last key stays";
    }
}

TEST_F (NoteFixture, PlayModeKeyListFollowsTheNewestHeldKey)
{
    record (p.captureBuffer.length, 100000);
    setParam (p, ParamId::pitchMode, 3.0f);
    p.updateParameters();

    noteOn (60);
    EXPECT_TRUE (p.retrigger);
    noteOn (64);
    noteOn (60); // played again: moves to the newest place
    EXPECT_EQ (p.heldKeyCount, 2);
    EXPECT_EQ (p.lastPlayedKey, 60);

    p.keyChanged = false;
    noteOff (60);
    EXPECT_EQ (p.lastPlayedKey, 64);
    EXPECT_TRUE (p.keyChanged);

    p.keyChanged = false;
    noteOff (64);
    EXPECT_EQ (p.heldKeyCount, 0);
    EXPECT_EQ (p.lastPlayedKey, 64) << "releasing the last key keeps it";
    EXPECT_FALSE (p.keyChanged);
}

TEST_F (NoteFixture, LoopSettingsInFrames)
{
    record (p.captureBuffer.length, 100000);

    struct Case
    {
        const char* what;
        float loopMs;
        float reverse;
        double size;
        double crossfade;
        double phase;
    };
    // clang-format off
    const Case cases[] = {
        { "10 ms: 2 ms crossfade",                 10.0f, 0.0f, 480.0, 96.0, 0.0 },
        { "1 ms: a quarter of the loop",            1.0f, 0.0f, 48.0, 12.0, 0.0 },
        { "reverse starts at the window's end",    10.0f, 1.0f, 480.0, 96.0, 479.0 },
        { "off at 0.5 ms and below",                0.5f, 0.0f, 0.0, 1.0, 0.0 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (auto& v : p.voices)
            v = Voice();
        setParam (p, ParamId::loopSize, c.loopMs);
        setParam (p, ParamId::reverseProb, c.reverse);
        noteOn (60);

        const auto& v = p.voices[0];
        EXPECT_NEAR (v.loopSize, c.size, 1.0e-3);
        EXPECT_NEAR (v.loopLength, c.size, 1.0e-3);
        EXPECT_NEAR (v.crossfade, c.crossfade, 1.0e-3);
        EXPECT_NEAR (v.loopPhase, c.phase, 1.0e-3);
        if (c.size > 0.0)
        {
            EXPECT_EQ (v.loopStart, v.readPos);
        }
    }
}

TEST (NoteHandlingBlocks, EventsShorterThanTheirStatusNeedsAreDropped)
{
    // Channel messages missing data bytes: read as whole messages, their missing bytes would
    // come from whatever memory lies behind them. An all-sound-off without its value (B0 7B)
    // would release every voice; a note-on of one byte would start a voice with a made-up key.
    const std::vector<std::vector<juce::uint8>> shortEvents {
        { 0x90 },      { 0x90, 60 }, { 0x80 }, { 0x80, 64 }, { 0xb0 }, { 0xb0, 123 },
        { 0xb0, 120 }, { 0xa0, 60 }, { 0xe0 }, { 0xc0 },     { 0xd0 },
    };

    const auto isComplete = [] (const juce::MidiMessageMetadata& e)
    { return e.data[0] >= 0xf0 || e.numBytes >= juce::MidiMessage::getMessageLengthFromFirstByte (e.data[0]); };

    for (const bool arpOn : { false, true })
    {
        SCOPED_TRACE (arpOn ? "arpeggiator on" : "arpeggiator off");
        BrimvatAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        setParam (p, ParamId::stack, 1.0f);
        setParam (p, ParamId::arpOn, arpOn ? 1.0f : 0.0f);
        p.captureBuffer.filled = 48000;
        p.captureBuffer.writePos = 48000;

        // Alone, they start nothing.
        juce::MidiBuffer alone;
        for (size_t i = 0; i < shortEvents.size(); ++i)
            alone.addEvent (shortEvents[i].data(), (int) shortEvents[i].size(), (int) i);
        ASSERT_EQ (alone.getNumEvents(), (int) shortEvents.size()) << "the buffer keeps short events";
        renderBlock (p, 64, alone);
        EXPECT_EQ (p.activeVoiceCount.load(), 0);
        for (const auto event : p.arp.midiOut)
            EXPECT_TRUE (isComplete (event)) << juce::String::toHexString (event.data, event.numBytes);

        // Between whole events, the whole events still play: a note starts one voice and it
        // keeps sounding; a program change and a SysEx pass beside them as before.
        juce::MidiBuffer mixed;
        mixed.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
        for (size_t i = 0; i < shortEvents.size(); ++i)
            mixed.addEvent (shortEvents[i].data(), (int) shortEvents[i].size(), 1 + (int) i);
        mixed.addEvent (juce::MidiMessage::programChange (1, 3), 20);
        const juce::uint8 sysex[] { 0xf0, 0x7d, 0x01, 0xf7 };
        mixed.addEvent (sysex, 4, 21);
        const juce::uint8 clock[] { 0xf8 };
        mixed.addEvent (clock, 1, 22);
        renderBlock (p, 64, mixed);

        EXPECT_EQ (p.activeVoiceCount.load(), 1);
        for (const auto& v : p.voices)
            if (v.state != 0)
            {
                EXPECT_EQ (v.midiNote, 64);
                EXPECT_LT (v.state, 4) << "released";
            }
        int passed = 0;
        for (const auto event : p.arp.midiOut)
        {
            EXPECT_TRUE (isComplete (event)) << juce::String::toHexString (event.data, event.numBytes);
            passed += event.data[0] >= 0xf0 || (event.data[0] & 0xf0) == 0xc0 ? 1 : 0;
        }
        EXPECT_EQ (passed, 3) << "the program change, the SysEx and the clock";
    }
}
