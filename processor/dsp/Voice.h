// One voice slot: a reader head into the capture buffer; written by the audio thread only, the displays read it without synchronisation.
#pragma once

struct Voice
{
    bool active = false;
    int midiNote = 0;                     // key that started the voice
    float rate = 1.0f;                    // signed read increment; negative reads backwards
    double readPos = 0.0;                 // frames into the capture buffer
    float gain = 1.0f;                    // velocity / 127
    int age = 0;                          // samples since the start
    int holdLimit = 0;
    int state = 0;                        // 0 idle, 1 attack, 2 decay, 3 sustain, 4 release
    float env = 0.0f;
    float attackCoef = 0.0f;
    float decayCoef = 0.0f;
    float sustain = 1.0f;
    float releaseMul = 0.0f;
    bool stolen = false;
    bool pitchLock = false;
    float lockNote = 60.0f;
    float lockScale = 1.0f;               // +1 forward, -1 reverse
    float lastKey = -2.0f;                // -2 = no look-up yet
    float lockFallbackRate = 1.0f;
    float baseRate = 1.0f;
    float note = 60.0f;
    float tuneOffset = 0.0f;
    float tuneTarget = 0.0f;
    int pitchLookupCountdown = 0;
    double loopStart = 0.0;
    double loopSize = 0.0;                // above 0 while the voice loops
    double loopLength = 0.0;
    double loopPhase = 0.0;
    double crossfade = 1.0;               // frames, at least 1
    double scrubRange = 0.0;
    float scrubPhase = 0.0f;
    float scrubInc = 0.0f;
    float jitter = 0.0f;
};
