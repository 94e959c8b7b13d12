// The 20-second stereo capture buffer with its key, pitch and clarity maps; the audio thread writes without locking, preparation resizes and the display copies under `lock`.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

struct CircularAudioBuffer
{
    juce::AudioBuffer<float> buffer;      // numChannels x length frames, channel 0 left
    std::vector<float> keyMap;            // one entry per 64 frames; -1 = no key
    std::vector<float> pitchMap;          // one entry per 1024 frames; -1 = none yet
    std::vector<float> clarityMap;        // same count as pitchMap; 0 = none
    float recordKey = -1.0f;              // key written into keyMap; -1 = no key
    juce::CriticalSection lock;           // serialises resizing against the display's copy
    int writePos = 0;                     // next frame to write
    int filled = 0;                       // frames written since the last sizing, at most length
    int length = 0;                       // frames per channel; 0 until prepared
    int numChannels = 2;
};
