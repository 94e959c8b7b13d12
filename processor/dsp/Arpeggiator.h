// Arpeggiator: step pattern, held notes, sequence and scheduled notes; audio thread only, except the pattern (message thread writes atomically) and the published lane positions and held notes (read with atomic loads).
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <limits>
#include <random>

// One step of the 16-step pattern; atomic because the editor writes while the audio thread reads.
struct ArpStep
{
    std::atomic<bool> on { true };
    std::atomic<float> velocity { 0.8f };     // 0..1
    std::atomic<int> ratchet { 1 };           // 1..4
    std::atomic<float> chance { 1.0f };       // 0..1
};

class Arpeggiator
{
public:
    struct Held
    {
        int note = 0;
        int velocity = 0;
        int order = 0;                          // arrival number; later keys have larger numbers
    };

    struct PendingNote
    {
        juce::int64 time = 0;                   // absolute sample on the arpeggiator's clock
        int note = 0;
        int velocity = 0;                       // 0 for a note-off
        bool isNoteOn = false;
        bool active = false;                    // false = free slot
    };

    // The arpeggiator parameters of one block, with the values they have before the parameters are copied in.
    struct Settings
    {
        bool on = false;
        int mode = 0;                           // 0 Up .. 8 Chord
        double beatsPerStep = 0.25;
        bool sync = true;
        double tempo = 120.0;
        int octaves = 1;
        float gate = 0.6f;
        float swing = 0.0f;
        int length = 16;
        int lenVel = 0;                         // 0 = as long as length
        int lenRatchet = 0;
        int lenChance = 0;
        bool latch = false;
        int velocityMode = 0;                   // 0 Pattern, 1 Played, 2 Both
    };

    static constexpr int numSteps = 16;

    /** Stores the starting pattern: accents 1.0, 0.55, 0.7, 0.55 repeating, every step on. */
    Arpeggiator();

    std::array<ArpStep, numSteps> steps;
    std::array<std::atomic<int>, 4> lanePos { { { -1 }, { -1 }, { -1 }, { -1 } } };  // STEP, VELOCITY, RATCHET, CHANCE; -1 = idle
    std::atomic<int> displayNoteCount { 0 };
    std::array<std::atomic<int>, 16> displayNotes {};

    double sampleRate = 48000.0;
    juce::int64 blockStart = 0;
    double stepSamples = 6000.0;
    juce::MidiBuffer midiOut;
    std::array<Held, 32> held {};
    int heldCount = 0;
    int keysDown = 0;
    int nextOrder = 0;
    std::array<Held, 128> sequence {};
    int seqCount = 0;
    int seqPos = 0;
    int chordOctave = 0;
    int builtMode = -1;                         // -1: no sequence built yet
    int builtOctaves = -1;
    bool latched = false, wasOn = false, wasSynced = false;
    juce::int64 lastStepIndex = std::numeric_limits<juce::int64>::min();   // none yet
    juce::int64 lastStepTime = 0;
    bool catchPending = false;
    juce::int64 catchStepIndex = 0, catchTime = 0;
    juce::int64 stepCounter = 0;
    double nextStepTime = 0.0;
    std::array<PendingNote, 256> pending {};

    // Fixed seed: chance draws and Random-mode choices repeat identically from construction on.
    std::mt19937 rng { 42217u };
    std::uniform_real_distribution<float> chanceDist { 0.0f, 1.0f };
};

static_assert (sizeof (Arpeggiator::Held) == 12, "Held is three ints");
static_assert (sizeof (Arpeggiator::PendingNote) == 24, "PendingNote is one int64, two ints and two flags");
