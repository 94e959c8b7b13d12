// The voices read the recording back; the direct signal and the capture preview join them.
// Audio thread only: no allocation, no lock.
#include "BrimvatAudioProcessor.h"
#include "dsp/DspHelpers.h"

#include <limits>

namespace
{
using Dsp::clamp01;
using Dsp::wrapIndex;

/** std::fmod (p, len), without its division for the usual positions just outside the
    recording (a loop running over its end or back past its start): for len <= p < 2 len the
    remainder is p - len, which is exact there, and for -len < p < 0 it is p itself. */
inline double foldRemainder (double p, int len) noexcept
{
    const double l = (double) len;
    if (p >= l && p < 2.0 * l)
        return p - l;
    if (p < 0.0 && p > -l)
        return p;
    return std::fmod (p, l);
}

/** Folds a finite position into [0, len); a non-finite one stays as it is (it reads silence). */
inline double wrapPosition (double p, int len) noexcept
{
    // The usual case: already inside, where the remainder is p itself.
    if (p >= 0.0 && p < (double) len)
        return p;

    double q = foldRemainder (p, len);
    if (q < 0.0)
        q += (double) len;
    // A tiny negative remainder plus len can round to len itself.
    return q >= (double) len ? q - (double) len : q;
}

/** The recording's samples, read with linear interpolation at fractional positions. */
struct CaptureReader
{
    const float* l = nullptr;
    const float* r = nullptr;
    int len = 0;

    CaptureReader (const CircularAudioBuffer& capture) noexcept
    {
        const auto& b = capture.buffer;
        // Never trust the counter beyond what the buffer really holds.
        len = juce::jmin (capture.length, b.getNumSamples());
        if (len <= 0 || b.getNumChannels() < 1)
        {
            len = 0;
            return;
        }
        l = b.getReadPointer (0);
        r = b.getReadPointer (b.getNumChannels() > 1 ? 1 : 0);
    }

    void read (double p, float& yL, float& yR) const noexcept
    {
        // The usual case, a position already inside the recording (never true for len <= 0
        // or NaN): the same frames and fraction as the fold below, without its divisions.
        if (p >= 0.0 && p < (double) len)
        {
            // For 0 <= p < len the conversion truncates exactly like std::trunc.
            Dsp::readLoopedFrame (l, r, len, p, yL, yR);
            return;
        }

        if (len <= 0 || ! std::isfinite (p))
        {
            yL = yR = 0.0f;
            return;
        }

        double q = foldRemainder (p, len);
        if (q < 0.0)
            q += (double) len;

        // The fraction is taken before the index wraps: a position that rounds to len
        // reads frame 0 instead of far past the end.
        const double whole = std::trunc (q);
        const float f = (float) (q - whole);
        const int i0 = (int) whole % len;
        const int i1 = (i0 + 1) % len;
        yL = l[i0] + (l[i1] - l[i0]) * f;
        yR = r[i0] + (r[i1] - r[i0]) * f;
    }

    /** Index of the 64- or 1024-frame block holding p in a map of `size` entries, or -1. */
    int mapIndex (double p, int framesPerEntry, size_t size) const noexcept
    {
        if (len <= 0 || ! std::isfinite (p))
            return -1;
        const auto entry = (size_t) (wrapIndex ((int) std::trunc (wrapPosition (p, len)), len) / framesPerEntry);
        return entry < size ? (int) entry : -1;
    }
};
} // namespace

void BrimvatAudioProcessor::renderVoices (float* left, float* right, int numSamples, int monitorPoint) noexcept
{
    const auto P = [] (const std::atomic<float>* p) noexcept { return p->load (std::memory_order_relaxed); };
    const CaptureReader reader (captureBuffer);
    const int len = reader.len;

    if (len > 0)
    {
        const float fs = (float) sampleRate;
        const float gainV = P (voiceGainParam);
        const int maxAge = (int) (15.0 * sampleRate);
        const float tuneAmount = P (tuneAmountParam);
        const bool tuneOn = pitchModeIndex == PitchMode::key && tuneAmount > 0.001f;
        const float tuneSpeed = P (tuneSpeedParam);
        const float tuneCoef = tuneSpeed <= 0.0005f ? 1.0f : 1.0f - std::exp (-1.0f / (tuneSpeed * fs));
        const float tuneThreshold = P (tuneThresholdParam);

        for (auto& v : voices)
            if (v.state != VoiceState::idle)
                renderVoice (v, left, right, numSamples, len, gainV, maxAge, tuneOn, tuneCoef, tuneAmount,
                             tuneThreshold);

        if (previewActive.load())
            renderPreview (left, right, numSamples, len);
    }

    tapScope (ScopePoint::voices, left, right, numSamples, monitorPoint);

    addDirectSignal (left, right, numSamples);
}

