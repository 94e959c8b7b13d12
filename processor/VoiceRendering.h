// How a voice reads the recording back: the folds of read positions into the recording, the
// interpolated reader and the voice's chunk renderer. Audio thread only: no allocation, no lock.
#pragma once

#include "dsp/CircularAudioBuffer.h"
#include "dsp/DspHelpers.h"
#include "dsp/Voice.h"

#include <cmath>

namespace VoiceRendering
{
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

    explicit CaptureReader (const CircularAudioBuffer& capture) noexcept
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
        const auto entry = (size_t) (Dsp::wrapIndex ((int) std::trunc (wrapPosition (p, len)), len) / framesPerEntry);
        return entry < size ? (int) entry : -1;
    }
};

/** What every voice of a chunk shares. */
struct ChunkSettings
{
    float gainV = 1.0f;         // the voices' level
    int maxAge = 0;             // samples after which a held voice is released
    bool tuneOn = false;        // the voices tune towards the recording's pitch
    float tuneCoef = 1.0f;      // smoothing step of the tune offset per sample
    float tuneAmount = 0.0f;    // share of the pitch error the tuning corrects
    float tuneThreshold = 0.0f; // the clarity a pitch needs to be followed
};

/** The uniform draws in [0, 1) that move a jittered loop's length, taken from the owner's
    generator in the order the samples ask for them. */
struct DrawSource
{
    void* owner = nullptr;
    float (*next) (void*) noexcept = nullptr;

    float operator()() const noexcept { return next (owner); }
};

/** Adds `numSamples` frames of voice `v` (not idle) reading `capture` into left/right and
    moves the voice on: its envelope, its position and loop, its key lock or tuning. A voice
    that ends within the chunk stops there and is left idle. The capture must hold frames. */
void renderVoice (Voice& v, const CircularAudioBuffer& capture, const ChunkSettings& settings, DrawSource draw,
                  float* left, float* right, int numSamples) noexcept;
} // namespace VoiceRendering
