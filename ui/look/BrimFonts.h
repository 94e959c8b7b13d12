#pragma once

#include <juce_graphics/juce_graphics.h>

/** The fonts of the interface. Each call describes a font by name (no typeface data ships
    with the plug-in) and returns a new one; nothing is cached, so a theme change needs no
    cache cleared. The named typefaces are not checked: the system substitutes a missing one. */
struct BrimFonts
{
    BrimFonts() = delete;

    /** The headline face, condensed and heavy, at h × 1.12 with an extra kerning factor of 0.04. */
    static juce::Font poster (float h);

    /** JUCE's default monospaced face in style "Bold" at height h. */
    static juce::Font lcd (float h);

    /** JUCE's default sans-serif face, bold, at height h. */
    static juce::Font bold (float h);

    /** JUCE's default sans-serif face, plain, at height h. */
    static juce::Font regular (float h);

    /** The poster face's family and style on the platform this was built for. */
    static const char* const posterTypefaceName;
    static const char* const posterTypefaceStyle;
};

struct BrimPalette;

/** The font of button texts, knob captions, panel titles and other headings: the poster font
    in the constructivist theme, otherwise the bold font with an extra kerning factor of 0.1. */
juce::Font headingFont (float h, const BrimPalette& palette);
