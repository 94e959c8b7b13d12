/*
 * Shows and edits one macro parameter through a ParameterBinding: the binding's show callback
 * stores the plain value and repaints, and the mouse handlers write it back. mouseDown keeps the
 * value and opens a gesture, mouseDrag writes the kept value plus the drag distance inside that
 * gesture, and mouseUp closes it. paint turns the value into lit segments of a ten-segment bar.
 * Without a binding, a drag still moves and draws the local value.
 */
#include "MiniMacro.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextFit.h"

namespace
{
// Between the caption and its bar.
constexpr int captionGap = 4;
} // namespace

MiniMacro::MiniMacro (const juce::String& captionText)
    : caption (captionText)
{
}

// Dropping the binding takes it out of its set, so followAll can no longer reach its show
// callback, which captures this.
MiniMacro::~MiniMacro() { binding.reset(); }

void MiniMacro::attach (ParameterBindings& bindings, const juce::String& paramId)
{
    auto newBinding = ParameterBinding::create (bindings, paramId,
                                                [this] (float newValue)
                                                {
                                                    value = newValue;
                                                    repaint();
                                                });
    // The binding's constructor has already shown the parameter, so value is current from here on.
    if (newBinding != nullptr)
        binding = std::move (newBinding);
}

void MiniMacro::mouseDown (const juce::MouseEvent&)
{
    dragStartValue = value;
    if (binding != nullptr)
        binding->beginGesture();
}

void MiniMacro::mouseDrag (const juce::MouseEvent& e)
{
    const auto pixelsForFullRange = e.mods.isShiftDown() ? 600.0f : 120.0f;
    // Y grows downward, so up counts as positive, like right. Example: 60 px right without Shift
    // gives 0.5, so a start of 0.3 ends at 0.8; with Shift the same move gives 0.1.
    const auto delta = (float) (e.getDistanceFromDragStartX() - e.getDistanceFromDragStartY()) / pixelsForFullRange;
    // The offset is measured from the drag start, so clamping at an end loses nothing when the
    // mouse turns back.
    value = juce::jlimit (0.0f, 1.0f, dragStartValue + delta);

    if (binding != nullptr)
        binding->setValueAsPartOfGesture (value);

    repaint();
}

void MiniMacro::mouseUp (const juce::MouseEvent&)
{
    if (binding != nullptr)
        binding->endGesture();
}

void MiniMacro::mouseDoubleClick (const juce::MouseEvent&)
{
    if (binding != nullptr)
        binding->setValueAsCompleteGesture (0.0f);
}

void MiniMacro::paint (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const int w = getWidth();
    const int h = getHeight();
    // The caption column is at most 44 px wide; the bar takes the rest of the width.
    const int captionWidth = juce::jmin (w, 44);

    // The caption stands against its own bar, well away from the bar of the macro before it,
    // so that the row reads as caption-bar pairs.
    g.setColour (palette.textPrimary);
    TextFit::drawLine (g, caption.toUpperCase(),
                       juce::Rectangle<int> (0, 0, juce::jmax (0, captionWidth - captionGap), h).toFloat(),
                       juce::Justification::centredRight, headingFont (10.0f, palette));

    const auto cw = (float) captionWidth;
    const auto barWidth = (float) juce::jmax (w - captionWidth, 0);
    const auto barHeight = (float) juce::jmax (h - 8, 0);
    g.setColour (palette.panelBorder.darker (0.35f));
    g.fillRoundedRectangle (cw, 4.0f, barWidth, barHeight, 2.0f);

    const auto faceWidth = juce::jmax (barWidth - 4.0f, 0.0f);
    const auto faceHeight = juce::jmax (barHeight - 4.0f, 0.0f);
    g.setColour (palette.lcd.bg);
    g.fillRect (cw + 2.0f, 6.0f, faceWidth, faceHeight);

    // Halves go to the even neighbour: 0.25 lights two segments, 0.75 eight.
    const int lit = juce::roundToInt (value * 10.0f);
    const auto segmentWidth = faceWidth / 10.0f;
    // Segment i is lit while i is below lit: a value of 0.43 rounds to 4, lighting segments 0 to
    // 3.
    for (int i = 0; i < 10; ++i)
    {
        g.setColour (i < lit ? palette.lcd.text : palette.lcd.track);
        g.fillRect (cw + 2.0f + (float) i * segmentWidth + 1.0f, 8.0f, juce::jmax (segmentWidth - 2.0f, 0.0f),
                    juce::jmax (faceHeight - 4.0f, 0.0f));
    }
}
