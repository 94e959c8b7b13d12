#include "LabelledKnob.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextFit.h"

LabelledKnob::LabelledKnob (const juce::String& captionText)
    : caption (captionText)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseDragSensitivity (220);
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    // The value row follows every change: mouse, host automation, preset loads.
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);
}

LabelledKnob::~LabelledKnob()
{
    // The binding goes before the slider it drives.
    binding.reset();
}

void LabelledKnob::attach (juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                           std::function<juce::String (float)> newFormatter)
{
    formatter = std::move (newFormatter);

    auto* parameter = state.getParameter (paramId);

    // The old binding goes first: the new one takes over the slider's range and texts.
    binding.reset();
    binding = bindControl<SliderBinding> (state, paramId, slider);

    // Replaces the binding's own text function, so the slider's texts read like the value row.
    slider.textFromValueFunction = [this] (double value) { return formatValue (value); };

    if (parameter != nullptr)
    {
        slider.setDoubleClickReturnValue (true, (double) parameter->convertFrom0to1 (parameter->getDefaultValue()));
        slider.setTooltip (parameter->getName (64) + " (double-click to reset)");
    }
    else
    {
        slider.setDoubleClickReturnValue (false, 0.0);
        slider.setTooltip ({});
    }

    repaint();
}

void LabelledKnob::setCaption (const juce::String& newCaption)
{
    if (caption == newCaption)
        return;

    caption = newCaption;
    repaint();
}

void LabelledKnob::setCaptionHeight (float height)
{
    if (juce::approximatelyEqual (captionHeight, height))
        return;

    captionHeight = height;
    repaint();
}

void LabelledKnob::enablementChanged() { repaint(); }

juce::String LabelledKnob::formatValue (double value) const
{
    if (formatter)
        return formatter ((float) value);
    return juce::String (value, 2);
}

void LabelledKnob::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int top = juce::jmax (0, getHeight() - textRowsHeight);
    const bool enabled = isEnabled();

    // Both rows keep clear of the knob's sides, so that the texts of knobs side by side never
    // run into each other.
    const auto row = [&] (int y, int height)
    { return juce::Rectangle<int> (textMargin, y, juce::jmax (0, width - 2 * textMargin), height).toFloat(); };

    // Each text row only when the clip reaches it: a display beside the knob repaints often,
    // and laying out the text is the costly part.
    if (g.clipRegionIntersects ({ 0, top - 2, width, 18 }))
    {
        g.setColour (enabled ? BrimColours::textPrimary : BrimColours::textDim);
        TextFit::drawLine (g, caption.toUpperCase(), row (top, 14), juce::Justification::centred,
                           headingFont (captionHeight));
    }

    if (! g.clipRegionIntersects ({ 0, top + 12, width, 19 }))
        return;

    juce::Colour valueColour = BrimColours::textDim;
    if (enabled)
        valueColour = slider.isMouseOverOrDragging()
                          ? legibleOn (slider.findColour (juce::Slider::rotarySliderFillColourId), BrimColours::panel)
                          : BrimColours::textPrimary;

    g.setColour (valueColour);
    TextFit::drawLine (g, formatValue (slider.getValue()), row (top + 14, 15), juce::Justification::centred,
                       BrimFonts::regular (12.5f));
}

void LabelledKnob::resized() { slider.setBounds (0, 0, getWidth(), juce::jmax (0, getHeight() - textRowsHeight)); }
