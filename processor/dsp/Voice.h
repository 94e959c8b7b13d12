// One voice slot: a reader head into the capture buffer. Written by the audio thread only;
// the displays read the fields marked "shown" while it plays.
#pragma once

#include "RelaxedAtomic.h"

#include <cmath>

/** A voice field the displays read while the audio thread plays: the audio thread works on
    local copies inside its loops and stores once per chunk. */
template <typename T>
using VoiceField = RelaxedAtomic<T>;

/** Values of Voice::state. */
namespace VoiceState
{
enum : int
{
    idle = 0,
    attack,
    decay,
    sustain,
    release
};
}

struct Voice
{
    VoiceField<bool> active { false };  // shown
    int midiNote = 0;                   // key that started the voice
    VoiceField<float> rate { 1.0f };    // shown; signed read increment, negative reads backwards
    VoiceField<double> readPos { 0.0 }; // shown; frames into the capture buffer
    VoiceField<float> gain { 1.0f };    // shown; velocity / 127
    VoiceField<int> age { 0 };          // shown; samples since the start
    int holdLimit = 0;
    VoiceField<int> state { VoiceState::idle }; // shown
    VoiceField<float> env { 0.0f };             // shown
    float attackCoef = 0.0f;
    float decayCoef = 0.0f;
    float sustain = 1.0f;
    float releaseMul = 0.0f;
    bool stolen = false;
    bool pitchLock = false;
    float lockNote = 60.0f;
    float lockScale = 1.0f; // +1 forward, -1 reverse
    float lastKey = -2.0f;  // -2 = no look-up yet
    float lockFallbackRate = 1.0f;
    float baseRate = 1.0f;
    float note = 60.0f;
    float tuneOffset = 0.0f;
    float tuneTarget = 0.0f;
    int pitchLookupCountdown = 0;
    VoiceField<double> loopStart { 0.0 };  // shown
    VoiceField<double> loopSize { 0.0 };   // shown; above 0 while the voice loops
    VoiceField<double> loopLength { 0.0 }; // shown
    double loopPhase = 0.0;
    double crossfade = 1.0;                // frames, at least 1
    VoiceField<double> scrubRange { 0.0 }; // shown
    VoiceField<float> scrubPhase { 0.0f }; // shown
    float scrubInc = 0.0f;
    float jitter = 0.0f;
};

/** How far the scrub moves a looping voice's read window from its loop start, in frames: a
    triangle over the scrub phase, +scrubRange -> -scrubRange -> +scrubRange per cycle. The
    engine reads with it and the capture view draws the window with it. */
inline double scrubOffset (float scrubPhase, double scrubRange) noexcept
{
    return (double) (std::abs (scrubPhase - 0.5f) * 4.0f - 1.0f) * scrubRange;
}
