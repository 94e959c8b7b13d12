/*
 * Keeps controls in step with parameters by polling. Each ParameterBinding enters its set's live
 * list on construction and leaves it on destruction. followAll walks that list, and a binding
 * shows again only when the normalised value differs from the one it showed last. A write converts
 * the plain value to a normalised one, notifies the host, then calls followAll so every control of
 * the set shows it at once. The slider, chooser and toggle adapters each own a binding whose show
 * sets the control with ignoreCallbacks raised, so the control's own callback does not write the
 * value back.
 */
#include "ParameterBinding.h"

ParameterBindings::ParameterBindings (juce::AudioProcessorValueTreeState& s)
    : state (s)
{
}

ParameterBindings::~ParameterBindings()
{
    // A binding that outlived its set would leave it holding a dangling pointer.
    jassert (live.empty());
}

void ParameterBindings::followAll()
{
    // A binding's show may make or delete bindings (a chooser's change lays out other
    // controls): the list is walked by a copy, each still checked to be alive.
    const auto bindings = live;
    for (auto* binding : bindings)
    {
        // Alive first: a binding deleted by an earlier show must not even be read.
        if (std::find (live.begin(), live.end(), binding) != live.end())
            binding->follow();
    }
}

ParameterBinding::ParameterBinding (ParameterBindings& s, juce::RangedAudioParameter& p,
                                    std::function<void (float)> showValue)
    : set (s)
    , parameter (p)
    , show (std::move (showValue))
{
    JUCE_ASSERT_MESSAGE_THREAD
    set.live.push_back (this);
    // Showing at construction lets a control display its parameter before the first poll.
    showNow();
}

ParameterBinding::~ParameterBinding()
{
    auto& bindings = set.live;
    // Erases every entry for this binding and leaves the others in their order.
    bindings.erase (std::remove (bindings.begin(), bindings.end(), this), bindings.end());
}

std::unique_ptr<ParameterBinding> ParameterBinding::create (ParameterBindings& s, const juce::String& id,
                                                            std::function<void (float)> showValue)
{
    auto* parameter = s.getState().getParameter (id);
    if (parameter == nullptr)
        return nullptr;
    return std::make_unique<ParameterBinding> (s, *parameter, std::move (showValue));
}

void ParameterBinding::follow()
{
    // Normalised values are compared exactly, so any change at all is shown again.
    if (! shown || ! juce::exactlyEqual (parameter.getValue(), shownValue))
        showNow();
}

void ParameterBinding::showNow()
{
    shownValue = parameter.getValue();
    shown = true;
    if (show)
        show (parameter.convertFrom0to1 (shownValue));
}

bool ParameterBinding::changes (float plainValue) const
{
    // The comparison is in normalised terms with a tolerance, so a write that lands within it of
    // the current value counts as no change.
    return ! juce::approximatelyEqual (parameter.getValue(), parameter.convertTo0to1 (plainValue));
}

void ParameterBinding::beginGesture() { parameter.beginChangeGesture(); }

void ParameterBinding::setValueAsPartOfGesture (float plainValue)
{
    if (! changes (plainValue))
        return;
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    // Every binding of the set, this one included, shows the new value now rather than at the next
    // poll.
    set.followAll();
}

void ParameterBinding::endGesture() { parameter.endChangeGesture(); }

void ParameterBinding::setValueAsCompleteGesture (float plainValue)
{
    if (changes (plainValue))
        setValueAsClick (plainValue);
}

void ParameterBinding::setValueAsClick (float plainValue)
{
    // The gesture opens and closes around the single write even when the value stays, so the host
    // sees each click.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    parameter.endChangeGesture();
    set.followAll();
}

