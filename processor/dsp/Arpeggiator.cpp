#include "Arpeggiator.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr juce::int64 noStep = std::numeric_limits<juce::int64>::min();

// Tempo limits keep the step grid finite whatever a host or a stored setting says.
constexpr double minBpm = 1.0, maxBpm = 10000.0;

// Beyond this the host position no longer resolves single steps.
constexpr double maxHostPpq = 1.0e12;

// Lane positions and the odd-step test need a result in 0 .. length - 1 for negative step
// numbers too.
juce::int64 wrapIndex (juce::int64 value, juce::int64 length) noexcept { return Dsp::wrapIndex (value, length); }

bool isOdd (juce::int64 value) noexcept { return wrapIndex (value, 2) == 1; }

// Only for values already limited to the MIDI range.
int roundHalfEven (double x) noexcept
{
    const auto below = (int) std::floor (x);
    const auto fraction = x - below;

    if (fraction < 0.5)
        return below;

    if (fraction > 0.5)
        return below + 1;

    return (below % 2 == 0) ? below : below + 1;
}

/** False for a channel message with fewer bytes than its status needs (a note-on of one byte,
    say): read as a whole message, its missing bytes would come from whatever memory lies
    behind it. System messages (SysEx, realtime) pass as they are. */
bool isComplete (const juce::MidiMessageMetadata& event) noexcept
{
    if (event.numBytes <= 0)
        return false;

    const auto status = event.data[0];
    return status < 0x80 || status >= 0xf0
           || event.numBytes >= juce::MidiMessage::getMessageLengthFromFirstByte (status);
}

int midiVelocity (double value) noexcept
{
    if (! std::isfinite (value))
        return 1;

    return roundHalfEven (juce::jlimit (1.0, 127.0, value));
}

int integerPart (float value, int fallback) noexcept
{
    if (! std::isfinite (value))
        return fallback;

    return (int) juce::jlimit (-1.0e6f, 1.0e6f, value);
}

bool switchValue (float value, bool fallback) noexcept { return std::isfinite (value) ? value > 0.5f : fallback; }

template <typename T>
T finiteOr (T value, T fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

int velocityValue (int mode, float stepVelocity, int played) noexcept
{
    switch (mode)
    {
        case 1: return midiVelocity ((double) played);
        case 2: return midiVelocity ((double) played * (double) stepVelocity);
        default: return midiVelocity (127.0 * (double) stepVelocity);
    }
}

/** The smallest request for room that a JUCE array (growing to the request and half as much
    again plus 8, rounded down to a multiple of 8) turns into at least `size` elements. */
constexpr int requestGrowingTo (int size) noexcept
{
    int request = std::max (0, (size * 2) / 3 - 8);
    while (((request + request / 2 + 8) & ~7) < size)
        ++request;
    return request;
}
} // namespace

static_assert (requestGrowingTo (Arpeggiator::reservedMidiBytes) < Arpeggiator::reservedMidiBytes);

//==============================================================================
Arpeggiator::Arpeggiator()
{
    static constexpr float accents[] { 1.0f, 0.55f, 0.7f, 0.55f };

    for (size_t i = 0; i < steps.size(); ++i)
    {
        auto& step = steps[i];
        step.on.store (true);
        step.velocity.store (accents[i % 4]);
        step.ratchet.store (1);
        step.chance.store (1.0f);
    }
}

Arpeggiator::Settings Arpeggiator::makeSettings (float on, float mode, float rate, float sync, float tempo,
                                                 float octaves, float gate, float swing, float length, float lenVel,
                                                 float lenRatchet, float lenChance, float latch,
                                                 float velocity) noexcept
{
    Settings s;
    s.on = switchValue (on, s.on);
    s.mode = integerPart (mode, s.mode);
    s.beatsPerStep = kArpRateBeats[(size_t) juce::jlimit (0, (int) kArpRateBeats.size() - 1, integerPart (rate, 9))];
    s.sync = switchValue (sync, s.sync);
    s.tempo = finiteOr ((double) tempo, s.tempo);
    s.octaves = integerPart (octaves, s.octaves);
    s.gate = finiteOr (gate, s.gate);
    s.swing = finiteOr (swing, s.swing);
    s.length = integerPart (length, s.length);
    s.lenVel = integerPart (lenVel, s.lenVel);
    s.lenRatchet = integerPart (lenRatchet, s.lenRatchet);
    s.lenChance = integerPart (lenChance, s.lenChance);
    s.latch = switchValue (latch, s.latch);
    s.velocityMode = integerPart (velocity, s.velocityMode);
    return s;
}

