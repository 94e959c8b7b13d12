/*
 * Checks the typeface name, style, height and kerning of each `BrimFonts` function and of
 * `headingFont` under each theme. It also checks that `headingFont` follows a theme switch and
 * that the requested typefaces exist on the machine. Each case sets the theme with `useTheme`
 * before building its font, because `headingFont` reads the palette that `shown()` returns.
 */
#include "EditorTestHelpers.h"

#include "ui/look/BrimFonts.h"

#include <functional>

using editortest::shown;
using editortest::useTheme;

namespace
{
#if JUCE_MAC
// The condensed poster face asked for on each platform; the tests expect these exact names and
// styles back.
const juce::String posterName = "Futura", posterStyle = "Condensed ExtraBold";
#elif JUCE_WINDOWS
const juce::String posterName = "Bahnschrift", posterStyle = "Bold Condensed";
#else
const juce::String posterName = "DejaVu Sans", posterStyle = "Condensed Bold";
#endif

struct FontCase
{
    // Printed as trace context for a failing case.
    const char* what;
    int theme;
    // Builds the font only after the case's theme has been applied.
    std::function<juce::Font()> make;
    juce::String name, style;
    float height, kerning;
};
} // namespace

// Poster fonts come back 1.12 times the requested size with 0.04 kerning: 10 becomes 11.2 and 11
// becomes 12.32.
TEST (BrimFonts, NameStyleHeightAndKerningPerFunctionAndTheme)
{
    // Read at run time because the default faces differ by platform.
    const auto sans = juce::Font::getDefaultSansSerifFontName();
    const auto mono = juce::Font::getDefaultMonospacedFontName();

    const FontCase cases[] = {
        { "poster (10)", Theme::dark, [] { return BrimFonts::poster (10.0f); }, posterName, posterStyle, 11.2f, 0.04f },
        { "poster (11)", Theme::constructivist, [] { return BrimFonts::poster (11.0f); }, posterName, posterStyle,
          12.32f, 0.04f },
        { "lcd (12)", Theme::dark, [] { return BrimFonts::lcd (12.0f); }, mono, "Bold", 12.0f, 0.0f },
        { "lcd (12.5)", Theme::constructivist, [] { return BrimFonts::lcd (12.5f); }, mono, "Bold", 12.5f, 0.0f },
        { "bold (10.5)", Theme::light, [] { return BrimFonts::bold (10.5f); }, sans, "Bold", 10.5f, 0.0f },
        { "regular (13)", Theme::constructivist, [] { return BrimFonts::regular (13.0f); }, sans, "Regular", 13.0f,
          0.0f },
        { "headingFont (11), dark", Theme::dark, [] { return headingFont (11.0f, shown()); }, sans, "Bold", 11.0f,
          0.1f },
        { "headingFont (11), light", Theme::light, [] { return headingFont (11.0f, shown()); }, sans, "Bold", 11.0f,
          0.1f },
        { "headingFont (11), constructivist", Theme::constructivist, [] { return headingFont (11.0f, shown()); },
          posterName, posterStyle, 12.32f, 0.04f },
        { "headingFont (9), constructivist", Theme::constructivist, [] { return headingFont (9.0f, shown()); },
          posterName, posterStyle, 9.0f * 1.12f, 0.04f },
    };

    // Every font must keep a horizontal scale of 1 and report bold exactly when its style contains
    // "Bold".
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Set before `make` runs, since `headingFont` depends on the palette's theme.
        useTheme (c.theme);
        const auto font = c.make();
        EXPECT_EQ (font.getTypefaceName(), c.name);
        EXPECT_EQ (font.getTypefaceStyle(), c.style);
        EXPECT_NEAR (font.getHeight(), c.height, 1.0e-4f);
        EXPECT_NEAR (font.getExtraKerningFactor(), c.kerning, 1.0e-6f);
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
        EXPECT_EQ (font.isBold(), c.style.contains ("Bold"));
    }
    // Leaves the shared theme at dark for the tests that follow.
    useTheme (Theme::dark);
}

// `headingFont` must read the theme on each call and must not keep the font from an earlier call.
TEST (BrimFonts, HeadingFontFollowsAThemeSwitchBetweenTwoCalls)
{
    useTheme (Theme::constructivist);
    // Constructivist gives the poster face at 11 × 1.12; dark gives sans bold at 11 with 0.1
    // kerning.
    const auto poster = headingFont (11.0f, shown());
    useTheme (Theme::dark);
    const auto plain = headingFont (11.0f, shown());

    EXPECT_EQ (poster.getTypefaceName(), posterName);
    EXPECT_EQ (plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_NE (poster.getHeight(), plain.getHeight());
    EXPECT_NE (poster.getExtraKerningFactor(), plain.getExtraKerningFactor());

    // The kerning widens the text: the same caption measures wider with it than without.
    const juce::String caption ("RESONANCE");
    // Both fonts are sans bold at 11 px, so the extra kerning alone must make the heading wider.
    EXPECT_GT (juce::GlyphArrangement::getStringWidth (plain, caption),
               juce::GlyphArrangement::getStringWidth (BrimFonts::bold (11.0f), caption));
}

TEST (BrimFonts, TheNamedTypefacesAreInstalled)
{
    // The look asks for these by name; on a machine without them the system substitutes
    // another face and the editor looks different (the project's scripts install them).
    for (const auto& font : { BrimFonts::poster (12.0f), BrimFonts::lcd (12.0f), BrimFonts::bold (12.0f) })
    {
        // A null typeface or zero width would mean no usable face was found for the request.
        const auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr) << font.toString();
        EXPECT_GT (juce::GlyphArrangement::getStringWidth (font, "ABC"), 0.0f) << font.toString();
    }

#if JUCE_LINUX
    // On Linux the resolved typeface must be exactly the requested one, so a substituted face
    // fails here.
    EXPECT_EQ (BrimFonts::poster (12.0f).getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ (BrimFonts::poster (12.0f).getTypefacePtr()->getStyle(), "Condensed Bold");
#endif
}
