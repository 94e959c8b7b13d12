// The voice renderer against a plain sample-by-sample voice: the same samples and the same voice
// afterwards, bit for bit, over loop modes and directions, positions crossing either end of the
// recording, glides, every envelope stage and chunks of every length down to one frame.
#include <gtest/gtest.h>

#include "processor/VoiceRendering.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using namespace VoiceRendering;

/** One voice, one sample at a time: the plainest form of what renderVoice does. */
void renderVoiceSampleBySample (Voice& v, const CircularAudioBuffer& capture, const ChunkSettings& s, DrawSource draw,
                                float* left, float* right, int numSamples)
{
    const CaptureReader reader (capture);
    const int len = reader.len;

    int state = v.state;
    int age = v.age;
    float env = v.env;
    float rate = v.rate;
    double readPos = v.readPos;
    double loopLength = v.loopLength;
    float scrubPhase = v.scrubPhase;
    const bool looping = v.loopSize > 0.0;
    // For example, a hold limit of 100 gives 4496. The end-age case starts at age 4480, so it ends
    // on the 17th sample.
    const auto endAge = 4 * (juce::int64) v.holdLimit + 4096;

    // A note older than the longest allowed note is released before its first sample. This is
    // checked once per chunk, not per sample.
    if (state >= VoiceState::attack && state <= VoiceState::sustain && age > s.maxAge)
        state = VoiceState::release;

    // NaN compares unequal to every value, so the first sample always computes the tune factor.
    float tunedOffset = std::numeric_limits<float>::quiet_NaN();
    float tuneFactor = 1.0f;
    // An empty range [0, 0), so the first key-locked sample always looks up its entry.
    double keyEntryStart = 0.0, keyEntryEnd = 0.0;
    bool ended = false;

    // Samples after the one that ends the voice are left untouched.
    for (int i = 0; i < numSamples && ! ended; ++i)
    {
        double p = readPos;
        if (looping)
        {
            // In a loop, the read position is rebuilt each sample from the start, phase and scrub
            // offset. readPos follows it, so it stays meaningful afterwards.
            p = wrapPosition (v.loopStart + v.loopPhase + scrubOffset (scrubPhase, v.scrubRange), len);
            readPos = p;
        }

        if (v.pitchLock)
        {
            // The key map is consulted only when the position leaves the cached 64-frame entry. A
            // NaN position fails both comparisons and looks up every sample.
            if (! (p >= keyEntryStart && p < keyEntryEnd))
            {
                const int entry = reader.mapIndex (p, 64, capture.keyMap.size());
                const float K = entry >= 0 ? capture.keyMap[(size_t) entry] : -1.0f;
                // The rate is recomputed only on a key change. lastKey lives on the voice, so a
                // new chunk that starts in the same key keeps the rate it had.
                if (! juce::exactlyEqual (K, v.lastKey))
                {
                    v.lastKey = K;
                    // For example, lock note 60 over recorded key 62 gives 2^(-2/12), about 0.891,
                    // clamped to [1/16, 16]. A negative lockScale plays backwards, and no key
                    // gives the fallback rate.
                    rate = v.lockScale
                           * (K >= 0.0f ? juce::jlimit (0.0625f, 16.0f, std::exp2 ((v.lockNote - K) / 12.0f))
                                        : v.lockFallbackRate);
                }
                if (entry >= 0)
                {
                    keyEntryStart = 64.0 * entry;
                    // The last entry is clipped at the recording length.
                    keyEntryEnd = juce::jmin (64.0 * (entry + 1), (double) len);
                }
            }
        }
        else
        {
            if (s.tuneOn)
            {
                const int before = v.pitchLookupCountdown;
                v.pitchLookupCountdown = before - 1;
                // Looks up the pitch every 32 samples. A countdown of 0 or 1 fires on this sample.
                if (before <= 1)
                {
                    v.pitchLookupCountdown = 32;
                    // Pitch entries span 1024 frames. The index is bounded by the shorter of the
                    // two maps.
                    const int j =
                        reader.mapIndex (p, 1024, juce::jmin (capture.pitchMap.size(), capture.clarityMap.size()));
                    if (j >= 0)
                    {
                        const float pitch = capture.pitchMap[(size_t) j];
                        if (capture.clarityMap[(size_t) j] >= s.tuneThreshold && pitch > 0.0f && std::isfinite (pitch))
                        {
                            // The rate's size counts in semitones, with its magnitude floored at
                            // 1/16. For example, rate 2 adds 12.
                            const float played =
                                pitch + 12.0f * std::log2 (juce::jmax (std::abs (v.baseRate), 0.0625f));
                            const float e = std::round (v.note) - played;
                            // Wraps the error to within half an octave, so a 7-semitone error
                            // becomes -5, and scales it by the tune amount.
                            v.tuneTarget = (e - 12.0f * std::round (e / 12.0f)) * s.tuneAmount;
                        }
                    }
                }
            }
            else
            {
                // With tuning off, the target is 0 and an existing offset glides back to it.
                v.tuneTarget = 0.0f;
            }

            // One one-pole step per sample. A coefficient of 1 jumps straight to the target.
            v.tuneOffset = v.tuneOffset + (v.tuneTarget - v.tuneOffset) * s.tuneCoef;
            if (! juce::exactlyEqual ((float) v.tuneOffset, tunedOffset))
            {
                tunedOffset = v.tuneOffset;
                tuneFactor = std::exp2 (tunedOffset / 12.0f);
            }
            rate = tuneFactor * v.baseRate;
        }

        float yL, yR;
        // Reads at the position before this sample's advance, so the first output comes from the
        // start position.
        reader.read (p, yL, yR);

        switch (state)
        {
            case VoiceState::attack:
                env += (1.0f - env) * v.attackCoef;
                if (env > 0.999f)
                {
                    env = 1.0f;
                    // An attack that reaches 0.999 skips the decay stage when the sustain level is
                    // already 0.999 or above.
                    state = v.sustain < 0.999f ? VoiceState::decay : VoiceState::sustain;
                }
                break;
            case VoiceState::decay:
                env = (env - v.sustain) * v.decayCoef + v.sustain;
                if (std::abs (env - v.sustain) < 0.001f)
                {
                    env = v.sustain;
                    // A decay to a sustain of almost nothing ends the voice instead of sustaining
                    // silence.
                    if (v.sustain < 0.001f)
                        ended = true;
                    else
                        state = VoiceState::sustain;
                }
                break;
            case VoiceState::release:
                env *= v.releaseMul;
                if (env < 0.0001f)
                {
                    env = 0.0f;
                    ended = true;
                }
                break;
            default: break;
        }

        // Age advances only for samples that go on. A hold limit of 0 releases on the first
        // sustained sample.
        if (! ended)
        {
            ++age;
            if (state == VoiceState::sustain && age >= v.holdLimit)
                state = VoiceState::release;
            if (age > endAge)
                ended = true;
        }

        // A sample that ends the voice still adds, but with zero amplitude.
        float amp = ended ? 0.0f : env * v.gain;

        if (looping)
        {
            const double ph = v.loopPhase;
            // The fade uses the phase before this step and the length before any redraw.
            const double Lp = loopLength;
            const double X = v.crossfade;
            double next = ph + (double) rate;
            if (next < 0.0 || next >= Lp)
            {
                if (v.jitter > 0.0f)
                {
                    const float u = draw();
                    // For example, jitter 0.5 and a draw of 0.75 give size × 1.225. The length is
                    // floored at 4 frames.
                    loopLength =
                        juce::jmax (((2.0 * (double) u - 1.0) * (double) v.jitter * 0.9 + 1.0) * v.loopSize, 4.0);
                    // A fade below one frame becomes 1; otherwise it is never longer than before
                    // or than a quarter of the new length.
                    v.crossfade = X < 1.0 ? 1.0 : juce::jmin (0.25 * loopLength, X);
                }
                // A wrap restarts exactly at the loop edge without carrying the overshoot: the
                // last frame when going backwards, 0 when going forwards.
                next = rate < 0.0f ? loopLength - 1.0 : 0.0;
            }
            v.loopPhase = next;
            // With the half-frame fade, the value reaches 1 by every frame except phase 0 and
            // phases within half a frame of the loop's end.
            amp *= Dsp::clamp01 ((float) (juce::jmin (ph, Lp - ph) / X));
            scrubPhase += v.scrubInc;
            if (scrubPhase >= 1.0f)
                scrubPhase -= 1.0f;
        }
        else
        {
            readPos += (double) rate;
            // A NaN position fails both tests and stays NaN, so a NaN start keeps reading silence.
            if (readPos < 0.0 || readPos >= (double) len)
                readPos = wrapPosition (readPos, len);
        }

        // Adds into the buffers rather than overwriting them; renderBothWays pre-fills them with
        // noise to check this.
        left[i] += yL * amp * s.gainV;
        right[i] += yR * amp * s.gainV;
    }

    // Only an ended voice goes idle, after the last state write would otherwise keep its stage.
    if (ended)
    {
        state = VoiceState::idle;
        v.active = false;
    }
    v.readPos = readPos;
    v.rate = rate;
    v.env = env;
    v.age = age;
    v.loopLength = loopLength;
    v.scrubPhase = scrubPhase;
    v.state = state;
}

