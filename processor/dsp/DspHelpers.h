// Small helpers that the engine's units and the processor's stages share. Audio-thread safe:
// nothing here allocates or locks.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace Dsp
{
inline constexpr double twoPi = juce::MathConstants<double>::twoPi;
inline constexpr float twoPiF = juce::MathConstants<float>::twoPi;

/** A choice or integer parameter read as a float, rounded; ties go to the even neighbour. */
inline int nearestEven (float x) noexcept { return (int) std::nearbyint (x); }

inline float clamp01 (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }

/** value moved towards goal by amount (limited to 0 .. 1): value at 0, goal at 1. How a macro
    pulls a setting towards its extreme. */
inline float blendTowards (float value, float amount, float goal) noexcept
{
    return value + clamp01 (amount) * (goal - value);
}

/** `x`, or 0 where it is not finite: a sample that may enter or leave a unit. */
inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

/** `a` folded into 0 .. n-1, negative values included (C++'s % keeps the dividend's sign);
    an index already in range skips the division. n > 0. */
template <typename Int>
constexpr Int wrapIndex (Int a, Int n) noexcept
{
    if (a >= 0 && a < n)
        return a;
    const Int r = a % n;
    return r < 0 ? r + n : r;
}

/** A stage's guard against a non-finite sample: one anywhere in the chunk would stay in the
    stage's state for good, so the state is reset (by `reset`) and the chunk silenced. Returns
    true when it struck. */
template <typename Reset>
bool silenceIfNotFinite (float* left, float* right, int numSamples, Reset&& reset) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
        {
            reset();
            juce::FloatVectorOperations::clear (left, numSamples);
            juce::FloatVectorOperations::clear (right, numSamples);
            return true;
        }
    }
    return false;
}

/** A read position one turn at most outside a ring of `length` frames, folded into it. */
inline double foldIntoRing (double pos, double length) noexcept
{
    if (pos < 0.0)
        pos += length;
    if (pos >= length) // a tiny negative position can round up to the length
        pos -= length;
    return pos;
}

/** The frame at fractional position `pos` of a looped stereo recording of `length` frames,
    interpolated linearly; the last frame leads back to the first. 0 <= pos < length. */
inline void readLoopedFrame (const float* left, const float* right, int length, double pos, float& outLeft,
                             float& outRight) noexcept
{
    const int i0 = (int) pos;
    const int i1 = i0 + 1 < length ? i0 + 1 : 0;
    const float t = (float) (pos - (double) i0);
    outLeft = left[i0] + (left[i1] - left[i0]) * t;
    outRight = right[i0] + (right[i1] - right[i0]) * t;
}
} // namespace Dsp
