/*
 * Checks the text readability check and the fitting of a line of text. Each drawing is painted
 * through a TextRecordingContext, which keeps the texts drawn, and findReadabilityFaults then
 * weighs those texts against the finished image. The test compares only the distinct fault kinds
 * found with those expected. A second test checks that the recorder keeps a string's characters,
 * its height and its ink bounds. The last test builds box widths from the measured widths of one
 * label, so that its cases hold for whatever metrics the font has.
 */
#include "EditorTestHelpers.h"
#include "TextReadability.h"

#include "ui/look/BrimFonts.h"
#include "ui/look/TextFit.h"

#include <functional>

// The text check on small drawings, one fault each, and the fitting of a line of text that the
// editor's texts go through.

using namespace editortest;

namespace
{
// Light text on the dark canvas is the pairing that passes; the other cases change one thing from
// it.
const auto dark = juce::Colour (0xff202020);
const auto light = juce::Colour (0xffe8e8e8);

/** Paints draw on a dark 240 × 60 canvas through the recording context and checks the result. */
std::vector<ReadabilityFault> faultsOf (const std::function<void (juce::Graphics&)>& draw)
{
    // The image starts cleared, and faultsOf fills it dark before anything else is drawn.
    juce::Image image (juce::Image::ARGB, 240, 60, true);
    TextRecordingContext context (image);
    {
        juce::Graphics g (context);
        g.fillAll (dark);
        draw (g);
    }
    return findReadabilityFaults (context.getTexts(), image, {});
}

// Kinds appear once each, in the order of their first fault, so "drawn over, overlap" depends on
// the order findReadabilityFaults reports them; no faults give the empty string that the passing
// cases expect.
juce::String kindsOf (const std::vector<ReadabilityFault>& faults)
{
    juce::StringArray kinds;
    for (const auto& fault : faults)
        kinds.addIfNotAlreadyThere (fault.kind);
    return kinds.joinIntoString (", ");
}

void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area, juce::Colour colour = light,
           float height = 14.0f)
{
    g.setColour (colour);
    g.setFont (BrimFonts::regular (height));
    // The final true lets drawText end a line that is too long with an ellipsis, which the
    // "ellipsis" case relies on.
    g.drawText (s, area, juce::Justification::centredLeft, true);
}
} // namespace

