// Tuned feedback loop for the String and Pipe resonator kinds, one per channel; audio thread only, the resonator display reads a few fields without synchronisation.
#pragma once

#include <vector>

class WaveguideResonator
{
public:
    std::vector<float> delay;           // the loop's delay line; sized by preparation
    int writePos = 0;
    int delaySamples = 100;             // integer part of the loop delay
    float apCoef = 0.0f;                // fractional-delay allpass coefficient
    float apIn = 0.0f, apOut = 0.0f;
    float lossCoef = 0.3f;              // one-pole loss filter; 0 = no filtering
    float lossState = 0.0f;
    float dcCoef = 0.999f;              // loop DC blocker, String only
    float dcIn = 0.0f, dcOut = 0.0f;
    float feedback = 0.99f;
    float inputGain = 0.02f;
    float level = 0.0f;                 // peak follower of the output
    float levelRelease = 0.999f;
    float inEnv = 0.0f, outEnv = 0.0f;
    float makeupGain = 1.0f;
    float envCoef = 0.001f;
    float makeupCoef = 0.0001f;

    // Settings, written by the parameter update once per block.
    int pipe = 0;                       // 1 Pipe, 0 String
    float sampleRate = 48000.0f;
    float freq = 220.0f;                // frequency the loop is tuned for; glides to targetFreq
    float targetFreq = 220.0f;
    float decay = 1.0f;                 // seconds to fall by 60 dB
    float bright = 0.7f;
    bool dirty = true;                  // retune at the next call
};
