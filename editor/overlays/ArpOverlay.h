#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"
#include "ui/controls/LabelledKnob.h"

/** The arpeggiator page laid over the whole editor. For now it only darkens the editor and
    closes on a click or Escape; its controls come later. The editor opens it and starts its
    100 ms timer. Message thread only. */
class ArpOverlay : public juce::Component, private juce::Timer
{
public:
    explicit ArpOverlay (BrimvatAudioProcessor& processor);
    ~ArpOverlay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Stops the timer and hides the overlay. */
    void close();

    BrimvatAudioProcessor& processor;
    juce::ToggleButton syncButton { "Sync" };
    LabelledKnob tempoKnob { "Tempo" };

private:
    friend class BrimvatAudioProcessorEditor; // opens it and starts its timer

    void timerCallback() override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpOverlay)
};
