/*
 * Checks the colour palettes against a table of expected values. It covers all three themes, how
 * out-of-range theme numbers are clamped, which palette a component paints with, and the alpha
 * clamp. `themeTable` pairs each colour's name and accessor with its expected ARGB value per
 * theme. `expectTheme` walks that table for one palette, and the tests feed it palettes from
 * `BrimPalette::forTheme`, from `BrimvatLookAndFeel` instances and from `outsideAnyEditor`. The
 * shared editortest helpers come from `EditorTestHelpers.h`.
 */
#include "EditorTestHelpers.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimvatLookAndFeel.h"

using editortest::shown;
using editortest::useTheme;

namespace
{
/** A colour of the palette or one of the fixed ones, with its value in each theme. */
struct ColourRow
{
    // Printed by the failing expectation so a mismatch names its colour.
    const char* name;
    // Reads the colour from a palette; for the fixed colours it ignores the palette and returns a
    // constant.
    std::function<juce::Colour (const BrimPalette&)> of;
    // Expected ARGB values for the dark, light and constructivist themes, in that order.
    juce::uint32 dark, light, constructivist;
};

// Turns a pointer to a `BrimPalette` colour member into an accessor, so each table row can name
// its field without writing a lambda.
template <juce::Colour BrimPalette::*member>
juce::Colour themed (const BrimPalette& p)
{
    return p.*member;
}

// Same as `themed` but reaches one level down, into the palette's `lcd` member.
template <juce::Colour LcdPalette::*member>
juce::Colour lcd (const BrimPalette& p)
{
    return p.lcd.*member;
}

// The theme table, written out from the design: dark, light and constructivist columns.
const std::vector<ColourRow>& themeTable()
{
    // Wraps a constant in an accessor that ignores the palette. The `BrimColours` constants get
    // the same value in all three columns, so any palette passed in must still yield it.
    const auto fixed = [] (juce::Colour c) { return [c] (const BrimPalette&) { return c; }; };
    // Function-local static: built on first use and shared by every later call and test.
    static const std::vector<ColourRow> rows {
        { "background", themed<&BrimPalette::background>, 0xff26272a, 0xffb3b1ab, 0xffd3c8aa },
        { "header", themed<&BrimPalette::header>, 0xff1d1e21, 0xffa5a39d, 0xffd3c8aa },
        { "panel", themed<&BrimPalette::panel>, 0xff313236, 0xffd3d1cb, 0xffebe2cb },
        { "panelBorder", themed<&BrimPalette::panelBorder>, 0xff47494e, 0xff9f9d97, 0xff121212 },
        { "display", themed<&BrimPalette::display>, 0xff1e281b, 0xff1e281b, 0xff161514 },
        { "control", themed<&BrimPalette::control>, 0xff4a4c51, 0xffe5e3dd, 0xffe3d9bf },
        { "keyEdge", themed<&BrimPalette::keyEdge>, 0xff18191b, 0xff8f8d87, 0xff121212 },
        { "knobBody", themed<&BrimPalette::knobBody>, 0xff1c1d20, 0xff1d1d1c, 0xff141414 },
        { "track", themed<&BrimPalette::track>, 0xff5c5e63, 0xff8a8883, 0xffbdb296 },
        { "accent", fixed (BrimColours::accent), 0xffc4701f, 0xffc4701f, 0xffc4701f },
        { "accentAlt", fixed (BrimColours::accentAlt), 0xff3b6c9b, 0xff3b6c9b, 0xff3b6c9b },
        { "ledRed", fixed (BrimColours::ledRed), 0xffdd4a2a, 0xffdd4a2a, 0xffdd4a2a },
        { "ledGreen", fixed (BrimColours::ledGreen), 0xff62c94a, 0xff62c94a, 0xff62c94a },
        { "textPrimary", themed<&BrimPalette::textPrimary>, 0xffe2e0da, 0xff232321, 0xff141414 },
        { "textSecondary", themed<&BrimPalette::textSecondary>, 0xffaaa8a2, 0xff4b4a46, 0xff3b3a36 },
        { "textDim", themed<&BrimPalette::textDim>, 0xff6d6e73, 0xff8c8a85, 0xff9d9580 },
        { "focusRing", themed<&BrimPalette::focusRing>, 0xff66ccff, 0xff0b3d91, 0xff1740b8 },
        { "posterRed", fixed (BrimColours::posterRed), 0xffc8261c, 0xffc8261c, 0xffc8261c },
        { "playback", themed<&BrimPalette::playback>, 0xffc4701f, 0xffc4701f, 0xffc8261c },
        { "generate", themed<&BrimPalette::generate>, 0xff3b6c9b, 0xff3b6c9b, 0xff141414 },
        { "lcd.bg", lcd<&LcdPalette::bg>, 0xff1e281b, 0xff1e281b, 0xff161514 },
        { "lcd.bg2", lcd<&LcdPalette::bg2>, 0xff253122, 0xff253122, 0xff201f1d },
        { "lcd.text", lcd<&LcdPalette::text>, 0xffa6d87c, 0xffa6d87c, 0xffeee5cc },
        { "lcd.dim", lcd<&LcdPalette::dim>, 0xff6f8f5c, 0xff6f8f5c, 0xffa59e8a },
        { "lcd.faint", lcd<&LcdPalette::faint>, 0xff46593c, 0xff46593c, 0xff5d5950 },
        { "lcd.grid", lcd<&LcdPalette::grid>, 0xff34442e, 0xff34442e, 0xff35332f },
        { "lcd.track", lcd<&LcdPalette::track>, 0xff2c3a28, 0xff2c3a28, 0xff2a2927 },
        { "lcd.amber", lcd<&LcdPalette::amber>, 0xffe7a94f, 0xffe7a94f, 0xffe5432f },
    };
    // Returned by reference; the rows live as long as the program.
    return rows;
}

juce::uint32 expectedFor (const ColourRow& row, int theme)
{
    // Any theme other than dark or light takes the constructivist column, so callers pass the
    // theme a palette should have after clamping, not the raw request.
    return theme == Theme::dark ? row.dark : (theme == Theme::light ? row.light : row.constructivist);
}

// Compares colours as uppercase hex strings so a failure prints readable ARGB values; the cast to
// `int` is needed because `toHexString` is called with an `int` here.
std::string hex (juce::uint32 argb) { return juce::String::toHexString ((int) argb).toUpperCase().toStdString(); }

void expectTheme (const BrimPalette& palette, int expectedTheme, const std::string& context)
{
    // Every expectation below reports which palette was being checked.
    SCOPED_TRACE (context);
    // The palette's own `theme` field and its two flags must agree with the theme it was built
    // for.
    EXPECT_EQ (palette.theme, expectedTheme);
    EXPECT_EQ (palette.isDark, expectedTheme == Theme::dark);
    EXPECT_EQ (palette.isConstructivist, expectedTheme == Theme::constructivist);

    // Each row is reported by name if its colour differs from the table.
    for (const auto& row : themeTable())
        EXPECT_EQ (hex (row.of (palette).getARGB()), hex (expectedFor (row, expectedTheme))) << row.name;

    // `display` and `lcd.bg` must stay the same colour in every theme; the table lists equal
    // values for them.
    EXPECT_EQ (palette.display, palette.lcd.bg);
}
} // namespace

