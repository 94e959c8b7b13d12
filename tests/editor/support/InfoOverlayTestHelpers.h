#pragma once

// Helpers of the help overlay tests: the overlay on a real processor inside a parent that holds
// the editor's look and feel, a graphics context that records the text runs it draws, and a
// fixture that restores the theme and empties the help text cache after each test.

#include "ControlTestHelpers.h"
#include "EditorTestHelpers.h"

#include "editor/overlays/InfoOverlay.h"
#include "processor/BrimvatAudioProcessor.h"

#include <memory>
#include <string>
#include <vector>

namespace infotest
{
/** Restores the theme and the motion switch and empties the help text cache (its layouts hold
    typefaces, which must go before JUCE shuts down). */
struct InfoTest : editortest::EditorTest
{
    void SetUp() override
    {
        savedTheme = editortest::shown().theme;
        savedMotion = BrimColours::motion;
        infoTextCache().clear();
    }

    void TearDown() override
    {
        editortest::useTheme (savedTheme);
        BrimColours::motion = savedMotion;
        infoTextCache().clear();
        editortest::EditorTest::TearDown();
    }

    int savedTheme = Theme::dark;
    bool savedMotion = true;
};

/** The overlay as the editor holds it: 1200 × 800 over a parent with the editor's look and feel. */
struct OverlayBench
{
    OverlayBench()
    {
        parent.setSize (1200, 800);
        parent.addChildComponent (overlay);
        overlay.setBounds (0, 0, 1200, 800);
    }

    ~OverlayBench() { parent.removeAllChildren(); }

    juce::Timer& timer() { return controltest::privateTimer (overlay); }

    /** The overlay painted on its own (dim backdrop, sheet, tabs), which also rebuilds its
        clickable boxes and live rectangles. */
    juce::Image render (int page)
    {
        overlay.showPage (page);
        return editortest::renderComponent (overlay);
    }

    /** Whether the sheet's click at overlay position pos reached a block. */
    void clickSheetAt (juce::Point<float> pos)
    {
        auto& sheet = overlay.getSheet();
        sheet.mouseDown (editortest::mouseEventAt (sheet, pos - sheet.getPosition().toFloat()));
    }

    BrimvatAudioProcessor processor;
    controltest::LookAndFeelParent parent;
    InfoOverlay overlay { processor };
};

/** One run of glyphs that a paint drew in one font. */
struct GlyphRun
{
    juce::Font font;
    std::vector<juce::uint16> glyphs;
    juce::Point<float> origin; // position of the first glyph, after the context's transform
    juce::Colour colour;
};

/** The software renderer, recording every run of glyphs it draws. TextLayout draws one run per
    line and font, drawText and drawFittedText one per line. */
class RecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit RecordingRenderer (const juce::Image& image)
        : juce::LowLevelGraphicsSoftwareRenderer (image)
    {
    }

    void setFill (const juce::FillType& fill) override
    {
        currentColour = fill.colour.withMultipliedAlpha (fill.getOpacity());
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void drawGlyphs (juce::Span<const juce::uint16> glyphs, juce::Span<const juce::Point<float>> positions,
                     const juce::AffineTransform& transform) override
    {
        GlyphRun run { getFont(), { glyphs.begin(), glyphs.end() }, {}, currentColour };
        if (! positions.empty())
            run.origin = positions.front().transformedBy (transform);
        runs.push_back (std::move (run));
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyphs (glyphs, positions, transform);
    }

    std::vector<GlyphRun> runs;

private:
    juce::Colour currentColour;
};

/** The glyphs that text shapes into in font, as drawText would draw them (the glyph numbers
    are only reachable through a context that draws them). */
inline std::vector<juce::uint16> shape (const juce::Font& font, const juce::String& text)
{
    juce::Image scratch (juce::Image::ARGB, 1, 1, true);
    RecordingRenderer renderer (scratch);
    {
        juce::Graphics g (renderer);
        juce::GlyphArrangement arrangement;
        arrangement.addLineOfText (font, text, 0.0f, 0.0f);
        arrangement.draw (g);
    }
    std::vector<juce::uint16> glyphs;
    for (const auto& run : renderer.runs)
        glyphs.insert (glyphs.end(), run.glyphs.begin(), run.glyphs.end());
    return glyphs;
}

/** The first run that draws exactly text in its own font, or null. */
inline const GlyphRun* findRun (const std::vector<GlyphRun>& runs, const juce::String& text)
{
    for (const auto& run : runs)
        if (run.glyphs == shape (run.font, text))
            return &run;
    return nullptr;
}

/** Paints the whole overlay on page into an image through a recording renderer. */
struct RecordedPaint
{
    RecordedPaint (InfoOverlay& overlay, int page)
        : image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true)
    {
        overlay.showPage (page);
        RecordingRenderer renderer (image);
        {
            juce::Graphics g (renderer);
            overlay.paintEntireComponent (g, true);
        }
        runs = renderer.runs;
    }

    juce::Image image;
    std::vector<GlyphRun> runs;
};

/** The texts laid out by infoText since the cache was last emptied, each with its width, font
    size and colour: the keys of the text cache. */
inline std::vector<juce::String> cachedTextKeys()
{
    std::vector<juce::String> keys;
    for (const auto& entry : infoTextCache())
        keys.push_back (entry.first);
    return keys;
}
} // namespace infotest
