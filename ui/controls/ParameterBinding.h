#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** One parameter as a control of the editor sees it: read by polling, written as host gestures.

    A binding is never a listener of its parameter. A host changes parameters on its audio
    thread, and a listener runs where the change is made: the framework's attachments post a
    message from there (a lock and an allocation on the audio thread). A binding instead
    compares the parameter's value with what it showed last when the editor's poll calls
    followAll (every 66 ms), and only then calls show with the new plain value. A write through
    a binding is shown at once by every binding of that tree (two controls of one parameter
    agree); a writer of the editor's own that goes past the bindings calls followAll. Bindings of several processors may live side by side: followAll follows
    those of one parameter tree.

    Writes: beginGesture / setValueAsPartOfGesture / endGesture around a drag, or
    setValueAsCompleteGesture for a click; a write that would not change the value is left out.
    A control that draws straight from the parameter reads getPlainValue as it paints and may
    write setValueAsClick, a gesture even when the value stays. Message thread only. */
class ParameterBinding
{
public:
    /** Binds parameter (of state) and shows its current value at once. */
    ParameterBinding (juce::AudioProcessorValueTreeState& state, juce::RangedAudioParameter& parameter,
                      std::function<void (float plainValue)> show);
    ~ParameterBinding();

    /** A binding of the parameter with this ID, or null when state has none. */
    static std::unique_ptr<ParameterBinding> create (juce::AudioProcessorValueTreeState& state, const juce::String& id,
                                                     std::function<void (float plainValue)> show);

    /** Shows the parameter's value when it changed since it was last shown. */
    void follow();
    /** Shows the parameter's value whether or not it changed. */
    void showNow();

    /** Follows every binding of state's parameters: the editor's poll calls it. */
    static void followAll (const juce::AudioProcessorValueTreeState& state);

    void beginGesture();
    void setValueAsPartOfGesture (float plainValue);
    void endGesture();
    void setValueAsCompleteGesture (float plainValue);
    /** One gesture whether or not the value changes: the host sees every click. */
    void setValueAsClick (float plainValue);

    /** The parameter's current plain value. */
    float getPlainValue() const { return parameter.convertFrom0to1 (parameter.getValue()); }

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

private:
    bool changes (float plainValue) const;

    const juce::AudioProcessorValueTreeState& state;
    juce::RangedAudioParameter& parameter;
    std::function<void (float)> show;
    float shownValue = 0.0f; // normalised
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE (ParameterBinding)
};

/** A slider bound to a parameter: it takes the parameter's range, follows its value and writes
    a drag as one gesture; the slider's value texts are the parameter's own until its owner
    replaces them. */
class SliderBinding : private juce::Slider::Listener
{
public:
    SliderBinding (juce::AudioProcessorValueTreeState& state, juce::RangedAudioParameter& parameter,
                   juce::Slider& slider);
    ~SliderBinding() override;

private:
    void show (float plainValue);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    bool ignoreCallbacks = false;
    std::unique_ptr<ParameterBinding> binding;

    JUCE_DECLARE_NON_COPYABLE (SliderBinding)
};

/** A chooser bound to a choice (or stepped) parameter: item k of n is the normalised value
    k / (n - 1); a choice is one gesture. */
class ChooserBinding : private juce::ComboBox::Listener
{
public:
    ChooserBinding (juce::AudioProcessorValueTreeState& state, juce::RangedAudioParameter& parameter,
                    juce::ComboBox& chooser);
    ~ChooserBinding() override;

private:
    void show (float plainValue);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& chooser;
    juce::RangedAudioParameter& parameter;
    bool ignoreCallbacks = false;
    std::unique_ptr<ParameterBinding> binding;

    JUCE_DECLARE_NON_COPYABLE (ChooserBinding)
};

/** A toggle bound to a switch parameter (on at 0.5 and above); a click is one gesture. */
class ToggleBinding : private juce::Button::Listener
{
public:
    ToggleBinding (juce::AudioProcessorValueTreeState& state, juce::RangedAudioParameter& parameter,
                   juce::Button& button);
    ~ToggleBinding() override;

private:
    void show (float plainValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    bool ignoreCallbacks = false;
    std::unique_ptr<ParameterBinding> binding;

    JUCE_DECLARE_NON_COPYABLE (ToggleBinding)
};

/** The binding of control to the parameter with this ID, or null when state has none (as
    juce::AudioProcessorValueTreeState's attachments are made, by ID). */
template <typename Binding, typename Control>
std::unique_ptr<Binding> bindControl (juce::AudioProcessorValueTreeState& state, const juce::String& id,
                                      Control& control)
{
    auto* parameter = state.getParameter (id);
    if (parameter == nullptr)
        return nullptr;
    return std::make_unique<Binding> (state, *parameter, control);
}

/** The choices of the choice parameter with this ID, in order, or none when state has no such
    parameter: the items of a chooser bound to it (choice k is item ID k + 1). */
inline juce::StringArray choicesOf (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
        return choice->choices;
    return {};
}