/** A generator of its own per side, so both sides draw the same loop jitter. */
struct Draws
{
    // Both sides start from seed 7, so their jitter draws agree only while both draw the same
    // number of times.
    std::minstd_rand rng { 7u };
    static float next (void* self) noexcept
    {
        auto& d = *static_cast<Draws*> (self);
        // Maps the generator's output into [0, 1).
        return (float) (d.rng() - d.rng.min()) / (float) (d.rng.max() - d.rng.min() + 1.0);
    }
    // Holds a pointer to this object, so the Draws must outlive the source.
    DrawSource source() noexcept { return { this, &Draws::next }; }
};

// A short recording, so voices cross its ends often.
constexpr int recordingFrames = 1000;

/** A short recording (so that voices cross its ends often) with key, pitch and clarity maps. */
void fillCapture (CircularAudioBuffer& c)
{
    c.buffer.setSize (2, recordingFrames);
    c.length = recordingFrames;
    c.filled = recordingFrames;
    std::minstd_rand rng (3u);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < recordingFrames; ++i)
            c.buffer.setSample (ch, i, (float) rng() / (float) rng.max() - 0.5f);

    // 1000 / 64 + 1 = 16 key entries. Every fourth entry has no key, and the rest cycle through
    // keys 55 to 61, so the key changes at each entry.
    c.keyMap.assign ((size_t) (recordingFrames / 64 + 1), -1.0f);
    for (size_t k = 0; k < c.keyMap.size(); ++k)
        c.keyMap[k] = k % 4 == 3 ? -1.0f : 55.0f + (float) (k % 7);
    // A single pitch entry covers the whole recording, with clarity 0.9 above the 0.5 threshold.
    c.pitchMap.assign ((size_t) (recordingFrames / 1024 + 1), 220.0f / 3.0f);
    c.clarityMap.assign (c.pitchMap.size(), 0.9f);
}