//==============================================================================
void Arpeggiator::prepare (double newSampleRate)
{
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 0.0;

    // A JUCE array asked for room takes half as much again, room the output never uses
    // (appendToOutput keeps it within the reservation). So it is asked for the request that,
    // grown that way, comes to the reservation itself; filling it to the reservation's length
    // would grow it again where that does not hold, so the room is there either way. Neither
    // step shrinks a larger reservation.
    midiOut.clear();
    midiOut.data.ensureStorageAllocated (requestGrowingTo (reservedMidiBytes));
    midiOut.data.insertMultiple (0, 0, reservedMidiBytes);
    midiOut.clear();

    passedNotes.fill (0);
    reset();
}

void Arpeggiator::reset() noexcept
{
    heldCount = 0;
    keysDown = 0;
    nextOrder = 0;
    seqCount = 0;
    seqPos = 0;
    sequenceStale = false;
    chordOctave = 0;
    stepCounter = 0;
    nextStepTime = (double) blockStart;
    lastStepIndex = noStep;
    catchPending = false;

    for (auto& p : pending)
        p.active = false;

    pendingNoteOns = 0;
    lanePos[0].store (-1);
    builtMode = -1;
    builtOctaves = -1;
    displayNoteCount.store (0);
}

//==============================================================================
void Arpeggiator::process (const juce::MidiBuffer& input, int numSamples, const Settings& settings,
                           const HostTiming& timing) noexcept
{
    midiOut.clear();
    lastOutputFrame = std::numeric_limits<int>::min();
    const auto n = juce::jmax (0, numSamples);

    if (! settings.on)
    {
        if (wasOn)
        {
            flushPendingNoteOffs (0);
            reset();
        }

        wasOn = false;
        passThroughWhileOff (input);
        return;
    }

    if (! wasOn)
    {
        releasePassedNotes();
        reset();
    }

    wasOn = true;

    if (! settings.latch && latched && keysDown == 0)
    {
        clearHeld();
        cancelPendingNoteOns();
    }

    // Stays set while keys are still down after the latch went off, so that the keys released
    // under the latch are let go once the last key comes up.
    latched = settings.latch || (latched && keysDown > 0);

    if (settings.mode != builtMode || settings.octaves != builtOctaves)
    {
        builtMode = settings.mode;
        builtOctaves = settings.octaves;
        rebuildSequence();
    }

    const auto clock = startBlockClock (settings, timing);
    const auto framePos = [n] (int samplePosition) { return juce::jlimit (0, n, samplePosition); };

    auto it = input.begin();
    const auto end = input.end();
    int segmentStart = 0;

    for (;;)
    {
        const bool atEnd = it == end;
        const auto pos = atEnd ? n : framePos ((*it).samplePosition);

        if (segmentStart < pos)
            runClock (segmentStart, pos, clock, settings);

        if (atEnd)
            break;

        handleEvent (*it, pos, clock, settings);
        ++it;

        // A caught step waits for every event at the same frame, so that a chord is complete.
        if (catchPending && (it == end || framePos ((*it).samplePosition) > pos))
        {
            catchPending = false;
            playStep (catchStepIndex, catchTime, settings);
        }

        segmentStart = pos;
    }

    mergeDuePending (n);
    blockStart += n;

    if (sequenceStale)
        rebuildSequence(); // publishes the keys held at the block's end
}