TEST (TextReadability, EachFaultIsFoundAndACleanDrawingPasses)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::Graphics&)> draw;
        const char* kinds; // the fault kinds found, comma separated; empty: none
    };

    const Case cases[] = {
        { "clean",
          [] (juce::Graphics& g) {
              text (g, "Reach", { 10, 10, 100, 20 });
          },
          "" },
        { "two texts apart on one line",
          [] (juce::Graphics& g)
          {
              text (g, "Decay", { 10, 10, 60, 20 });
              text (g, "Bright", { 100, 10, 60, 20 });
          },
          "" },
        { "ellipsis",
          [] (juce::Graphics& g) {
              // The word is wider than its 50 pixel box, so drawText cuts it short with an
              // ellipsis.
              text (g, "Shimizu-Morioka", { 10, 10, 50, 20 });
          },
          "cut" },
        { "beyond the clip",
          [] (juce::Graphics& g)
          {
              // The clip ends at x 40, while the word starts at 10 in a box 100 wide, so its right
              // part is clipped away.
              g.reduceClipRegion (0, 0, 40, 60);
              text (g, "Reach", { 10, 10, 100, 20 });
          },
          "cut" },
        { "squeezed",
          [] (juce::Graphics& g)
          {
              g.setColour (light);
              g.setFont (BrimFonts::regular (14.0f));
              // The 0.6 is the smallest horizontal scale drawFittedText may use; 70 pixels is too
              // narrow for the words at full width, so they are compressed.
              g.drawFittedText ("LIMITER LIMITER", { 10, 10, 70, 20 }, juce::Justification::centredLeft, 1, 0.6f);
          },
          "squeezed" },
        { "overlapping texts",
          [] (juce::Graphics& g)
          {
              text (g, "Release", { 10, 10, 100, 20 });
              // The second box starts 30 pixels right and 4 down, inside the first word's ink, so
              // both kinds are found.
              text (g, "Thresh", { 40, 14, 100, 20 });
          },
          "drawn over, overlap" },
        { "run together",
          [] (juce::Graphics& g)
          {
              text (g, "MOD", { 10, 10, 100, 20 });
              g.setFont (BrimFonts::regular (14.0f));
              const auto width = juce::GlyphArrangement::getStringWidth (g.getCurrentFont(), "MOD");
              // The second word starts only 2 pixels after the first one's measured width; the
              // "two texts apart" case, with a 30 pixel gap, passes.
              text (g, "RATE", { 10.0f + width + 2.0f, 10, 100, 20 });
          },
          "run together" },
        { "a line through it",
          [] (juce::Graphics& g)
          {
              text (g, "REACH 4.0 s", { 10, 10, 160, 20 });
              g.setColour (juce::Colours::orange);
              g.fillRect (30.0f, 0.0f, 1.5f, 60.0f);
          },
          "drawn over" },
        { "a cover over all of it, dimming it",
          [] (juce::Graphics& g)
          {
              text (g, "Reach", { 10, 10, 100, 20 });
              g.setColour (dark.withAlpha (0.8f));
              // An 80% dark cover leaves the word visible but faint.
              g.fillRect (0, 0, 240, 60);
          },
          "contrast" },
        { "a page over all of it, hiding it",
          [] (juce::Graphics& g)
          {
              text (g, "Reach", { 10, 10, 100, 20 });
              // An opaque fill hides the word completely, and no fault is expected.
              g.fillAll (juce::Colours::grey);
          },
          "" },
        { "faint",
          [] (juce::Graphics& g) {
              text (g, "Reach", { 10, 10, 100, 20 }, juce::Colour (0xff606060));
          },
          "contrast" },
        { "in the background's own colour",
          [] (juce::Graphics& g) {
              text (g, "Reach", { 10, 10, 100, 20 }, dark);
          },
          "contrast" },
        { "large and bold at 3 : 1",
          [] (juce::Graphics& g)
          {
              g.setColour (juce::Colour (0xff787878)); // 3.4 : 1 on the canvas
              g.setFont (BrimFonts::bold (16.0f));
              g.drawText ("PLAY", juce::Rectangle<float> (10, 10, 100, 24), juce::Justification::centredLeft, true);
          },
          "" },
        { "small at 3 : 1",
          [] (juce::Graphics& g) {
              // The colour that passes for 16 pixel bold fails at 12 pixels regular.
              text (g, "play", { 10, 10, 100, 20 }, juce::Colour (0xff787878), 12.0f);
          },
          "contrast" },
    };

    for (const auto& c : cases)
    {
        const auto faults = faultsOf (c.draw);
        juce::StringArray descriptions;
        for (const auto& fault : faults)
            descriptions.add (fault.description);
        EXPECT_EQ (kindsOf (faults), juce::String (c.kinds)) << c.name << ":\n" << descriptions.joinIntoString ("\n");
    }
}

TEST (TextReadability, TheRecorderReadsTheCharactersBack)
{
    juce::Image image (juce::Image::ARGB, 300, 40, true);
    TextRecordingContext context (image);
    {
        juce::Graphics g (context);
        g.setColour (light);
        g.setFont (BrimFonts::regular (13.0f));
        // Characters outside ASCII are given as UTF-8 bytes and must come back as the same string.
        g.drawText (juce::String::fromUTF8 ("0.25\xcf\x80 Moir\xc3\xa9 -inf dB"), juce::Rectangle<int> (0, 0, 300, 40),
                    juce::Justification::centredLeft, true);
    }

    const auto texts = context.getTexts();
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0].text, juce::String::fromUTF8 ("0.25\xcf\x80 Moir\xc3\xa9 -inf dB"));
    EXPECT_NEAR (texts[0].height, 13.0f, 0.01f);
    EXPECT_TRUE (juce::Rectangle<float> (0, 0, 300, 40).contains (texts[0].ink));
}

