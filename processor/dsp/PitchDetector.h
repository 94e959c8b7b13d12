// Running pitch analysis of the recorded signal; audio thread only, results reach other threads through the processor's published atomics.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// The lag sums have a variant for eight-wide registers where the compiler can build it for
// them alone (chosen at run time); elsewhere only the portable one exists.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PITCH_DETECTOR_WIDE_LANES 1
#else
#define PITCH_DETECTOR_WIDE_LANES 0
#endif

/**
    A running difference-function pitch analysis: the recorded frames are averaged down to
    about 24 kHz, and every 512 analysis samples the newest window is analysed for lags of
    50..1500 Hz. The lag sums of one analysis are spread over the following analysis samples,
    `lagsPerStep` lags at a time, so no frame pays for a whole analysis.

    Fed once per recorded frame with pushFrame(); it returns true when an analysis of a window
    that is not silent has completed, and `note` and `clarity` then hold the new result.
    Silent windows leave both as they were.
*/
class PitchDetector
{
public:
    // Construction values are those for 48 kHz; preparation rescales them.
    int decimation = 2; // frames averaged into one analysis sample
    int minLag = 16;
    int maxLag = 480;
    int windowSize = 600; // integration window in analysis samples
    double analysisRate = 24000.0;

    std::vector<float> ring;  // maxLag + windowSize + 4 analysis samples
    std::vector<float> frame; // the newest maxLag + windowSize samples, oldest first
    std::vector<float> diff;  // maxLag + 2 entries

    int ringPos = 0;
    int decimCount = 0;
    int hopCount = 0;
    int nextLag = 0; // 0 = no analysis running
    int lagsPerStep = 2;
    float accumulator = 0.0f;
    float note = -1.0f; // fractional MIDI note of the last analysis; -1 = none
    float clarity = 0.0f;
    bool useWideLanes = false; // the lag sums in eight-wide registers: the same sums, fewer steps

    /** Sizes the analysis for a rate: about 24 kHz after decimation, lags for 50..1500 Hz. */
    void prepare (double sampleRate)
    {
        const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
        decimation = std::max (1, (int) std::nearbyint (fs / 24000.0)); // ties to even
        analysisRate = fs / decimation;
        minLag = std::max (2, (int) (analysisRate / 1500.0));
        maxLag = (int) (analysisRate / 50.0);
        windowSize = std::max (maxLag, 568) + 32;
        ring.assign ((size_t) (maxLag + windowSize + 4), 0.0f);
        frame.assign ((size_t) (maxLag + windowSize), 0.0f);
        diff.assign ((size_t) (maxLag + 2), 0.0f);
        lagsPerStep = (maxLag + 255) / 256;
        ringPos = decimCount = hopCount = nextLag = 0;
        accumulator = 0.0f;
        note = -1.0f;
        clarity = 0.0f;
        useWideLanes = hasWideLanes();
    }

    /** Whether this processor has the eight-wide registers the lag sums can use. */
    static bool hasWideLanes() noexcept;

    /** One recorded frame (the samples as they go into the capture, before any clean-up).
        Returns true when an analysis of a non-silent window completed with this frame. */
    bool pushFrame (float left, float right) noexcept
    {
        accumulator += (left + right) * 0.5f;
        if (++decimCount < decimation)
            return false;
        return pushAnalysisSample();
    }

private:
    bool pushAnalysisSample() noexcept;
    bool startAnalysis() noexcept;
    bool lagStep() noexcept;
    void completeAnalysis() noexcept;
};