Arpeggiator::BlockClock Arpeggiator::startBlockClock (const Settings& settings, const HostTiming& timing) noexcept
{
    BlockClock clock;
    clock.runs = sampleRate > 0.0;

    auto bpm = settings.tempo > 0.0 && std::isfinite (settings.tempo) ? settings.tempo : 120.0;

    if (timing.hasPosition && timing.tempoValid && settings.sync && std::isfinite (timing.bpm) && timing.bpm > 1.0)
        bpm = timing.bpm;

    bpm = juce::jlimit (minBpm, maxBpm, bpm);

    const auto beats = settings.beatsPerStep;
    clock.beatsPerStep = beats > 0.0 && std::isfinite (beats) ? juce::jlimit (1.0e-3, 1.0e3, beats) : 0.25;

    if (clock.runs)
    {
        clock.samplesPerBeat = sampleRate * 60.0 / bpm;
        stepSamples = juce::jmax (16.0, clock.beatsPerStep * clock.samplesPerBeat);

        const auto swing = std::isfinite (settings.swing) ? juce::jlimit (0.0f, 1.0f, settings.swing) : 0.0f;
        clock.swingSamples = (juce::int64) ((double) swing * 0.5 * stepSamples);
    }

    clock.synced = clock.runs && timing.hasPosition && timing.ppqValid && timing.isPlaying && settings.sync
                   && std::isfinite (timing.ppq) && std::abs (timing.ppq) < maxHostPpq;
    clock.blockPpq = clock.synced ? timing.ppq : 0.0;

    if (clock.synced != wasSynced)
    {
        nextStepTime = (double) blockStart;
        stepCounter = 0;
        wasSynced = clock.synced;
    }

    return clock;
}

void Arpeggiator::runClock (int from, int to, const BlockClock& clock, const Settings& settings) noexcept
{
    if (! clock.runs)
        return;

    if (! clock.synced)
    {
        if (heldCount <= 0)
            return;

        const auto earliest = (double) (blockStart + from) - 0.5;
        const auto limit = (double) (blockStart + to);

        // A clock left far behind skips whole steps at once; every one of them would be
        // skipped unplayed (swing moves a step by at most half a step).
        if (nextStepTime + 2.0 * stepSamples < earliest)
        {
            const auto behind = std::floor ((earliest - nextStepTime) / stepSamples) - 1.0;
            stepCounter += (juce::int64) behind;
            nextStepTime += behind * stepSamples;
        }

        const auto stepTime = [this, &clock]
        { return nextStepTime + (isOdd (stepCounter) ? (double) clock.swingSamples : 0.0); };

        for (auto t = stepTime(); t < limit; t = stepTime())
        {
            // Never before the block start: a note-on half a sample early would land on the
            // same frame as, and after, its own note-off.
            if (t >= earliest)
                playStep (stepCounter, juce::jmax ((juce::int64) std::floor (t), blockStart), settings);

            nextStepTime += stepSamples;
            ++stepCounter;
        }

        return;
    }

    const auto spb = clock.samplesPerBeat;
    const auto bps = clock.beatsPerStep;
    const auto ppqA = from / spb + clock.blockPpq;
    const auto ppqB = to / spb + clock.blockPpq;
    const auto swingBeats = (double) clock.swingSamples / spb;
    const auto firstK = (juce::int64) std::floor (ppqA / bps) - 1;
    const auto lastK = (juce::int64) std::ceil (ppqB / bps);

    for (auto k = firstK; k <= lastK; ++k)
    {
        const auto stepPpq = (double) k * bps + (isOdd (k) ? swingBeats : 0.0);

        if (stepPpq < ppqA || stepPpq >= ppqB)
            continue;

        auto offset = (juce::int64) std::floor ((stepPpq - clock.blockPpq) * spb);
        offset = juce::jlimit ((juce::int64) from, (juce::int64) to - 1, offset);

        lastStepIndex = k;
        lastStepTime = blockStart + offset;
        playStep (k, lastStepTime, settings);
    }
}

