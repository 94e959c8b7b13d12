// A voice's chunk in three passes over short pieces: the envelope's levels, then the read
// positions (the serial part: loop, scrub, key lock, tuning), then the interpolated reads and
// the mix, four samples side by side where SSE2 is there. Every sample's arithmetic is the
// same as one step of a sample-by-sample loop, in the same order, so the sound is too.
#include "VoiceRendering.h"

#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VoiceRendering
{
namespace
{
// Frames per piece: the scratch arrays live on the stack.
constexpr int pieceFrames = 64;

/** How the rate moves from sample to sample. */
enum class RateMode
{
    resting, // without key lock or tuning the offset no longer moves: the rate stays put
    keyLock, // follows the recording's key map
    tuning   // follows the recording's pitch map, or eases back to no offset
};

/** The voice in locals for the chunk; published into the Voice once at its end. */
struct VoiceRun
{
    const CaptureReader reader;
    const CircularAudioBuffer& capture;
    const ChunkSettings& settings;
    const DrawSource draw;
    const int len;

    int state;
    int age;
    float env;
    float rate;
    double readPos;
    double loopLength;
    float scrubPhase;
    const float gain;
    const double loopStart;
    const double loopSize;
    const double scrubRange;
    const bool looping;
    const bool pitchLock;
    const juce::int64 endAge;

    float lastKey;
    const float lockScale;
    const float lockNote;
    const float lockFallbackRate;
    int pitchLookupCountdown;
    const float baseRate;
    const float note;
    float tuneTarget;
    float tuneOffset;
    const float attackCoef;
    const float sustain;
    const float decayCoef;
    const float releaseMul;
    const int holdLimit;
    double loopPhase;
    double crossfade;
    const float jitter;
    const float scrubInc;

    // exp2 of the last tune offset seen; NaN so that the first sample always works it out.
    float tunedOffset = std::numeric_limits<float>::quiet_NaN();
    float tuneFactor = 1.0f;
    // The frames [keyEntryStart, keyEntryEnd) of the key entry looked up last; none at first.
    double keyEntryStart = 0.0, keyEntryEnd = 0.0;
    bool ended = false;

    VoiceRun (const Voice& v, const CircularAudioBuffer& c, const ChunkSettings& s, DrawSource d) noexcept
        : reader (c)
        , capture (c)
        , settings (s)
        , draw (d)
        , len (reader.len)
        , state (v.state)
        , age (v.age)
        , env (v.env)
        , rate (v.rate)
        , readPos (v.readPos)
        , loopLength (v.loopLength)
        , scrubPhase (v.scrubPhase)
        , gain (v.gain)
        , loopStart (v.loopStart)
        , loopSize (v.loopSize)
        , scrubRange (v.scrubRange)
        , looping (loopSize > 0.0)
        , pitchLock (v.pitchLock)
        , endAge (4 * (juce::int64) v.holdLimit + 4096)
        , lastKey (v.lastKey)
        , lockScale (v.lockScale)
        , lockNote (v.lockNote)
        , lockFallbackRate (v.lockFallbackRate)
        , pitchLookupCountdown (v.pitchLookupCountdown)
        , baseRate (v.baseRate)
        , note (v.note)
        , tuneTarget (v.tuneTarget)
        , tuneOffset (v.tuneOffset)
        , attackCoef (v.attackCoef)
        , sustain (v.sustain)
        , decayCoef (v.decayCoef)
        , releaseMul (v.releaseMul)
        , holdLimit (v.holdLimit)
        , loopPhase (v.loopPhase)
        , crossfade (v.crossfade)
        , jitter (v.jitter)
        , scrubInc (v.scrubInc)
    {
    }

    void publish (Voice& v) const noexcept
    {
        v.lastKey = lastKey;
        v.pitchLookupCountdown = pitchLookupCountdown;
        v.tuneTarget = tuneTarget;
        v.tuneOffset = tuneOffset;
        v.loopPhase = loopPhase;
        v.crossfade = crossfade;

        if (ended)
            v.active = false;

        v.readPos = readPos;
        v.rate = rate;
        v.env = env;
        v.age = age;
        v.loopLength = loopLength;
        v.scrubPhase = scrubPhase;
        v.state = ended ? (int) VoiceState::idle : state;
    }

    /** The levels (envelope times velocity) of up to n samples into amp, until the voice ends;
        returns how many samples play, the one that ends the voice (at level 0) included. */
    int envelopePass (float* amp, int n) noexcept
    {
        int m = 0;
        while (m < n && ! ended)
        {
            if (state == VoiceState::sustain)
            {
                // The level holds while each sample's age stays below the hold limit and the end.
                const auto room = juce::jmin ((juce::int64) holdLimit - 1 - age, endAge - age);
                const int run = (int) juce::jlimit ((juce::int64) 0, (juce::int64) (n - m), room);
                const float a = env * gain;
                for (int k = 0; k < run; ++k)
                    amp[m + k] = a;
                m += run;
                age += run;
                if (m == n)
                    break;
            }

            stepEnvelope();
            amp[m++] = ended ? 0.0f : env * gain;
        }
        return m;
    }

    void stepEnvelope() noexcept
    {
        switch (state)
        {
            case VoiceState::attack:
                env += (1.0f - env) * attackCoef;
                if (env > 0.999f)
                {
                    env = 1.0f;
                    state = sustain < 0.999f ? VoiceState::decay : VoiceState::sustain;
                }
                break;

            case VoiceState::decay:
                env = (env - sustain) * decayCoef + sustain;
                if (std::abs (env - sustain) < 0.001f)
                {
                    env = sustain;
                    if (sustain < 0.001f)
                        ended = true;
                    else
                        state = VoiceState::sustain;
                }
                break;

            case VoiceState::release:
                env *= releaseMul;
                if (env < 0.0001f)
                {
                    env = 0.0f;
                    ended = true;
                }
                break;

            default: break;
        }

        if (! ended)
        {
            ++age;
            if (state == VoiceState::sustain && age >= holdLimit)
                state = VoiceState::release; // a held note sustains at most 10 s from its start
            if (age > endAge)
                ended = true;
        }
    }

    /** The rate r for a sample read at p. */
    template <RateMode mode>
    void updateRate (double p, float& r) noexcept
    {
        if constexpr (mode == RateMode::keyLock)
        {
            // Within the frames of the key entry looked up last the key is the one already
            // applied (the recording wrote this chunk's keys before the voices play).
            if (! (p >= keyEntryStart && p < keyEntryEnd))
            {
                const auto& keyMap = capture.keyMap;
                const int entry = reader.mapIndex (p, 64, keyMap.size());
                const float K = entry >= 0 ? keyMap[(size_t) entry] : -1.0f;
                if (! juce::exactlyEqual (K, lastKey)) // a NaN counts as a change
                {
                    lastKey = K;
                    r = lockScale
                        * (K >= 0.0f ? juce::jlimit (0.0625f, 16.0f, std::exp2 ((lockNote - K) / 12.0f))
                                     : lockFallbackRate);
                }

                // A position inside the recording lands in entry (int) p / 64, as mapIndex has it.
                if (entry >= 0)
                {
                    keyEntryStart = 64.0 * entry;
                    keyEntryEnd = juce::jmin (64.0 * (entry + 1), (double) len);
                }
            }
        }
        else if constexpr (mode == RateMode::tuning)
        {
            if (settings.tuneOn)
            {
                const int before = pitchLookupCountdown;
                pitchLookupCountdown = before - 1;
                if (before <= 1)
                {
                    pitchLookupCountdown = 32;
                    const auto& pitchMap = capture.pitchMap;
                    const auto& clarityMap = capture.clarityMap;
                    const int j = reader.mapIndex (p, 1024, juce::jmin (pitchMap.size(), clarityMap.size()));
                    if (j >= 0)
                    {
                        const float pitch = pitchMap[(size_t) j];
                        if (clarityMap[(size_t) j] >= settings.tuneThreshold && pitch > 0.0f && std::isfinite (pitch))
                        {
                            // Fold into -6..+6 semitones: the voice moves to the nearest octave of its note.
                            const float played = pitch + 12.0f * std::log2 (juce::jmax (std::abs (baseRate), 0.0625f));
                            const float e = std::round (note) - played;
                            tuneTarget = (e - 12.0f * std::round (e / 12.0f)) * settings.tuneAmount;
                        }
                    }
                }
            }
            else
            {
                tuneTarget = 0.0f;
            }

            tuneOffset += (tuneTarget - tuneOffset) * settings.tuneCoef;

            // The offset rests most of the time: its factor is only worked out again when it moves.
            if (! juce::exactlyEqual (tuneOffset, tunedOffset))
            {
                tunedOffset = tuneOffset;
                tuneFactor = std::exp2 (tunedOffset / 12.0f);
            }
            r = tuneFactor * baseRate;
        }
        else
        {
            juce::ignoreUnused (p, r);
        }
    }

    /** The read positions of m samples into pos, moving the voice on; amp takes the loop's
        fades at its edges. Returns false when a position lies outside the recording (the
        first of a voice placed outside, or a non-finite one). */
    template <bool loops, RateMode mode>
    bool positionPass (double* pos, float* amp, int m) noexcept
    {
        // The fields moved every sample in locals: pos and amp could otherwise alias them and
        // force a memory round trip on each.
        double position = readPos;
        double phase = loopPhase;
        float scrub = scrubPhase;
        float r = rate;
        double length = loopLength;
        double fade = crossfade;
        const double end = (double) len;
        // A loop reads where its phase and scrub say, not where the voice stood.
        bool inside = loops || (position >= 0.0 && position < end);

        if constexpr (loops)
        {
            int i = 0;
            while (i < m)
            {
                // A stretch up to the phase's next wrap (included), with the loop's length and
                // fade as they stand.
                const double Lp = length;
                const double X = fade;
                const bool fadeSet = X > 0.0;

                for (; i < m; ++i)
                {
                    double p = loopStart + phase + scrubOffset (scrub, scrubRange);
                    if (! (p >= 0.0 && p < end))
                    {
                        p = wrapPosition (p, len);
                        inside = inside && p >= 0.0 && p < end;
                    }
                    position = p;

                    updateRate<mode> (p, r);

                    pos[i] = p;

                    const double ph = phase;

                    // Away from the loop's edges the fade is exactly 1 (a finite edge >= X > 0
                    // divides to at least 1), so the division is only made near them.
                    const double edge = juce::jmin (ph, Lp - ph);
                    if (! (edge >= X && fadeSet && edge <= std::numeric_limits<double>::max()))
                        amp[i] *= Dsp::clamp01 ((float) (edge / X));

                    scrub += scrubInc;
                    if (scrub >= 1.0f)
                        scrub -= 1.0f;

                    const double next = ph + (double) r;
                    if (next < 0.0 || next >= Lp)
                    {
                        if (jitter > 0.0f)
                        {
                            const float u = draw();
                            length =
                                juce::jmax (((2.0 * (double) u - 1.0) * (double) jitter * 0.9 + 1.0) * loopSize, 4.0);
                            fade = X < 1.0 ? 1.0 : juce::jmin (0.25 * length, X);
                        }
                        phase = r < 0.0f ? length - 1.0 : 0.0;
                        ++i;
                        break;
                    }
                    phase = next;
                }
            }
        }
        else
        {
            for (int i = 0; i < m; ++i)
            {
                const double p = position;
                updateRate<mode> (p, r);
                pos[i] = p;

                // One fold is enough: |rate| stays far below len. A non-finite position stays
                // non-finite (the fold keeps it so) and reads silence instead of looping forever.
                position += (double) r;
                if (! (position >= 0.0 && position < end))
                {
                    position = wrapPosition (position, len);
                    inside = inside && position >= 0.0 && position < end;
                }
            }
        }

        readPos = position;
        loopPhase = phase;
        scrubPhase = scrub;
        rate = r;
        loopLength = length;
        crossfade = fade;
        return inside;
    }

    template <bool loops>
    bool positionPass (RateMode mode, double* pos, float* amp, int m) noexcept
    {
        switch (mode)
        {
            case RateMode::keyLock: return positionPass<loops, RateMode::keyLock> (pos, amp, m);
            case RateMode::tuning: return positionPass<loops, RateMode::tuning> (pos, amp, m);
            case RateMode::resting:
            default: return positionPass<loops, RateMode::resting> (pos, amp, m);
        }
    }
};

/** Adds m samples read at positions inside the recording (0 <= pos < len) at levels amp, one
    at a time: the frames and fraction as Dsp::readLoopedFrame takes them. */
void mixInsideOneByOne (const CaptureReader& reader, const double* pos, const float* amp, float gainV, float* left,
                        float* right, int m) noexcept
{
    const float* l = reader.l;
    const float* r = reader.r;
    const int len = reader.len;

    for (int i = 0; i < m; ++i)
    {
        const int i0 = (int) pos[i];
        const int i1 = i0 + 1 < len ? i0 + 1 : 0;
        const float t = (float) (pos[i] - (double) i0);
        const float yL = l[i0] + (l[i1] - l[i0]) * t;
        const float yR = r[i0] + (r[i1] - r[i0]) * t;
        left[i] += yL * amp[i] * gainV;
        right[i] += yR * amp[i] * gainV;
    }
}

/** The same, four samples side by side where the vector unit allows; the lanes do each
    sample's own operations in the same order, so the sums are the same. */
void mixInside (const CaptureReader& reader, const double* pos, const float* amp, float gainV, float* left,
                float* right, int m) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const float* l = reader.l;
    const float* r = reader.r;
    const __m128i lastFrame = _mm_set1_epi32 (reader.len - 1);
    const __m128 g = _mm_set1_ps (gainV);

    // The frame and the one after it, side by side in the low half.
    const auto pair = [] (const float* x, int k) noexcept
    { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (x + k))); };

    for (; i + 4 <= m; i += 4)
    {
        const __m128d p01 = _mm_loadu_pd (pos + i);
        const __m128d p23 = _mm_loadu_pd (pos + i + 2);
        const __m128i k01 = _mm_cvttpd_epi32 (p01);
        const __m128i k23 = _mm_cvttpd_epi32 (p23);
        const __m128i k = _mm_unpacklo_epi64 (k01, k23);

        // From the last frame a read leads back to frame 0: such groups go one by one.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (k, lastFrame)) != 0)
        {
            mixInsideOneByOne (reader, pos + i, amp + i, gainV, left + i, right + i, 4);
            continue;
        }

        const __m128 t = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (k01))),
                                        _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (k23))));

        alignas (16) int frame[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (frame), k);

        // Pairs (x[k], x[k + 1]) of four samples, turned into the four x[k] and the four x[k + 1].
        const auto lerp = [&] (const float* x) noexcept
        {
            const __m128 lo = _mm_unpacklo_ps (pair (x, frame[0]), pair (x, frame[1]));
            const __m128 hi = _mm_unpacklo_ps (pair (x, frame[2]), pair (x, frame[3]));
            const __m128 a = _mm_movelh_ps (lo, hi);
            const __m128 b = _mm_movehl_ps (hi, lo);
            return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), t));
        };

        const __m128 level = _mm_loadu_ps (amp + i);
        _mm_storeu_ps (left + i, _mm_add_ps (_mm_loadu_ps (left + i), _mm_mul_ps (_mm_mul_ps (lerp (l), level), g)));
        _mm_storeu_ps (right + i, _mm_add_ps (_mm_loadu_ps (right + i), _mm_mul_ps (_mm_mul_ps (lerp (r), level), g)));
    }
