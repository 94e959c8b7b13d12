#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"
#include "processor/dsp/ResonatorView.h"

/** The resonator block's live display: one bar per partial of the resonator in use (the
    comb's eight bands, the modal bank's modes, the string's or pipe's eight harmonics), each
    showing its level on a 60 dB scale, with its frequency ratio under it when there is room,
    otherwise a one-line count of the partials. Polls getResonatorView() every 33 ms and smooths
    the levels; takes no mouse clicks. Message thread only. */
class ModalResonatorDisplay : public juce::Component, private juce::Timer
{
public:
    explicit ModalResonatorDisplay (BrimvatAudioProcessor& processor);
    ~ModalResonatorDisplay() override;

    void paint (juce::Graphics&) override;

    /** A ratio as its label shows it: within 0.005 of a whole number in the shortest general
        form with at most six significant digits ("3", "2.998"), otherwise with two decimals
        below 10 ("1.50") and one from 10 up ("13.3"). */
    static juce::String ratioText (float ratio);

private:
    friend struct ModalResonatorDisplayTestAccess;

    /** Where the bars of a count go in the present size. */
    struct Layout
    {
        float plotWidth, barHeight, baseline, slot, barWidth, offset;
        bool labels;

        /** The k-th bar's track; the bar rises in it from the foot. */
        juce::Rectangle<float> barBounds (int k) const
        {
            return { 8.0f + (float) k * slot + offset, 10.0f, barWidth, barHeight };
        }

        /** The area whose pixels change when the k-th bar moves from one shown level to another. */
        juce::Rectangle<float> levelChange (int k, float from, float to) const;
    };

    Layout layoutFor (int count) const;
    void timerCallback() override;

    BrimvatAudioProcessor& processor;
    ResonatorView view;
    float shown[32] {};
    bool lastIsModal = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalResonatorDisplay)
};
