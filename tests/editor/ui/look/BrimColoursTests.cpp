#include "EditorTestHelpers.h"

#include "ui/look/BrimColours.h"

using editortest::ThemeSnapshot;

namespace
{
struct ColourRow
{
    const char* name;
    juce::Colour* field;
    juce::uint32 dark, light, constructivist;
};

// The theme table, written out from the design: dark, light and constructivist columns.
const std::vector<ColourRow>& themeTable()
{
    static const std::vector<ColourRow> rows {
        { "background", &BrimColours::background, 0xff26272a, 0xffb3b1ab, 0xffd3c8aa },
        { "header", &BrimColours::header, 0xff1d1e21, 0xffa5a39d, 0xffd3c8aa },
        { "panel", &BrimColours::panel, 0xff313236, 0xffd3d1cb, 0xffebe2cb },
        { "panelBorder", &BrimColours::panelBorder, 0xff47494e, 0xff9f9d97, 0xff121212 },
        { "display", &BrimColours::display, 0xff1e281b, 0xff1e281b, 0xff161514 },
        { "control", &BrimColours::control, 0xff4a4c51, 0xffe5e3dd, 0xffe3d9bf },
        { "keyEdge", &BrimColours::keyEdge, 0xff18191b, 0xff8f8d87, 0xff121212 },
        { "knobBody", &BrimColours::knobBody, 0xff1c1d20, 0xff1d1d1c, 0xff141414 },
        { "track", &BrimColours::track, 0xff5c5e63, 0xff8a8883, 0xffbdb296 },
        { "accent", &BrimColours::accent, 0xffc4701f, 0xffc4701f, 0xffc4701f },
        { "accentAlt", &BrimColours::accentAlt, 0xff3b6c9b, 0xff3b6c9b, 0xff3b6c9b },
        { "ledRed", &BrimColours::ledRed, 0xffdd4a2a, 0xffdd4a2a, 0xffdd4a2a },
        { "ledGreen", &BrimColours::ledGreen, 0xff62c94a, 0xff62c94a, 0xff62c94a },
        { "textPrimary", &BrimColours::textPrimary, 0xffe2e0da, 0xff232321, 0xff141414 },
        { "textSecondary", &BrimColours::textSecondary, 0xffaaa8a2, 0xff4b4a46, 0xff3b3a36 },
        { "textDim", &BrimColours::textDim, 0xff6d6e73, 0xff8c8a85, 0xff9d9580 },
        { "posterRed", &BrimColours::posterRed, 0xffc8261c, 0xffc8261c, 0xffc8261c },
        { "playback", &BrimColours::playback, 0xffc4701f, 0xffc4701f, 0xffc8261c },
        { "generate", &BrimColours::generate, 0xff3b6c9b, 0xff3b6c9b, 0xff141414 },
        { "Lcd::bg", &Lcd::bg, 0xff1e281b, 0xff1e281b, 0xff161514 },
        { "Lcd::bg2", &Lcd::bg2, 0xff253122, 0xff253122, 0xff201f1d },
        { "Lcd::text", &Lcd::text, 0xffa6d87c, 0xffa6d87c, 0xffeee5cc },
        { "Lcd::dim", &Lcd::dim, 0xff6f8f5c, 0xff6f8f5c, 0xffa59e8a },
        { "Lcd::faint", &Lcd::faint, 0xff46593c, 0xff46593c, 0xff5d5950 },
        { "Lcd::grid", &Lcd::grid, 0xff34442e, 0xff34442e, 0xff35332f },
        { "Lcd::track", &Lcd::track, 0xff2c3a28, 0xff2c3a28, 0xff2a2927 },
        { "Lcd::amber", &Lcd::amber, 0xffe7a94f, 0xffe7a94f, 0xffe5432f },
    };
    return rows;
}

juce::uint32 expectedFor (const ColourRow& row, int theme)
{
    return theme == 0 ? row.dark : (theme == 1 ? row.light : row.constructivist);
}

std::string hex (juce::uint32 argb) { return juce::String::toHexString ((int) argb).toUpperCase().toStdString(); }

void expectTheme (int expectedTheme, const char* context)
{
    SCOPED_TRACE (context);
    EXPECT_EQ (BrimColours::theme, expectedTheme);
    EXPECT_EQ (BrimColours::isDark, expectedTheme == 0);
    EXPECT_EQ (BrimColours::isConstructivist, expectedTheme == 2);

    for (const auto& row : themeTable())
        EXPECT_EQ (hex (row.field->getARGB()), hex (expectedFor (row, expectedTheme))) << row.name;

    EXPECT_EQ (BrimColours::display, Lcd::bg);
}
} // namespace

