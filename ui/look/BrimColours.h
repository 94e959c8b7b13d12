#pragma once

#include "ui/look/Theme.h"

#include <juce_graphics/juce_graphics.h>

/** The process-wide colour theme (theme holds a Theme). Paint code reads these statics at paint
    time; only setTheme (and the owner of the animation setting, for motion) writes them.
    Message thread only: no lock guards them. */
struct BrimColours
{
    BrimColours() = delete;

    /** Clamps theme to a Theme and rewrites the flags, the neutral colours, both accents and the
        Lcd palette for it. Never touches accent, accentAlt, ledRed, ledGreen, posterRed or
        motion. Repaints nothing: the caller refreshes its look and feel and repaints. */
    static void setTheme (int theme);

    static int theme;
    static bool isDark;
    static bool isConstructivist; // selects the flat poster look in every drawing routine
    static bool motion;           // animations on; a user setting, not part of a theme

    static juce::Colour background, header, panel, panelBorder, display, control, keyEdge, knobBody, track;
    static juce::Colour accent, accentAlt, ledRed, ledGreen;
    static juce::Colour textPrimary, textSecondary, textDim;
    static juce::Colour posterRed;

    // Copies (not references) of the side accents, rewritten by every setTheme.
    static juce::Colour playback, generate;

    // The colours that stay the same in every theme.
    // The inks of text on coloured bands and boxes outside the poster look; a generation box's
    // ink on the help pages.
    static const juce::Colour lightInk, darkInk, generateBoxInk;
    // Drawn hardware: an unlit LED, the power lamp's socket (and under the mouse), rim and lens
    // (lit, unlit, and the unlit lens's edge), the knob's pointer, the backdrop's screws, and the
    // pitch keyboard's keys (in the scale a black key takes knobBody) and their outline.
    static const juce::Colour ledOff, lampSocket, lampSocketHover, lampRim, lampLensOn, lampLensOff, lampLensOffEdge;
    static const juce::Colour knobPointer, screwHead, screwSlot;
    static const juce::Colour whiteKeyInScale, whiteKeyOutOfScale, blackKeyOutOfScale, keyOutline;
    // The header band of a panel whose block is off, in the rounded and in the poster look; the
    // SIMPLE page's macro header in the dark theme, where the secondary text colour would be too
    // light for its white title.
    static const juce::Colour inactiveBand, inactivePosterBand, darkMacroHeader;
    // The shades the help and the arpeggiator overlays lay over the editor.
    static const juce::Colour helpShade, arpShade;
};

/** The palette of the surfaces drawn like a backlit liquid-crystal display: popup menus,
    combo-box windows, text editors and the live displays. Written only by BrimColours::setTheme. */
struct Lcd
{
    Lcd() = delete;

    static juce::Colour bg, bg2, text, dim, faint, grid, track, amber;
};

/** colour with its alpha replaced by alpha limited to 0..1 (NaN counts as 0), for alphas that
    come from a setting or a field: juce::Colour::withAlpha asserts outside 0..1. */
juce::Colour withClampedAlpha (juce::Colour colour, float alpha) noexcept;

/** The contrast ratio of two colours as the web's accessibility guidelines define it, from 1
    (the same luminance) to 21 (black on white); both are taken as opaque. */
float contrastRatio (juce::Colour a, juce::Colour b) noexcept;

/** Text needs 4.5 : 1 against its background to be read easily; bold text of 14 pixels and more 3 : 1. */
constexpr float textContrast = 4.5f;
constexpr float largeTextContrast = 3.0f;

/** wanted (composited over background when translucent), moved towards black or white, whichever
    reaches further, as little as gives it the contrast ratio against background. A colour that
    has it already comes back unchanged. */
juce::Colour legibleOn (juce::Colour wanted, juce::Colour background, float ratio = textContrast) noexcept;

/** The ink of text on a filled band or box of the given colour: the theme's light or dark ink,
    whichever stands out more (the cream of the poster look and near black there; white and a
    dark brown elsewhere), moved as far as legibleOn needs for body text. */
juce::Colour inkOn (juce::Colour fill) noexcept;
