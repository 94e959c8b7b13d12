#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"

/** The reduced view shown over the panels while the processor's simpleView flag is set. For
    now an opaque page; the macros and the essential controls come later. Message thread only. */
class SimplePage : public juce::Component
{
public:
    /** The editor's source, scale and resonator-type choosers, whose items the page mirrors. */
    SimplePage (BrimvatAudioProcessor& processor, juce::ComboBox& sourceChooser, juce::ComboBox& scaleChooser,
                juce::ComboBox& resonatorChooser);
    ~SimplePage() override;

    void paint (juce::Graphics&) override;

    BrimvatAudioProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimplePage)
};