TEST (BrimColours, LoadValuesAreTheDarkTheme)
{
    const auto& load = editortest::themeAtLoad();
    EXPECT_EQ (load.theme, 0);
    EXPECT_TRUE (load.isDark);
    EXPECT_FALSE (load.isConstructivist);
    EXPECT_TRUE (load.motion);

    BrimColours::setTheme (2);
    BrimColours::setTheme (0);
    auto afterDark = ThemeSnapshot::take();
    afterDark.motion = load.motion;
    EXPECT_TRUE (afterDark == load) << "setTheme (0) must restore exactly what the module loaded";
}

TEST (BrimColours, EveryThemeMatchesTheTableWhateverCameBefore)
{
    // Each theme reached from each other theme (and from itself), so that no column keeps a
    // value of the theme before it; out-of-range themes clamp.
    struct Case
    {
        int from, requested, expected;
    };
    const Case cases[] = { { 0, 0, 0 }, { 2, 0, 0 }, { 1, 0, 0 },  { 0, 1, 1 },  { 2, 1, 1 }, { 1, 1, 1 }, { 0, 2, 2 },
                           { 1, 2, 2 }, { 2, 2, 2 }, { 2, -1, 0 }, { 1, -7, 0 }, { 0, 5, 2 }, { 1, 3, 2 } };

    for (const auto& c : cases)
    {
        BrimColours::setTheme (c.from);
        BrimColours::setTheme (c.requested);
        const auto context = "from " + std::to_string (c.from) + " to " + std::to_string (c.requested);
        expectTheme (c.expected, context.c_str());
    }
}

TEST (BrimColours, SetThemeLeavesMotionAlone)
{
    const bool saved = BrimColours::motion;
    for (bool motion : { false, true })
    {
        BrimColours::motion = motion;
        for (int theme : { 2, 1, 0 })
        {
            BrimColours::setTheme (theme);
            EXPECT_EQ (BrimColours::motion, motion) << "theme " << theme;
        }
    }
    BrimColours::motion = saved;
}

TEST (BrimColours, SideAccentsAreCopiesNotReferences)
{
    BrimColours::setTheme (0);
    const auto accent = BrimColours::accent;
    const auto accentAlt = BrimColours::accentAlt;

    // A copy keeps its value when the accent it was taken from changes, and takes the new
    // accent only at the next setTheme.
    BrimColours::accent = juce::Colour (0xff102030);
    BrimColours::accentAlt = juce::Colour (0xff405060);
    EXPECT_EQ (BrimColours::playback, accent);
    EXPECT_EQ (BrimColours::generate, accentAlt);

    BrimColours::setTheme (1);
    EXPECT_EQ (BrimColours::playback, juce::Colour (0xff102030));
    EXPECT_EQ (BrimColours::generate, juce::Colour (0xff405060));

    BrimColours::accent = accent;
    BrimColours::accentAlt = accentAlt;
    BrimColours::setTheme (0);
    EXPECT_EQ (BrimColours::playback, accent);
    EXPECT_EQ (BrimColours::generate, accentAlt);
}

TEST (BrimColours, ClampedAlphaNeverLeavesZeroToOne)
{
    const juce::Colour base (0xff336699);
    struct Case
    {
        float alpha;
        juce::uint8 expected;
    };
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
        const auto result = withClampedAlpha (base, c.alpha);
        EXPECT_EQ (result.getAlpha(), c.expected) << "alpha " << c.alpha;
        EXPECT_EQ (result.withAlpha ((juce::uint8) 255), base);
    }
}
