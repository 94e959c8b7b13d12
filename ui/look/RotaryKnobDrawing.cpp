/*
 * Draws the look's rotary knob in one of two styles, chosen by palette.isConstructivist. The
 * poster style fills a disc, paints a red pie from the arc's start to the value, adds three marks
 * outside the disc at start, centre and end, and draws a pointer in the panel colour. The other
 * style draws eleven scale ticks, a body, a brighter cap ringed in the slider's fill colour, and a
 * pointer. Both use the helpers below, which measure angles clockwise from 12 o'clock.
 */
#include "BrimvatLookAndFeel.h"

#include "BrimColours.h"
#include "KnobProperties.h"

#include <cmath>

namespace
{
// The point at angle a (radians clockwise from 12 o'clock) and distance d from the centre.
juce::Point<float> polar (juce::Point<float> centre, float a, float d)
{
    // Screen y grows downward, so the cosine is negated. For example, a = π/2 and d = 10 give
    // centre + (10, 0), straight to the right.
    return centre + juce::Point<float> (d * std::sin (a), -d * std::cos (a));
}

void radialLine (juce::Graphics& g, juce::Point<float> centre, float a, float from, float to, float thickness)
{
    g.drawLine ({ polar (centre, a, from), polar (centre, a, to) }, thickness);
}

juce::Rectangle<float> circle (juce::Point<float> centre, float r)
{
    return { centre.x - r, centre.y - r, 2.0f * r, 2.0f * r };
}
} // namespace

void BrimvatLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The 6-unit margin leaves room for the marks outside the body. The default style's major
    // ticks reach radius + 6. A 40 × 60 area gives a radius of 14.
    const float radius = (float) juce::jmin (width, height) * 0.5f - 6.0f;
    if (radius <= 8.0f)
        return; // too small for the scale around the body

    const juce::Point<float> centre ((float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f);
    const float travel = rotaryEndAngle - rotaryStartAngle;
    // sliderPos runs from 0 to 1 along the travel. With a start of -2.4, an end of 2.4 and
    // sliderPos 0.25, the angle is -1.2.
    const float angle = rotaryStartAngle + sliderPos * travel;
    const bool enabled = slider.isEnabled();
    const bool hovered = enabled && slider.isMouseOverOrDragging();
    const bool bipolar = (bool) slider.getProperties().getWithDefault (KnobProperties::bipolar, false);
    // This is the angle of the centre of the travel. A bipolar knob's arc starts here.
    const float mid = (rotaryStartAngle + rotaryEndAngle) * 0.5f;
    const float arcStart = bipolar ? mid : rotaryStartAngle;

    if (palette.isConstructivist)
    {
        auto body = palette.knobBody;
        auto red = BrimColours::posterRed;
        if (! enabled)
        {
            body = body.interpolatedWith (palette.panel, 0.65f);
            red = red.interpolatedWith (palette.panel, 0.65f);
        }

        // The three marks lie 1.5 to 5.5 outside the disc: the 12 o'clock one ends 1.5 inside
        // the knob's bounds, whole and clear of what lies above the knob.
        const float disc = radius - 1.0f;
        g.setColour (body);
        g.fillEllipse (circle (centre, disc));

        // A plain knob fills from the start of its travel, a bipolar one from the centre.
        if (std::abs (angle - arcStart) > 0.005f)
        {
            const float pieRadius = 0.92f * disc;
            juce::Path pie;
            // jmin and jmax put the two angles in order. Below the centre, a bipolar knob's angle
            // is smaller than arcStart, e.g. angle -1.2 with mid 0 gives a segment from -1.2 to 0.
            pie.addPieSegment (circle (centre, pieRadius), juce::jmin (angle, arcStart), juce::jmax (angle, arcStart),
                               0.0f);
            g.setColour (hovered ? red.brighter (0.2f) : red);
            g.fillPath (pie);
        }

        g.setColour (body);
        for (auto a : { rotaryStartAngle, mid, rotaryEndAngle })
            radialLine (g, centre, a, disc + 1.5f, disc + 5.5f, 2.5f);

        g.setColour (palette.panel);
        radialLine (g, centre, angle, 0.0f, 0.92f * disc, 2.0f);
        return;
    }

    g.setColour (enabled ? palette.textPrimary : palette.textDim);
    for (int k = 0; k <= 10; ++k)
    {
        // The ticks at both ends are always major. A bipolar knob also marks its centre tick (k =
        // 5) as major.
        const bool major = k == 0 || k == 10 || (bipolar && k == 5);
        const float a = rotaryStartAngle + (float) k / 10.0f * travel;
        radialLine (g, centre, a, radius + 2.0f, radius + (major ? 6.0f : 4.0f), major ? 1.3f : 0.9f);
    }

    const float bodyRadius = radius - 1.0f;
    const auto body = enabled ? palette.knobBody : palette.knobBody.interpolatedWith (palette.panel, 0.6f);
    g.setColour (body);
    g.fillEllipse (circle (centre, bodyRadius));

    const float capRadius = 0.78f * bodyRadius;
    g.setColour (body.brighter (hovered ? 0.28f : (enabled ? 0.16f : 0.08f)));
    g.fillEllipse (circle (centre, capRadius));

    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    // The ring is drawn at alpha 230/255 when enabled and 76/255 when disabled.
    g.setColour (fill.withAlpha ((juce::uint8) (enabled ? 0xe6 : 0x4c)));
    g.drawEllipse (circle (centre, capRadius), 1.2f);

    const auto pointer =
        enabled ? BrimColours::knobPointer : BrimColours::knobPointer.interpolatedWith (palette.panel, 0.6f);
    g.setColour (pointer);
    // The pointer starts at a quarter of the body radius, so the middle of the cap stays clear.
    radialLine (g, centre, angle, 0.25f * bodyRadius, 0.92f * bodyRadius, 2.2f);
}