// A line of text too long for its box: letter spacing goes first, then size (down to 0.8),
// then width (down to 0.85); one that fits is grown towards the smallest legible size when the
// window draws it small, as far as the box holds it.
TEST (TextFit, FitsByLetterSpacingThenSizeThenWidthAndGrowsSmallTextWhereItFits)
{
    // The extra kerning gives the fit some spacing to take away before it shrinks anything.
    const auto font = BrimFonts::bold (10.0f).withExtraKerningFactor (0.1f);
    const auto widthOf = [] (const juce::Font& f, const char* s)
    { return juce::GlyphArrangement::getStringWidth (f, s); };
    const float natural = widthOf (font, "MOD DEPTH");
    // The natural width has the spacing and the tight width has none; every case width below is
    // derived from these two.
    const float tight = widthOf (font.withExtraKerningFactor (0.0f), "MOD DEPTH");

    struct Case
    {
        const char* name;
        float width, height, scale;
        float expectedHeight, expectedSqueeze;
        bool spacingKept;
    };
    // At tight × 0.9 a size of 9 fits, because width scales with size. At tight × 0.8 × 0.9 the
    // size stops at its floor of 8 and a squeeze of 0.9 makes up the rest. At scale 0.6 the text
    // grows to minimumDeviceTextHeight / 0.6 unless the box width or height stops it first.
    const Case cases[] = {
        { "fits as given", natural + 1.0f, 14.0f, 1.0f, 10.0f, 1.0f, true },
        { "tighter spacing", (natural + tight) / 2.0f, 14.0f, 1.0f, 10.0f, 1.0f, false },
        { "smaller", tight * 0.9f, 14.0f, 1.0f, 9.0f, 1.0f, false },
        { "squeezed", tight * 0.8f * 0.9f, 14.0f, 1.0f, 8.0f, 0.9f, false },
        { "grown at 0.6", natural * 2.0f, 14.0f, 0.6f, TextFit::minimumDeviceTextHeight / 0.6f, 1.0f, true },
        { "grown only as far as it fits", natural * 1.1f, 14.0f, 0.6f, 11.0f, 1.0f, true },
        { "grown only as high as the box", natural * 2.0f, 12.0f, 0.6f, 12.0f, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        const auto fitted = TextFit::fit ("MOD DEPTH", font, c.width, c.height, c.scale);
        EXPECT_NEAR (fitted.getHeight(), c.expectedHeight, 0.05f) << c.name;
        EXPECT_NEAR (fitted.getHorizontalScale(), c.expectedSqueeze, 0.01f) << c.name;
        EXPECT_EQ (juce::approximatelyEqual (fitted.getExtraKerningFactor(), 0.1f), c.spacingKept) << c.name;
        // The small tolerance allows for rounding when the fitted width is measured.
        EXPECT_LE (widthOf (fitted, "MOD DEPTH"), c.width + 0.02f) << c.name;
    }

    // Nothing narrower than that: the squeeze stops at its limit and drawText ends the line in
    // an ellipsis.
    const auto tooNarrow = TextFit::fit ("MOD DEPTH", font, 10.0f, 14.0f, 1.0f);
    // A 10 pixel box is narrower than any fit, so the size and the squeeze both stay at their
    // limits.
    EXPECT_NEAR (tooNarrow.getHeight(), 8.0f, 0.01f);
    EXPECT_NEAR (tooNarrow.getHorizontalScale(), TextFit::minimumHorizontalScale, 0.001f);

    // After clearCache the cache must be empty.
    TextFit::clearCache();
    EXPECT_EQ (TextFit::cacheSize(), 0u);
}
