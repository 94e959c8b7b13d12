#include "DimCover.h"

#include "ui/look/BrimColours.h"

DimCover::DimCover() { setInterceptsMouseClicks (false, false); }

DimCover::~DimCover() = default;

void DimCover::paint (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (withClampedAlpha (palette.panel, fillAlpha));
    g.fillRect (0.0f, 0.0f, w, h);

    if (! hatched)
        return;

    // Lines rising at 45 degrees, 8 pixels apart; the first starts left of the cover so that
    // the whole area is covered.
    g.setColour (palette.textPrimary.withAlpha ((juce::uint8) 33));
    for (float x = -h; x < w; x += 8.0f)
        g.drawLine (x, h, x + h, 0.0f, 1.2f);
}
