#include "ModalResonatorDisplay.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/LedText.h"
#include "ui/look/LevelGlow.h"
#include "ui/look/TextLayouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int maxPartials = 32;

// Below this slot width the ratios do not fit under their bars: a summary line instead.
constexpr float minLabelSlot = 22.0f;
} // namespace

ModalResonatorDisplay::ModalResonatorDisplay (BrimvatAudioProcessor& p)
    : processor (p)
{
    setInterceptsMouseClicks (false, false);
    startTimer (33);
}

ModalResonatorDisplay::~ModalResonatorDisplay() { stopTimer(); }

juce::String ModalResonatorDisplay::ratioText (float ratio)
{
    const auto r = (double) ratio;
    if (std::abs (r - std::round (r)) <= 0.005)
    {
        // %g: six significant digits, no trailing zeros. juce::String (double) would print the
        // float's full binary expansion ("2.997999906539917").
        char text[32];
        std::snprintf (text, sizeof (text), "%g", r);
        return text;
    }

    return juce::String (r, r < 10.0 ? 2 : 1);
}

void ModalResonatorDisplay::timerCallback()
{
    // What paint draws from: repainted only when some of it changes.
    const auto before = view;
    float shownBefore[maxPartials];
    std::copy (std::begin (shown), std::end (shown), shownBefore);
    const auto repaintIfChanged = [&]
    {
        const auto n = (size_t) view.count;
        if (view.count != before.count || view.isModal != before.isModal || view.isWaveguide != before.isWaveguide
            || ! std::equal (view.ratios.begin(), view.ratios.begin() + (std::ptrdiff_t) n, before.ratios.begin())
            || ! std::equal (shown, shown + n, shownBefore))
            repaint();
    };

    view = processor.getResonatorView();
    // Whatever the snapshot says, never index past the 32 partials it holds.
    view.count = juce::jlimit (0, maxPartials, view.count);

    // Switching between the comb and any other kind restarts the bars from zero.
    if (view.isModal != lastIsModal)
    {
        std::fill (std::begin (shown), std::end (shown), 0.0f);
        lastIsModal = view.isModal;
    }

    if (view.count < 1)
    {
        repaintIfChanged();
        return;
    }

    for (int k = 0; k < view.count; ++k)
    {
        const float target = LevelGlow::glow (view.levels[(size_t) k], 60.0f);

        // A rise shows at once, a fall glides 12 % of the way per tick.
        if (target > shown[k])
            shown[k] = target;
        else
            shown[k] += (target - shown[k]) * 0.12f;
    }

    repaintIfChanged();
}

void ModalResonatorDisplay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (BrimColours::display);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.setColour (Lcd::grid);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 4.0f, 1.0f);

    const int count = juce::jlimit (0, maxPartials, view.count);
    const int n = std::max (1, count);
    const float plotWidth = std::max (0.0f, w - 16.0f);
    const float barHeight = std::max (0.0f, h - 34.0f);
    const float baseline = barHeight + 10.0f;
    g.setFont (BrimFonts::regular (10.5f));

    const float slot = plotWidth / (float) n;
    const float gap = juce::jlimit (1.0f, 6.0f, slot / 4.0f);
    const float barWidth = std::max (1.0f, slot - gap);
    const float offset = (slot - barWidth) / 2.0f;
    const bool labels = slot >= minLabelSlot;

    for (int k = 0; k < count; ++k)
    {
        const float left = 8.0f + (float) k * slot + offset;

        g.setColour (Lcd::track.withAlpha (0.45f));
        g.fillRoundedRectangle (left, 10.0f, barWidth, barHeight, 1.5f);

        const float lv = shown[k] * barHeight;
        if (lv > 0.5f)
        {
            g.setColour (Lcd::text);
            g.fillRoundedRectangle (left, baseline - lv, barWidth, lv, 1.5f);
        }

        if (labels)
            drawLedText (g, ratioText (view.ratios[(size_t) k]),
                         { left - 8.0f, baseline + 3.0f, barWidth + 16.0f, 12.0f }, juce::Justification::centred,
                         Lcd::text.withAlpha (0.75f), false);
    }

    if (! labels)
    {
        const char* unit = view.isWaveguide ? " harmonics" : (view.isModal ? " modes" : " bands");
        g.setColour (legibleOn (Lcd::dim, Lcd::bg));
        TextLayouts::drawText (g, juce::String (count) + unit,
                               juce::Rectangle<float> (8.0f, baseline + 3.0f, plotWidth, 12.0f),
                               juce::Justification::centredRight, true);
    }
}
