#include <gtest/gtest.h>

#include "processor/dsp/Arpeggiator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int noteOnStatus = 0x90, noteOffStatus = 0x80, controllerStatus = 0xb0;
constexpr int keyChannel = 2; // host keys arrive here; the arpeggiator plays on 1

struct Out
{
    juce::int64 time; // absolute host frame
    int status, channel, note, value;
};

Arpeggiator::Settings runningSettings()
{
    Arpeggiator::Settings s;
    s.on = true;
    s.sync = false; // free-running, 120 bpm, 1/16: 6000 frames a step at 48 kHz
    return s;
}

Arpeggiator::HostTiming hostPlaying (double ppq, double bpm)
{
    Arpeggiator::HostTiming t;
    t.hasPosition = t.ppqValid = t.tempoValid = t.isPlaying = true;
    t.ppq = ppq;
    t.bpm = bpm;
    return t;
}

// Drives one arpeggiator the way the processor does, block by block, and keeps everything
// it sends with absolute frame times.
struct Rig
{
    explicit Rig (double sampleRate = 48000.0) { arp->prepare (sampleRate); }

    void key (juce::int64 time, int note, int velocity = 100)
    {
        input.push_back ({ time, juce::MidiMessage::noteOn (keyChannel, note, (juce::uint8) velocity), false });
    }

    void release (juce::int64 time, int note)
    {
        input.push_back ({ time, juce::MidiMessage::noteOff (keyChannel, note), false });
    }

    void controller (juce::int64 time, int number)
    {
        input.push_back ({ time, juce::MidiMessage::controllerEvent (keyChannel, number, 0), false });
    }

    void run (juce::int64 frames, int blockSize = 512)
    {
        for (juce::int64 done = 0; done < frames;)
        {
            const auto n = (int) std::min<juce::int64> (blockSize, frames - done);
            block (n);
            done += n;
        }
    }

    void block (int n)
    {
        juce::MidiBuffer in;

        // A zero-frame block takes the events at its start.
        for (auto& e : input)
        {
            if (! e.sent && e.time >= hostTime && (e.time < hostTime + n || e.time == hostTime))
            {
                in.addEvent (e.message, (int) (e.time - hostTime));
                e.sent = true;
            }
        }

        arp->process (in, n, settings, timing ? timing (hostTime) : Arpeggiator::HostTiming {});

        for (const auto m : arp->midiOut)
        {
            const auto* d = m.data;
            auto status = d[0] & 0xf0;

            if (status == noteOnStatus && d[2] == 0)
                status = noteOffStatus;

            out.push_back ({ hostTime + m.samplePosition, status, (d[0] & 0x0f) + 1, d[1], m.numBytes > 2 ? d[2] : 0 });
        }

        hostTime += n;
    }

    std::vector<Out> noteOns (juce::int64 from = 0) const
    {
        std::vector<Out> result;

        for (const auto& e : out)
            if (e.status == noteOnStatus && e.time >= from)
                result.push_back (e);

        return result;
    }

    std::vector<int> noteOnNotes() const
    {
        std::vector<int> notes;

        for (const auto& e : noteOns())
            notes.push_back (e.note);

        return notes;
    }

    std::vector<juce::int64> noteOnTimes() const
    {
        std::vector<juce::int64> times;

        for (const auto& e : noteOns())
            times.push_back (e.time);

        return times;
    }

    // Frames from the first note-on of `note` to the note-off that ends it; -1 if none does.
    juce::int64 firstNoteLength (int note) const
    {
        juce::int64 start = -1;

        for (const auto& e : out)
        {
            if (e.note != note)
                continue;

            if (e.status == noteOnStatus && start < 0)
                start = e.time;
            else if (e.status == noteOffStatus && start >= 0)
                return e.time - start;
        }

        return -1;
    }

    struct Timed
    {
        juce::int64 time;
        juce::MidiMessage message;
        bool sent = false;
    };

    std::unique_ptr<Arpeggiator> arp = std::make_unique<Arpeggiator>();
    Arpeggiator::Settings settings = runningSettings();
    std::function<Arpeggiator::HostTiming (juce::int64)> timing;
    std::vector<Timed> input;
    std::vector<Out> out;
    juce::int64 hostTime = 0;
};

// Follows the stream as a synth would (a note-off of a key ends it on any channel) and
// reports notes still sounding at the end and the longest note the arpeggiator played.
struct NoteTracker
{
    explicit NoteTracker (const std::vector<Out>& events)
    {
        std::array<juce::int64, 128> since;
        std::array<bool, 128> fromArp {};
        since.fill (-1);

        for (const auto& e : events)
        {
            if (e.status == noteOnStatus)
            {
                if (since[(size_t) e.note] < 0)
                    since[(size_t) e.note] = e.time;

                fromArp[(size_t) e.note] = e.channel == 1;
            }
            else if (e.status == noteOffStatus && since[(size_t) e.note] >= 0)
            {
                if (fromArp[(size_t) e.note])
                    longestArpNote = std::max (longestArpNote, e.time - since[(size_t) e.note]);

                since[(size_t) e.note] = -1;
            }
            else if (e.status == controllerStatus && (e.note == 120 || e.note == 123))
            {
                since.fill (-1); // all notes off, all sound off
            }
        }

        for (int n = 0; n < 128; ++n)
            if (since[(size_t) n] >= 0)
                hanging.push_back (n);
    }

    std::vector<int> hanging;
    juce::int64 longestArpNote = 0;
};

void setAllSteps (Arpeggiator& arp, float velocity, int ratchet, float chance)
{
    for (auto& step : arp.steps)
    {
        step.velocity.store (velocity);
        step.ratchet.store (ratchet);
        step.chance.store (chance);
    }
}

void holdDirectly (Arpeggiator& arp, std::vector<int> notes, int mode = 0)
{
    for (const auto note : notes)
        arp.held[(size_t) arp.heldCount++] = { note, 100, arp.nextOrder++ };

    arp.builtMode = mode;
    arp.builtOctaves = 1;
    arp.rebuildSequence();
}

/** How often a random session changes a setting before a block, where the sessions differ;
    0: never, with no draw taken. */
struct SessionOdds
{
    double mode, velocityMode, playHead;
};

/** A random session's changes before a block: the settings, the transport and the steps, in
    a fixed order of draws, so that a seed always gives the same session. */
template <typename Chance, typename Pick>
void changeSessionAtRandom (Chance& chance, Pick& pick, const SessionOdds& odds, Arpeggiator::Settings& s,
                            Arpeggiator& arp, bool& playing, bool& hasPlayHead)
{
    if (chance (0.01))
        s.on = ! s.on;
    if (chance (0.01))
        s.latch = ! s.latch;
    if (chance (odds.mode))
        s.mode = pick (0, 8);
    if (chance (0.02))
        s.octaves = pick (1, 4);
    if (chance (0.02))
        s.beatsPerStep = Arpeggiator::kArpRateBeats[(size_t) pick (5, 13)];
    if (chance (0.02))
        s.gate = (float) pick (5, 200) / 100.0f;
    if (chance (0.02))
        s.swing = (float) pick (0, 100) / 100.0f;
    if (odds.velocityMode > 0.0 && chance (odds.velocityMode))
        s.velocityMode = pick (0, 2);
    if (chance (0.01))
        s.sync = ! s.sync;
    if (chance (0.01))
        playing = ! playing;
    if (chance (odds.playHead))
        hasPlayHead = ! hasPlayHead;
    if (chance (0.05))
        arp.steps[(size_t) pick (0, 15)].ratchet.store (pick (1, 4));
    if (chance (0.05))
        arp.steps[(size_t) pick (0, 15)].chance.store ((float) pick (0, 4) / 4.0f);
    if (chance (0.02))
        arp.steps[(size_t) pick (0, 15)].on.store (chance (0.8));
}
} // namespace

