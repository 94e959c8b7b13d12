// MIDI notes start, release and steal voices. Audio thread only: no allocation, no lock.
#include "BrimvatAudioProcessor.h"
#include "dsp/DspHelpers.h"
#include "dsp/Scales.h"

namespace
{
// Notes that arrive before the capture buffer holds this many frames start no voice; handleNoteOn
// still runs up to the placement step and then skips each stacked voice.
constexpr int minRecordedFrames = 512;
// Sets the size of the candidates array in handleNoteOn, so collect never writes past it.
constexpr int maxCandidates = 128;

using Dsp::clamp01;
using Dsp::nearestEven;
using Dsp::wrapIndex;

// Keeps a playback rate within 1/16..16, four octaves either way; for example, +60 semitones gives
// 2^5 = 32, which is held at 16.
inline float limitRate (float r) noexcept { return juce::jlimit (0.0625f, 16.0f, r); }

/** The whole-semitone offsets of one scale, transposed so that offset s is in the scale
    when (s + shift) mod 12 is one of its pitch classes. */
struct ScaleTest
{
    // Indexed by pitch class 0..11, and true where the scale has that class.
    bool classes[12] {};
    int shift = 0;

    // For example, with shift 2, offset 10 tests class 0, and offset -2 tests class 0 as well.
    bool contains (int s) const noexcept { return classes[wrapIndex (s + shift, 12)]; }

    /** Every in-scale offset from lo to hi, ascending, at most maxCandidates of them. */
    int collect (int lo, int hi, int* out) const noexcept
    {
        int count = 0;
        // Stops at maxCandidates even if in-scale offsets remain, so out needs room for 128.
        for (int s = lo; s <= hi && count < maxCandidates; ++s)
            if (contains (s))
                out[count++] = s;
        return count;
    }
};
} // namespace

void BrimvatAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    // Velocity is capped at 127. CC 123 (All Notes Off) and CC 120 (All Sound Off) both move
    // voices into their release rather than silencing them, and every other message is ignored.
    if (message.isNoteOn())
        handleNoteOn (message.getNoteNumber(), juce::jmin ((int) message.getVelocity(), 127));
    else if (message.isNoteOff())
        handleNoteOff (message.getNoteNumber());
    else if (message.isController() && (message.getControllerNumber() == 123 || message.getControllerNumber() == 120))
        releaseAllVoices();
}

float BrimvatAudioProcessor::voiceDraw() noexcept
{
    // The product may reach 1.0 after float rounding, which is why the shuffle clamps its index.
    return (float) voiceRng() * 2.3283064e-10f; // 2^-32
}

void BrimvatAudioProcessor::releaseAllVoices() noexcept
{
    for (auto& v : voices)
    {
        const int s = v.state;
        // Only voices from attack through sustain are moved to release; idle and already-releasing
        // voices keep their state.
        if (s >= VoiceState::attack && s <= VoiceState::sustain)
            v.state = VoiceState::release;
    }

    // Play mode forgets every held key, but lastPlayedKey is left as it was.
    heldKeyCount = 0;
}

// Compacts in place and keeps the order, dropping every copy of key; for example, [60,64,60,67]
// minus 60 gives [64,67].
void BrimvatAudioProcessor::removeHeldKey (int key) noexcept
{
    int kept = 0;
    for (int i = 0; i < heldKeyCount; ++i)
        if (heldKeys[(size_t) i] != key)
            heldKeys[(size_t) kept++] = heldKeys[(size_t) i];
    heldKeyCount = kept;
}

void BrimvatAudioProcessor::handleNoteOff (int key) noexcept
{
    if (gateMode != GateMode::none)
    {
        removeHeldKey (key);

        // When the leading key is lifted, the most recently pressed key still held leads, because
        // note-on appends keys at the end.
        if (heldKeyCount > 0 && lastPlayedKey == key)
        {
            lastPlayedKey = heldKeys[(size_t) (heldKeyCount - 1)];
            keyChanged = true;
        }
    }

    for (auto& v : voices)
    {
        const int s = v.state;
        // Releases every stacked voice of this key. Stolen voices are skipped so their fast
        // release multiplier stays in force.
        if (v.active && v.midiNote == key && ! v.stolen && s >= VoiceState::attack && s <= VoiceState::sustain)
            v.state = VoiceState::release;
    }
}

