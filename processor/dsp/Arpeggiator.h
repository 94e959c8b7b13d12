// Arpeggiator: step pattern, held notes, sequence, clock and scheduled notes; audio thread only, except the pattern (message thread writes atomically) and the published lane positions and held notes (read with atomic loads).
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
    std::atomic<float> velocity { 0.8f }; // 0..1
    std::atomic<int> ratchet { 1 };       // 1..4
    std::atomic<float> chance { 1.0f };   // 0..1
};

/**
    Rewrites the notes of a MIDI stream into a step sequence.

    Per host block the processor calls, on the audio thread and before it hands any MIDI
    to the voices:

        const auto settings = Arpeggiator::makeSettings (...);   // the 14 "arp..." parameter values
        arp.process (hostMidi, numSamples, settings, timing);      // timing: the play head's position
        // then read the block's MIDI from arp.midiOut

    prepare() runs on the preparing thread while no audio callback runs; everything else
    runs on the audio thread and never allocates or locks: midiOut never grows past the
    storage prepare() reserves (see reservedMidiEvents). Events that would not fit are
    dropped, later ones first, and events that end notes have room of their own, so that
    no voice is left hanging by a flood of other events.
*/
class Arpeggiator
{
public:
    struct Held
    {
        int note = 0;
        int velocity = 0;
        int order = 0; // arrival number; later keys have larger numbers
    };

    struct PendingNote
    {
        juce::int64 time = 0; // absolute sample on the arpeggiator's clock
        int note = 0;
        int velocity = 0; // 0 for a note-off
        bool isNoteOn = false;
        bool active = false; // false = free slot
    };

    // The arpeggiator parameters of one block, with the values they have before the parameters are copied in.
    struct Settings
    {
        bool on = false;
        int mode = 0; // 0 Up .. 8 Chord
        double beatsPerStep = 0.25;
        bool sync = true;
        double tempo = 120.0;
        int octaves = 1;
        float gate = 0.6f;
        float swing = 0.0f;
        int length = 16;
        int lenVel = 0; // 0 = as long as length
        int lenRatchet = 0;
        int lenChance = 0;
        bool latch = false;
        int velocityMode = 0; // 0 Pattern, 1 Played, 2 Both
    };

    /** What the host's play head said at the start of the block. */
    struct HostTiming
    {
        bool hasPosition = false; // a play head exists and returned a position
        bool ppqValid = false;
        bool tempoValid = false;
        bool isPlaying = false;
        double ppq = 0.0; // quarter notes at the block start
        double bpm = 0.0;
    };

    static constexpr int numSteps = 16;

    // Quarter-note beats per step for each "arpRate" choice: 1/1, 1/2, 1/2D, 1/4, 1/4D, 1/4T,
    // 1/8, 1/8D, 1/8T, 1/16, 1/16D, 1/16T, 1/32, 1/32T.
    static constexpr std::array<double, 14> kArpRateBeats { 4.0,       2.0,       3.0,   1.0,       1.5,
                                                            2.0 / 3.0, 0.5,       0.75,  1.0 / 3.0, 0.25,
                                                            0.375,     1.0 / 6.0, 0.125, 1.0 / 12.0 };

    /** Stores the starting pattern: accents 1.0, 0.55, 0.7, 0.55 repeating, every step on. */
    Arpeggiator();

    /** Settings from the plain values of "arpOn", "arpMode", "arpRate", "arpSync", "arpTempo",
        "arpOctaves", "arpGate", "arpSwing", "arpLength", "arpLenVel", "arpLenRatchet",
        "arpLenChance", "arpLatch" and "arpVelocity" (choice index, whole number, 0/1 or value
        in its unit). Whole numbers are truncated, switches are on above 0.5, the rate becomes
        beats per step; a non-finite value keeps the field's default. */
    static Settings makeSettings (float on, float mode, float rate, float sync, float tempo, float octaves, float gate,
                                  float swing, float length, float lenVel, float lenRatchet, float lenChance,
                                  float latch, float velocity) noexcept;

    /** Sets the rate (a rate that is not above 0 stops the clock), reserves the MIDI storage and resets. */
    void prepare (double newSampleRate);

    /** Forgets held keys, sequence, clock position and every scheduled note without sending anything. */
    void reset() noexcept;

    /** Builds midiOut for one block of numSamples frames from the host's MIDI; see the class comment. */
    void process (const juce::MidiBuffer& input, int numSamples, const Settings& settings,
                  const HostTiming& timing) noexcept;

    /** Rebuilds the played order from the held keys for builtMode and builtOctaves, and publishes the held notes. */
    void rebuildSequence() noexcept;

    /** Plays clock step stepIndex starting at absolute sample stepTime; needs stepSamples and sampleRate. */
    void playStep (juce::int64 stepIndex, juce::int64 stepTime, const Settings& settings) noexcept;

