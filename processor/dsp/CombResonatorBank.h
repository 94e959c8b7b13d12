// Eight tuned stereo feedback combs of the resonator block; audio thread only. The resonator
// display sees `levels` only through the copy the processor publishes once per chunk.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <vector>

// The resonator display's snapshot types travel with the resonator block's own unit.
#include "ResonatorView.h"

class CombResonatorBank
{
public:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    struct Comb
    {
        std::vector<float> bufferL;
        std::vector<float> bufferR;
    };

    // Frequency ratio of each comb to the root.
    static constexpr std::array<float, 8> kRatios { 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f };

    // Every line holds this many samples at every rate, so the lowest root rises with the rate.
    static constexpr int kLineLength = 5000;

    double sampleRate = 48000.0;
    std::array<Comb, 8> combs;                   // lines stay empty until prepared
    std::array<std::array<int, 2>, 8> write {};  // next write position per comb and channel
    std::array<std::array<float, 2>, 8> damp {}; // loop damping state per comb and channel
    std::array<float, 8> levels {};              // one peak follower per comb, in kRatios order

    /** Sizes and clears the lines for a rate; the only place that allocates. */
    void prepare (double newSampleRate);

    /** Silences every comb line and filter state and the level followers. */
    void reset() noexcept
    {
        for (auto& c : combs)
        {
            std::fill (c.bufferL.begin(), c.bufferL.end(), 0.0f);
            std::fill (c.bufferR.begin(), c.bufferR.end(), 0.0f);
        }
        for (auto& w : write)
            w.fill (0);
        for (auto& d : damp)
            d.fill (0.0f);
        levels.fill (0.0f);
    }

    bool isPrepared() const noexcept
    {
        return std::all_of (combs.begin(), combs.end(),
                            [] (const Comb& c)
                            { return (int) c.bufferL.size() == kLineLength && (int) c.bufferR.size() == kLineLength; });
    }

    /** Runs the combs over a chunk in place and mixes them with the input by `mix`: the root (Hz),
        the loop gain and the loop damping are read from their ramps once per frame. Before
        preparation the chunk passes unchanged and the ramps still advance. */
    void process (float* left, float* right, int numSamples, float mix, Ramp& root, Ramp& loopGain,
                  Ramp& brightness) noexcept;
};
