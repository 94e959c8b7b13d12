// Stereo feedback delay with randomly wandering delay time (generation block 1), plus the DC blocker and soft clipper the reverb shares; audio thread only.
#pragma once

#include <random>
#include <vector>

// One-pole DC blocker: y = x - x1 + coef * y1.
struct DcBlocker
{
    float coef = 0.9987f;               // placeholder until preparation sets the 10 Hz pole
    float x1 = 0.0f;
    float y1 = 0.0f;
};

// Level-dependent soft clipper: s / (|s|^p + 1)^(1/p) above the threshold.
struct SoftClip
{
    float exponent = 8.0f;
    float inverseExponent = 0.125f;
    float threshold = 0.316f;           // 0.0001^(1/p)
};

class EchoFeedbackUnit
{
public:
    double sampleRate = 48000.0;
    int bufferLength = 1;               // samples per delay line; sized by preparation
    float delaySamples = 56.0f;
    float feedback = 0.85f;
    float damping = 0.5f;
    float modRate = 2.0f;               // Hz: how often a new random target is drawn
    float modDepth = 0.0f;
    bool pitchLocked = false;

    float modPhase = 0.0f;
    float modTarget = 0.0f;
    float modSmoothed = 0.0f;

    // Fixed seed: every instance produces the same modulation sequence, and it is never reseeded.
    std::minstd_rand rng { 32343u };
    std::uniform_real_distribution<float> modDistribution { -1.0f, 1.0f };

    std::vector<float> bufferL, bufferR;
    int writeL = 0, writeR = 0;
    float dampL = 0.0f, dampR = 0.0f;
    DcBlocker dcL, dcR;
    SoftClip saturator;
};
