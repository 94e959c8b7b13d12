// Tempo-synced slice repeater at the end of the playback side; audio thread only, except `triggerCount`, which the editor polls.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

class StutterUnit
{
public:
    struct Settings
    {
        double division = 0.25;         // grid slot length in beats
        float chance = 0.25f;
        int repeats = 4;
        float pitch = 0.0f;             // semitones added per repeat
        float shrink = 0.0f;
    };

    std::vector<float> ringL, ringR;
    double sampleRate = 48000.0;
    int writePos = 0;
    int crossfadeLength = 72;
    juce::int64 lastSlot = -1;          // -1 = no slot seen yet
    double freeBeatPos = 0.0;
    bool active = false;                // a stutter is playing its repeats
    double sliceStart = 0.0;
    double sliceLength = 1.0;
    double readPhase = 0.0;
    float rate = 1.0f;
    int repeatLength = 1;
    int repeatPos = 0;
    int repeatIndex = 0;
    int repeatsLeft = 0;
    float wet = 0.0f;
    std::atomic<int> triggerCount { 0 };    // stutters started since construction; never reset
};
