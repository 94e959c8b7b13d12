/*
 * Builds each theme's palette from two tables of member pointers, defines the colours that are the
 * same in every theme, and gives contrast helpers that all later drawing relies on. forTheme
 * clamps the theme, fills the LCD colours from lcdColours (green or warm column), copies lcd.bg
 * into display, fills the neutral colours from the theme's column, then sets playback and generate
 * by hand. Static asserts tie the row counts to the struct sizes, so a colour added without a row
 * stops the build. contrastRatio measures luminance contrast; legibleOn moves a colour towards
 * white or black in 64ths until it reaches a ratio; inkOn chooses a light or dark ink and passes
 * it through legibleOn.
 */
#include "BrimColours.h"

#include <cmath>
#include <iterator>

// A single definition for the whole process, on until something clears it; every editor reads this
// one flag.
bool BrimColours::motion = true;

const juce::Colour BrimColours::accent { 0xffc4701f };
const juce::Colour BrimColours::accentAlt { 0xff3b6c9b };
const juce::Colour BrimColours::ledRed { 0xffdd4a2a };
const juce::Colour BrimColours::ledGreen { 0xff62c94a };
const juce::Colour BrimColours::posterRed { 0xffc8261c };

namespace
{
/** A colour each theme gives its own value. */
struct ThemedColour
{
    // A pointer to the BrimPalette member the row fills, applied with .*; the three words are ARGB
    // values, one per theme, taken in the order dark, light, constructivist.
    juce::Colour BrimPalette::*colour;
    juce::uint32 dark, light, constructivist;
};

// clang-format off
const ThemedColour neutralColours[] = {
    //  colour                        dark        light       constructivist
    { &BrimPalette::background,    0xff26272a, 0xffb3b1ab, 0xffd3c8aa },
    { &BrimPalette::header,        0xff1d1e21, 0xffa5a39d, 0xffd3c8aa },
    { &BrimPalette::panel,         0xff313236, 0xffd3d1cb, 0xffebe2cb },
    { &BrimPalette::panelBorder,   0xff47494e, 0xff9f9d97, 0xff121212 },
    { &BrimPalette::control,       0xff4a4c51, 0xffe5e3dd, 0xffe3d9bf },
    { &BrimPalette::keyEdge,       0xff18191b, 0xff8f8d87, 0xff121212 },
    { &BrimPalette::knobBody,      0xff1c1d20, 0xff1d1d1c, 0xff141414 },
    { &BrimPalette::track,         0xff5c5e63, 0xff8a8883, 0xffbdb296 },
    { &BrimPalette::textPrimary,   0xffe2e0da, 0xff232321, 0xff141414 },
    { &BrimPalette::textSecondary, 0xffaaa8a2, 0xff4b4a46, 0xff3b3a36 },
    { &BrimPalette::textDim,       0xff6d6e73, 0xff8c8a85, 0xff9d9580 },
    { &BrimPalette::focusRing,     0xff66ccff, 0xff0b3d91, 0xff1740b8 },
};

/** A colour of the LCD palette: the green palette serves the dark and the light theme, the warm
    one the constructivist theme. */
struct LcdColour
{
    // A pointer to the LcdPalette member the row fills; green serves the dark and light themes,
    // warm the constructivist one.
    juce::Colour LcdPalette::*colour;
    juce::uint32 green, warm;
};

// Rows may come in any order, since each names its own member; only their count is checked.
const LcdColour lcdColours[] = {
    //  colour          green       warm
    { &LcdPalette::bg,    0xff1e281b, 0xff161514 },
    { &LcdPalette::bg2,   0xff253122, 0xff201f1d },
    { &LcdPalette::text,  0xffa6d87c, 0xffeee5cc },
    { &LcdPalette::dim,   0xff6f8f5c, 0xffa59e8a },
    { &LcdPalette::faint, 0xff46593c, 0xff5d5950 },
    { &LcdPalette::grid,  0xff34442e, 0xff35332f },
    { &LcdPalette::track, 0xff2c3a28, 0xff2a2927 },
    { &LcdPalette::amber, 0xffe7a94f, 0xffe5432f },
};
// clang-format on

constexpr juce::uint32 constructivistGenerate = 0xff141414;

// Every colour of BrimPalette has its row above, but for the three forTheme sets itself
// (display, playback, generate): a colour declared without one would stay transparent black.
struct PaletteFlags
{
    // Mirrors the three leading fields of BrimPalette, so that its size, padding included, stands
    // in for them in the size check below.
    int theme;
    bool isDark, isConstructivist;
};
// display, playback and generate, which forTheme assigns directly instead of from a row.
constexpr size_t coloursSetByHand = 3;
// The check counts colours, not names: it holds while every member after the flags is a
// juce::Colour apart from the one LcdPalette.
static_assert (sizeof (BrimPalette)
                   == sizeof (PaletteFlags) + sizeof (juce::Colour) * (std::size (neutralColours) + coloursSetByHand)
                          + sizeof (LcdPalette),
               "a colour of BrimPalette has no row in neutralColours");
// Every member of LcdPalette is a juce::Colour, so the row count must equal the member count.
static_assert (sizeof (LcdPalette) == sizeof (juce::Colour) * std::size (lcdColours),
               "a colour of LcdPalette has no row in lcdColours");
} // namespace