void Arpeggiator::handleEvent (const juce::MidiMessageMetadata& event, int pos, const BlockClock& clock,
                               const Settings& settings) noexcept
{
    if (! isComplete (event))
        return; // a broken message is not passed on either

    const auto* data = event.data;
    const auto size = event.numBytes;
    const auto status = data[0] & 0xf0;
    const bool noteMessage = status == 0x80 || status == 0x90;

    const auto eventTime = blockStart + pos;

    if (noteMessage && status == 0x90 && data[2] > 0)
    {
        const bool firstKey = keysDown == 0;

        if (firstKey && settings.latch)
            heldCount = 0; // a new chord replaces the latched one

        keysDown = firstKey ? 1 : keysDown + 1;
        addHeld (data[1] & 0x7f, data[2] & 0x7f);

        if (firstKey && heldCount == 1)
        {
            if (clock.synced)
            {
                // Played just after a step: that step sounds now instead of being missed.
                if (lastStepIndex != noStep && (double) (eventTime - lastStepTime) < 0.15 * stepSamples)
                {
                    seqPos = 0;
                    chordOctave = 0;
                    catchPending = true;
                    catchStepIndex = lastStepIndex;
                    catchTime = eventTime;
                }
            }
            else
            {
                stepCounter = 0;
                nextStepTime = (double) eventTime;
                seqPos = 0;
                chordOctave = 0;
            }
        }

        return;
    }

    if (noteMessage)
    {
        const auto note = data[1] & 0x7f;
        keysDown = juce::jmax (keysDown, 1) - 1;

        if (! settings.latch)
        {
            for (int i = 0; i < heldCount; ++i)
            {
                if (held[(size_t) i].note != note)
                    continue;

                std::move (held.begin() + i + 1, held.begin() + heldCount, held.begin() + i);
                --heldCount;
                heldChanged();
                break;
            }

            // The latch went off while keys were down: the keys released under it go now.
            if (keysDown == 0 && latched)
            {
                latched = false;
                clearHeld();
            }
        }

        if (heldCount == 0)
            cancelPendingNoteOns();

        return;
    }

    if (status == 0xb0 && size >= 3 && (data[1] == 120 || data[1] == 123))
    {
        keysDown = 0;
        clearHeld();
        cancelPendingNoteOns();
        flushPendingNoteOffs (pos);
    }

    addToOutput (data, size, pos);
}

void Arpeggiator::addHeld (int note, int velocity) noexcept
{
    for (int i = 0; i < heldCount; ++i)
    {
        if (held[(size_t) i].note == note)
        {
            // The sequence keeps the velocity the key had when it was last built.
            if (sequenceStale)
                rebuildSequence();

            held[(size_t) i].velocity = velocity;
            return;
        }
    }

    if (heldCount >= (int) held.size())
        return;

    held[(size_t) heldCount++] = { note, velocity, nextOrder++ };
    heldChanged();
}

void Arpeggiator::clearHeld() noexcept
{
    heldCount = 0;
    heldChanged();
}

//==============================================================================
int Arpeggiator::expandedNoteCount() const noexcept
{
    const auto count = juce::jlimit (0, (int) held.size(), heldCount);
    const auto octaveCount = juce::jlimit (1, 4, builtOctaves);
    int n = 0;

    // The copies of each key an octave apart that stay within MIDI's range.
    for (int i = 0; i < count; ++i)
        if (const auto note = held[(size_t) i].note; note <= 127)
            n += juce::jmin (octaveCount, (127 - note) / 12 + 1);

    return n;
}

int Arpeggiator::sequenceLength (int expandedNotes) const noexcept
{
    // Up/Down and Down/Up play the top and bottom notes once a round.
    const bool upAndDown = builtMode == 2 || builtMode == 3;
    const auto length = upAndDown && expandedNotes >= 2 ? 2 * expandedNotes - 2 : expandedNotes;
    return juce::jmin (length, (int) sequence.size());
}

void Arpeggiator::heldChanged() noexcept
{
    // A crowded block changes the held keys many times between two steps. The played order is
    // built when a step needs it (or at the block's end, for the display); its length and the
    // position in it follow every change now, exactly as a rebuild would leave them.
    seqCount = sequenceLength (expandedNoteCount());
    seqPos = seqCount == 0 ? 0 : (int) wrapIndex (seqPos, seqCount);
    sequenceStale = true;
}

