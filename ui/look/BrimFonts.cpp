/*
 * Builds the interface's fonts afresh on each call by family name and style, picking the poster
 * face per platform at build time, and chooses the heading font from the palette's theme.
 */
#include "BrimFonts.h"

#include "BrimColours.h"

#if JUCE_MAC
const char* const BrimFonts::posterTypefaceName = "Futura";
const char* const BrimFonts::posterTypefaceStyle = "Condensed ExtraBold";
#elif JUCE_WINDOWS
const char* const BrimFonts::posterTypefaceName = "Bahnschrift";
const char* const BrimFonts::posterTypefaceStyle = "Bold Condensed";
#else
// Installed by the project's scripts (fonts-dejavu-extra holds the condensed faces).
const char* const BrimFonts::posterTypefaceName = "DejaVu Sans";
const char* const BrimFonts::posterTypefaceStyle = "Condensed Bold";
#endif

juce::Font BrimFonts::poster (float h)
{
    // The face is asked for at 1.12 × h, so a caller's 11 becomes 12.32, while callers pass the
    // same h they pass to the other faces.
    const juce::Font font (juce::FontOptions (posterTypefaceName, posterTypefaceStyle, h * 1.12f));
    return font.withExtraKerningFactor (0.04f);
}

juce::Font BrimFonts::lcd (float h)
{
    return juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), "Bold", h));
}

juce::Font BrimFonts::bold (float h) { return juce::Font (juce::FontOptions (h, juce::Font::bold)); }

juce::Font BrimFonts::regular (float h) { return juce::Font (juce::FontOptions (h, juce::Font::plain)); }

juce::Font headingFont (float h, const BrimPalette& palette)
{
    if (palette.isConstructivist)
        return BrimFonts::poster (h);

    // Outside the poster look headings get wider extra kerning (0.1) than the poster face's 0.04.
    return BrimFonts::bold (h).withExtraKerningFactor (0.1f);
}