const juce::Colour BrimColours::lightInk { 0xfff4f3ef };
const juce::Colour BrimColours::darkInk { 0xff1a1206 };
const juce::Colour BrimColours::generateBoxInk { 0xf2ffffff };
const juce::Colour BrimColours::ledOff { 0xff5e5c58 };
const juce::Colour BrimColours::lampSocket { 0xd91b1c1a };
const juce::Colour BrimColours::lampSocketHover { 0xf21b1c1a };
const juce::Colour BrimColours::lampRim { 0x996d6e6a };
const juce::Colour BrimColours::lampLensOn { 0xffeaffd8 };
const juce::Colour BrimColours::lampLensOff { 0xff4a5c45 };
const juce::Colour BrimColours::lampLensOffEdge { 0xff222b20 };
const juce::Colour BrimColours::knobPointer { 0xfff4f3ef };
const juce::Colour BrimColours::screwHead { 0xff8e8c86 };
const juce::Colour BrimColours::screwSlot { 0xff4e4c48 };
const juce::Colour BrimColours::whiteKeyInScale { 0xfff3f2ee };
const juce::Colour BrimColours::whiteKeyOutOfScale { 0xffcfcdc6 };
const juce::Colour BrimColours::blackKeyOutOfScale { 0xff57554f };
const juce::Colour BrimColours::keyOutline { 0xff4e4c48 };
const juce::Colour BrimColours::inactiveBand { 0xff999999 };
const juce::Colour BrimColours::inactivePosterBand { 0xff8d8676 };
const juce::Colour BrimColours::darkMacroHeader { 0xff5a5c61 };
const juce::Colour BrimColours::helpShade { 0x99000000 };
const juce::Colour BrimColours::arpShade { 0x8c000000 };

BrimPalette BrimPalette::forTheme (int theme)
{
    // Starts from default values: any colour not assigned below would stay transparent black,
    // which the size checks are there to rule out.
    BrimPalette p;
    // An out-of-range theme, such as -1 or one past the last, becomes the nearest valid one, so
    // isDark and isConstructivist always agree with theme.
    p.theme = juce::jlimit ((int) Theme::dark, Theme::count - 1, theme);
    p.isDark = p.theme == Theme::dark;
    p.isConstructivist = p.theme == Theme::constructivist;

    // The LCD colours come first because display below is copied from lcd.bg.
    for (const auto& row : lcdColours)
        p.lcd.*row.colour = juce::Colour (p.isConstructivist ? row.warm : row.green);

    // display is the LCD background in every theme; moving this above the LCD loop would leave it
    // transparent black.
    p.display = p.lcd.bg;

    // Any theme that is neither dark nor light takes the constructivist column.
    for (const auto& row : neutralColours)
        p.*row.colour = juce::Colour (p.theme == Theme::dark    ? row.dark
                                      : p.theme == Theme::light ? row.light
                                                                : row.constructivist);

    // Neither colour has a table row: they come from the fixed accents, or in the constructivist
    // theme from posterRed and constructivistGenerate.
    p.playback = p.isConstructivist ? BrimColours::posterRed : BrimColours::accent;
    p.generate = p.isConstructivist ? juce::Colour (constructivistGenerate) : BrimColours::accentAlt;
    return p;
}