//==============================================================================
void Arpeggiator::rebuildSequence() noexcept
{
    const auto count = juce::jlimit (0, (int) held.size(), heldCount);
    const bool byArrival = builtMode == 6;
    const auto before = [byArrival] (const Held& a, const Held& b)
    { return byArrival ? a.order < b.order : a.note < b.note; };

    // Scratch arrays are members: as locals every rebuild (one per key) would clear them first.
    auto& sorted = sortedScratch;
    std::copy (held.begin(), held.begin() + count, sorted.begin());
    std::sort (sorted.begin(), sorted.begin() + count, before);

    auto& expanded = expandedScratch;
    int n = 0;
    const auto octaveCount = juce::jlimit (1, 4, builtOctaves);

    for (int octave = 0; octave < octaveCount; ++octave)
    {
        for (int i = 0; i < count; ++i)
        {
            auto copy = sorted[(size_t) i];
            copy.note += 12 * octave;

            if (copy.note <= 127 && n < (int) expanded.size())
                expanded[(size_t) n++] = copy;
        }
    }

    seqCount = 0;
    const auto append = [this, &expanded] (int index)
    {
        if (seqCount < (int) sequence.size())
            sequence[(size_t) seqCount++] = expanded[(size_t) index];
    };

    switch (builtMode)
    {
        case 1:
            for (int i = n - 1; i >= 0; --i)
                append (i);
            break;

        case 2:
            for (int i = 0; i < n; ++i)
                append (i);

            // Back down without repeating the top and bottom notes.
            for (int i = n - 2; i >= 1; --i)
                append (i);
            break;

        case 3:
            for (int i = n - 1; i >= 0; --i)
                append (i);

            for (int i = 1; i <= n - 2; ++i)
                append (i);
            break;

        case 4:
        case 5:
        {
            // Outside in: lowest, highest, second lowest, ...; Diverge plays it backwards.
            std::array<int, 128> order;
            int m = 0;

            for (int lo = 0, hi = n - 1; lo <= hi; ++lo, --hi)
            {
                order[(size_t) m++] = lo;

                if (hi != lo)
                    order[(size_t) m++] = hi;
            }

            for (int i = 0; i < m; ++i)
                append (order[(size_t) (builtMode == 4 ? i : m - 1 - i)]);

            break;
        }

        default:
            for (int i = 0; i < n; ++i)
                append (i);
            break;
    }

    jassert (seqCount == sequenceLength (n) && n == expandedNoteCount());
    seqPos = seqCount == 0 ? 0 : (int) wrapIndex (seqPos, seqCount);
    sequenceStale = false;

    std::array<int, 32> notes;

    for (int i = 0; i < count; ++i)
        notes[(size_t) i] = held[(size_t) i].note;

    std::sort (notes.begin(), notes.begin() + count);
    const auto shown = juce::jmin (count, (int) displayNotes.size());

    for (int i = 0; i < shown; ++i)
        displayNotes[(size_t) i].store (notes[(size_t) i]);

    displayNoteCount.store (shown);
}

void Arpeggiator::playStep (juce::int64 stepIndex, juce::int64 stepTime, const Settings& s) noexcept
{
    if (heldCount <= 0 || seqCount <= 0)
        return;

    if (sequenceStale)
        rebuildSequence();

    const auto length = (juce::int64) juce::jlimit (1, numSteps, s.length);
    const auto laneLength = [length] (int value)
    { return value <= 0 ? length : (juce::int64) juce::jmin (value, numSteps); };

    const auto stepPos = (int) wrapIndex (stepIndex, length);
    const auto velocityPos = (int) wrapIndex (stepIndex, laneLength (s.lenVel));
    const auto ratchetPos = (int) wrapIndex (stepIndex, laneLength (s.lenRatchet));
    const auto chancePos = (int) wrapIndex (stepIndex, laneLength (s.lenChance));

    lanePos[0].store (stepPos);
    lanePos[1].store (velocityPos);
    lanePos[2].store (ratchetPos);
    lanePos[3].store (chancePos);

    if (! steps[(size_t) stepPos].on.load())
        return;

    const auto chance = steps[(size_t) chancePos].chance.load();

    if (chance < 1.0f && chanceDist (rng) > chance)
        return;

    const auto ratchets = juce::jlimit (1, 4, steps[(size_t) ratchetPos].ratchet.load());
    const auto interval = stepSamples / ratchets;
    const auto gate = std::isfinite (s.gate) ? juce::jlimit (0.05f, 2.0f, s.gate) : 0.6f;

    // At least 5 ms, and never zero: a note-off on the note-on's own frame would be sent before it.
    const auto gateSamples = juce::jmax (
        (juce::int64) 1, (juce::int64) std::trunc (juce::jmax ((double) gate * interval, sampleRate * 0.005)));

    auto stepVelocity = steps[(size_t) velocityPos].velocity.load();
    stepVelocity = stepVelocity > 0.0f ? juce::jmin (stepVelocity, 1.0f) : 0.0f; // NaN counts as 0

    if (builtMode != 8)
    {
        int index = 0;

        if (builtMode == 7)
            index = std::uniform_int_distribution<int> (0, seqCount - 1) (rng);
        else
            index = (int) wrapIndex (seqPos, seqCount);

        seqPos = (int) wrapIndex (seqPos + 1, juce::jmax (seqCount, 1));

        const auto& entry = sequence[(size_t) index];
        const auto velocity = velocityValue (s.velocityMode, stepVelocity, entry.velocity);

        for (int r = 0; r < ratchets; ++r)
            scheduleNote (entry.note, stepTime + (juce::int64) std::trunc (interval * r), velocity, gateSamples);

        return;
    }

    const auto octaveCount = juce::jlimit (1, 4, s.octaves);
    const auto shift = 12 * chordOctave;
    chordOctave = (int) wrapIndex (chordOctave + 1, octaveCount);

    for (int r = 0; r < ratchets; ++r)
    {
        const auto onTime = stepTime + (juce::int64) std::trunc (interval * r);

        for (int i = 0; i < heldCount; ++i)
        {
            const auto& key = held[(size_t) i];
            const auto note = key.note + shift;

            if (note <= 127)
                scheduleNote (note, onTime, velocityValue (s.velocityMode, stepVelocity, key.velocity), gateSamples);
        }
    }
}

