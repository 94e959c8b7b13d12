/*
 * Draws the monitor pill in one of two looks, chosen by the toggle state. Off, it is a flat key
 * face over a darker edge with a dark LED. On, it is a tinted glow round a gradient face with a
 * white LED. While it is on and motion is enabled, paintButton keeps the 33 ms timer running, and
 * timerCallback steps pulsePhase by a thirtieth and repaints. The first tick that finds the button
 * off stops the timer and resets the phase.
 */
#include "ListenButton.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"

#include <cmath>

ListenButton::ListenButton()
    : juce::Button ("Listen")
{
}

ListenButton::~ListenButton() = default;

void ListenButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = BrimPalette::of (*this);
    // Shapes start at 0.5, so one pixel comes off the extent; jmax keeps a zero-sized button from
    // giving negative sizes.
    const auto w = juce::jmax ((float) getWidth() - 1.0f, 0.0f);
    const auto h = juce::jmax ((float) getHeight() - 1.0f, 0.0f);

    if (! getToggleState())
    {
        g.setColour (palette.keyEdge);
        g.fillRoundedRectangle (0.5f, 0.5f, w, h, 2.0f);

        // The key edge shows as a lip below the face: two pixels, one while pressed.
        g.setColour (highlighted ? palette.control.darker (0.06f) : palette.control);
        g.fillRoundedRectangle (0.5f, 0.5f, w, juce::jmax (h - (down ? 1.0f : 2.0f), 0.0f), 2.0f);

        g.setColour (BrimColours::ledOff);
        g.fillEllipse (4.5f, h * 0.5f - 2.5f, 5.0f, 5.0f);

        g.setFont (headingFont (9.0f, palette));
        g.setColour (palette.textPrimary);
        g.drawText ("MON",
                    juce::Rectangle<float> (8.5f, 0.5f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f)),
                    juce::Justification::centred, true);
        return;
    }

    // The pulse is driven from here so that it runs only while the lit button is being shown.
    float pulse = 0.8f;
    if (BrimColours::motion)
    {
        // The guard stops every repaint from restarting the timer.
        if (! isTimerRunning())
            startTimer (33);
        // Phase 0 gives 0.5, 0.25 gives 1 and 0.75 gives 0; without motion the pulse rests at 0.8.
        pulse = 0.5f * std::sin (juce::MathConstants<float>::twoPi * pulsePhase) + 0.5f;
    }

    const auto base = palette.isConstructivist ? BrimColours::posterRed : BrimColours::accent.brighter (0.25f);

    // The glow's alpha runs from 0.25 to 0.6; the resting pulse of 0.8 gives 0.53.
    g.setColour (base.withAlpha (0.35f * pulse + 0.25f));
    g.fillRoundedRectangle (0.5f, 0.5f, w, h, 3.0f);

    const auto iw = juce::jmax (w - 3.0f, 0.0f);
    const auto ih = juce::jmax (h - 3.0f, 0.0f);
    g.setGradientFill (juce::ColourGradient (base.brighter (0.35f + 0.25f * pulse), 2.0f, 2.0f, base.darker (0.1f),
                                             2.0f, 2.0f + ih, false));
    g.fillRoundedRectangle (2.0f, 2.0f, iw, ih, 2.0f);

    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.fillEllipse (5.0f, ih * 0.5f - 0.5f, 5.0f, 5.0f);

    g.setFont (headingFont (9.5f, palette));
    g.setColour (palette.isConstructivist ? palette.panel : BrimColours::darkInk);
    g.drawText ("MON", juce::Rectangle<float> (9.0f, 2.0f, juce::jmax (iw - 7.0f, 0.0f), ih),
                juce::Justification::centred, true);
}

void ListenButton::timerCallback()
{
    if (getToggleState())
    {
        pulsePhase = std::fmod (pulsePhase + 1.0f / 30.0f, 1.0f);
    }
    else
    {
        stopTimer();
        pulsePhase = 0.0f;
    }
    repaint();
}
