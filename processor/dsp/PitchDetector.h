// Running pitch analysis of the recorded signal; audio thread only, results reach other threads through the processor's published atomics.
#pragma once

#include <vector>

class PitchDetector
{
public:
    // Construction values are those for 48 kHz; preparation rescales them.
    int decimation = 2;                   // frames averaged into one analysis sample
    int minLag = 16;
    int maxLag = 480;
    int windowSize = 600;                 // integration window in analysis samples
    double analysisRate = 24000.0;

    std::vector<float> ring;              // maxLag + windowSize + 4 analysis samples
    std::vector<float> frame;             // the newest maxLag + windowSize samples, oldest first
    std::vector<float> diff;              // maxLag + 2 entries

    int ringPos = 0;
    int decimCount = 0;
    int hopCount = 0;
    int nextLag = 0;                      // 0 = no analysis running
    int lagsPerStep = 2;
    float accumulator = 0.0f;
    float note = -1.0f;                   // fractional MIDI note of the last analysis; -1 = none
    float clarity = 0.0f;
};
