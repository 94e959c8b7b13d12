// Stereo multi-tap delay whose taps follow a bouncing ball (output block 0); audio thread only.
// prepare() allocates and runs while no audio callback runs.
#pragma once

#include <algorithm>

#include <array>
#include <vector>

class BounceDelay
{
public:
    struct Tap
    {
        double delay = 0.0; // samples behind the write position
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

    /** Sizes the lines for the rate (4 s each) and clears them; the next parameter update rebuilds the taps. */
    void prepare (double newSampleRate);

    /** Rebuilds the tap table: first gap `timeMs`, each next gap `accel` times the one before,
        each tap `decay` times quieter, alternating left and right. */
    void buildTaps (float timeMs, float accel, float decay) noexcept;

    /** Adds the echoes to both channels in place; does nothing (not even record) while the mix is off. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** Clears both lines; the tap table stays. */
    void reset() noexcept
    {
        std::fill (lineL.begin(), lineL.end(), 0.0f);
        std::fill (lineR.begin(), lineR.end(), 0.0f);
        writePos = 0;
    }
};