/** A voice in sustain at full level, reading forwards at `rate` from `pos`. */
Voice sustained (double pos, float rate)
{
    Voice v;
    v.active = true;
    v.state = VoiceState::sustain;
    // The envelope equals the sustain level, so the voice starts steady.
    v.env = 0.8f;
    v.gain = 0.7f;
    v.sustain = 0.8f;
    v.attackCoef = 0.01f;
    v.decayCoef = 0.995f;
    v.releaseMul = 0.999f;
    v.holdLimit = 480000;
    v.baseRate = rate;
    v.rate = rate;
    v.readPos = pos;
    return v;
}

Voice looping (double start, double size, float rate, float scrub, float jitter)
{
    Voice v = sustained (start, rate);
    v.loopStart = start;
    v.loopSize = size;
    v.loopLength = size;
    // Backward loops start on the last frame of the loop.
    v.loopPhase = rate < 0.0f ? size - 1.0 : 0.0;
    v.crossfade = 0.125 * size;
    // The scrub swings at most a quarter of the loop when scrub is 1.
    v.scrubRange = scrub * 0.25 * size;
    v.scrubInc = scrub > 0.0f ? 0.0037f : 0.0f;
    v.jitter = jitter;
    return v;
}

std::uint64_t bitsOf (double x)
{
    std::uint64_t b;
    std::memcpy (&b, &x, sizeof b);
    // Bit comparison tells -0 from 0. NaN payloads are folded to one value so that any NaN on both
    // sides matches.
    return std::isnan (x) ? 0x7ff8000000000000ull : b; // every NaN counts as the same
}

std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return std::isnan (x) ? 0x7fc00000u : b;
}

