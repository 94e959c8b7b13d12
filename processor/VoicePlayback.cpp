// The voices read the recording back; the direct signal and the capture preview join them.
// Audio thread only: no allocation, no lock.
#include "BrimvatAudioProcessor.h"

namespace
{
inline float clamp01 (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }

inline int wrapIndex (int a, int n) noexcept { return ((a % n) + n) % n; }

/** Folds a finite position into [0, len); a non-finite one stays as it is (it reads silence). */
inline double wrapPosition (double p, int len) noexcept
{
    double q = std::fmod (p, (double) len);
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
        if (len <= 0 || ! std::isfinite (p))
        {
            yL = yR = 0.0f;
            return;
        }

        double q = std::fmod (p, (double) len);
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
        const bool tuneOn = pitchModeIndex == 1 && tuneAmount > 0.001f;
        const float tuneSpeed = P (tuneSpeedParam);
        const float tuneCoef = tuneSpeed <= 0.0005f ? 1.0f : 1.0f - std::exp (-1.0f / (tuneSpeed * fs));
        const float tuneThreshold = P (tuneThresholdParam);

        for (auto& v : voices)
            if (v.state != 0)
                renderVoice (v, left, right, numSamples, len, gainV, maxAge, tuneOn, tuneCoef, tuneAmount,
                             tuneThreshold);

        if (previewActive.load())
            renderPreview (left, right, numSamples, len);
    }

    tapScope (8, left, right, numSamples, monitorPoint);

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

    if (state >= 1 && state <= 3 && age > maxAge)
        state = 4;

    bool ended = false;

    for (int i = 0; i < numSamples && ! ended; ++i)
    {
        double p = readPos;
        if (looping)
        {
            // The scrub triangle moves the window between +scrubRange and -scrubRange.
            const double scrub = (double) (std::abs (scrubPhase - 0.5f) * 4.0f - 1.0f) * scrubRange;
            p = wrapPosition (loopStart + v.loopPhase + scrub, len);
            readPos = p;
        }

        if (pitchLock)
        {
            const int entry = reader.mapIndex (p, 64, keyMap.size());
            const float K = entry >= 0 ? keyMap[(size_t) entry] : -1.0f;
            if (! juce::exactlyEqual (K, v.lastKey)) // a NaN counts as a change
            {
                v.lastKey = K;
                rate = v.lockScale * (K >= 0.0f ? juce::jlimit (0.0625f, 16.0f, std::exp2 ((v.lockNote - K) / 12.0f))
                                                : v.lockFallbackRate);
            }
        }
        else
        {
            if (tuneOn)
            {
                const int before = v.pitchLookupCountdown;
                v.pitchLookupCountdown = before - 1;
                if (before <= 1)
                {
                    v.pitchLookupCountdown = 32;
                    const int j = reader.mapIndex (p, 1024, juce::jmin (pitchMap.size(), clarityMap.size()));
                    if (j >= 0)
                    {
                        const float pitch = pitchMap[(size_t) j];
                        if (clarityMap[(size_t) j] >= tuneThreshold && pitch > 0.0f && std::isfinite (pitch))
                        {
                            // Fold into -6..+6 semitones: the voice moves to the nearest octave of its note.
                            const float played = pitch + 12.0f * std::log2 (juce::jmax (std::abs (v.baseRate), 0.0625f));
                            const float e = std::round (v.note) - played;
                            v.tuneTarget = (e - 12.0f * std::round (e / 12.0f)) * tuneAmount;
                        }
                    }
                }
            }
            else
            {
                v.tuneTarget = 0.0f;
            }

            v.tuneOffset += (v.tuneTarget - v.tuneOffset) * tuneCoef;
            rate = std::exp2 (v.tuneOffset / 12.0f) * v.baseRate;
        }

        float yL, yR;
        reader.read (p, yL, yR);

        switch (state)
        {
            case 1:
                env += (1.0f - env) * v.attackCoef;
                if (env > 0.999f)
                {
                    env = 1.0f;
                    state = v.sustain < 0.999f ? 2 : 3;
                }
                break;

            case 2:
                env = (env - v.sustain) * v.decayCoef + v.sustain;
                if (std::abs (env - v.sustain) < 0.001f)
                {
                    env = v.sustain;
                    if (v.sustain < 0.001f)
                        ended = true;
                    else
                        state = 3;
                }
                break;

            case 4:
                env *= v.releaseMul;
                if (env < 0.0001f)
                {
                    env = 0.0f;
                    ended = true;
                }
                break;

            default:
                break;
        }

        if (! ended)
        {
            ++age;
            if (state == 3 && age >= v.holdLimit)
                state = 4; // a held note sustains at most 10 s from its start
            if (age > endAge)
                ended = true;
        }

        float amp = ended ? 0.0f : env * gain;

        if (looping)
        {
            const double ph = v.loopPhase;
            const double Lp = loopLength;
            const double X = v.crossfade;
            double next = ph + (double) rate;

            if (next < 0.0 || next >= Lp)
            {
                if (v.jitter > 0.0f)
                {
                    const float u = voiceDraw();
                    loopLength = juce::jmax (((2.0 * (double) u - 1.0) * (double) v.jitter * 0.9 + 1.0) * loopSize, 4.0);
                    v.crossfade = X < 1.0 ? 1.0 : juce::jmin (0.25 * loopLength, X);
                }
                next = rate < 0.0f ? loopLength - 1.0 : 0.0;
            }

            v.loopPhase = next;
            amp *= clamp01 ((float) (juce::jmin (ph, Lp - ph) / X));

            scrubPhase += v.scrubInc;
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

    if (ended)
    {
        state = 0;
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
