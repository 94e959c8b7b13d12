// Eight-line feedback delay network with diffusion allpasses (generation block 2, wet signal only); audio thread only.
#pragma once

#include "DcBlocker.h"
#include "SoftClip.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

class FeedbackDelayNetwork
{
public:
    // Nominal line lengths in samples at 48 kHz.
    static constexpr std::array<int, 8> kFDNLengths{ 1789, 1999, 2243, 2503, 2777, 3067, 3347, 3613 };

    // Input sign of each line.
    static constexpr std::array<float, 8> kInSign{ 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f };

    struct Allpass
    {
        std::vector<float> buffer; // its size is the allpass delay
        int index = 0;
        float gain = 0.7f;
    };

    std::array<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran>, 8> lines;
    std::array<float, 8> lineGains{};
    std::array<float, 8> dampState{};
    std::array<DcBlocker, 8> dc;
    SoftClip saturator; // fixed: exponent 8, threshold 0.316
    std::array<int, 8> baseDelays = kFDNLengths;
    std::array<float, 8> lfoPhase{}; // cycles
    std::array<float, 8> lfoIncrement{};
    std::array<std::array<Allpass, 4>, 2> diffusers; // row 0 left input chain, row 1 right
    float modDepth = 7.2f; // samples
    float damping = 0.3f;
    float feedbackGain = 1.0f;
    float decaySeconds = 6.0f;
    double sampleRate = 48000.0;

    /** Sizes and clears every line and diffuser for the rate, spreads the modulation
        phases and puts decay, damping and feedback back to their starting values.
        Message thread, while no audio runs (allocates).
    */
    void prepare (double newSampleRate);

    /** Stores the 60 dB decay time (at least 0.01 s counts) and recomputes the line gains. */
    void setDecay (float seconds) noexcept;

    /** Stores the common feedback factor and recomputes the line gains. */
    void setFeedbackGain (float gain) noexcept;

    /** Clears every line, diffuser and filter state; keeps the settings and the modulation phases. */
    void reset() noexcept;

    /** Replaces one stereo frame by the wet output. Requires a prior prepare. A non-finite
        input counts as silence, so the network never holds non-finite values.
    */
    void processSampleStereo (float& left, float& right) noexcept;

    /** The reverb block over a chunk in place: out = wet * mix + dry * (1 - mix), with mix
        limited to 0..1. A chunk whose result is not finite comes out silent and leaves the
        network reset.
    */
    void processStereoBlock (float* left, float* right, int numSamples, float mix) noexcept;

    /** The block's wet share: "reverbWet", pulled towards 0.9 by the Space macro. */
    static float mixFor (float reverbWet, float spaceAmount) noexcept;

private:
    void updateLineGains() noexcept;
    void clearDiffusers() noexcept;
};