//==============================================================================
SliderBinding::SliderBinding (ParameterBindings& set, juce::RangedAudioParameter& param, juce::Slider& s)
    : slider (s)
{
    // The slider's range is the parameter's own, its ends replaceable as the slider asks.
    slider.valueFromTextFunction = [&param] (const juce::String& text)
    { return (double) param.convertFrom0to1 (param.getValueForText (text)); };
    slider.textFromValueFunction = [&param] (double value)
    { return param.getText (param.convertTo0to1 ((float) value), 0); };
    // A double-click returns the slider to the parameter's default, converted to its plain value.
    slider.setDoubleClickReturnValue (true, param.convertFrom0to1 (param.getDefaultValue()));

    auto range = param.getNormalisableRange();
    // Each function copies the parameter's range and puts in the ends the slider asks for, so the
    // slider maps values through the parameter's own conversion over whatever ends it uses.
    auto from0To1 = [range] (double start, double end, double normalised) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertFrom0to1 ((float) normalised);
    };
    auto to0To1 = [range] (double start, double end, double mapped) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertTo0to1 ((float) mapped);
    };
    auto snap = [range] (double start, double end, double mapped) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.snapToLegalValue ((float) mapped);
    };
    juce::NormalisableRange<double> sliderRange { (double) range.start, (double) range.end, std::move (from0To1),
                                                  std::move (to0To1), std::move (snap) };
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // The binding is made after the range is set, so its immediate show lands in the final range.
    // The listener is added after that show, so the first value is not written back.
    binding = std::make_unique<ParameterBinding> (set, param, [this] (float value) { show (value); });
    slider.valueChanged();
    slider.addListener (this);
}

SliderBinding::~SliderBinding() { slider.removeListener (this); }

void SliderBinding::show (float plainValue)
{
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    // Synchronous notification runs sliderValueChanged inside this call while ignoreCallbacks is
    // still raised, so a shown value is not written back.
    slider.setValue (plainValue, juce::sendNotificationSync);
}

void SliderBinding::sliderValueChanged (juce::Slider*)
{
    // A user change writes the parameter; sliderDragStarted and sliderDragEnded bracket a drag's
    // writes as one gesture.
    if (! ignoreCallbacks)
        binding->setValueAsPartOfGesture ((float) slider.getValue());
}

void SliderBinding::sliderDragStarted (juce::Slider*) { binding->beginGesture(); }

void SliderBinding::sliderDragEnded (juce::Slider*) { binding->endGesture(); }

//==============================================================================
ChooserBinding::ChooserBinding (ParameterBindings& set, juce::RangedAudioParameter& param, juce::ComboBox& c)
    : chooser (c)
    , parameter (param)
{
    binding = std::make_unique<ParameterBinding> (set, param, [this] (float value) { show (value); });
    chooser.addListener (this);
}

ChooserBinding::~ChooserBinding() { chooser.removeListener (this); }

void ChooserBinding::show (float plainValue)
{
    // Example: four items and a normalised 0.667 give 2.0, which is item index 2. An unchanged
    // index is left as it is.
    const auto index = juce::roundToInt (parameter.convertTo0to1 (plainValue) * (float) (chooser.getNumItems() - 1));
    if (index == chooser.getSelectedItemIndex())
        return;

    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    chooser.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void ChooserBinding::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;

    const auto items = chooser.getNumItems();
    const auto selected = (float) chooser.getSelectedItemIndex();
    // One item or none gives 0 rather than dividing by zero; three items with index 1 selected
    // give 0.5.
    const auto normalised = items > 1 ? selected / (float) (items - 1) : 0.0f;
    binding->setValueAsCompleteGesture (parameter.convertFrom0to1 (normalised));
}

//==============================================================================
ToggleBinding::ToggleBinding (ParameterBindings& set, juce::RangedAudioParameter& param, juce::Button& b)
    : button (b)
{
    binding = std::make_unique<ParameterBinding> (set, param, [this] (float value) { show (value); });
    button.addListener (this);
}

ToggleBinding::~ToggleBinding() { button.removeListener (this); }

void ToggleBinding::show (float plainValue)
{
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    button.setToggleState (plainValue >= 0.5f, juce::sendNotificationSync);
}

void ToggleBinding::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;
    // Writes 1 or 0 from the toggle state the button holds when it reports the click.
    binding->setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
