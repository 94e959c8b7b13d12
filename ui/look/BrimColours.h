#pragma once

#include "ui/look/Theme.h"

#include <juce_graphics/juce_graphics.h>

namespace juce
{
class Component;
}

/** The colours of the surfaces drawn like a backlit liquid-crystal display: popup menus,
    combo-box windows, text editors and the live displays. */
struct LcdPalette
{
    juce::Colour bg, bg2, text, dim, faint, grid, track, amber;
};

/** One theme's colours, a plain value. Each editor's look and feel holds the palette of the
    theme it shows (BrimvatLookAndFeel::getPalette), and everything the editor paints reads that
    one: a component through of (*this), a painter as an argument. So two editors in one process
    each paint in their own theme. The colours the same in every theme are BrimColours'. */
struct BrimPalette
{
    /** The palette of theme (a Theme; one outside the range is clamped to it). */
    static BrimPalette forTheme (int theme);

    /** The palette of the look and feel component paints with: its editor's, or JUCE's default
        look and feel's when that is a BrimvatLookAndFeel; otherwise the dark theme's. Message
        thread only. */
    static const BrimPalette& of (const juce::Component& component);

    /** The palette of what paints outside any editor: the dark theme's. */
    static const BrimPalette& outsideAnyEditor();

    int theme = Theme::dark;
    bool isDark = true;
    bool isConstructivist = false; // selects the flat poster look in every drawing routine

    juce::Colour background, header, panel, panelBorder, display, control, keyEdge, knobBody, track;
    juce::Colour textPrimary, textSecondary, textDim;
    // The ring round the control that has the keyboard focus: at least 3 : 1 against every
    // surface it is drawn on (background, header, panel, control), and apart from the accents.
    juce::Colour focusRing;
    // The side accents: the playback side's panels and knobs, the generation side's.
    juce::Colour playback, generate;
    LcdPalette lcd;
};

/** What is the same in every theme: the fixed colours, and the motion switch. */
struct BrimColours
{
    BrimColours() = delete;

    /** Animations on: a user setting, not part of a theme. One for the process, as the settings
        file that keeps it is one for the user: a change in one editor applies to every open one.
        Message thread only. */
    static bool motion;

    // The accents the side colours come from, the LEDs, and the red of the poster look.
    static const juce::Colour accent, accentAlt, ledRed, ledGreen, posterRed;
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

/** The ink of text on a filled band or box of the given colour: the palette's light or dark ink,
    whichever stands out more (the cream of the poster look and near black there; white and a
    dark brown elsewhere), moved as far as legibleOn needs for body text. */
juce::Colour inkOn (juce::Colour fill, const BrimPalette& palette) noexcept;
