// Stereo multi-tap delay whose taps follow a bouncing ball (output block 0); audio thread only.
#pragma once

#include <array>
#include <vector>

class BounceDelay
{
public:
    struct Tap
    {
        double delay = 0.0;             // samples behind the write position
        float gainL = 0.0f;
        float gainR = 0.0f;
    };

    std::vector<float> lineL, lineR;
    std::array<Tap, 24> taps {};
    int tapCount = 0;
    int bufferLength = 1;
    int writePos = 0;
    double sampleRate = 48000.0;
    float mix = 0.0f;
    float norm = 0.0f;

    // Settings the tap table was built for; -1 forces a rebuild.
    float lastTime = -1.0f;
    float lastAccel = -1.0f;
    float lastDecay = -1.0f;
};