void expectSameVoice (const Voice& a, const Voice& b)
{
    EXPECT_EQ ((bool) a.active, (bool) b.active);
    EXPECT_EQ ((int) a.state, (int) b.state);
    EXPECT_EQ ((int) a.age, (int) b.age);
    EXPECT_EQ (bitsOf ((float) a.env), bitsOf ((float) b.env));
    EXPECT_EQ (bitsOf ((float) a.rate), bitsOf ((float) b.rate));
    EXPECT_EQ (bitsOf ((double) a.readPos), bitsOf ((double) b.readPos));
    EXPECT_EQ (bitsOf ((double) a.loopLength), bitsOf ((double) b.loopLength));
    EXPECT_EQ (bitsOf (a.loopPhase), bitsOf (b.loopPhase));
    EXPECT_EQ (bitsOf (a.crossfade), bitsOf (b.crossfade));
    EXPECT_EQ (bitsOf ((float) a.scrubPhase), bitsOf ((float) b.scrubPhase));
    EXPECT_EQ (bitsOf (a.tuneOffset), bitsOf (b.tuneOffset));
    EXPECT_EQ (bitsOf (a.tuneTarget), bitsOf (b.tuneTarget));
    EXPECT_EQ (bitsOf (a.lastKey), bitsOf (b.lastKey));
    EXPECT_EQ (a.pitchLookupCountdown, b.pitchLookupCountdown);
}

struct Case
{
    const char* what;
    Voice voice;
    ChunkSettings settings;
    // The heard flag catches both renderers agreeing by dropping every read.
    bool heard = true; // false where the voice reads silence
};

ChunkSettings plainSettings()
{
    ChunkSettings s;
    s.gainV = 0.9f;
    // 720000 is far above every age a case starts with, except the case that lowers it.
    s.maxAge = 720000;
    s.tuneCoef = 0.05f;
    s.tuneAmount = 1.0f;
    s.tuneThreshold = 0.5f;
    return s;
}

std::vector<Case> makeCases()
{
    std::vector<Case> cases;
    const auto add = [&cases] (const char* what, Voice v, ChunkSettings s = plainSettings()) {
        cases.push_back ({ what, v, s, true });
    };

    add ("forwards inside", sustained (100.25, 1.37f));
    add ("forwards across the end", sustained (recordingFrames - 3.5, 1.9f));
    add ("backwards across frame 0", sustained (4.75, -0.73f));
    add ("standing still at the last frame", sustained (recordingFrames - 0.5, 0.0f));
    add ("placed before the recording", sustained (-2.5, 1.0f));
    add ("placed past its end", sustained (recordingFrames + 7.25, 1.5f));
    add ("a hair below 0", sustained (-1.0e-12, 0.0f));
    add ("NaN reads silence", sustained (std::nan (""), 1.0f));
    add ("infinity reads silence", sustained (std::numeric_limits<double>::infinity(), 1.0f));
    // The NaN and infinity starts read silence.
    cases[cases.size() - 2].heard = cases[cases.size() - 1].heard = false;
    add ("a NaN rate: one frame, then silence", sustained (10.5, std::nanf ("")));
    add ("an infinite rate: one frame, then silence", sustained (10.5, -std::numeric_limits<float>::infinity()));
    {
        Voice v = looping (std::nan (""), 50.0, 1.0f, 0.3f, 0.0f);
        // readPos is overwritten by the loop position on the first sample, so the NaN loop start
        // decides what is heard.
        v.readPos = 5.0;
        add ("a loop starting at NaN reads silence", v);
        cases.back().heard = false;
    }

    {
        Voice v = sustained (10.0, 1.0f);
        v.state = VoiceState::attack;
        v.env = 0.0f;
        v.attackCoef = 0.02f;
        v.sustain = 0.5f;
        v.decayCoef = 0.99f;
        add ("attack, decay, then sustain", v);
    }
    {
        Voice v = sustained (10.0, 1.0f);
        v.state = VoiceState::decay;
        v.env = 1.0f;
        v.sustain = 0.0f;
        v.decayCoef = 0.99f;
        add ("decay to nothing ends the voice", v);
    }
    {
        Voice v = sustained (500.0, -1.1f);
        v.state = VoiceState::release;
        v.releaseMul = 0.995f;
        add ("release ends the voice within a chunk", v);
    }
    {
        Voice v = sustained (200.0, 1.0f);
        v.age = 470;
        v.holdLimit = 480;
        add ("sustain reaches the hold limit, then releases", v);
    }
    {
        Voice v = sustained (200.0, 1.0f);
        v.age = 3000;
        v.holdLimit = 0;
        add ("sustain past the hold limit releases at once", v);
    }
    {
        Voice v = sustained (200.0, 1.0f);
        v.holdLimit = 100;
        v.age = 4480;
        add ("the end age ends the voice", v);
    }
    {
        Voice v = sustained (200.0, 1.0f);
        v.age = 800;
        auto s = plainSettings();
        s.maxAge = 700;
        add ("older than the longest note: released", v, s);
    }

    add ("loop forwards", looping (300.0, 120.0, 1.25f, 0.0f, 0.0f));
    add ("loop backwards", looping (300.0, 120.0, -0.8f, 0.0f, 0.0f));
    add ("loop across the recording's end, scrubbed, jittered", looping (960.0, 90.0, 1.5f, 0.3f, 0.5f));
    add ("loop across frame 0, backwards, scrubbed, jittered", looping (-30.0, 70.0, -1.3f, 0.6f, 0.8f));
    {
        Voice v = looping (400.0, 50.0, 1.0f, 0.2f, 0.0f);
        v.crossfade = 0.5; // below a frame: fades everywhere
        add ("loop with a fade below a frame", v);
    }
    {
        Voice v = looping (400.0, 50.0, 2.0f, 0.0f, 0.9f);
        v.state = VoiceState::release;
        v.releaseMul = 0.99f;
        add ("loop releasing to its end", v);
    }

    {
        Voice v = sustained (30.0, 1.0f);
        v.pitchLock = true;
        v.lockNote = 60.0f;
        v.lockScale = 1.0f;
        add ("key lock forwards over changing keys", v);
        // The same voice is added twice; the second copy reads backwards with a fallback rate for
        // frames without a key.
        v.lockScale = -1.0f;
        v.lockFallbackRate = 0.75f;
        add ("key lock backwards", v);
        Voice w = looping (900.0, 200.0, 1.0f, 0.4f, 0.3f);
        w.pitchLock = true;
        add ("key lock in a loop", w);
    }
    {
        Voice v = sustained (50.0, 1.2f);
        v.tuneOffset = 3.0f;
        add ("an offset gliding back without tuning", v);
        auto s = plainSettings();
        s.tuneOn = true;
        v.tuneOffset = 0.0f;
        v.note = 61.0f;
        add ("tuning glides towards the recording's pitch", v, s);
        Voice w = looping (100.0, 300.0, 0.9f, 0.5f, 0.2f);
        w.note = 58.0f;
        add ("tuning in a scrubbed loop", w, s);
    }
    return cases;
}

