/*
 * Shows the processor's active voice count in the header: a "VOICES" label, an "n / 16" read-out,
 * and 16 pips lit up to the count. A timer polls the atomic count every 33 ms and repaints only
 * when it changes. paint reads only shownCount, never the processor. Counts above 16 light every
 * pip.
 */
#include "VoiceMeter.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextFit.h"

VoiceMeter::VoiceMeter (BrimvatAudioProcessor& p)
    : processor (p)
{
    // Clicks pass through to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
    startTimer (33);
}

VoiceMeter::~VoiceMeter() { stopTimer(); }

void VoiceMeter::timerCallback()
{
    // A relaxed load is used because only the value itself is read.
    const int count = processor.activeVoiceCount.load (std::memory_order_relaxed);
    if (count != shownCount)
    {
        shownCount = count;
        repaint();
    }
}

void VoiceMeter::paint (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const int w = getWidth();
    const int h = getHeight();
    const int labelW = juce::jmin (w, 48);

    // On the header band, where the secondary text colour of some themes is too faint.
    const auto secondary = legibleOn (palette.textSecondary, palette.header);
    g.setColour (secondary);
    TextFit::drawLine (g, "VOICES", juce::Rectangle<int> (0, 0, labelW, h).toFloat(), juce::Justification::centredLeft,
                       headingFont (10.5f, palette));

    g.setColour (shownCount > 0 ? palette.textPrimary : secondary);
    // The read-out takes up to 44 units of the width left after the label, right-aligned.
    const int textW = juce::jmin (w - labelW, 44);
    TextFit::drawLine (g, juce::String (shownCount) + " / 16", juce::Rectangle<int> (w - textW, 0, textW, h).toFloat(),
                       juce::Justification::centredRight, BrimFonts::regular (12.0f));

    // Pips are 12 units tall and centred vertically, using integer halving of the height.
    const float y = (float) (h / 2 - 6);
    // Pips start 2 units after the label and sit 5 units apart, 3.5 wide, so all 16 span about 80
    // units.
    float x = (float) (labelW + 2);
    for (int i = 0; i < 16; ++i)
    {
        const bool lit = i < shownCount;
        g.setColour (! lit ? palette.track : palette.isConstructivist ? BrimColours::posterRed : BrimColours::accent);
        g.fillRoundedRectangle (x, y, 3.5f, 12.0f, 1.0f);
        x += 5.0f;
    }
}
