#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"

/** Placeholder of the resonator display with its public interface; the live display replaces it. */
class ModalResonatorDisplay : public juce::Component, private juce::Timer
{
public:
    explicit ModalResonatorDisplay (BrimvatAudioProcessor& processor);
    ~ModalResonatorDisplay() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override {}

    BrimvatAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalResonatorDisplay)
};
