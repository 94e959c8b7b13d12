// Level tap with a mini oscilloscope ring; written by the audio thread only, other threads read the atomics and the ring without a lock.
#pragma once

#include <array>
#include <atomic>

struct Scope
{
    std::array<float, 256> ring {};       // per 16 samples: the signed sample of largest magnitude
    std::atomic<int> writeIndex { 0 };    // next slot of ring; the oldest value sits here
    std::atomic<float> rms { 0.0f };      // sqrt of meanSquare, published once per chunk
    std::atomic<float> peak { 0.0f };     // peakHold, published once per chunk

    int counter = 0;                      // samples taken into the current group of 16
    float blockMax = 0.0f;
    float meanSquare = 0.0f;
    float peakHold = 0.0f;

    // Placeholders until preparation derives them from the sample rate (300 ms, 1.5 s).
    float rmsCoef = 0.001f;
    float peakDecay = 0.9999f;
};