const BrimPalette& BrimPalette::outsideAnyEditor()
{
    // Built once on first use, with the language's thread-safe static initialisation, and returned
    // by reference, so a caller may keep the reference.
    static const BrimPalette dark = forTheme (Theme::dark);
    return dark;
}

juce::Colour withClampedAlpha (juce::Colour colour, float alpha) noexcept
{
    // +infinity becomes 1 and -infinity 0; finite values are then clamped, so 1.7 gives 1 and -0.2
    // gives 0.
    if (! std::isfinite (alpha))
        alpha = alpha > 0.0f ? 1.0f : 0.0f; // NaN compares false: it counts as 0

    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

namespace
{
float linearChannel (juce::uint8 value) noexcept
{
    // The sRGB transfer curve: a byte of 128 gives c ≈ 0.502 and about 0.216 in linear light.
    const float c = (float) value / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}

float relativeLuminance (juce::Colour c) noexcept
{
    // Alpha is never read, so every colour is taken as opaque.
    return 0.2126f * linearChannel (c.getRed()) + 0.7152f * linearChannel (c.getGreen())
           + 0.0722f * linearChannel (c.getBlue());
}
} // namespace

float contrastRatio (juce::Colour a, juce::Colour b) noexcept
{
    const float la = relativeLuminance (a), lb = relativeLuminance (b);
    // Lighter over darker, each plus 0.05: white against black gives 1.05 / 0.05 = 21 and equal
    // colours give 1, whatever the argument order.
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

juce::Colour legibleOn (juce::Colour wanted, juce::Colour background, float ratio) noexcept
{
    // The background is made opaque and wanted is laid over it, so the ratio is measured on the
    // colour that will actually show.
    const auto base = background.withAlpha (1.0f);
    const auto colour = base.overlaidWith (wanted);
    if (contrastRatio (colour, base) >= ratio)
        return colour;

    // Whichever extreme contrasts more with the background; a tie goes to white.
    const auto target = contrastRatio (juce::Colours::white, base) >= contrastRatio (juce::Colours::black, base)
                            ? juce::Colours::white
                            : juce::Colours::black;

    // The smallest step towards the target that reaches the ratio, to a 64th.
    for (int step = 1; step < 64; ++step)
    {
        // Each step starts again from the composited colour, so step n is n/64 of the way to the
        // target, and the loop stops at the first step that passes.
        const auto moved = colour.interpolatedWith (target, (float) step / 64.0f);
        if (contrastRatio (moved, base) >= ratio)
            return moved;
    }
    // When no step up to 63/64 passes, the target itself comes back, even if it misses the ratio
    // too: the better of black and white always reaches at least about 4.58 : 1, so this happens
    // only for ratios above that.
    return target;
}

juce::Colour inkOn (juce::Colour fill, const BrimPalette& palette) noexcept
{
    // In the poster look both inks come from the palette (panel and textPrimary), so they follow
    // the theme; elsewhere the fixed lightInk and darkInk.
    const auto light = palette.isConstructivist ? palette.panel : BrimColours::lightInk;
    const auto dark = palette.isConstructivist ? palette.textPrimary : BrimColours::darkInk;
    const auto base = fill.withAlpha (1.0f);
    // The fill is made opaque first, so a translucent band is judged as if solid.
    return legibleOn (contrastRatio (light, base) >= contrastRatio (dark, base) ? light : dark, base);
}