int BrimvatAudioProcessor::chooseVoiceSlot() const noexcept
{
    // The first idle slot by index wins. Otherwise a releasing voice is taken: stolen voices come
    // first, then the lowest envelope. With no voice in release, the oldest voice by age is taken
    // whatever its state.
    for (int k = 0; k < 16; ++k)
        if (voices[(size_t) k].state == VoiceState::idle)
            return k;

    // Prefer a voice already being cut short by the limit, then the quietest release.
    int best = -1;
    for (int k = 0; k < 16; ++k)
    {
        const auto& v = voices[(size_t) k];
        if (v.state != VoiceState::release)
            continue;

        if (best < 0)
        {
            best = k;
            continue;
        }

        const auto& b = voices[(size_t) best];
        // For example, between two stolen voices with envelopes 0.2 and 0.05, the second is taken.
        if ((v.stolen && ! b.stolen) || (v.stolen == b.stolen && v.env.get() < b.env.get()))
            best = k;
    }

    if (best >= 0)
        return best;

    int oldest = 0;
    for (int k = 1; k < 16; ++k)
        if (voices[(size_t) k].age > voices[(size_t) oldest].age)
            oldest = k;
    return oldest;
}

void BrimvatAudioProcessor::handleNoteOn (int key, int velocity) noexcept
{
    const auto P = [] (const std::atomic<float>* p) noexcept { return p->load (std::memory_order_relaxed); };
    const float fs = (float) sampleRate;
    const float c = chaosAmount;
    const float v = (float) velocity / 127.0f;

    // Play mode: the newest key leads.
    if (gateMode != GateMode::none)
    {
        // Removing the key before appending it moves a re-pressed key to the end instead of
        // storing it twice. Past 128 stored keys, a new key is not stored but still leads.
        removeHeldKey (key);

        if (heldKeyCount < 128)
            heldKeys[(size_t) heldKeyCount++] = key;

        lastPlayedKey = key;
        keyChanged = true;
        retrigger = true;
    }

    // The stack size is rounded by nearestEven and clamped to 1..4.
    const int n = juce::jlimit (1, 4, nearestEven (P (stackParam)));

    // Pitch range in semitones; the Chaos macro widens it by up to an octave each side.
    const float a = P (pitchRandMinParam);
    const float b = P (pitchRandMaxParam);
    const float lo = juce::jmin (a, b);
    // The upper bound stays at least 0.001 above the lower one, so the range is never empty.
    const float hi = juce::jmax (a, b, lo + 0.001f);
    // This turns a ratio into semitones: ratio 2 gives 12. With Chaos at 0.5, a ratio of 1 becomes
    // -6 semitones at the low end.
    const float loSt = 12.0f * std::log2 (lo) - 12.0f * c;
    const float hiSt = 12.0f * std::log2 (hi) + 12.0f * c;

    float offsets[4] {};
    const auto scale = scaleFor (juce::jlimit (0, 16, (int) P (scaleParam)), (int) P (customScaleParam));

    if (scale.count == 0)
    {
        // Without scale classes, each stacked voice draws a continuous offset anywhere in the
        // range.
        for (int i = 0; i < n; ++i)
            offsets[i] = loSt + voiceDraw() * (hiSt - loSt);
    }
    else
    {
        ScaleTest test;
        for (int i = 0; i < scale.count; ++i)
            test.classes[wrapIndex (scale.pitchClasses[i], 12)] = true;
        // With key tracking, offsets are tested relative to the root. For example, root 60 and key
        // 62 give shift 2, so offset 10 lands on class 0.
        test.shift = scaleKeyed ? wrapIndex (key - rootNote, 12) : 0;

        int candidates[maxCandidates];
        // The 0.01 margin keeps an end such as 11.996 counting as 12. The default range 0..0.0173
        // gives L = H = 0.
        int L = (int) std::ceil (loSt - 0.01f);
        int H = (int) std::floor (hiSt + 0.01f);
        int count = L <= H ? test.collect (L, H, candidates) : 0;

        if (count == 0)
        {
            // Range narrower than the scale's gaps: the in-scale offset nearest the middle,
            // the lower one first.
            const int centre = nearestEven ((loSt + hiSt) * 0.5f);
            // At each distance the lower offset is tried first. Since the scale has at least one
            // class, a match lies within 11 semitones.
            for (int d = 0; d <= 12 && count == 0; ++d)
            {
                if (test.contains (centre - d))
                    candidates[count++] = centre - d;
                else if (test.contains (centre + d))
                    candidates[count++] = centre + d;
            }
            // The range collapses to that one offset, and the widening below starts from it.
            L = H = candidates[0];
        }

        // Too few offsets for the stack widens the range upward by one octave, then by two. For
        // example, a scale holding only class 0 with L = H = 0 gives {0,12}, then {0,12,24}.
        if (count < n)
            count = test.collect (L, H + 12, candidates);
        if (count < n)
            count = test.collect (L, H + 24, candidates);

        // Partial shuffle: every candidate equally likely; a stack larger than the
        // candidates repeats the chosen offsets in order.
        for (int i = 0; i < n; ++i)
        {
            if (i < count)
            {
                const float u = voiceDraw();
                // j lies in 0..count-1-i, so each swap is one Fisher–Yates step and no offset is
                // picked twice.
                const int j = juce::jmin ((int) (u * (float) (count - i)), count - 1 - i);
                std::swap (candidates[i], candidates[i + j]);
                offsets[i] = (float) candidates[i];
            }
            else
            {
                // For example, with 3 candidates and a stack of 4, offset 3 repeats offset 0.
                offsets[i] = offsets[i % count];
            }
        }
    }

    const int limit = juce::jlimit (1, 16, (int) P (maxVoicesParam));
    // The scale is 4^(2·velTime·(v-0.5)). With velTime 1, velocity 0 gives 1/4, mid velocity gives
    // 1 and full velocity gives 4, and the result multiplies the decay and release times.
    const float velScale = std::exp (2.0f * std::log (4.0f) * P (velTimeParam) * (v - 0.5f));
    const float sustain = P (adsrSustainParam);
    const bool ready = captureBuffer.length >= 1 && captureBuffer.filled >= minRecordedFrames;

    for (int i = 0; i < n; ++i)
    {
        // Voice limit: the oldest voice still counting is cut short.
        int playing = 0;
        // Counts voices that are neither idle nor stolen; a stolen voice no longer counts toward
        // the limit.
        int oldest = -1;
        for (int k = 0; k < 16; ++k)
        {
            const auto& o = voices[(size_t) k];
            if (o.state == VoiceState::idle || o.stolen)
                continue;
            ++playing;
            if (oldest < 0 || o.age > voices[(size_t) oldest].age)
                oldest = k;
        }

        if (playing >= limit && oldest >= 0)
        {
            auto& o = voices[(size_t) oldest];
            // This gives a 1.5 ms release: at 48 kHz it is exp(-1/72) ≈ 0.986 per sample.
            o.releaseMul = std::exp (-1.0f / (0.0015f * fs));
            o.state = VoiceState::release;
            o.stolen = true;
        }

        // The slot is chosen after stealing, so a just-stolen voice is preferred over any other
        // releasing voice when no slot is idle.
        const int slot = chooseVoiceSlot();

        const float note = (float) key + offsets[i];
        // The rate is relative to MIDI note 60; key 72 with offset 0 plays at 2.
        const float rc = limitRate (std::exp2 ((offsets[i] + (float) (key - 60)) / 12.0f));

        const float uRev = voiceDraw();
        const float aMin = P (adsrAttackMinParam);
        const float dMin = P (adsrDecayMinParam);
        const float rMin = P (adsrReleaseMinParam);
        const float attack = aMin + voiceDraw() * (juce::jmax (P (adsrAttackMaxParam), aMin + 0.001f) - aMin);
        const float decay =
            (dMin + voiceDraw() * (juce::jmax (P (adsrDecayMaxParam), dMin + 0.005f) - dMin)) * velScale;
        const float release =
            (rMin + voiceDraw() * (juce::jmax (P (adsrReleaseMaxParam), rMin + 0.005f) - rMin)) * velScale;

        // Each time covers 60 dB.
        const float attackCoef = 1.0f - std::exp (-6.9078f / (attack * fs));
        // For example, a decay of 0.1 s at 48 kHz gives exp(-6.9078/4800) ≈ 0.99856 per sample.
        const float decayCoef = std::exp (-6.9078f / (decay * fs));
        const float releaseMul = std::exp (-6.9078f / (release * fs));

        if (! ready)
            continue;

        const int len = captureBuffer.length;
        const int filled = captureBuffer.filled;

        // rL is used only to size how far back a forward voice starts.
        const float rL = keyLocked ? limitRate (std::exp2 ((std::round (note) - keyNote) / 12.0f)) : rc;

        // Chaos pulls the probability toward 0.6; for example, 0.2 with Chaos 1 gives 0.6, and
        // with Chaos 0.5 gives 0.4.
        const float reverseP = P (reverseProbParam) + clamp01 (c) * (0.6f - P (reverseProbParam));
        const float rate = uRev < reverseP ? -rc : rc;

        // Start point behind the write head. A forward voice faster than real time gains on
        // the write head, so it starts far enough back not to overtake it while it sounds.
        double minD = 256.0;
        if (rate > 0.0f && rL > 1.0f)
        {
            const float extra = sustain > 0.001f ? release + 1.0f : 0.0f;
            // For example, rL 2 with attack plus decay of 0.5 s, no sustain and 48 kHz gives 1 ×
            // 0.5 × 48000 + 256 = 24256 frames back, capped at filled-2.
            minD = juce::jmin ((double) filled - 2.0,
                               std::trunc ((double) ((rL - 1.0f) * (attack + decay + extra) * fs)) + 256.0);
        }

        const double maxD = juce::jmax (
            minD + 1.0, juce::jmin (std::trunc ((double) P (readReachParam) * sampleRate), (double) filled - 1.0));
        // Full velocity reads from minD, the closest point to the write head, and zero velocity
        // from maxD.
        const double d0 = minD + (1.0 - (double) v) * (maxD - minD);
        const double spread = clamp01 (P (readSpreadParam) + clamp01 (0.8f * c) * (1.0f - P (readSpreadParam)));
        const double low = d0 - spread * (d0 - minD);
        // Spread 0 reads exactly at d0, and spread 1 reads anywhere from minD to d0.
        const int d = (int) std::trunc (low + (double) voiceDraw() * (d0 - low));
        const int start = wrapIndex (captureBuffer.writePos - d, len);

        auto& voice = voices[(size_t) slot];
        voice.midiNote = key;
        voice.active = true;
        voice.gain = v;
        voice.rate = rate;
        voice.baseRate = rate;
        voice.attackCoef = attackCoef;
        voice.decayCoef = decayCoef;
        voice.releaseMul = releaseMul;
        voice.sustain = sustain;
        voice.readPos = (double) start;
        voice.age = 0;
        voice.state = VoiceState::attack;
        voice.env = 0.0f;
        voice.stolen = false;
        voice.pitchLock = false;
        voice.lastKey = -2.0f;
        voice.note = note;
        voice.tuneOffset = 0.0f;
        voice.tuneTarget = 0.0f;
        voice.pitchLookupCountdown = 0;
        voice.loopSize = 0.0;
        voice.loopLength = 0.0;
        voice.loopPhase = 0.0;
        voice.scrubRange = 0.0;

        // Publishes the slot's rounded note through an atomic store.
        voiceNotes[(size_t) slot].store (nearestEven (note));

        if (keyLocked)
        {
            // The voice sounds at its note whatever key the material was recorded in.
            voice.pitchLock = true;
            voice.lockNote = std::round (note);
            voice.lockScale = rate < 0.0f ? -1.0f : 1.0f;
            voice.lockFallbackRate = rc;

            const auto& keyMap = captureBuffer.keyMap;
            // The key map has one entry per 64 frames; for example, start 6400 reads entry 100. An
            // entry out of range, or a negative one, falls back to rc.
            const auto entry = (size_t) (start / 64);
            const float K = entry < keyMap.size() ? keyMap[entry] : -1.0f;
            voice.lastKey = K;
            // For example, lockNote 64 over material in key 60 plays at 2^(4/12) ≈ 1.26, signed by
            // direction.
            voice.rate = voice.lockScale
                         * (K >= 0.0f ? limitRate (std::exp2 ((voice.lockNote - K) / 12.0f)) : voice.lockFallbackRate);
        }

        if (P (loopSizeParam) > 0.5f)
        {
            const float u6 = voiceDraw();
            const float u7 = voiceDraw();
            // Loop size is in milliseconds, with at least 4 frames; 10 ms at 48 kHz gives 480. A
            // reverse voice starts its loop at the end.
            const double size = juce::jmax ((double) P (loopSizeParam) * 0.001 * (double) fs, 4.0);
            voice.loopStart = (double) start;
            voice.loopSize = size;
            voice.loopLength = size;
            voice.loopPhase = rate < 0.0f ? size - 1.0 : 0.0;
            voice.jitter = P (loopJitterParam) + clamp01 (0.7f * c) * (1.0f - P (loopJitterParam));
            voice.scrubRange = (double) (P (loopScrubParam) * fs);
            voice.scrubInc = (0.05f + 0.35f * u6) / fs;
            voice.scrubPhase = u7;
            const double fade = 0.002 * (double) fs;
            // The crossfade is 2 ms but at most a quarter of the loop: a 480-frame loop fades over
            // 96 frames and a 200-frame loop over 50.
            voice.crossfade = fade < 1.0 ? 1.0 : juce::jmin (0.25 * size, fade);
        }

        // This is ten seconds in frames, and never less than 1.
        voice.holdLimit = juce::jmax ((int) (10.0f * fs), 1);
    }
}
