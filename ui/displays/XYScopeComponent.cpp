#include "XYScopeComponent.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"

#include <cmath>

XYScopeComponent::XYScopeComponent (BrimvatAudioProcessor& p)
    : processor (p)
{
    setInterceptsMouseClicks (false, false);
    figure.preallocateSpace (3 * ringSize + 8);
}

XYScopeComponent::~XYScopeComponent() { stopTimer(); }

void XYScopeComponent::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

void XYScopeComponent::timerCallback()
{
    processor.readXyRing (freshLeft.data(), freshRight.data());
    float peak = 0.0f;
    bool changed = false;

    for (size_t k = 0; k < (size_t) ringSize; ++k)
    {
        float l = freshLeft[k];
        float r = freshRight[k];

        // A value that is not finite would stay in the follower for good and poison the figure.
        l = std::isfinite (l) ? l : 0.0f;
        r = std::isfinite (r) ? r : 0.0f;
        changed = changed || ! juce::exactlyEqual (l, left[k]) || ! juce::exactlyEqual (r, right[k]);
        left[k] = l;
        right[k] = r;
        peak = juce::jmax (peak, std::abs (l), std::abs (r));
    }

    // Jumps up to a new peak at once, otherwise falls by 15 % per tick.
    const float oldRange = range;
    range = juce::jmax (0.001f, juce::jmax (range * 0.85f, peak));

    // A still figure at a still range draws the same picture again: a silent scope costs nothing.
    if (changed || ! juce::exactlyEqual (range, oldRange))
        repaint();
}

void XYScopeComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (BrimColours::display);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    g.setColour (Lcd::grid);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0), 4.0f, 1.0f);

    const float r = juce::jmax ((float) juce::jmin (w, h) / 2.0f - 5.0f, 4.0f);
    const float cx = (float) w / 2.0f;
    const float cy = (float) h / 2.0f;

    g.setColour (Lcd::track.withAlpha (0.5f));
    g.fillRect (cx - r, std::nearbyint (cy), 2.0f * r, 1.0f);
    g.fillRect (std::nearbyint (cx), cy - r, 1.0f, 2.0f * r);

    // The range is never below the largest copied sample: every point lies within r.
    const float k = r / range;
    figure.clear();
    figure.startNewSubPath (cx + left[0] * k, cy - right[0] * k);
    for (size_t i = 1; i < (size_t) ringSize; ++i)
        figure.lineTo (cx + left[i] * k, cy - right[i] * k);

    // Bevelled joints: a signal with equal (or opposite) channels draws a line that turns back
    // on itself at every peak, and JUCE's rounded joint fails its own check (a rounding error)
    // on a turn of exactly half a circle. On a one-pixel line the two look alike, but for such a
    // peak's tip, which ends flat instead of half a pixel further round.
    g.setColour (Lcd::text.withAlpha (0.85f));
    // What g.strokePath does, into a path that keeps its storage from paint to paint.
    juce::PathStrokeType (1.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt)
        .createStrokedPath (outline, figure, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.fillPath (outline);

    g.setFont (headingFont (9.5f));
    g.setColour (legibleOn (Lcd::dim, Lcd::bg));
    g.drawText ("XY", juce::Rectangle<int> (6, 3, juce::jmax (w - 12, 0), juce::jmax (h - 6, 0)),
                juce::Justification::topLeft, true);
}