//==============================================================================
TEST (ArpeggiatorSettings, ParameterValuesBecomeSettings)
{
    struct Case
    {
        const char* name;
        std::array<float, 14>
            values; // on, mode, rate, sync, tempo, octaves, gate, swing, length, lenVel, lenRatchet, lenChance, latch, velocity
        bool on, sync, latch;
        int mode, octaves, length, lenVel, velocityMode;
        double beatsPerStep, tempo;
        float gate, swing;
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // clang-format off
    const Case cases[] =
    {
        { "defaults",          { 0, 0, 9, 1, 120, 1, 0.6f, 0, 16, 0, 0, 0, 0, 0 },           false, true, false, 0, 1, 16, 0, 0, 0.25, 120.0, 0.6f, 0.0f },
        { "whole numbers cut", { 1, 2.9f, 2, 0, 97.5f, 3.7f, 1.5f, 0.3f, 7.9f, 3.2f, 0, 0, 1, 1.99f }, true, false, true, 2, 3, 7, 3, 1, 3.0, 97.5, 1.5f, 0.3f },
        { "switch at 0.5",     { 0.5f, 8, 11, 0.5f, 60, 4, 2, 1, 1, 16, 16, 16, 0.51f, 2 },  false, false, true, 8, 4, 1, 16, 2, 1.0 / 6.0, 60.0, 2.0f, 1.0f },
        { "1/4D and 1/32T",    { 1, 0, 4, 1, 120, 1, 0.6f, 0, 16, 0, 0, 0, 0, 0 },           true, true, false, 0, 1, 16, 0, 0, 1.5, 120.0, 0.6f, 0.0f },
        { "rate above list",   { 1, 0, 20, 1, 120, 1, 0.6f, 0, 16, 0, 0, 0, 0, 0 },          true, true, false, 0, 1, 16, 0, 0, 1.0 / 12.0, 120.0, 0.6f, 0.0f },
        { "rate below list",   { 1, 0, -3, 1, 120, 1, 0.6f, 0, 16, 0, 0, 0, 0, 0 },          true, true, false, 0, 1, 16, 0, 0, 4.0, 120.0, 0.6f, 0.0f },
        { "NaN keeps default", { nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan }, false, true, false, 0, 1, 16, 0, 0, 0.25, 120.0, 0.6f, 0.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& v = c.values;
        const auto s = Arpeggiator::makeSettings (v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                                                  v[11], v[12], v[13]);

        EXPECT_EQ (s.on, c.on);
        EXPECT_EQ (s.mode, c.mode);
        EXPECT_DOUBLE_EQ (s.beatsPerStep, c.beatsPerStep);
        EXPECT_EQ (s.sync, c.sync);
        EXPECT_DOUBLE_EQ (s.tempo, c.tempo);
        EXPECT_EQ (s.octaves, c.octaves);
        EXPECT_FLOAT_EQ (s.gate, c.gate);
        EXPECT_FLOAT_EQ (s.swing, c.swing);
        EXPECT_EQ (s.length, c.length);
        EXPECT_EQ (s.lenVel, c.lenVel);
        EXPECT_EQ (s.latch, c.latch);
        EXPECT_EQ (s.velocityMode, c.velocityMode);
    }

    // "1/32T" is the last choice.
    EXPECT_DOUBLE_EQ (Arpeggiator::makeSettings (1, 0, 13, 1, 120, 1, 0.6f, 0, 16, 0, 0, 0, 0, 0).beatsPerStep,
                      1.0 / 12.0);
}

//==============================================================================
TEST (ArpeggiatorSequence, EveryModeAndOctaveRangePlaysItsOrder)
{
    // Keys arrive G4, C4, E4 at the same frame unless a row says otherwise.
    const std::vector<int> gce { 67, 60, 64 };

    struct Case
    {
        const char* name;
        int mode, octaves;
        std::vector<int> keys, expected;
    };

    // clang-format off
    const Case cases[] =
    {
        { "Up",                      0, 1, gce, { 60, 64, 67, 60, 64, 67, 60 } },
        { "Down",                    1, 1, gce, { 67, 64, 60, 67, 64, 60, 67 } },
        { "Up/Down",                 2, 1, gce, { 60, 64, 67, 64, 60, 64, 67, 64 } },
        { "Down/Up",                 3, 1, gce, { 67, 64, 60, 64, 67, 64, 60, 64 } },
        { "Converge",                4, 1, gce, { 60, 67, 64, 60, 67, 64 } },
        { "Diverge",                 5, 1, gce, { 64, 67, 60, 64, 67, 60 } },
        { "As Played",               6, 1, gce, { 67, 60, 64, 67, 60, 64 } },
        { "Chord",                   8, 1, gce, { 67, 60, 64, 67, 60, 64 } },
        { "Up/Down two keys",        2, 1, { 64, 60 }, { 60, 64, 60, 64, 60 } },
        { "Up 2 octaves",            0, 2, gce, { 60, 64, 67, 72, 76, 79, 60 } },
        { "Up 3 octaves",            0, 3, gce, { 60, 64, 67, 72, 76, 79, 84, 88, 91, 60 } },
        { "Up 4 octaves",            0, 4, gce, { 60, 64, 67, 72, 76, 79, 84, 88, 91, 96, 100, 103, 60 } },
        { "Down 2 octaves",          1, 2, gce, { 79, 76, 72, 67, 64, 60, 79 } },
        { "Up/Down 2 octaves",       2, 2, gce, { 60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60 } },
        { "Converge 2 octaves",      4, 2, gce, { 60, 79, 64, 76, 67, 72, 60 } },
        { "Converge five notes",     4, 1, { 60, 62, 64, 65, 67 }, { 60, 67, 62, 65, 64, 60 } },
        { "Diverge five notes",      5, 1, { 60, 62, 64, 65, 67 }, { 64, 65, 62, 67, 60, 64 } },
        { "As Played 2 octaves",     6, 2, gce, { 67, 60, 64, 79, 72, 76, 67 } },
        { "Chord 3 octaves",         8, 3, gce, { 67, 60, 64, 79, 72, 76, 91, 84, 88, 67, 60, 64 } },
        { "no copy above 127",       0, 2, { 120 }, { 120, 120, 120 } },
        { "octaves above 4 count 4", 0, 7, { 60 }, { 60, 72, 84, 96, 60 } },
        { "octaves below 1 count 1", 0, 0, { 60, 64 }, { 60, 64, 60 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.settings.mode = c.mode;
        rig.settings.octaves = c.octaves;

        for (const auto note : c.keys)
            rig.key (0, note);

        rig.run ((juce::int64) c.expected.size() * 6000);

        auto played = rig.noteOnNotes();
        played.resize (std::min (played.size(), c.expected.size()));
        EXPECT_EQ (played, c.expected);
    }
}

// A key let go while the arpeggio runs: the order is built anew from the keys still held and
// the next step plays the entry at the position the sequence had reached, wrapped to the new
// length (one wrap per key released, in turn). Up/Down and Down/Up change length by two per
// note, so a position counted against the wrong length lands on another note.
TEST (ArpeggiatorSequence, ReleasedKeyLeavesTheUpDownOrdersAtTheirPosition)
{
    struct Case
    {
        const char* name;
        int mode, octaves;
        std::vector<int> keys;
        juce::int64 releaseAt; // steps every 6000 frames from 0
        std::vector<int> released, expected;
    };

    // clang-format off
    const Case cases[] =
    {
        // 60 64 67 71 67 64: after five steps the top goes; 60 64 67 64 from position 5 % 4.
        { "Up/Down, top on the way down",        2, 1, { 60, 64, 67, 71 }, 27000, { 71 },
          { 60, 64, 67, 71, 67,   64, 67, 64, 60, 64 } },
        // Released on the frame of step 2, which already plays 60 67 71 67 from position 2.
        { "Up/Down, inner key at a step's frame", 2, 1, { 60, 64, 67, 71 }, 12000, { 64 },
          { 60, 64,   71, 67, 60, 67, 71 } },
        // 7 % 6 = 1, then 1 % 4 = 1 (not 7 % 4 = 3).
        { "Up/Down, two keys at one frame",      2, 1, { 60, 62, 64, 65, 67 }, 39000, { 62, 65 },
          { 60, 62, 64, 65, 67, 65, 64,   64, 67, 64, 60, 64 } },
        { "Up/Down, down to two keys",           2, 1, { 60, 64, 67 }, 15000, { 64 },
          { 60, 64, 67,   67, 60, 67, 60 } },
        // Copies above 127 are never made: 100 110 120 112 122 leaves 100 120 112 (4 entries).
        { "Up/Down, two octaves near the top",   2, 2, { 100, 110, 120 }, 33000, { 110 },
          { 100, 110, 120, 112, 122, 112,   112, 120, 100, 120, 112 } },
        { "Down/Up, top on the way up",          3, 1, { 60, 64, 67, 71 }, 27000, { 71 },
          { 71, 67, 64, 60, 64,   64, 60, 64, 67, 64 } },
        { "Down/Up, two octaves",                3, 2, { 60, 64, 67 }, 45000, { 67 },
          { 79, 76, 72, 67, 64, 60, 64, 67,   64, 60, 64, 72, 76, 72 } },
        { "Down/Up, down to two keys",           3, 1, { 60, 64, 67 }, 9000, { 60 },
          { 67, 64,   67, 64, 67 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.settings.mode = c.mode;
        rig.settings.octaves = c.octaves;

        for (const auto note : c.keys)
            rig.key (0, note);

        for (const auto note : c.released)
            rig.release (c.releaseAt, note);

        rig.run ((juce::int64) c.expected.size() * 6000);

        auto played = rig.noteOnNotes();
        played.resize (std::min (played.size(), c.expected.size()));
        EXPECT_EQ (played, c.expected);
    }
}

TEST (ArpeggiatorSequence, HeldNotesArePublishedLowestFirst)
{
    Rig rig;

    for (const auto note : { 72, 48, 60, 55 })
        rig.key (0, note);

    rig.run (512);

    ASSERT_EQ (rig.arp->displayNoteCount.load(), 4);
    const int expected[] { 48, 55, 60, 72 };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.arp->displayNotes[(size_t) i].load(), expected[i]);

    // At most 16 are shown, the lowest ones.
    for (int note = 90; note < 110; ++note)
        rig.key (600, note);

    rig.run (512);
    EXPECT_EQ (rig.arp->heldCount, 24);
    EXPECT_EQ (rig.arp->displayNoteCount.load(), 16);
    EXPECT_EQ (rig.arp->displayNotes[15].load(), 101);
}

//==============================================================================
TEST (ArpeggiatorSteps, LanePositionsWrapForAnyStepNumber)
{
    struct Case
    {
        juce::int64 stepIndex;
        int length, lenVel, lenRatchet, lenChance;
        std::array<int, 4> expected; // STEP, VELOCITY, RATCHET, CHANCE
    };

    // clang-format off
    const Case cases[] =
    {
        { 0,   16, 0, 0, 0,   { 0, 0, 0, 0 } },
        { 17,  16, 3, 0, 0,   { 1, 2, 1, 1 } },
        { 47,  16, 3, 5, 0,   { 15, 2, 2, 15 } },
        { 48,  16, 3, 0, 0,   { 0, 0, 0, 0 } },     // lanes of 16 and 3 meet again after 48 steps
        { -1,  16, 3, 0, 0,   { 15, 2, 15, 15 } },  // negative step numbers (host time before zero)
        { -5,  4, 3, 20, -2,  { 3, 1, 11, 3 } },    // lane above 16 counts 16, below 1 follows the STEP lane
        { -17, 40, 0, 0, 0,   { 15, 15, 15, 15 } },
        { 7,   0, 0, 0, 0,    { 0, 0, 0, 0 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("step " + std::to_string (c.stepIndex));
        auto arp = std::make_unique<Arpeggiator>();
        arp->prepare (48000.0);
        holdDirectly (*arp, { 60 });

        auto s = runningSettings();
        s.length = c.length;
        s.lenVel = c.lenVel;
        s.lenRatchet = c.lenRatchet;
        s.lenChance = c.lenChance;
        arp->playStep (c.stepIndex, 0, s);

        for (size_t lane = 0; lane < 4; ++lane)
            EXPECT_EQ (arp->lanePos[lane].load(), c.expected[lane]) << "lane " << lane;
    }

    // Nothing held: nothing played and the lanes stay where they were.
    auto idle = std::make_unique<Arpeggiator>();
    idle->prepare (48000.0);
    idle->playStep (5, 0, runningSettings());
    EXPECT_EQ (idle->lanePos[0].load(), -1);
    EXPECT_FALSE (idle->pending[0].active);
}

TEST (ArpeggiatorSteps, RatchetsSplitTheStepEvenly)
{
    struct Case
    {
        double sampleRate;
        int ratchet;
        std::vector<juce::int64> onTimes;
        juce::int64 noteLength;
    };

    const Case cases[] = {
        { 48000.0, 1, { 0 }, 3600 },
        { 48000.0, 4, { 0, 1500, 3000, 4500 }, 900 },
        { 44100.0, 3, { 0, 1837, 3675 }, 1102 }, // a step of 5512.5 frames
        { 96000.0, 2, { 0, 6000 }, 3600 },
        { 48000.0, 9, { 0, 1500, 3000, 4500 }, 900 }, // more than 4 counts as 4
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.sampleRate) + " Hz, ratchet " + std::to_string (c.ratchet));
        Rig rig (c.sampleRate);
        setAllSteps (*rig.arp, 1.0f, c.ratchet, 1.0f);
        rig.key (0, 60);
        rig.run ((juce::int64) (c.sampleRate / 8.0)); // one step

        EXPECT_EQ (rig.noteOnTimes(), c.onTimes);

        // Each ratchet's note-off follows it before the next one starts.
        ASSERT_EQ (rig.out.size(), 2 * c.onTimes.size());

        for (size_t i = 0; i < rig.out.size(); i += 2)
        {
            EXPECT_EQ (rig.out[i + 1].status, noteOffStatus);
            EXPECT_EQ (rig.out[i + 1].time - rig.out[i].time, c.noteLength) << "ratchet at " << rig.out[i].time;
        }
    }
}

TEST (ArpeggiatorSteps, GateSetsTheNoteLengthWithAFiveMillisecondFloor)
{
    struct Case
    {
        float gate;
        int ratchet;
        juce::int64 length;
    };
    // clang-format off
    const Case cases[] =
    {
        { 0.6f,  1, 3600 },
        { 2.0f,  1, 12000 },    // longer than the step: the notes overlap
        { 3.0f,  1, 12000 },    // limited to 2
        { 0.05f, 1, 300 },
        { 0.01f, 1, 300 },      // limited to 0.05
        { 0.05f, 4, 240 },      // 75 frames would be shorter than 5 ms
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("gate " + std::to_string (c.gate) + ", ratchet " + std::to_string (c.ratchet));
        Rig rig;
        rig.settings.gate = c.gate;
        setAllSteps (*rig.arp, 1.0f, c.ratchet, 1.0f);
        rig.key (0, 60);
        rig.key (0, 64);
        rig.run (24000);

        EXPECT_EQ (rig.firstNoteLength (60), c.length);
    }
}

TEST (ArpeggiatorSteps, RetriggeredNoteEndsWhereItStartsAgain)
{
    Rig rig;
    rig.settings.gate = 2.0f; // each note would last two steps
    rig.key (0, 60);
    rig.run (13000);

    const std::vector<std::pair<juce::int64, int>> expected {
        { 0, noteOnStatus },      { 6000, noteOffStatus }, { 6000, noteOnStatus },
        { 12000, noteOffStatus }, { 12000, noteOnStatus },
    };

    ASSERT_EQ (rig.out.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (rig.out[i].time, expected[i].first) << "event " << i;
        EXPECT_EQ (rig.out[i].status, expected[i].second) << "event " << i;
    }
}

TEST (ArpeggiatorSteps, VelocityFollowsTheModeAndRoundsToEven)
{
    struct Case
    {
        const char* name;
        int mode;
        float lane;
        int played;
        int expected;
    };
    // clang-format off
    const Case cases[] =
    {
        { "pattern full",           0, 1.0f,  40,  127 },
        { "pattern accent 0.55",    0, 0.55f, 40,  70 },
        { "pattern half, tie",      0, 0.5f,  40,  64 },    // 63.5 goes to the even 64
        { "pattern zero is 1",      0, 0.0f,  40,  1 },
        { "played ignores lane",    1, 0.1f,  100, 100 },
        { "both",                   2, 0.5f,  100, 50 },
        { "both tie to even",       2, 0.5f,  5,   2 },     // 2.5 goes to 2, not 3
        { "both never 0",           2, 0.0f,  100, 1 },
        { "lane above 1 limited",   0, 1.7f,  40,  127 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.settings.velocityMode = c.mode;
        setAllSteps (*rig.arp, c.lane, 1, 1.0f);
        rig.key (0, 60, c.played);
        rig.run (512);

        const auto ons = rig.noteOns();
        ASSERT_EQ (ons.size(), 1u);
        EXPECT_EQ (ons[0].value, c.expected);
    }
}

TEST (ArpeggiatorSteps, StepsSwitchedOffStaySilentWithoutLosingTheirPlace)
{
    Rig rig;
    rig.arp->steps[1].on.store (false);
    rig.arp->steps[2].on.store (false);
    rig.key (0, 60);
    rig.key (0, 64);
    rig.key (0, 67);
    rig.run (6 * 6000);

    // Steps 0, 3, 4, 5 sound; the sequence resumes where it stopped.
    EXPECT_EQ (rig.noteOnTimes(), (std::vector<juce::int64> { 0, 18000, 24000, 30000 }));
    EXPECT_EQ (rig.noteOnNotes(), (std::vector<int> { 60, 64, 67, 60 }));
}

//==============================================================================
TEST (ArpeggiatorChance, RandomDrawsRepeatFromTheFixedSeed)
{
    // Random mode at chance 0.5: the chance draw comes first, a failed step draws no index.
    const std::vector<int> keys { 60, 64, 67 };
    const int numSteps = 64;

    std::mt19937 reference (42217u);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<int> expected;

    for (int i = 0; i < numSteps; ++i)
    {
        if (unit (reference) > 0.5f)
            continue;

        expected.push_back (keys[(size_t) std::uniform_int_distribution<int> (0, 2) (reference)]);
    }

    std::vector<int> results[2];

    for (auto& result : results)
    {
        Rig rig;
        rig.settings.mode = 7;
        setAllSteps (*rig.arp, 1.0f, 1, 0.5f);

        for (const auto note : keys)
            rig.key (0, note);

        rig.run (numSteps * 6000);
        result = rig.noteOnNotes();
    }

    EXPECT_EQ (results[0], expected);
    EXPECT_EQ (results[0], results[1]);
}

TEST (ArpeggiatorChance, ZeroPlaysNothingAndOneDrawsNothing)
{
    Rig never;
    setAllSteps (*never.arp, 1.0f, 1, 0.0f);
    never.key (0, 60);
    never.run (64 * 6000);
    EXPECT_TRUE (never.noteOns().empty());
    EXPECT_EQ (never.arp->lanePos[0].load(), 15); // the steps still ran

    Rig always;
    always.key (0, 60);
    always.run (64 * 6000);
    EXPECT_EQ (always.noteOns().size(), 64u);

    std::mt19937 untouched (42217u);
    EXPECT_EQ (always.arp->rng(), untouched());
}

//==============================================================================
TEST (ArpeggiatorClock, StepLengthFollowsRateTempoAndSampleRate)
{
    struct Case
    {
        double sampleRate;
        float rateChoice;
        float tempo;
        double stepSamples;
    };
    // clang-format off
    const Case cases[] =
    {
        { 48000.0, 9,  120.0f, 6000.0 },        // 1/16
        { 48000.0, 3,  120.0f, 24000.0 },       // 1/4
        { 48000.0, 8,  120.0f, 8000.0 },        // 1/8T
        { 48000.0, 10, 120.0f, 9000.0 },        // 1/16D
        { 44100.0, 9,  120.0f, 5512.5 },
        { 96000.0, 0,  240.0f, 96000.0 },       // 1/1
        { 48000.0, 13, 90.0f,  48000.0 * 60.0 / 90.0 / 12.0 },
        { 500.0,   13, 240.0f, 16.0 },          // never below 16 frames
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.sampleRate) + " Hz, rate " + std::to_string (c.rateChoice));
        Rig rig (c.sampleRate);
        rig.settings = Arpeggiator::makeSettings (1, 0, c.rateChoice, 0, c.tempo, 1, 0.6f, 0, 16, 0, 0, 0, 0, 0);
        rig.key (0, 60);
        rig.run ((juce::int64) (2.5 * c.stepSamples) + 1);

        EXPECT_NEAR (rig.arp->stepSamples, c.stepSamples, 1.0e-9);
        const auto times = rig.noteOnTimes();
        ASSERT_GE (times.size(), 2u);
        EXPECT_EQ (times[1] - times[0], (juce::int64) std::floor (c.stepSamples));
    }
}

TEST (ArpeggiatorClock, FirstKeyStartsTheFreeClockOnItsOwnFrame)
{
    Rig rig;
    rig.key (1000, 60);
    rig.release (4000, 60);
    rig.key (9000, 64); // a new phrase starts again
    rig.run (17000);

    EXPECT_EQ (rig.noteOnTimes(), (std::vector<juce::int64> { 1000, 9000, 15000 }));
}

TEST (ArpeggiatorClock, SwingDelaysOddStepsInBothClocks)
{
    struct Case
    {
        const char* name;
        bool synced;
        double startPpq;
        float swing;
        std::vector<juce::int64> onTimes;
    };

    // clang-format off
    const Case cases[] =
    {
        { "free, half swing",           false, 0.0,  0.5f,  { 0, 7500, 12000, 19500 } },
        { "free, full swing",           false, 0.0,  1.0f,  { 0, 9000, 12000, 21000 } },
        { "free, negative is straight", false, 0.0,  -0.5f, { 0, 6000, 12000, 18000 } },
        { "synced, half swing",         true,  0.0,  0.5f,  { 0, 7500, 12000, 19500 } },
        { "synced, negative is straight", true, 0.0, -0.5f, { 0, 6000, 12000, 18000 } },
        // Host time before zero: steps -4, -3, -2, -1, 0, 1; the odd negative ones swing too.
        { "synced, pre-roll",           true,  -1.0, 0.5f,  { 0, 7500, 12000, 19500, 24000, 31500 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.settings.swing = c.swing;
        rig.settings.sync = c.synced;

        if (c.synced)
            rig.timing = [start = c.startPpq] (juce::int64 t)
            { return hostPlaying (start + (double) t / 24000.0, 120.0); };

        // Blocks of 375 frames start on exact binary fractions of a beat.
        rig.key (0, 60);
        rig.run (c.onTimes.back() + 100, 375);

        EXPECT_EQ (rig.noteOnTimes(), c.onTimes);
    }
}

TEST (ArpeggiatorClock, HostTempoOnlyWithSyncAndAReportedTempo)
{
    struct Case
    {
        const char* name;
        bool sync, hasPosition, tempoValid;
        double hostBpm;
        double stepSamples;
    };

    // clang-format off
    const Case cases[] =
    {
        { "synced to the host",      true,  true,  true,  90.0,  8000.0 },
        { "sync off",                false, true,  true,  90.0,  6000.0 },
        { "no play head position",   true,  false, false, 90.0,  6000.0 },
        { "no tempo reported",       true,  true,  false, 90.0,  6000.0 },
        { "host tempo of 1",         true,  true,  true,  1.0,   6000.0 },
        { "host tempo not a number", true,  true,  true,  std::numeric_limits<double>::quiet_NaN(), 6000.0 },
        { "host tempo absurd",       true,  true,  true,  1.0e300, 72.0 },  // limited to 10000 bpm
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.settings.sync = c.sync;
        rig.timing = [c] (juce::int64)
        {
            Arpeggiator::HostTiming t;
            t.hasPosition = c.hasPosition;
            t.tempoValid = c.tempoValid;
            t.bpm = c.hostBpm;
            return t; // stopped: the free clock runs
        };

        rig.key (0, 60);
        rig.run (20000);

        EXPECT_DOUBLE_EQ (rig.arp->stepSamples, c.stepSamples);
        const auto times = rig.noteOnTimes();
        ASSERT_GE (times.size(), 2u);
        EXPECT_EQ (times[1] - times[0], (juce::int64) c.stepSamples);
    }
}

TEST (ArpeggiatorClock, KeyJustAfterASyncedStepCatchesIt)
{
    struct Case
    {
        const char* name;
        juce::int64 delay;
        int mode;
        std::vector<int> keys;
        std::vector<juce::int64> onTimes;
    };
    // clang-format off
    const Case cases[] =
    {
        { "just after",              100,  0, { 60 },     { 100, 6000 } },
        { "inside 15 %",             899,  0, { 60 },     { 899, 6000 } },
        { "at 15 %",                 900,  0, { 60 },     { 6000 } },
        { "mid-step",                3000, 0, { 60 },     { 6000 } },
        { "chord keys all caught",   200,  8, { 60, 64 }, { 200, 200, 6000, 6000 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.settings.sync = true;
        rig.settings.mode = c.mode;
        rig.timing = [] (juce::int64 t) { return hostPlaying ((double) t / 24000.0, 120.0); };

        for (const auto note : c.keys)
            rig.key (c.delay, note);

        rig.run (6100, 375);
        EXPECT_EQ (rig.noteOnTimes(), c.onTimes);
    }
}

//==============================================================================
TEST (ArpeggiatorSwitching, OffReleasesWhatItPlaysAndPassesKeysThrough)
{
    Rig rig;
    rig.settings.gate = 2.0f;
    setAllSteps (*rig.arp, 1.0f, 2, 1.0f); // note-ons at 0 and 3000 in the first step
    rig.key (0, 60);
    rig.run (2560);

    rig.settings.on = false;
    rig.key (2600, 62);
    rig.run (20000);

    // One note-on so far; its note-off comes at the first frame of the switching block, the
    // pending one at 3000 is dropped, and the host's key passes through unchanged.
    const auto ons = rig.noteOns();
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].time, 0);
    EXPECT_EQ (ons[1].time, 2600);
    EXPECT_EQ (ons[1].channel, keyChannel);
    EXPECT_EQ (ons[1].note, 62);

    ASSERT_GE (rig.out.size(), 2u);
    EXPECT_EQ (rig.out[1].status, noteOffStatus);
    EXPECT_EQ (rig.out[1].time, 2560);
    EXPECT_EQ (rig.out[1].note, 60);
    EXPECT_EQ (rig.arp->heldCount, 0);
    EXPECT_EQ (rig.arp->lanePos[0].load(), -1);
    EXPECT_EQ (rig.arp->displayNoteCount.load(), 0);
    EXPECT_EQ (NoteTracker (rig.out).hanging, std::vector<int> { 62 }); // only the key still down
}

TEST (ArpeggiatorSwitching, OnReleasesKeysThatPassedThroughWhileOff)
{
    Rig rig;
    rig.settings.on = false;
    rig.key (100, 62);
    rig.run (1024);

    // Once on, the key's own note-off would be taken by the arpeggiator.
    rig.settings.on = true;
    rig.release (5000, 62);
    rig.run (10000);

    ASSERT_GE (rig.out.size(), 2u);
    EXPECT_EQ (rig.out[1].status, noteOffStatus);
    EXPECT_EQ (rig.out[1].time, 1024);
    EXPECT_EQ (rig.out[1].channel, keyChannel);
    EXPECT_EQ (rig.out.size(), 2u);
    EXPECT_TRUE (NoteTracker (rig.out).hanging.empty());
}

TEST (ArpeggiatorSwitching, LatchKeepsReleasedKeysUntilANewChord)
{
    Rig rig;
    rig.settings.latch = true;
    rig.key (0, 60);
    rig.key (0, 64);
    rig.release (1000, 60);
    rig.release (1000, 64);
    rig.key (30000, 67); // first key after all were up: replaces the chord
    rig.release (31000, 67);
    rig.run (48000);

    EXPECT_EQ (rig.noteOnNotes(), (std::vector<int> { 60, 64, 60, 64, 60, 67, 67, 67 }));
    EXPECT_EQ (rig.arp->heldCount, 1);

    // Latch off with no key down: the held notes go, nothing more is played.
    rig.settings.latch = false;
    const auto before = rig.noteOns().size();
    rig.run (24000);
    EXPECT_EQ (rig.noteOns().size(), before);
    EXPECT_EQ (rig.arp->heldCount, 0);
    EXPECT_TRUE (NoteTracker (rig.out).hanging.empty());
}

TEST (ArpeggiatorSwitching, LatchOffWhileAKeyIsDownStopsWhenTheLastKeyLifts)
{
    Rig rig;
    rig.settings.latch = true;
    rig.key (0, 60);
    rig.key (0, 64);
    rig.release (1000, 60); // C stays held by the latch
    rig.run (2048);

    rig.settings.latch = false; // E is still down
    rig.release (10000, 64);
    rig.run (40000);

    EXPECT_EQ (rig.arp->heldCount, 0);
    EXPECT_TRUE (rig.noteOns (10000).empty());
    EXPECT_TRUE (NoteTracker (rig.out).hanging.empty());
}

TEST (ArpeggiatorSwitching, AllNotesOffAndAllSoundOffStopEverything)
{
    for (const int number : { 120, 123 })
    {
        SCOPED_TRACE ("controller " + std::to_string (number));
        Rig rig;
        rig.settings.gate = 2.0f;
        setAllSteps (*rig.arp, 1.0f, 2, 1.0f);
        rig.key (0, 60);
        rig.key (0, 64);
        rig.controller (2000, number);
        rig.run (30000);

        // The sounding note ends at the controller, which passes on after it; the pending
        // ratchet never starts and nothing plays afterwards.
        ASSERT_EQ (rig.out.size(), 3u);
        EXPECT_EQ (rig.out[0].status, noteOnStatus);
        EXPECT_EQ (rig.out[1].status, noteOffStatus);
        EXPECT_EQ (rig.out[1].time, 2000);
        EXPECT_EQ (rig.out[1].note, 60);
        EXPECT_EQ (rig.out[2].status, controllerStatus);
        EXPECT_EQ (rig.out[2].time, 2000);
        EXPECT_EQ (rig.out[2].note, number);
        EXPECT_EQ (rig.arp->heldCount, 0);
        EXPECT_EQ (rig.arp->keysDown, 0);
    }
}

TEST (ArpeggiatorSwitching, NoteMessagesAreTakenOtherMessagesPass)
{
    Rig rig;
    rig.input.push_back ({ 10, juce::MidiMessage::pitchWheel (keyChannel, 9000), false });
    rig.key (10, 60);
    rig.release (4000, 60);
    rig.run (4096);

    // The pitch wheel, then the step's note-on and note-off on channel 1; the keys stay inside.
    ASSERT_EQ (rig.out.size(), 3u);
    EXPECT_EQ (rig.out[0].status, 0xe0);
    EXPECT_EQ (rig.out[0].time, 10);

    for (size_t i = 1; i < 3; ++i)
        EXPECT_EQ (rig.out[i].channel, 1);

    EXPECT_EQ (rig.out[1].time, 10);
    EXPECT_EQ (rig.out[2].time, 3610);
}

// A host may send far more events in one block than midiOut has room for (a validator moving
// every emulated controller at once). The output never grows: later events are dropped, and
// releases have room of their own, so the flood leaves no note hanging or overlong.
TEST (ArpeggiatorSwitching, AFloodOfEventsStaysInTheReservationAndKeepsTheReleases)
{
    constexpr int floodEvents = 12000;
    constexpr juce::int64 floodStart = 3584; // the block holding the first step's gate end (3600)

    for (const bool on : { false, true })
    {
        Rig rig;
        rig.settings.on = on;
        const auto* storage = rig.arp->midiOut.data.begin();

        rig.key (0, 60);
        for (int i = 0; i < floodEvents; ++i)
            rig.controller (floodStart + i * 400 / floodEvents, 1);
        rig.release (floodStart + 450, 60); // after the flood, in the same block
        rig.run (8192);

        EXPECT_EQ (rig.arp->midiOut.data.begin(), storage) << on;

        // The controllers that went through are the first ones, in their order.
        std::vector<juce::int64> passed;
        for (const auto& e : rig.out)
            if (e.status == controllerStatus)
                passed.push_back (e.time);

        EXPECT_GT (passed.size(), 6000u) << on;
        EXPECT_LT (passed.size(), (size_t) floodEvents) << on;
        for (size_t i = 0; i < passed.size(); ++i)
            ASSERT_EQ (passed[i], floodStart + (juce::int64) i * 400 / floodEvents) << on << " " << i;

        const NoteTracker tracker (rig.out);
        EXPECT_TRUE (tracker.hanging.empty()) << on;
        EXPECT_EQ (rig.firstNoteLength (60), on ? 3600 : 450 + floodStart) << on;
    }
}

//==============================================================================
TEST (ArpeggiatorPending, FullTableNeverLeavesANoteOnWithoutItsNoteOff)
{
    struct Case
    {
        int freeSlots, ratchet, notesScheduled;
    };
    const Case cases[] = { { 0, 1, 0 }, { 1, 1, 0 }, { 2, 1, 1 }, { 5, 4, 2 }, { 8, 4, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.freeSlots) + " free, ratchet " + std::to_string (c.ratchet));
        auto arp = std::make_unique<Arpeggiator>();
        arp->prepare (48000.0);
        holdDirectly (*arp, { 60 });
        setAllSteps (*arp, 1.0f, c.ratchet, 1.0f);

        const auto taken = (int) arp->pending.size() - c.freeSlots;

        for (int i = 0; i < taken; ++i)
            arp->pending[(size_t) i] = { 1000000 + i, 100, 0, false, true };

        arp->playStep (0, 0, runningSettings());

        int ons = 0, offs = 0;

        for (const auto& p : arp->pending)
        {
            if (p.active && p.note == 60)
                (p.isNoteOn ? ons : offs) += 1;
        }

        EXPECT_EQ (ons, c.notesScheduled);
        EXPECT_EQ (offs, c.notesScheduled);
    }
}

TEST (ArpeggiatorPending, OverflowingChordLeavesNoNoteHanging)
{
    // 32 keys, four ratchets and notes two steps long need far more than 256 entries.
    Rig rig;
    rig.settings.mode = 8;
    rig.settings.gate = 2.0f;
    setAllSteps (*rig.arp, 1.0f, 4, 1.0f);

    for (int note = 40; note < 72; ++note)
        rig.key (0, note);

    rig.run (50000);
    rig.settings.on = false;
    rig.run (512);

    const NoteTracker tracker (rig.out);
    EXPECT_FALSE (rig.noteOns().empty());
    EXPECT_TRUE (tracker.hanging.empty());
    EXPECT_LE (tracker.longestArpNote, 3000); // the gate: twice a ratchet of 1500 frames
}

TEST (ArpeggiatorPending, EarlierRetriggerKeepsALaterRatchetsNoteOff)
{
    // A swung odd step with four ratchets reaches into the next step; the next step's
    // note-on must not take the note-off of a ratchet that starts after it.
    Rig rig;
    rig.settings.swing = 1.0f; // odd steps half a step late
    rig.settings.gate = 0.05f; // 300 frames, 240 for a ratchet
    for (size_t i = 1; i < rig.arp->steps.size(); i += 2)
        rig.arp->steps[i].ratchet.store (4);

    rig.key (0, 60);
    rig.run (8 * 6000);

    const NoteTracker tracker (rig.out);
    EXPECT_TRUE (tracker.hanging.empty());
    EXPECT_LE (tracker.longestArpNote, 300);
}

//==============================================================================
TEST (ArpeggiatorRobustness, ZeroFrameBlocksAndUnusableRates)
{
    {
        SCOPED_TRACE ("zero frames");
        Rig rig;
        rig.key (0, 60);
        rig.block (0);
        EXPECT_EQ (rig.arp->heldCount, 1);
        EXPECT_EQ (rig.arp->blockStart, 0);
        EXPECT_TRUE (rig.out.empty());

        rig.run (512);
        EXPECT_EQ (rig.noteOnTimes(), std::vector<juce::int64> { 0 });
    }

    for (const double rate :
         { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE ("sample rate " + std::to_string (rate));
        Rig rig (rate);
        rig.key (0, 60);
        rig.controller (100, 123);
        rig.key (200, 62);
        rig.timing = [] (juce::int64 t) { return hostPlaying ((double) t / 24000.0, 120.0); };
        rig.run (4096);
        rig.timing = nullptr;
        rig.run (4096);

        EXPECT_TRUE (rig.noteOns().empty()); // no clock without a rate
        ASSERT_EQ (rig.out.size(), 1u);
        EXPECT_EQ (rig.out[0].status, controllerStatus);
    }
}

TEST (ArpeggiatorRobustness, LongRandomRunLeavesNoNoteHanging)
{
    std::mt19937 random (20240607u);
    const auto chance = [&random] (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; };
    const auto pick = [&random] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

    Rig rig;
    const auto* storage = rig.arp->midiOut.data.begin();
    std::array<bool, 128> down {};
    double ppq = 0.0;
    bool playing = false, hasPlayHead = true;
    double longestStep = 0.0;

    for (int b = 0; b < 6000; ++b)
    {
        changeSessionAtRandom (chance, pick, { 0.02, 0.0, 0.005 }, rig.settings, *rig.arp, playing, hasPlayHead);

        const auto n = chance (0.02) ? 0 : pick (1, 700);

        // The host's events in time order, so that a key goes down before it comes up.
        std::vector<juce::int64> times ((size_t) pick (0, 3));

        for (auto& time : times)
            time = rig.hostTime + (n > 0 ? pick (0, n - 1) : 0);

        std::sort (times.begin(), times.end());

        for (const auto time : times)
        {
            const auto note = pick (48, 72);

            if (chance (0.01))
            {
                rig.controller (time, chance (0.5) ? 120 : 123);
                down.fill (false);
            }
            else if (down[(size_t) note])
            {
                rig.release (time, note);
                down[(size_t) note] = false;
            }
            else
            {
                rig.key (time, note, pick (1, 127));
                down[(size_t) note] = true;
            }
        }

        const auto blockPpq = ppq;
        rig.timing = [=] (juce::int64)
        {
            Arpeggiator::HostTiming t;
            t.hasPosition = hasPlayHead;
            t.ppqValid = t.tempoValid = hasPlayHead;
            t.isPlaying = playing;
            t.ppq = blockPpq;
            t.bpm = 140.0;
            return t;
        };

        rig.block (n);
        longestStep = std::max (longestStep, rig.arp->stepSamples);

        if (playing)
            ppq += n * 140.0 / (60.0 * 48000.0);
    }

    // The host lets go of its keys, then the arpeggiator is switched off.
    for (int note = 0; note < 128; ++note)
        if (down[(size_t) note])
            rig.release (rig.hostTime, note);

    rig.block (512);
    rig.settings.on = false;
    rig.block (512);

    const NoteTracker tracker (rig.out);
    EXPECT_GT (rig.noteOns().size(), 1000u);
    EXPECT_TRUE (tracker.hanging.empty());
    // A note lasts its gate (two steps at most); releasing the keys may let a retriggered
    // note run into the gate of the cancelled one.
    EXPECT_LE (tracker.longestArpNote, (juce::int64) (4.0 * longestStep) + 1);
    EXPECT_EQ (rig.arp->midiOut.data.begin(), storage); // stayed inside the reservation
}

//==============================================================================
namespace
{
bool sameBytes (const juce::MidiBuffer& a, const juce::MidiBuffer& b)
{
    return a.data.size() == b.data.size() && std::equal (a.data.begin(), a.data.end(), b.data.begin());
}
} // namespace

// Events that arrive in frame order go straight to the end of midiOut; an event that belongs
// before others (a scheduled note of the pattern) is inserted in its place. Either way midiOut
// must hold exactly what JUCE's ordered insert builds from the same events in the same order:
// the same bytes, frames and places, for every kind and length of message.
TEST (ArpeggiatorOutput, HoldsWhatJucesOrderedInsertBuilds)
{
    // Off: every complete event passes as it came, a crowd of every kind of message included.
    {
        Arpeggiator arp;
        arp.prepare (48000.0);

        juce::MidiBuffer in;
        const juce::uint8 sysex[] { 0xf0, 0x7d, 0x01, 0x02, 0x03, 0xf7 };
        const juce::uint8 shortNoteOn[] { 0x91, 0x40 }; // cut short: dropped
        const juce::uint8 clock[] { 0xf8 };
        for (int i = 0; i < 3000; ++i)
        {
            const int frame = i * 512 / 3000;
            switch (i % 9)
            {
                case 0:
                    in.addEvent (juce::MidiMessage::noteOn (1 + i % 16, i % 128, (juce::uint8) (1 + i % 127)), frame);
                    break;
                case 1: in.addEvent (juce::MidiMessage::noteOff (1 + i % 16, (i + 64) % 128), frame); break;
                case 2: in.addEvent (juce::MidiMessage::controllerEvent (1, i % 120, i % 128), frame); break;
                case 3: in.addEvent (juce::MidiMessage::programChange (2, i % 128), frame); break;
                case 4: in.addEvent (juce::MidiMessage::channelPressureChange (3, i % 128), frame); break;
                case 5: in.addEvent (juce::MidiMessage::pitchWheel (4, i % 16384), frame); break;
                case 6: in.addEvent (sysex, (int) sizeof (sysex), frame); break;
                case 7: in.addEvent (shortNoteOn, (int) sizeof (shortNoteOn), frame); break;
                default: in.addEvent (clock, (int) sizeof (clock), frame); break;
            }
        }
        in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 600); // past the block's end

        juce::MidiBuffer expected;
        for (const auto event : in)
            if (event.data[0] != 0x91 || event.numBytes >= 3)
                expected.addEvent (event.data, event.numBytes, event.samplePosition);

        arp.process (in, 512, {}, {});
        EXPECT_TRUE (sameBytes (arp.midiOut, expected));
        EXPECT_EQ (arp.midiOut.getNumEvents(), 3001 - 333);
    }

    // On: the controllers pass in frame order while the pattern's notes, merged at the end of
    // each block, land between them. The pattern alone (no controllers: they change nothing in
    // it) gives the notes and the order they were added in; inserted with JUCE's addEvent after
    // the block's controllers, they must give that block's midiOut.
    {
        Arpeggiator withControllers, notesOnly;
        withControllers.prepare (48000.0);
        notesOnly.prepare (48000.0);

        auto settings = runningSettings();
        settings.tempo = 300.0; // 1/32: 1200 frames a step, with ratchets below
        settings.beatsPerStep = 0.125;
        for (auto& step : withControllers.steps)
            step.ratchet.store (3);
        for (auto& step : notesOnly.steps)
            step.ratchet.store (3);

        for (int block = 0; block < 40; ++block)
        {
            juce::MidiBuffer keys, crowd;
            if (block == 0)
                for (const int note : { 60, 64, 67 })
                    keys.addEvent (juce::MidiMessage::noteOn (keyChannel, note, (juce::uint8) 100), 5);
            if (block == 30)
                keys.addEvent (juce::MidiMessage::noteOff (keyChannel, 64), 200);

            crowd = keys;
            for (int frame = 0; frame < 512; frame += 3)
                crowd.addEvent (juce::MidiMessage::controllerEvent (keyChannel, 1, frame % 128), frame);

            withControllers.process (crowd, 512, settings, {});
            notesOnly.process (keys, 512, settings, {});

            juce::MidiBuffer expected;
            for (const auto event : crowd)
                if ((event.data[0] & 0xf0) == 0xb0)
                    expected.addEvent (event.data, event.numBytes, event.samplePosition);
            for (const auto event : notesOnly.midiOut)
                expected.addEvent (event.data, event.numBytes, event.samplePosition);

            ASSERT_TRUE (sameBytes (withControllers.midiOut, expected)) << "block " << block;
            if (block == 2)
            {
                EXPECT_GT (notesOnly.midiOut.getNumEvents(), 0); // the pattern plays in this stretch
            }
        }
    }
}

//==============================================================================
namespace
{
struct Fnv1a
{
    std::uint64_t value = 14695981039346656037ull;

    void add (std::uint64_t x)
    {
        for (int i = 0; i < 8; ++i)
        {
            value ^= (x >> (8 * i)) & 0xff;
            value *= 1099511628211ull;
        }
    }
};
} // namespace

// Everything the arpeggiator sends and publishes over a long random session — crowded blocks
// of hundreds of keys, controllers, short and system messages, every mode, latch, chords of up
// to 40 keys, ratchets, chance, swing, both clocks, switching on and off — folded into one
// checksum. The figure was taken from the arpeggiator before its event path was made cheaper:
// any change to what comes out (an event, its frame, its place among others of its frame, a
// published note or lane position) changes it. A change meant to alter the output must say so
// and take the new figure.
TEST (ArpeggiatorOutput, LongCrowdedSessionSendsExactlyWhatItAlwaysSent)
{
    std::mt19937 random (7051977u);
    const auto chance = [&random] (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; };
    const auto pick = [&random] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

    auto arp = std::make_unique<Arpeggiator>();
    arp->prepare (48000.0);
    Arpeggiator::Settings s = runningSettings();
    std::array<bool, 128> down {};
    double ppq = 0.0;
    bool playing = false, hasPlayHead = false;
    Fnv1a hash;
    int noteOnsSent = 0;

    for (int b = 0; b < 4000; ++b)
    {
        changeSessionAtRandom (chance, pick, { 0.03, 0.02, 0.01 }, s, *arp, playing, hasPlayHead);

        const int n = chance (0.02) ? 0 : pick (1, 1024);
        const bool crowded = chance (0.1);
        const int count = crowded ? pick (50, 3000) : pick (0, 4);

        // The host's events in frame order.
        std::vector<int> frames ((size_t) count);
        for (auto& frame : frames)
            frame = n > 0 ? pick (0, n - 1) : 0;
        std::sort (frames.begin(), frames.end());

        juce::MidiBuffer in;
        for (const auto frame : frames)
        {
            const auto note = crowded ? pick (20, 110) : pick (48, 72);
            const auto channel = pick (1, 3);
            const auto kind = pick (0, 99);

            if (kind < 2)
            {
                in.addEvent (juce::MidiMessage::controllerEvent (channel, chance (0.5) ? 120 : 123, 0), frame);
                down.fill (false);
            }
            else if (kind < 12)
            {
                in.addEvent (juce::MidiMessage::controllerEvent (channel, pick (1, 100), pick (0, 127)), frame);
            }
            else if (kind < 14)
            {
                const juce::uint8 sysex[] { 0xf0, 0x7d, (juce::uint8) pick (0, 127), 0xf7 };
                in.addEvent (sysex, (int) sizeof (sysex), frame);
            }
            else if (kind < 15)
            {
                const juce::uint8 cut[] { 0x90, (juce::uint8) note }; // too short: dropped
                in.addEvent (cut, (int) sizeof (cut), frame);
            }
            else if (down[(size_t) note])
            {
                // A note-off, now and then as a note-on of velocity 0.
                in.addEvent (chance (0.2) ? juce::MidiMessage::noteOn (channel, note, (juce::uint8) 0)
                                          : juce::MidiMessage::noteOff (channel, note),
                             frame);
                down[(size_t) note] = false;
            }
            else
            {
                in.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) pick (1, 127)), frame);
                down[(size_t) note] = true;
            }
        }

        Arpeggiator::HostTiming timing;
        timing.hasPosition = hasPlayHead;
        timing.ppqValid = timing.tempoValid = hasPlayHead;
        timing.isPlaying = playing;
        timing.ppq = ppq;
        timing.bpm = 140.0;

        arp->process (in, n, s, timing);

        hash.add ((std::uint64_t) b);
        for (const auto event : arp->midiOut)
        {
            hash.add ((std::uint64_t) event.samplePosition);
            for (int i = 0; i < event.numBytes; ++i)
                hash.add (event.data[i]);
            noteOnsSent += ((event.data[0] & 0xf0) == 0x90 && event.numBytes > 2 && event.data[2] > 0) ? 1 : 0;
        }

        const auto shown = arp->displayNoteCount.load();
        hash.add ((std::uint64_t) shown);
        for (int i = 0; i < shown; ++i)
            hash.add ((std::uint64_t) arp->displayNotes[(size_t) i].load());
        for (const auto& lane : arp->lanePos)
            hash.add ((std::uint64_t) (std::int64_t) lane.load());

        if (playing)
            ppq += n * 140.0 / (60.0 * 48000.0);
    }

    EXPECT_GT (noteOnsSent, 20000);
    EXPECT_EQ (hash.value, 0x460d02dcfad5ef1bull) << std::hex << hash.value;
}