TEST (BrimColours, EveryThemeMatchesTheTableAndOutOfRangeThemesClamp)
{
    // Pairs a requested theme number with the theme its palette must end up as.
    struct Case
    {
        int requested, expected;
    };
    // Values below the range clamp to dark; `Theme::count` and anything above it clamp to
    // constructivist.
    const Case cases[] = {
        { Theme::dark, Theme::dark },
        { Theme::light, Theme::light },
        { Theme::constructivist, Theme::constructivist },
        { -1, Theme::dark },
        { -7, Theme::dark },
        { Theme::count, Theme::constructivist },
        { 5, Theme::constructivist },
    };

    for (const auto& c : cases)
        expectTheme (BrimPalette::forTheme (c.requested), c.expected, "theme " + std::to_string (c.requested));

    // The palette for components outside any editor must be the dark one.
    expectTheme (BrimPalette::outsideAnyEditor(), Theme::dark, "outside any editor");
}

TEST (BrimColours, EachLookAndFeelHoldsItsOwnPalette)
{
    // Two editors' looks: a theme switched in one leaves the other's palette and colour IDs,
    // from whichever theme to whichever.
    for (int first : Theme::all)
        for (int second : Theme::all)
        {
            // Names the pair of starting themes in every failure.
            const auto context = std::to_string (first) + " beside " + std::to_string (second);
            // Fresh looks for every pair, so each combination starts from its constructor's theme.
            BrimvatLookAndFeel one (first), other (second);
            // Captured before any switch so that a later change to the other look's colour IDs
            // shows up.
            const auto otherMenu = other.findColour (juce::PopupMenu::backgroundColourId);

            // Starting from any first theme, this order switches through all three.
            for (int theme : { Theme::constructivist, Theme::dark, Theme::light })
            {
                // Only `one` is switched; `other` must keep its palette and menu colour
                // throughout.
                one.setTheme (theme);
                expectTheme (one.getPalette(), theme, context + ", switched to " + std::to_string (theme));
                expectTheme (other.getPalette(), second, context + ", the other");
                EXPECT_EQ (other.findColour (juce::PopupMenu::backgroundColourId), otherMenu) << context;
            }
        }
}

