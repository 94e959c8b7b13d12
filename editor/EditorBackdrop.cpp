#include "BrimvatAudioProcessorEditor.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextFit.h"
#include "ui/render/DeviceTransform.h"

// Everything of the editor that is not a component: the background, the header band with the
// title and its ornaments, and the captions "PITCH" and "CAPTURE". Reads the editor's palette
// at every paint, so it keeps no state.

namespace
{
const juce::String productTitle ("BRIMVATTER");

void drawScrew (juce::Graphics& g, juce::Rectangle<float> head, juce::Line<float> slot, const BrimPalette& palette)
{
    g.setColour (BrimColours::screwHead);
    g.fillEllipse (head);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (palette.isDark ? 0x33 : 0x59)));
    g.drawEllipse (head, 0.8f);
    g.setColour (BrimColours::screwSlot);
    g.drawLine (slot, 1.4f);
}

/** The five-pointed star of the poster title, point up, outer radius 7.5 and inner 3. */
juce::Path posterStar (float cx)
{
    // clang-format off
    const float points[][2] = {
        {  0.0f,       12.5f       }, {  1.7633557f, 17.5729485f }, {  7.132924f,  17.682373f  },
        {  2.8531694f, 20.92705f   }, {  4.408389f,  26.067629f  }, {  0.0f,       23.0f       },
        { -4.40839f,   26.067627f  }, { -2.8531694f, 20.92705f   }, { -7.1329236f, 17.682371f  },
        { -1.7633548f, 17.5729485f },
    };
    // clang-format on

    juce::Path star;
    star.startNewSubPath (cx + points[0][0], points[0][1]);
    for (size_t i = 1; i < std::size (points); ++i)
        star.lineTo (cx + points[i][0], points[i][1]);
    star.closeSubPath();
    return star;
}
} // namespace

void BrimvatAudioProcessorEditor::paintBackdrop (juce::Graphics& g)
{
    const auto& palette = lookAndFeel.getPalette();
    const juce::Rectangle<int> headerStrip (0, 0, designWidth, 42);

    {
        // The panels and the two displays fill their own area with an opaque colour; only
        // their rounded corners (4 pixels at most) show what lies beneath, and the header band
        // is filled below. Leaving those out of the background saves most of a window-sized
        // fill on every full repaint.
        const juce::Graphics::ScopedSaveState unclipped (g);
        for (auto* panel : allPanels())
            g.excludeClipRegion (panel->getBounds().reduced (4));
        g.excludeClipRegion (bufferView.getBounds().reduced (4));
        g.excludeClipRegion (signalPath.getBounds().reduced (4));
        g.excludeClipRegion (headerStrip);
        g.fillAll (palette.background);
    }

    if (! clipReaches (g, headerStrip) && ! clipReaches (g, captureRowArea))
        return;

    g.setColour (palette.header);
    g.fillRect (headerStrip);

    g.setColour (palette.panelBorder);
    if (palette.isConstructivist)
        g.fillRect (0, 39, designWidth, 3);
    else
        g.fillRect (0, 41, designWidth, 1);

    const auto presetBarX = (float) presetBar.getX();

    // The title and its ornaments end before the preset bar does (but for the right screw);
    // the live children of the header, which repaint often, lie further right.
    if (! clipReaches (g, { 0, 0, presetBar.getRight(), headerStrip.getHeight() }))
    {
        if (! palette.isConstructivist && clipReaches (g, { 1181, 14, 14, 14 }))
            drawScrew (g, { 1183.0f, 16.0f, 10.0f, 10.0f }, { 1184.8f, 22.8f, 1191.2f, 19.2f }, palette);
    }
    else if (palette.isConstructivist)
    {
        const auto font = BrimFonts::poster (19.0f);
        const float w = juce::GlyphArrangement::getStringWidth (font, productTitle);

        juce::Path banner;
        banner.addQuadrilateral (8.0f, 6.0f, 36.0f + w, 6.0f, 26.0f + w, 33.0f, 8.0f, 33.0f);
        g.setColour (BrimColours::posterRed);
        g.fillPath (banner);

        g.setFont (font);
        g.setColour (palette.panel);
        g.drawText (productTitle, juce::Rectangle<int> (16, 4, (int) w + 8, 30), juce::Justification::centredLeft,
                    true);

        g.setColour (BrimColours::posterRed);
        g.fillPath (posterStar (juce::jmin (presetBarX - 13.5f, w + 47.5f)));
    }
    else
    {
        drawScrew (g, { 7.0f, 16.0f, 10.0f, 10.0f }, { 8.8f, 22.8f, 15.2f, 19.2f }, palette);
        drawScrew (g, { 1183.0f, 16.0f, 10.0f, 10.0f }, { 1184.8f, 22.8f, 1191.2f, 19.2f }, palette);

        g.setFont (BrimFonts::bold (17.0f).withExtraKerningFactor (0.08f));
        g.setColour (palette.textPrimary);
        g.drawText (productTitle, juce::Rectangle<float> (26.0f, 0.0f, presetBarX - 32.0f, 42.0f),
                    juce::Justification::centredLeft, true);
    }

    const auto captionFont =
        palette.isConstructivist ? BrimFonts::poster (11.0f) : BrimFonts::bold (11.0f).withExtraKerningFactor (0.1f);
    const auto caption = [&] (const char* text, juce::Rectangle<int> area, juce::Colour background)
    {
        if (! clipReaches (g, area.expanded (4)))
            return;

        const auto colour = palette.isConstructivist ? palette.textPrimary : palette.textSecondary;
        g.setColour (legibleOn (colour, background));
        TextFit::drawLine (g, text, area.toFloat(), juce::Justification::centredLeft, captionFont);
    };
    caption ("PITCH", pitchCaptionArea, palette.header);
    caption ("CAPTURE", captureRowArea.withWidth (70), palette.background);
}
