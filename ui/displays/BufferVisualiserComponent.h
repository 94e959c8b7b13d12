#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"

/** Placeholder of the capture buffer view with its public interface; the live display replaces it. */
class BufferVisualiserComponent : public juce::Component, private juce::Timer
{
public:
    explicit BufferVisualiserComponent (BrimvatAudioProcessor&);
    ~BufferVisualiserComponent() override;

    void paint (juce::Graphics&) override;

    BrimvatAudioProcessor& processor;

    juce::AudioThumbnail* thumbnail = nullptr;
    juce::String wavName;
    bool showWav = true;
    bool showPool = true;
    bool dragHighlight = false;

private:
    void timerCallback() override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferVisualiserComponent)
};
