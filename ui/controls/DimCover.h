#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A cover laid over a block panel that washes it out in the panel colour, optionally with
    diagonal hatching. It takes no mouse clicks (nor do its children): they reach the controls
    beneath. The owner writes the two fields, shows the cover while fillAlpha is above 0 and
    repaints it. */
class DimCover : public juce::Component
{
public:
    DimCover();
    ~DimCover() override;

    void paint (juce::Graphics&) override;

    float fillAlpha = 0.0f; // opacity of the wash, limited to 0..1 when drawn
    bool hatched = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DimCover)
};