//==============================================================================
void Arpeggiator::scheduleNote (int note, juce::int64 time, int velocity, juce::int64 length) noexcept
{
    int onSlot = -1, offSlot = -1;

    for (int i = 0; i < (int) pending.size() && offSlot < 0; ++i)
    {
        if (pending[(size_t) i].active)
            continue;

        if (onSlot < 0)
            onSlot = i;
        else
            offSlot = i;
    }

    // Without room for the note-off the note-on is not scheduled either: it would hang.
    if (offSlot < 0)
        return;

    // A sounding copy of the note ends where the new one starts. A note-off that belongs to a
    // copy starting after the new one (a later note-on lies before it) keeps its time, or that
    // copy would be left without an end.
    auto nextLaterOn = std::numeric_limits<juce::int64>::max();

    for (const auto& p : pending)
        if (p.active && p.isNoteOn && p.note == note && p.time > time)
            nextLaterOn = juce::jmin (nextLaterOn, p.time);

    for (auto& p : pending)
        if (p.active && ! p.isNoteOn && p.note == note && p.time > time && p.time <= nextLaterOn)
            p.time = time;

    pending[(size_t) onSlot] = { time, note, velocity, true, true };
    pending[(size_t) offSlot] = { time + length, note, 0, false, true };
    ++pendingNoteOns;
}

void Arpeggiator::cancelPendingNoteOns() noexcept
{
    // Runs for every key released while no other is held: most often nothing is scheduled.
    if (pendingNoteOns == 0)
        return;

    pendingNoteOns = 0;

    for (auto& on : pending)
    {
        if (! on.active || ! on.isNoteOn)
            continue;

        for (auto& off : pending)
        {
            if (off.active && ! off.isNoteOn && off.note == on.note && off.time >= on.time)
            {
                off.active = false;
                break;
            }
        }

        on.active = false;
    }
}

void Arpeggiator::flushPendingNoteOffs (int frame) noexcept
{
    for (auto& p : pending)
    {
        if (p.active && ! p.isNoteOn)
            addNoteOff (p.note, frame);

        p.active = false;
    }

    pendingNoteOns = 0;
}

void Arpeggiator::mergeDuePending (int numSamples) noexcept
{
    const auto end = blockStart + numSamples;
    const auto lastFrame = (juce::int64) juce::jmax (0, numSamples - 1);
    const auto frameOf = [this, lastFrame] (juce::int64 time)
    { return (int) juce::jlimit ((juce::int64) 0, lastFrame, time - blockStart); };

    // Note-offs first, so that a retriggered note ends before it starts again on the same frame.
    for (auto& p : pending)
    {
        if (p.active && ! p.isNoteOn && p.time < end)
        {
            addNoteOff (p.note, frameOf (p.time));
            p.active = false;
        }
    }

    for (auto& p : pending)
    {
        if (p.active && p.isNoteOn && p.time < end)
        {
            const juce::uint8 bytes[] { 0x90, (juce::uint8) (p.note & 0x7f),
                                        (juce::uint8) juce::jlimit (1, 127, p.velocity) };
            addToOutput (bytes, 3, frameOf (p.time));
            p.active = false;
            --pendingNoteOns;
        }
    }
}

