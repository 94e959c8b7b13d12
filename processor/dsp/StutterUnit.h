// Tempo-synced slice repeater at the end of the playback side; audio thread only, except `triggerCount`, which the editor polls.
#pragma once

#include <algorithm>

#include <juce_core/juce_core.h>

#include <atomic>
#include <random>
#include <vector>

/**
    Records the last 2.5 s of the output and, at the boundaries of a tempo grid, may replay
    the slot just heard several times over the live signal.

    Per chunk the processor calls, after the two output blocks:

        const auto settings = StutterUnit::makeSettings (rate, chance, repeats, pitch, shrink);
        stutter.process (left, right, numSamples, hostBpm, hostPpq, chunkOffset, settings, sourceRng);

    prepare() runs while no audio callback runs (it allocates); everything else runs on the
    audio thread, never allocates and never lets a non-finite sample out.
*/
class StutterUnit
{
public:
    struct Settings
    {
        double division = 0.25; // grid slot length in beats
        float chance = 0.25f;
        int repeats = 4;
        float pitch = 0.0f; // semitones added per repeat
        float shrink = 0.0f;
    };

    std::vector<float> ringL, ringR;
    double sampleRate = 48000.0;
    int writePos = 0;
    int crossfadeLength = 72;
    juce::int64 lastSlot = -1; // -1 = no slot seen yet
    double freeBeatPos = 0.0;
    bool active = false; // a stutter is playing its repeats
    double sliceStart = 0.0;
    double sliceLength = 1.0;
    double readPhase = 0.0;
    float rate = 1.0f;
    int repeatLength = 1;
    int repeatPos = 0;
    int repeatIndex = 0;
    int repeatsLeft = 0;
    float wet = 0.0f;
    std::atomic<int> triggerCount { 0 }; // stutters started since construction; never reset

    /** Settings from the plain values of "stutterRate" (choice index), "stutterChance",
        "stutterRepeats", "stutterPitch" and "stutterShrink". */
    static Settings makeSettings (float rateChoice, float chance, float repeats, float pitch, float shrink) noexcept;

    /** Sizes the rings for the rate (allocates) and resets; the trigger count keeps counting. */
    void prepare (double newSampleRate);

    /** Clears both rings and stops any repeat; the trigger count keeps counting. */
    void reset() noexcept
    {
        std::fill (ringL.begin(), ringL.end(), 0.0f);
        std::fill (ringR.begin(), ringR.end(), 0.0f);
        writePos = 0;
        active = false;
        lastSlot = -1;
        wet = 0.0f;
        freeBeatPos = 0.0;
    }

    /** Processes the chunk in place. `ppqPosition` is the beat position of the first sample,
        negative when unknown (the grid then runs freely from the last reset); `bpm` is the tempo. */
    void process (float* left, float* right, int numSamples, double ppqPosition, double bpm, const Settings& settings,
                  std::mt19937& rng) noexcept;

    /** The same with the host's grid as the block loop publishes it: `hostBpm` is the tempo,
        `hostPpq` the position at the host block's start (negative when the host gives none or
        is not playing) and `chunkOffset` the chunk's first frame within the host block. */
    void process (float* left, float* right, int numSamples, double hostBpm, double hostPpq, int chunkOffset,
                  const Settings& settings, std::mt19937& rng) noexcept;

    /** Beat position of a chunk's first frame; negative when the host gives no position. */
    static double chunkPosition (double hostBpm, double hostPpq, int chunkOffset, double fs) noexcept;

    /** One 32-bit output times 2^-32 in single precision, kept below 1 (see the .cpp). */
    static float uniformValue (std::mt19937& rng) noexcept;

private:
    void startStutter (double sliceSamples, const Settings& settings, std::mt19937& rng) noexcept;
};
