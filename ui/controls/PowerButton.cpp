/*
 * Paints a round power lamp for a toggle button: a green halo when on, a dark socket that lightens
 * on hover, a gradient lens and a small white glint. A click flips the toggle state, and painting
 * reads only that state and the hover flag.
 */
#include "PowerButton.h"

#include "ui/look/BrimColours.h"

PowerButton::PowerButton()
    : juce::ToggleButton (juce::String())
{
    // Without this a click would leave getToggleState unchanged and the lamp would never switch.
    setClickingTogglesState (true);
}

PowerButton::~PowerButton() = default;

void PowerButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto cx = (float) getWidth() * 0.5f;
    const auto cy = (float) getHeight() * 0.5f;
    const bool on = getToggleState();

    if (on)
    {
        // The halo's radius is half the smaller side: a 30 by 20 button gives r = 10.
        const auto r = (float) juce::jmin (getWidth(), getHeight()) * 0.5f;
        g.setGradientFill (juce::ColourGradient (BrimColours::ledGreen.brighter (0.4f).withAlpha ((juce::uint8) 217),
                                                 cx, cy, BrimColours::ledGreen.withAlpha ((juce::uint8) 0), cx + r, cy,
                                                 true));
        g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    }

    // The socket stays 14 pixels wide whatever the button's size.
    const juce::Rectangle<float> socket (cx - 7.0f, cy - 7.0f, 14.0f, 14.0f);
    g.setColour (highlighted ? BrimColours::lampSocketHover : BrimColours::lampSocket);
    g.fillEllipse (socket);
    g.setColour (BrimColours::lampRim);
    g.drawEllipse (socket, 0.7f);

    juce::ColourGradient lens (on ? BrimColours::lampLensOn : BrimColours::lampLensOff, cx - 0.8f, cy - 0.8f,
                               on ? BrimColours::ledGreen.darker (0.15f) : BrimColours::lampLensOffEdge, cx + 5.0f, cy,
                               true);
    // The lit lens gets an extra brighter green stop partway out.
    if (on)
        lens.addColour (0.45, BrimColours::ledGreen.brighter (0.35f));
    g.setGradientFill (lens);
    g.fillEllipse (cx - 5.0f, cy - 5.0f, 10.0f, 10.0f);

    // The glint is drawn last so that it lies over the lens.
    g.setColour (juce::Colours::white.withAlpha (on ? 0.75f : 0.18f));
    g.fillEllipse (cx - 2.8f, cy - 3.2f, 3.2f, 2.4f);
}