void Arpeggiator::passThroughWhileOff (const juce::MidiBuffer& input) noexcept
{
    for (const auto event : input)
    {
        // A dropped event leaves the record of keys down as it was: what the voices never
        // saw changes nothing there.
        if (! isComplete (event) || ! addToOutput (event.data, event.numBytes, event.samplePosition)
            || event.numBytes < 3)
            continue;

        const auto status = event.data[0] & 0xf0;
        const auto note = (size_t) (event.data[1] & 0x7f);

        if (status == 0x90 && event.data[2] > 0)
            passedNotes[note] = (juce::uint8) ((event.data[0] & 0x0f) + 1);
        else if (status == 0x80 || status == 0x90)
            passedNotes[note] = 0;
        else if (status == 0xb0 && (event.data[1] == 120 || event.data[1] == 123))
            passedNotes.fill (0);
    }
}

void Arpeggiator::releasePassedNotes() noexcept
{
    for (size_t note = 0; note < passedNotes.size(); ++note)
    {
        if (passedNotes[note] != 0)
            addNoteOff ((int) note, 0, passedNotes[note]);

        passedNotes[note] = 0;
    }
}

void Arpeggiator::addNoteOff (int note, int frame, int channel) noexcept
{
    const juce::uint8 bytes[] { (juce::uint8) (0x80 | ((channel - 1) & 0x0f)), (juce::uint8) (note & 0x7f), 0 };
    addToOutput (bytes, 3, frame);
}

bool Arpeggiator::addToOutput (const juce::uint8* data, int size, int frame) noexcept
{
    if (size <= 0)
        return false;

    const auto status = data[0] & 0xf0;
    const bool endsNotes = (size >= 3 && (status == 0x80 || (status == 0x90 && data[2] == 0)))
                           || (status == 0xb0 && size >= 3 && (data[1] == 120 || data[1] == 123));

    // MidiBuffer keeps a frame and a size before each event's bytes; it stores at most `size` bytes.
    const auto needed =
        (juce::int64) midiOut.data.size() + (juce::int64) (sizeof (juce::int32) + sizeof (juce::uint16)) + size;
    const auto room = (juce::int64) reservedMidiBytes - (endsNotes ? 0 : releaseReserveBytes);

    if (needed > room)
        return false;

    // MidiBuffer::addEvent looks for an event's place from the start of the buffer, even for
    // one that goes at the end, so a block of n events cost n^2 / 2 steps: thousands of events
    // took hundreds of milliseconds. Events come in frame order almost always and go straight
    // to the end; only one that belongs before others (a scheduled note) is inserted.
    if (frame >= lastOutputFrame && appendToOutput (data, size, frame))
    {
        lastOutputFrame = frame;
        return true;
    }

    midiOut.addEvent (data, size, frame);
    lastOutputFrame = juce::jmax (lastOutputFrame, frame);
    return true;
}

bool Arpeggiator::appendToOutput (const juce::uint8* data, int size, int frame) noexcept
{
    // Measured as addEvent measures it: a SysEx up to its end byte, any other message by its
    // status. Meta events (0xff), which a live block does not carry, are left to addEvent.
    const auto status = data[0];
    if (status < 0x80 || status == 0xff)
        return false;

    int numBytes = 1;
    if (status == 0xf0 || status == 0xf7)
    {
        while (numBytes < size)
            if (data[numBytes++] == 0xf7)
                break;
    }
    else
    {
        numBytes = juce::jmin (size, juce::MidiMessage::getMessageLengthFromFirstByte (status));
    }

    if (numBytes > (int) std::numeric_limits<juce::uint16>::max())
        return false; // addEvent refuses it

    // MidiBuffer's own layout: the frame, the size, then the bytes (the room check relies on
    // it too). The storage was reserved in prepare, so this never allocates.
    constexpr int header = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
    const int start = midiOut.data.size();
    midiOut.data.insertMultiple (start, 0, header + numBytes);
    auto* d = midiOut.data.begin() + start;
    juce::writeUnaligned<juce::int32> (d, frame);
    juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), (juce::uint16) numBytes);
    std::memcpy (d + header, data, (size_t) numBytes);
    return true;
}
