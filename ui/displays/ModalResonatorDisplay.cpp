#include "ModalResonatorDisplay.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/LedText.h"
#include "ui/look/LevelGlow.h"
#include "ui/look/TextLayouts.h"
#include "ui/render/DeviceTransform.h"
#include "ui/render/OwnBox.h"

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

ModalResonatorDisplay::Layout ModalResonatorDisplay::layoutFor (int count) const
{
    Layout l;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    l.plotWidth = std::max (0.0f, w - 16.0f);
    l.barHeight = std::max (0.0f, h - 34.0f);
    l.baseline = l.barHeight + 10.0f;
    l.slot = l.plotWidth / (float) std::max (1, count);
    const float gap = juce::jlimit (1.0f, 6.0f, l.slot / 4.0f);
    l.barWidth = std::max (1.0f, l.slot - gap);
    l.offset = (l.slot - l.barWidth) / 2.0f;
    l.labels = l.slot >= minLabelSlot;
    return l;
}

void ModalResonatorDisplay::timerCallback()
{
    // What paint draws from: repainted only where some of it changes.
    const auto before = view;
    float shownBefore[maxPartials];
    std::copy (std::begin (shown), std::end (shown), shownBefore);
    const auto repaintIfChanged = [&]
    {
        const auto n = (size_t) view.count;
        if (view.count != before.count || view.isModal != before.isModal || view.isWaveguide != before.isWaveguide
            || ! std::equal (view.ratios.begin(), view.ratios.begin() + (std::ptrdiff_t) n, before.ratios.begin()))
        {
            repaint();
            return;
        }

        // The same bars in the same places: only those whose level moved, and of each only the
        // rows between its old and new top (a gliding bar moves a few pixels a tick).
        const auto l = layoutFor (view.count);
        for (int k = 0; k < view.count; ++k)
            if (! juce::exactlyEqual (shown[k], shownBefore[k]))
            {
                const auto area = l.levelChange (k, shownBefore[k], shown[k]);
                if (! area.isEmpty())
                    repaint (area.getSmallestIntegerContainer());
            }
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

juce::Rectangle<float> ModalResonatorDisplay::Layout::levelChange (int k, float from, float to) const
{
    // A bar is drawn only above half a unit; its rounded corners are 1.5 units, less on a bar
    // lower than 3 units, where the foot's corners change with the height too. One unit more
    // on every side holds the anti-aliased edges.
    const float before = from * barHeight, after = to * barHeight;
    const bool drawnBefore = before > 0.5f, drawnAfter = after > 0.5f;
    if (! drawnBefore && ! drawnAfter)
        return {};

    const float topBefore = drawnBefore ? baseline - before : baseline;
    const float topAfter = drawnAfter ? baseline - after : baseline;
    const bool footKept = drawnBefore && drawnAfter && before >= 3.0f && after >= 3.0f;
    const float top = std::min (topBefore, topAfter) - 1.0f;
    const float bottom = footKept ? std::max (topBefore, topAfter) + 1.5f + 1.0f : baseline + 1.0f;
    const auto bar = barBounds (k);
    return { bar.getX() - 1.0f, top, bar.getWidth() + 2.0f, bottom - top };
}

void ModalResonatorDisplay::paint (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A repaint of a few bars lies well inside the frame and its rounded corners, where the
    // background's fill covers every pixel in full: the same pixels as the rounded fill, without
    // the frame's outline to stroke.
    const auto clip = g.getClipBounds();
    if (getLocalBounds().reduced (6).contains (clip))
    {
        g.setColour (palette.display);
        g.fillAll();
    }
    else
    {
        g.setColour (palette.display);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
        g.setColour (palette.lcd.grid);
        g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 4.0f, 1.0f);
    }

    const int count = juce::jlimit (0, maxPartials, view.count);
    const auto l = layoutFor (count);
    g.setFont (BrimFonts::regular (10.5f));

    for (int k = 0; k < count; ++k)
    {
        const auto bar = l.barBounds (k);
        const float left = bar.getX();
        const float barWidth = bar.getWidth();
        // The bar's column with its label and their anti-aliased edges: nothing else of it is drawn.
        const auto column = juce::Rectangle<float> (left - 8.0f, 9.0f, barWidth + 16.0f, l.barHeight + 20.0f);
        if (! clipReaches (g, column.getSmallestIntegerContainer()))
            continue;

        // A tick repaints a few rows of a few bars: each bar goes through the clip about itself
        // alone, the same pixels at a fraction of the cost.
        drawInOwnBox (g, bar,
                      [&]
                      {
                          g.setColour (palette.lcd.track.withAlpha (0.45f));
                          g.fillRoundedRectangle (bar, 1.5f);

                          const float lv = shown[k] * l.barHeight;
                          if (lv > 0.5f)
                          {
                              g.setColour (palette.lcd.text);
                              g.fillRoundedRectangle (left, l.baseline - lv, barWidth, lv, 1.5f);
                          }
                      });

        if (l.labels)
            drawLedText (g, ratioText (view.ratios[(size_t) k]),
                         { left - 8.0f, l.baseline + 3.0f, barWidth + 16.0f, 12.0f }, juce::Justification::centred,
                         palette.lcd.text.withAlpha (0.75f), false);
    }

    const juce::Rectangle<float> summaryArea (8.0f, l.baseline + 3.0f, l.plotWidth, 12.0f);
    if (! l.labels && clipReaches (g, summaryArea.expanded (1.0f).getSmallestIntegerContainer()))
    {
        const char* unit = view.isWaveguide ? " harmonics" : (view.isModal ? " modes" : " bands");
        g.setColour (legibleOn (palette.lcd.dim, palette.lcd.bg));
        TextLayouts::drawText (g, juce::String (count) + unit, summaryArea, juce::Justification::centredRight, true);
    }
}
