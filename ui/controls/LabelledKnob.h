#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/controls/ParameterBinding.h"

#include <functional>
#include <memory>

/** A rotary knob bound to one parameter, with its caption and its formatted value written in
    two rows underneath (the bottom 30 pixels). The knob face is drawn by the look and feel;
    a double-click or an Alt-click returns the parameter to its default. Message thread only. */
class LabelledKnob : public juce::Component
{
public:
    /** Builds the rotary slider (horizontal and vertical drag over 220 pixels, a 270-degree
        sweep stopping at the ends, no text box). Unbound until attach: range 0..10, value 0. */
    explicit LabelledKnob (const juce::String& caption);
    ~LabelledKnob() override;

    /** Binds the knob to parameter paramId of state and makes formatter (may be empty: two
        decimals) the value text. May be called again to rebind. An ID that names no parameter
        leaves the knob unbound: no binding, no default to return to and no tooltip, while the
        slider keeps its range and value. */
    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                 std::function<juce::String (float)> formatter);

    /** Replaces the caption and repaints when it changed. */
    void setCaption (const juce::String& newCaption);

    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The knob itself: owners set its colours, its "bipolar" property and its tooltip. */
    juce::Slider slider;

    /** Shown upper-cased in the caption row; repaint after writing it (or use setCaption). */
    juce::String caption;

    /** Height of the two text rows under the knob face. */
    static constexpr int textRowsHeight = 30;

    /** The texts keep this far from the knob's left and right edges. */
    static constexpr int textMargin = 4;

    /** The caption's font height; a large knob may be given a larger one. */
    void setCaptionHeight (float height);

private:
    juce::String formatValue (double value) const;

    std::function<juce::String (float)> formatter;
    float captionHeight = 10.5f;
    std::unique_ptr<SliderBinding> binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelledKnob)
};
