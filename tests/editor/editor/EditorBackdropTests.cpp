#include "EditorWindowTestHelpers.h"

#include "ui/look/BrimFonts.h"

// The backdrop painted under every child of the design surface: background, header band, rule,
// the title with screws (dark, light) or banner and star (constructivist), and the captions.

using namespace editortest;

namespace
{
/** The backdrop alone, as the design surface paints it. */
juce::Image paintBackdrop (BrimvatAudioProcessorEditor& editor)
{
    return paintImage (1200, 800, 1.0f, [&] (juce::Graphics& g) { editor.getContent().onPaint (g); });
}

int pixelsOfColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (rawPixel (image, x, y).getNativeARGB() == colour.getPixelARGB().getNativeARGB())
                ++count;
    return count;
}
} // namespace

using EditorBackdrop = EditorWindowTest;

TEST_F (EditorBackdrop, PaintsBackgroundHeaderAndRuleInEachTheme)
{
    for (int theme : Theme::all)
    {
        editorscene::storeTheme (theme);
        auto& editor = open();
        const auto image = paintBackdrop (editor);
        const bool poster = theme == Theme::constructivist;
        SCOPED_TRACE (theme);

        EXPECT_TRUE (pixelIs (image, 4, 400, editor.getPalette().background));
        EXPECT_TRUE (pixelIs (image, 600, 44, editor.getPalette().background));
        EXPECT_TRUE (pixelIs (image, 1180, 3, editor.getPalette().header));
        EXPECT_TRUE (pixelIs (image, 600, 38, editor.getPalette().header));
        // The rule: 3 pixels in the poster look, 1 otherwise.
        EXPECT_TRUE (pixelIs (image, 600, 39, poster ? editor.getPalette().panelBorder : editor.getPalette().header));
        EXPECT_TRUE (pixelIs (image, 600, 40, poster ? editor.getPalette().panelBorder : editor.getPalette().header));
        EXPECT_TRUE (pixelIs (image, 600, 41, editor.getPalette().panelBorder));
    }
}

TEST_F (EditorBackdrop, DrawsScrewsAndTheBoldTitleOutsideThePosterLook)
{
    for (int theme : { Theme::dark, Theme::light })
    {
        editorscene::storeTheme (theme);
        auto& editor = open();
        const auto image = paintBackdrop (editor);
        SCOPED_TRACE (theme);

        const juce::Colour face (0xff8e8c86);
        EXPECT_TRUE (pixelIs (image, 10, 18, face));
        EXPECT_TRUE (pixelIs (image, 1186, 18, face));
        // The slot crosses the screw's centre, darker than the face.
        EXPECT_LT (rawPixel (image, 12, 21).getGreen(), face.getGreen() - 20);
        EXPECT_LT (rawPixel (image, 1188, 21).getGreen(), face.getGreen() - 20);

        EXPECT_GT (pixelsOfColour (image, { 26, 0, 152, 42 }, editor.getPalette().textPrimary), 40) << "the title";
        EXPECT_EQ (pixelsOfColour (image, { 0, 0, 200, 42 }, BrimColours::posterRed), 0) << "no banner";
    }
}

TEST_F (EditorBackdrop, DrawsTheRedBannerThePosterTitleAndTheStarInThePosterLook)
{
    editorscene::storeTheme (Theme::constructivist);
    auto& editor = open();
    const auto image = paintBackdrop (editor);

    const float w = juce::GlyphArrangement::getStringWidth (BrimFonts::poster (19.0f), "BRIMVATTER");
    EXPECT_TRUE (pixelIs (image, 10, 30, BrimColours::posterRed)) << "the banner's lower left";
    EXPECT_TRUE (pixelIs (image, (int) (20.0f + w), 8, BrimColours::posterRed)) << "the banner's upper right";
    EXPECT_TRUE (pixelIs (image, (int) (34.0f + w), 31, editor.getPalette().header)) << "the slanted edge";
    EXPECT_GT (pixelsOfColour (image, { 16, 4, (int) w + 8, 30 }, editor.getPalette().panel), 40) << "the title";

    // The star sits left of the preset bar (at 184), or right of a narrow title.
    const float cx = juce::jmin (184.0f - 13.5f, w + 47.5f);
    EXPECT_TRUE (pixelIs (image, (int) cx, 20, BrimColours::posterRed));
    EXPECT_TRUE (pixelIs (image, (int) cx, 14, BrimColours::posterRed)) << "the upper point";
    EXPECT_TRUE (pixelIs (image, (int) cx + 6, 13, editor.getPalette().header)) << "between two points";

    EXPECT_TRUE (pixelIs (image, 1188, 21, editor.getPalette().header)) << "no screws";
}

TEST_F (EditorBackdrop, WritesThePitchAndCaptureCaptionsInTheCaptionColour)
{
    for (int theme : Theme::all)
    {
        editorscene::storeTheme (theme);
        auto& editor = open();
        const auto image = paintBackdrop (editor);
        // The caption colour, taken as far towards black or white as its background needs for
        // the captions to be read.
        const auto caption =
            theme == Theme::constructivist ? editor.getPalette().textPrimary : editor.getPalette().textSecondary;
        const auto onHeader = legibleOn (caption, editor.getPalette().header);
        const auto onBackground = legibleOn (caption, editor.getPalette().background);
        SCOPED_TRACE (theme);

        EXPECT_GT (pixelsOfColour (image, { 492, 0, 40, 42 }, onHeader), 10) << "PITCH";
        EXPECT_GT (pixelsOfColour (image, { 8, 50, 70, 24 }, onBackground), 10) << "CAPTURE";
        EXPECT_EQ (pixelsOfColour (image, { 78, 50, 400, 24 }, onBackground), 0) << "nothing else in the row";
    }
}