TEST (BrimColours, AComponentPaintsWithThePaletteOfTheLookAndFeelAboveIt)
{
    // The two looks are declared before the components, so they outlive them.
    BrimvatLookAndFeel light (Theme::light), constructivist (Theme::constructivist);
    juce::Component window, panel, control, alone;
    window.addAndMakeVisible (panel);
    panel.addAndMakeVisible (control);

    // With only the window themed, the palette is found by walking up from `control` through
    // `panel`.
    window.setLookAndFeel (&light);
    // Compared by address: `of` returns a reference to the look's own palette, not an equal copy.
    EXPECT_EQ (&BrimPalette::of (control), &light.getPalette()) << "found through its parents";
    // Giving `panel` its own look makes it the nearest one above `control` and overrides the
    // window's.
    panel.setLookAndFeel (&constructivist);
    EXPECT_EQ (&BrimPalette::of (control), &constructivist.getPalette()) << "the nearest look and feel";
    // A look set lower in the tree does not affect the window above it.
    EXPECT_EQ (&BrimPalette::of (window), &light.getPalette());

    // A component under no look and feel of its own kind paints in the default look and feel's
    // palette (here the tests' own), or, where that is JUCE's, in the dark theme's.
    EXPECT_EQ (&BrimPalette::of (alone), &shown());
    // `plain` is a JUCE look, not a `BrimvatLookAndFeel`, so `of` has no Brim palette to find on
    // it.
    juce::LookAndFeel_V4 plain;
    alone.setLookAndFeel (&plain);
    EXPECT_EQ (&BrimPalette::of (alone), &BrimPalette::outsideAnyEditor());

    // Detaches every look before the locals go out of scope. `plain` is declared after `alone` and
    // would be destroyed first while `alone` still pointed at it.
    alone.setLookAndFeel (nullptr);
    panel.setLookAndFeel (nullptr);
    window.setLookAndFeel (nullptr);
}

TEST (BrimColours, ClampedAlphaNeverLeavesZeroToOne)
{
    // Opaque base, so restoring alpha 255 must give back exactly this colour.
    const juce::Colour base (0xff336699);
    struct Case
    {
        float alpha;
        juce::uint8 expected;
    };
    // Out-of-range alphas clamp to 0 or 255, NaN gives 0, and 0.3 of 255 is expected as 76.
    const Case cases[] = { { -0.5f, 0 },
                           { 0.0f, 0 },
                           { 0.3f, 76 },
                           { 1.0f, 255 },
                           { 1.7f, 255 },
                           { std::numeric_limits<float>::quiet_NaN(), 0 },
                           { std::numeric_limits<float>::infinity(), 255 },
                           { -std::numeric_limits<float>::infinity(), 0 } };

    for (const auto& c : cases)
    {
        // `withClampedAlpha` must change only the alpha; the second expectation checks the RGB
        // channels survive.
        const auto result = withClampedAlpha (base, c.alpha);
        EXPECT_EQ (result.getAlpha(), c.expected) << "alpha " << c.alpha;
        EXPECT_EQ (result.withAlpha ((juce::uint8) 255), base);
    }
}
