// Fixed lookahead peak limiter between the generation chain and the capture; audio thread only.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class LookaheadLimiter
{
public:
    juce::AudioBuffer<float> delay;     // 2 x (lookahead + 4) samples once prepared
    int lookahead = 240;                // delay and hold length in samples
    int writePos = 0;
    int holdRemaining = 0;
    float threshold = 0.5f;
    float release = 0.999f;             // per-sample recovery coefficient
    float gain = 1.0f;
    double sampleRate = 48000.0;
};
