// Eight-line feedback delay network with diffusion allpasses (generation block 2, wet signal only); audio thread only.
#pragma once

#include "EchoFeedbackUnit.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

class FeedbackDelayNetwork
{
public:
    // Nominal line lengths in samples at 48 kHz.
    static constexpr std::array<int, 8> kFDNLengths { 1789, 1999, 2243, 2503, 2777, 3067, 3347, 3613 };

    // Input sign of each line.
    static constexpr std::array<float, 8> kInSign { 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f };

    struct Allpass
    {
        std::vector<float> buffer;      // its size is the allpass delay
        int index = 0;
        float gain = 0.7f;
    };

    std::array<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran>, 8> lines;
    std::array<float, 8> lineGains {};
    std::array<float, 8> dampState {};
    std::array<DcBlocker, 8> dc;
    SoftClip saturator;                 // fixed: exponent 8, threshold 0.316
    std::array<int, 8> baseDelays = kFDNLengths;
    std::array<float, 8> lfoPhase {};   // cycles
    std::array<float, 8> lfoIncrement {};
    std::array<std::array<Allpass, 4>, 2> diffusers;    // row 0 left input chain, row 1 right
    float modDepth = 7.2f;              // samples
    float damping = 0.3f;
    float feedbackGain = 1.0f;
    float decaySeconds = 6.0f;
    double sampleRate = 48000.0;
};