/** Chunk lengths: whole host blocks, single frames, pieces just off the renderer's own. */
const std::vector<int> chunkLengths { 512, 1, 1, 2, 63, 64, 65, 3, 127, 129, 1, 300, 17, 5, 512, 1, 200 };

void renderBothWays (const Case& c, int repeats)
{
    CircularAudioBuffer capture;
    fillCapture (capture);

    // Both renderers start from identical copies of the voice and identical draw sources.
    Voice fast = c.voice, plain = c.voice;
    Draws fastDraws, plainDraws;

    // Noise pre-fills the outputs so that a renderer that overwrote instead of adding would
    // differ.
    std::minstd_rand noise (11u);
    int chunkIndex = 0;
    bool heard = false;
    for (int round = 0; round < repeats; ++round)
        for (const int n : chunkLengths)
        {
            SCOPED_TRACE (testing::Message() << "chunk " << chunkIndex++ << " of " << n << " frames");
            std::vector<float> fastL ((size_t) n), fastR ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                fastL[(size_t) i] = (float) noise() / (float) noise.max() - 0.5f;
                fastR[(size_t) i] = (float) noise() / (float) noise.max() - 0.5f;
            }
            const auto plainL0 = fastL;
            auto plainL = fastL, plainR = fastR;

            // An idle voice is skipped, just as the processor would skip it.
            if (fast.state != VoiceState::idle)
                renderVoice (fast, capture, c.settings, fastDraws.source(), fastL.data(), fastR.data(), n);
            if (plain.state != VoiceState::idle)
                renderVoiceSampleBySample (plain, capture, c.settings, plainDraws.source(), plainL.data(),
                                           plainR.data(), n);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (bitsOf (fastL[(size_t) i]), bitsOf (plainL[(size_t) i])) << "left, frame " << i;
                ASSERT_EQ (bitsOf (fastR[(size_t) i]), bitsOf (plainR[(size_t) i])) << "right, frame " << i;
            }
            expectSameVoice (fast, plain);
            // Stops at the first failing chunk so that one divergence does not flood the log.
            if (testing::Test::HasFailure())
                return;
            // Heard means the voice changed the left channel at least once.
            heard = heard || fastL != plainL0;
        }

    // Both sides dropping their reads would agree too: the voice must be heard, or not.
    EXPECT_EQ (heard, c.heard);
}
} // namespace

TEST (VoiceRendering, MatchesTheSampleBySampleVoiceBitForBit)
{
    for (const auto& c : makeCases())
    {
        SCOPED_TRACE (c.what);
        // Three passes of the chunk list render 6009 frames per case.
        renderBothWays (c, 3);
    }
}
