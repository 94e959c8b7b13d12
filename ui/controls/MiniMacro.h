#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/controls/ParameterBinding.h"

#include <memory>

/** The small horizontal control of one macro parameter (0..1): a caption on the left and a
    ten-segment LCD bar on the right. Dragging anywhere changes the value (120 pixels right or
    up sweep the whole range; Shift is five times finer), each drag being one host gesture; a
    double-click returns it to 0. Message thread only. */
class MiniMacro : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit MiniMacro (const juce::String& caption);
    ~MiniMacro() override;

    /** Binds the control to parameter paramId, in the set bindings, and shows its value at once. An ID that names no
        parameter changes nothing. */
    void attach (ParameterBindings& bindings, const juce::String& paramId);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::String caption;
    float value = 0.0f;
    float dragStartValue = 0.0f;
    std::unique_ptr<ParameterBinding> binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniMacro)
};