#endif
    mixInsideOneByOne (reader, pos + i, amp + i, gainV, left + i, right + i, m - i);
}

/** The same for positions of any kind, one at a time through the reader's folds. */
void mixAnywhere (const CaptureReader& reader, const double* pos, const float* amp, float gainV, float* left,
                  float* right, int m) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        float yL, yR;
        reader.read (pos[i], yL, yR);
        left[i] += yL * amp[i] * gainV;
        right[i] += yR * amp[i] * gainV;
    }
}
} // namespace

void renderVoice (Voice& v, const CircularAudioBuffer& capture, const ChunkSettings& settings, DrawSource draw,
                  float* left, float* right, int numSamples) noexcept
{
    VoiceRun run (v, capture, settings, draw);

    if (run.state >= VoiceState::attack && run.state <= VoiceState::sustain && run.age > settings.maxAge)
        run.state = VoiceState::release;

    // Without the key lock and without tuning, an offset that one smoothing step no longer moves
    // stays put for the whole chunk, and so does the rate it gives.
    const bool tuneAtRest =
        ! run.pitchLock && ! settings.tuneOn
        && juce::exactlyEqual (run.tuneOffset + (0.0f - run.tuneOffset) * settings.tuneCoef, run.tuneOffset);
    const auto mode = run.pitchLock ? RateMode::keyLock : (tuneAtRest ? RateMode::resting : RateMode::tuning);
    if (tuneAtRest && numSamples > 0)
    {
        run.rate = std::exp2 (run.tuneOffset / 12.0f) * run.baseRate;
        run.tuneTarget = 0.0f;
    }

    double pos[pieceFrames];
    float amp[pieceFrames];

    for (int start = 0; start < numSamples && ! run.ended; start += pieceFrames)
    {
        const int m = run.envelopePass (amp, juce::jmin (pieceFrames, numSamples - start));

        const bool inside =
            run.looping ? run.positionPass<true> (mode, pos, amp, m) : run.positionPass<false> (mode, pos, amp, m);

        if (inside)
            mixInside (run.reader, pos, amp, settings.gainV, left + start, right + start, m);
        else
            mixAnywhere (run.reader, pos, amp, settings.gainV, left + start, right + start, m);
    }

    run.publish (v);
}
} // namespace VoiceRendering
