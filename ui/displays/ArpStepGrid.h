#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"

#include <array>

/** The arpeggiator's 16-step pattern in four lanes, top to bottom VELOCITY, STEP, RATCHET and
    CHANCE, one column per step, edited in place.

    Clicks and drags store straight into the processor's step records (atomic fields the audio
    thread reads at its next step); the grid keeps no copy of the pattern. While the
    arpeggiator plays each lane shows its own playhead, and steps beyond a lane's length are
    dimmed. The lanes sit at fixed heights and need 251 pixels; the step columns share the
    width right of x = 72. Its 33 ms timer compares what the grid shows with the last tick's
    reading and repaints only the columns that changed. Message thread only. */
class ArpStepGrid : public juce::Component, private juce::Timer
{
public:
    explicit ArpStepGrid (BrimvatAudioProcessor& processor);
    ~ArpStepGrid() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    /** The lanes, as the gesture state names them. */
    enum Lane
    {
        noLane = 0,
        velocityLane = 1,
        stepLane = 2,
        ratchetLane = 3,
        chanceLane = 4
    };

    static constexpr float stepsLeft = 72.0f; // x where the step columns start

    /** What a paint shows, read from the processor: each step, each lane's length and playhead. */
    struct Shown
    {
        struct Step
        {
            bool on = true;
            float velocity = 0.0f;
            int ratchet = 1;
            float chance = 1.0f;
        };

        std::array<Step, Arpeggiator::numSteps> steps {};
        int stepLength = 0, velocityLength = 0, ratchetLength = 0, chanceLength = 0;
        int stepHead = -1, velocityHead = -1, ratchetHead = -1, chanceHead = -1; // -1: none shown

        /** Whether column s looks the same in both. */
        bool sameColumn (const Shown& other, int s) const noexcept;
    };

    Shown read() const noexcept;
    void timerCallback() override;

    float columnWidth() const noexcept;
    Lane laneAt (juce::Point<float> point) const noexcept;
    int stepAt (float x) const noexcept;
    int ratchetFor (int step, float x) const noexcept;
    float readPlain (const std::atomic<float>* value, float fallback) const noexcept;
    int laneLength (const std::atomic<float>* value, int stepLength) const noexcept;
    void writeValueLane (Lane lane, int step, float y);

    BrimvatAudioProcessor& processor;
    const std::atomic<float>* arpOnValue = nullptr;
    const std::atomic<float>* arpLengthValue = nullptr;
    const std::atomic<float>* arpLenVelValue = nullptr;
    const std::atomic<float>* arpLenRatchetValue = nullptr;
    const std::atomic<float>* arpLenChanceValue = nullptr;

    Shown lastRead; // what the timer found last
    int dragLane = noLane;
    bool dragOnValue = true;
    int lastStep = -1;
    int ratchetStep = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpStepGrid)
};
