#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"

/** How many of the 16 voices sound: the caption "VOICES", the count as "n / 16" and a row of
    16 bars, one lit per voice. Polls every 33 ms and repaints only when the count changed.
    Takes no mouse clicks. Message thread only. */
class VoiceMeter : public juce::Component, private juce::Timer
{
public:
    explicit VoiceMeter (BrimvatAudioProcessor&);
    ~VoiceMeter() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    BrimvatAudioProcessor& processor;
    int shownCount = 0; // the count last read

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceMeter)
};