    std::array<ArpStep, numSteps> steps;
    std::array<std::atomic<int>, 4> lanePos {
        { { -1 }, { -1 }, { -1 }, { -1 } }
    }; // STEP, VELOCITY, RATCHET, CHANCE; -1 = idle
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
    bool sequenceStale = false; // held keys changed since the sequence was built; seqCount and seqPos are current
    int chordOctave = 0;
    int builtMode = -1; // -1: no sequence built yet
    int builtOctaves = -1;
    bool latched = false, wasOn = false, wasSynced = false;
    juce::int64 lastStepIndex = std::numeric_limits<juce::int64>::min(); // none yet
    juce::int64 lastStepTime = 0;
    bool catchPending = false;
    juce::int64 catchStepIndex = 0, catchTime = 0;
    juce::int64 stepCounter = 0;
    double nextStepTime = 0.0;
    std::array<PendingNote, 256> pending {};
    int pendingNoteOns = 0; // how many entries of pending are active note-ons

    // Fixed seed: chance draws and Random-mode choices repeat identically from construction on.
    std::mt19937 rng { 42217u };
    std::uniform_real_distribution<float> chanceDist { 0.0f, 1.0f };

    // midiOut's storage. JUCE's VST3 wrapper can hand over one block holding an event for each
    // of its 2080 emulated MIDI-controller parameters (16 channels x 128 controllers, channel
    // pressure and pitch bend) besides the host's notes, and a host may send more than one
    // value per parameter; the arpeggiator adds up to 384 events of its own (128 releases of
    // keys that passed while it was off and its table of 256) and 256 note-offs per
    // all-notes-off. Room for 8192 three-byte events covers every controller three times
    // over with notes besides; what goes past it is dropped, never allocated.
    static constexpr int reservedMidiEvents = 8192;
    static constexpr int bytesPerShortEvent = 9; // MidiBuffer: 4-byte frame, 2-byte size, 3 data bytes
    static constexpr int reservedMidiBytes = reservedMidiEvents * bytesPerShortEvent;
    // The last part of the storage only takes events that end notes (note-offs, all notes or
    // all sound off), so that a flood of other events cannot keep a voice from its release.
    static constexpr int releaseReserveBytes = 1024 * bytesPerShortEvent;

private:
    struct BlockClock
    {
        bool runs = false; // false while the sample rate is unusable
        bool synced = false;
        double samplesPerBeat = 0.0;
        double beatsPerStep = 0.25;
        double blockPpq = 0.0;
        juce::int64 swingSamples = 0;
    };

    BlockClock startBlockClock (const Settings& settings, const HostTiming& timing) noexcept;
    void runClock (int from, int to, const BlockClock& clock, const Settings& settings) noexcept;
    void handleEvent (const juce::MidiMessageMetadata& event, int pos, const BlockClock& clock,
                      const Settings& settings) noexcept;
    void addHeld (int note, int velocity) noexcept;
    void clearHeld() noexcept;
    /** After the held keys changed: the sequence's new length and position; the sequence itself is built later. */
    void heldChanged() noexcept;
    /** The notes the held keys give over builtOctaves octaves: what rebuildSequence expands them to. */
    int expandedNoteCount() const noexcept;
    /** How long the played order of builtMode is for that many expanded notes. */
    int sequenceLength (int expandedNotes) const noexcept;
    void scheduleNote (int note, juce::int64 time, int velocity, juce::int64 length) noexcept;
    void cancelPendingNoteOns() noexcept;
    void flushPendingNoteOffs (int frame) noexcept;
    void mergeDuePending (int numSamples) noexcept;
    void passThroughWhileOff (const juce::MidiBuffer& input) noexcept;
    void releasePassedNotes() noexcept;
    void addNoteOff (int note, int frame, int channel = 1) noexcept;
    /** Adds an event to midiOut when it fits in the reserved storage; false when it was dropped. */
    bool addToOutput (const juce::uint8* data, int size, int frame) noexcept;
    /** Writes an event at the end of midiOut as MidiBuffer::addEvent would store it there; false,
        with nothing written, for a meta event or one without a status byte. */
    bool appendToOutput (const juce::uint8* data, int size, int frame) noexcept;

    // rebuildSequence's working space.
    std::array<Held, 32> sortedScratch {};
    std::array<Held, 128> expandedScratch {};

    // The latest frame in midiOut this block; an event at or after it belongs at the end.
    int lastOutputFrame = std::numeric_limits<int>::min();

    // Notes that went through unchanged while the arpeggiator was off and are still down,
    // by the MIDI channel (1..16) they came on; 0 = not down. Their note-offs would be
    // swallowed once the arpeggiator is on, so they are released when it switches on.
    std::array<juce::uint8, 128> passedNotes {};
};

static_assert (sizeof (Arpeggiator::Held) == 12, "Held is three ints");
static_assert (sizeof (Arpeggiator::PendingNote) == 24, "PendingNote is one int64, two ints and two flags");
