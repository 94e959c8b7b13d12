#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/controls/ParameterBinding.h"

#include <memory>

/** The vertical two-handle control of the random pitch range: the lower handle sets the low
    parameter, the upper one the high parameter, both frequency ratios shown and edited in
    semitones from -48 (bottom) to +48 (top) on a scale that gives the region around 0 more
    room. Each drag is one host gesture; a double-click resets both handles to 0 semitones.
    Needs more than 74 pixels of height: below that the track has no length and the mouse is
    ignored. Message thread only. */
class PitchRangeSlider : public juce::Component, public juce::SettableTooltipClient
{
public:
    PitchRangeSlider();
    ~PitchRangeSlider() override;

    /** Binds the lower handle to minId and the upper one to maxId, in the set bindings, and takes
        both values at once.
        An ID that names no parameter leaves that handle as it was (unbound and at 0 on the first
        call); dragging it then changes only the display. */
    void attach (ParameterBindings& bindings, const juce::String& minId, const juce::String& maxId);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;

private:
    struct Geometry
    {
        float top, length, centre; // track from top to top + length, 0 semitones at centre
        float yOf (float semitones) const;
    };

    Geometry geometry() const;
    int handleAt (float y) const;
    ParameterBinding* bindingOf (int handle) const;
    void moveHandle (int handle, float y, bool fine);

    float minSemitones = 0.0f;
    float maxSemitones = 0.0f;
    int dragHandle = -1; // 0 lower, 1 upper, -1 none
    int hoverHandle = -1;
    bool pickByDirection = false; // pressed on two handles lying together: the first move picks one
    float mouseDownY = 0.0f;
    std::unique_ptr<ParameterBinding> minBinding;
    std::unique_ptr<ParameterBinding> maxBinding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchRangeSlider)
};
