#include "BrimColours.h"

#include <cmath>

namespace
{
struct NeutralColours
{
    juce::uint32 background, header, panel, panelBorder, control, keyEdge, knobBody, track;
    juce::uint32 textPrimary, textSecondary, textDim;
};

// One column per theme: dark, light, constructivist.
constexpr NeutralColours neutralColours[3] = {
    { 0xff26272a, 0xff1d1e21, 0xff313236, 0xff47494e, 0xff4a4c51, 0xff18191b, 0xff1c1d20, 0xff5c5e63, 0xffe2e0da,
      0xffaaa8a2, 0xff6d6e73 },
    { 0xffb3b1ab, 0xffa5a39d, 0xffd3d1cb, 0xff9f9d97, 0xffe5e3dd, 0xff8f8d87, 0xff1d1d1c, 0xff8a8883, 0xff232321,
      0xff4b4a46, 0xff8c8a85 },
    { 0xffd3c8aa, 0xffd3c8aa, 0xffebe2cb, 0xff121212, 0xffe3d9bf, 0xff121212, 0xff141414, 0xffbdb296, 0xff141414,
      0xff3b3a36, 0xff9d9580 },
};

struct LcdColours
{
    juce::uint32 bg, bg2, text, dim, faint, grid, track, amber;
};

// The green palette serves the dark and the light theme, the warm one the constructivist theme.
constexpr LcdColours greenLcd { 0xff1e281b, 0xff253122, 0xffa6d87c, 0xff6f8f5c,
                                0xff46593c, 0xff34442e, 0xff2c3a28, 0xffe7a94f };
constexpr LcdColours warmLcd { 0xff161514, 0xff201f1d, 0xffeee5cc, 0xffa59e8a,
                               0xff5d5950, 0xff35332f, 0xff2a2927, 0xffe5432f };

constexpr juce::uint32 constructivistGenerate = 0xff141414;

const NeutralColours& darkNeutrals = neutralColours[0];
} // namespace

// Definition order matters: playback and generate copy the accents defined before them.
int BrimColours::theme = 0;
bool BrimColours::isDark = true;
bool BrimColours::isConstructivist = false;
bool BrimColours::motion = true;

juce::Colour BrimColours::background { darkNeutrals.background };
juce::Colour BrimColours::header { darkNeutrals.header };
juce::Colour BrimColours::panel { darkNeutrals.panel };
juce::Colour BrimColours::panelBorder { darkNeutrals.panelBorder };
juce::Colour BrimColours::display { greenLcd.bg };
juce::Colour BrimColours::control { darkNeutrals.control };
juce::Colour BrimColours::keyEdge { darkNeutrals.keyEdge };
juce::Colour BrimColours::knobBody { darkNeutrals.knobBody };
juce::Colour BrimColours::track { darkNeutrals.track };
juce::Colour BrimColours::accent { 0xffc4701f };
juce::Colour BrimColours::accentAlt { 0xff3b6c9b };
juce::Colour BrimColours::ledRed { 0xffdd4a2a };
juce::Colour BrimColours::ledGreen { 0xff62c94a };
juce::Colour BrimColours::textPrimary { darkNeutrals.textPrimary };
juce::Colour BrimColours::textSecondary { darkNeutrals.textSecondary };
juce::Colour BrimColours::textDim { darkNeutrals.textDim };
juce::Colour BrimColours::posterRed { 0xffc8261c };
juce::Colour BrimColours::playback { BrimColours::accent };
juce::Colour BrimColours::generate { BrimColours::accentAlt };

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

juce::Colour Lcd::bg { greenLcd.bg };
juce::Colour Lcd::bg2 { greenLcd.bg2 };
juce::Colour Lcd::text { greenLcd.text };
juce::Colour Lcd::dim { greenLcd.dim };
juce::Colour Lcd::faint { greenLcd.faint };
juce::Colour Lcd::grid { greenLcd.grid };
juce::Colour Lcd::track { greenLcd.track };
juce::Colour Lcd::amber { greenLcd.amber };

void BrimColours::setTheme (int newTheme)
{
    theme = juce::jlimit ((int) Theme::dark, Theme::count - 1, newTheme);
    isDark = theme == Theme::dark;
    generate = accentAlt;
    playback = accent;
    isConstructivist = theme == Theme::constructivist;

    const auto& lcd = isConstructivist ? warmLcd : greenLcd;
    Lcd::bg = juce::Colour (lcd.bg);
    Lcd::bg2 = juce::Colour (lcd.bg2);
    Lcd::text = juce::Colour (lcd.text);
    Lcd::dim = juce::Colour (lcd.dim);
    Lcd::faint = juce::Colour (lcd.faint);
    Lcd::grid = juce::Colour (lcd.grid);
    Lcd::track = juce::Colour (lcd.track);
    Lcd::amber = juce::Colour (lcd.amber);

    display = Lcd::bg;

    const auto& n = neutralColours[theme];
    background = juce::Colour (n.background);
    header = juce::Colour (n.header);
    panel = juce::Colour (n.panel);
    panelBorder = juce::Colour (n.panelBorder);
    control = juce::Colour (n.control);
    keyEdge = juce::Colour (n.keyEdge);
    knobBody = juce::Colour (n.knobBody);
    track = juce::Colour (n.track);
    textPrimary = juce::Colour (n.textPrimary);
    textSecondary = juce::Colour (n.textSecondary);
    textDim = juce::Colour (n.textDim);

    if (isConstructivist)
    {
        generate = juce::Colour (constructivistGenerate);
        playback = posterRed;
    }
}

juce::Colour withClampedAlpha (juce::Colour colour, float alpha) noexcept
{
    if (! std::isfinite (alpha))
        alpha = alpha > 0.0f ? 1.0f : 0.0f; // NaN compares false: it counts as 0

    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

namespace
{
float linearChannel (juce::uint8 value) noexcept
{
    const float c = (float) value / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}

float relativeLuminance (juce::Colour c) noexcept
{
    return 0.2126f * linearChannel (c.getRed()) + 0.7152f * linearChannel (c.getGreen())
           + 0.0722f * linearChannel (c.getBlue());
}
} // namespace

float contrastRatio (juce::Colour a, juce::Colour b) noexcept
{
    const float la = relativeLuminance (a), lb = relativeLuminance (b);
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

juce::Colour legibleOn (juce::Colour wanted, juce::Colour background, float ratio) noexcept
{
    const auto base = background.withAlpha (1.0f);
    const auto colour = base.overlaidWith (wanted);
    if (contrastRatio (colour, base) >= ratio)
        return colour;

    const auto target = contrastRatio (juce::Colours::white, base) >= contrastRatio (juce::Colours::black, base)
                            ? juce::Colours::white
                            : juce::Colours::black;

    // The smallest step towards the target that reaches the ratio, to a 64th.
    for (int step = 1; step < 64; ++step)
    {
        const auto moved = colour.interpolatedWith (target, (float) step / 64.0f);
        if (contrastRatio (moved, base) >= ratio)
            return moved;
    }
    return target;
}

juce::Colour inkOn (juce::Colour fill) noexcept
{
    const auto light = BrimColours::isConstructivist ? BrimColours::panel : BrimColours::lightInk;
    const auto dark = BrimColours::isConstructivist ? BrimColours::textPrimary : BrimColours::darkInk;
    const auto base = fill.withAlpha (1.0f);
    return legibleOn (contrastRatio (light, base) >= contrastRatio (dark, base) ? light : dark, base);
}
