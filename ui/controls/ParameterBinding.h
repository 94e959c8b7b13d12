#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class ParameterBinding;

/** The bindings of one editor to its processor's parameters. The editor owns the set, and
    every binding its controls make belongs to it: followAll follows this editor's controls
    only, whatever other editors of the process bind. It must outlive its bindings. Message
    thread only. */
class ParameterBindings
{
public:
    explicit ParameterBindings (juce::AudioProcessorValueTreeState& state);
    ~ParameterBindings();

    /** The parameter tree the set's bindings bind to. */
    juce::AudioProcessorValueTreeState& getState() const noexcept { return state; }

    /** Follows every binding of the set: the editor's poll calls it. */
    void followAll();

    /** How many bindings the set holds. */
    std::size_t size() const noexcept { return live.size(); }

private:
    friend class ParameterBinding;

    juce::AudioProcessorValueTreeState& state;
    std::vector<ParameterBinding*> live; // in the order they were made

    JUCE_DECLARE_NON_COPYABLE (ParameterBindings)
};

/** One parameter as a control of the editor sees it: read by polling, written as host gestures.

    A binding is never a listener of its parameter. A host changes parameters on its audio
    thread, and a listener runs where the change is made: the framework's attachments post a
    message from there (a lock and an allocation on the audio thread). A binding instead
    compares the parameter's value with what it showed last when the editor's poll calls
    followAll (every 66 ms), and only then calls show with the new plain value. A write through
    a binding is shown at once by every binding of its set (two controls of one parameter
    agree); a writer of the editor's own that goes past the bindings calls followAll. Each
    editor's bindings are a set of their own (ParameterBindings).

    Writes: beginGesture / setValueAsPartOfGesture / endGesture around a drag, or
    setValueAsCompleteGesture for a click; a write that would not change the value is left out.
    A control that draws straight from the parameter reads getPlainValue as it paints and may
    write setValueAsClick, a gesture even when the value stays. Message thread only. */
class ParameterBinding
{
public:
    /** Binds parameter (of the set's tree) into the set and shows its current value at once. */
    ParameterBinding (ParameterBindings& set, juce::RangedAudioParameter& parameter,
                      std::function<void (float plainValue)> show);
    ~ParameterBinding();

    /** A binding of the parameter with this ID, or null when the set's tree has none. */
    static std::unique_ptr<ParameterBinding> create (ParameterBindings& set, const juce::String& id,
                                                     std::function<void (float plainValue)> show);

    /** Shows the parameter's value when it changed since it was last shown. */
    void follow();
    /** Shows the parameter's value whether or not it changed. */
    void showNow();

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

    ParameterBindings& set;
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
    SliderBinding (ParameterBindings& set, juce::RangedAudioParameter& parameter, juce::Slider& slider);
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
    ChooserBinding (ParameterBindings& set, juce::RangedAudioParameter& parameter, juce::ComboBox& chooser);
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
    ToggleBinding (ParameterBindings& set, juce::RangedAudioParameter& parameter, juce::Button& button);
    ~ToggleBinding() override;

private:
    void show (float plainValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    bool ignoreCallbacks = false;
    std::unique_ptr<ParameterBinding> binding;

    JUCE_DECLARE_NON_COPYABLE (ToggleBinding)
};

/** The binding of control to the parameter with this ID, in the set, or null when the set's
    tree has none (as juce::AudioProcessorValueTreeState's attachments are made, by ID). */
template <typename Binding, typename Control>
std::unique_ptr<Binding> bindControl (ParameterBindings& set, const juce::String& id, Control& control)
{
    auto* parameter = set.getState().getParameter (id);
    if (parameter == nullptr)
        return nullptr;
    return std::make_unique<Binding> (set, *parameter, control);
}

/** The choices of the choice parameter with this ID, in order, or none when state has no such
    parameter: the items of a chooser bound to it (choice k is item ID k + 1). */
inline juce::StringArray choicesOf (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
        return choice->choices;
    return {};
}
