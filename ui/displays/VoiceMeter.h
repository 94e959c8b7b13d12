#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"

/** Placeholder of the voice meter with its public interface; the live display replaces it. */
class VoiceMeter : public juce::Component, private juce::Timer
{
public:
    explicit VoiceMeter (BrimvatAudioProcessor&);
    ~VoiceMeter() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override {}

    BrimvatAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceMeter)
};