void BrimvatAudioProcessor::renderVoice (Voice& v, float* left, float* right, int numSamples, int len, float gainV,
                                         int maxAge, bool tuneOn, float tuneCoef, float tuneAmount,
                                         float tuneThreshold) noexcept
{
    const CaptureReader reader (captureBuffer);
    const auto& keyMap = captureBuffer.keyMap;
    const auto& pitchMap = captureBuffer.pitchMap;
    const auto& clarityMap = captureBuffer.clarityMap;

    // The shown fields live in locals for the chunk and are published once at its end.
    int state = v.state;
    int age = v.age;
    float env = v.env;
    float rate = v.rate;
    double readPos = v.readPos;
    double loopLength = v.loopLength;
    float scrubPhase = v.scrubPhase;
    const float gain = v.gain;
    const double loopStart = v.loopStart;
    const double loopSize = v.loopSize;
    const double scrubRange = v.scrubRange;
    const bool looping = loopSize > 0.0;
    const bool pitchLock = v.pitchLock;
    const auto endAge = 4 * (juce::int64) v.holdLimit + 4096;

    if (state >= VoiceState::attack && state <= VoiceState::sustain && age > maxAge)
        state = VoiceState::release;

    // exp2 of the last tune offset seen; NaN so that the first sample always works it out.
    float tunedOffset = std::numeric_limits<float>::quiet_NaN();
    float tuneFactor = 1.0f;

    bool ended = false;

    // The plain fields the loop reads or moves, in locals too: the output pointers could
    // otherwise alias them and force a memory round trip every sample.
    float lastKey = v.lastKey;
    const float lockScale = v.lockScale;
    const float lockNote = v.lockNote;
    const float lockFallbackRate = v.lockFallbackRate;
    int pitchLookupCountdown = v.pitchLookupCountdown;
    const float baseRate = v.baseRate;
    const float note = v.note;
    float tuneTarget = v.tuneTarget;
    float tuneOffset = v.tuneOffset;
    const float attackCoef = v.attackCoef;
    const float sustain = v.sustain;
    const float decayCoef = v.decayCoef;
    const float releaseMul = v.releaseMul;
    const int holdLimit = v.holdLimit;
    double loopPhase = v.loopPhase;
    double crossfade = v.crossfade;
    const float jitter = v.jitter;
    const float scrubInc = v.scrubInc;

    // Without the key lock and without tuning, an offset that one smoothing step no longer moves
    // stays put for the whole chunk, and so does the rate it gives.
    const bool tuneAtRest =
        ! pitchLock && ! tuneOn && juce::exactlyEqual (tuneOffset + (0.0f - tuneOffset) * tuneCoef, tuneOffset);
    const float restingRate = tuneAtRest ? std::exp2 (tuneOffset / 12.0f) * baseRate : rate;
    if (tuneAtRest && numSamples > 0)
        tuneTarget = 0.0f;

    // The frames [keyEntryStart, keyEntryEnd) of the key entry looked up last; none at first.
    double keyEntryStart = 0.0, keyEntryEnd = 0.0;

    for (int i = 0; i < numSamples && ! ended; ++i)
    {
        double p = readPos;
        if (looping)
        {
            p = wrapPosition (loopStart + loopPhase + scrubOffset (scrubPhase, scrubRange), len);
            readPos = p;
        }

        if (pitchLock)
        {
            // Within the frames of the key entry looked up last the key is the one already
            // applied (the recording wrote this chunk's keys before the voices play).
            if (! (p >= keyEntryStart && p < keyEntryEnd))
            {
                const int entry = reader.mapIndex (p, 64, keyMap.size());
                const float K = entry >= 0 ? keyMap[(size_t) entry] : -1.0f;
                if (! juce::exactlyEqual (K, lastKey)) // a NaN counts as a change
                {
                    lastKey = K;
                    rate = lockScale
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
        else if (tuneAtRest)
        {
            rate = restingRate;
        }
        else
        {
            if (tuneOn)
            {
                const int before = pitchLookupCountdown;
                pitchLookupCountdown = before - 1;
                if (before <= 1)
                {
                    pitchLookupCountdown = 32;
                    const int j = reader.mapIndex (p, 1024, juce::jmin (pitchMap.size(), clarityMap.size()));
                    if (j >= 0)
                    {
                        const float pitch = pitchMap[(size_t) j];
                        if (clarityMap[(size_t) j] >= tuneThreshold && pitch > 0.0f && std::isfinite (pitch))
                        {
                            // Fold into -6..+6 semitones: the voice moves to the nearest octave of its note.
                            const float played = pitch + 12.0f * std::log2 (juce::jmax (std::abs (baseRate), 0.0625f));
                            const float e = std::round (note) - played;
                            tuneTarget = (e - 12.0f * std::round (e / 12.0f)) * tuneAmount;
                        }
                    }
                }
            }
            else
            {
                tuneTarget = 0.0f;
            }

            tuneOffset += (tuneTarget - tuneOffset) * tuneCoef;

            // The offset rests most of the time: its factor is only worked out again when it moves.
            if (! juce::exactlyEqual (tuneOffset, tunedOffset))
            {
                tunedOffset = tuneOffset;
                tuneFactor = std::exp2 (tunedOffset / 12.0f);
            }
            rate = tuneFactor * baseRate;
        }

        float yL, yR;
        reader.read (p, yL, yR);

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

        float amp = ended ? 0.0f : env * gain;

        if (looping)
        {
            const double ph = loopPhase;
            const double Lp = loopLength;
            const double X = crossfade;
            double next = ph + (double) rate;

            if (next < 0.0 || next >= Lp)
            {
                if (jitter > 0.0f)
                {
                    const float u = voiceDraw();
                    loopLength = juce::jmax (((2.0 * (double) u - 1.0) * (double) jitter * 0.9 + 1.0) * loopSize, 4.0);
                    crossfade = X < 1.0 ? 1.0 : juce::jmin (0.25 * loopLength, X);
                }
                next = rate < 0.0f ? loopLength - 1.0 : 0.0;
            }

            loopPhase = next;

            // Away from the loop's edges the fade is exactly 1 (a finite edge >= X > 0 divides
            // to at least 1), so the division is only made near them.
            const double edge = juce::jmin (ph, Lp - ph);
            if (! (edge >= X && X > 0.0 && edge <= std::numeric_limits<double>::max()))
                amp *= clamp01 ((float) (edge / X));

            scrubPhase += scrubInc;
            if (scrubPhase >= 1.0f)
                scrubPhase -= 1.0f;
        }
        else
        {
            // One fold is enough: |rate| stays far below len. A non-finite position stays
            // non-finite and reads silence instead of looping forever here.
            readPos += (double) rate;
            if (readPos < 0.0 || readPos >= (double) len)
                readPos = wrapPosition (readPos, len);
        }

        left[i] += yL * amp * gainV;
        right[i] += yR * amp * gainV;
    }

    v.lastKey = lastKey;
    v.pitchLookupCountdown = pitchLookupCountdown;
    v.tuneTarget = tuneTarget;
    v.tuneOffset = tuneOffset;
    v.loopPhase = loopPhase;
    v.crossfade = crossfade;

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

void BrimvatAudioProcessor::renderPreview (float* left, float* right, int numSamples, int len) noexcept
{
    const CaptureReader reader (captureBuffer);
    const float fs = (float) sampleRate;
    const float attackStep = 1.0f - std::exp (-1.0f / (0.005f * fs));
    const float releaseFactor = std::exp (-1.0f / (0.05f * fs));
    const bool releasing = previewReleasing;

    for (int i = 0; i < numSamples; ++i)
    {
        if (releasing)
        {
            previewGain *= releaseFactor;
            if (previewGain < 0.0001f)
            {
                previewGain = 0.0f;
                previewReleasing = false;
                previewActive.store (false);
                return;
            }
        }
        else
        {
            previewGain += (1.0f - previewGain) * attackStep;
        }

        float yL, yR;
        reader.read (previewPos, yL, yR);
        left[i] += yL * previewGain;
        right[i] += yR * previewGain;

        previewPos += 1.0;
        if (previewPos >= (double) len)
            previewPos -= (double) len;
    }
}

void BrimvatAudioProcessor::addDirectSignal (float* left, float* right, int numSamples) noexcept
{
    directLevelRamp.setTargetValue (directLevelParam->load (std::memory_order_relaxed));

    if (directLevelRamp.getTargetValue() <= 0.0f && ! directLevelRamp.isSmoothing())
        return;

    const float* gL = genBuffer.getReadPointer (0);
    const float* gR = genBuffer.getReadPointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = directLevelRamp.getNextValue();
        // The same guard as the recording: what is recorded as silence is heard as silence.
        const float l = std::isfinite (gL[i]) ? gL[i] : 0.0f;
        const float r = std::isfinite (gR[i]) ? gR[i] : 0.0f;
        left[i] += l * g;
        right[i] += r * g;
    }
}
