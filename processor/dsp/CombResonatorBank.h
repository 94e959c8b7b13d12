// Eight tuned stereo feedback combs of the resonator block; audio thread only, except `levels`, which the resonator display reads without synchronisation.
#pragma once

#include <array>
#include <vector>

class CombResonatorBank
{
public:
    struct Comb
    {
        std::vector<float> bufferL;
        std::vector<float> bufferR;
    };

    // Frequency ratio of each comb to the root.
    static constexpr std::array<float, 8> kRatios { 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f };

    double sampleRate = 48000.0;
    std::array<Comb, 8> combs;                          // lines stay empty until prepared
    std::array<std::array<int, 2>, 8> write {};         // next write position per comb and channel
    std::array<std::array<float, 2>, 8> damp {};        // loop damping state per comb and channel
    std::array<float, 8> levels {};                     // one peak follower per comb, in kRatios order
};
