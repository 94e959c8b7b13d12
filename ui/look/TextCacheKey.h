#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

/** What the text caches key a drawn text by: the text and every part of its font that changes
    how it is drawn. The keys compare their numbers exactly (a rounded number would let two
    texts share one entry, and what is drawn would depend on which came first), so the hashes
    take the numbers by their bits: equal keys always hash alike. */
namespace TextCacheKey
{
inline std::size_t bits (float value) noexcept
{
    std::uint32_t b = 0;
    std::memcpy (&b, &value, sizeof (b));
    return (std::size_t) b;
}

/** seed, then each part mixed in in turn. */
inline std::size_t combine (std::size_t seed, std::initializer_list<std::size_t> parts) noexcept
{
    for (auto part : parts)
        seed = seed * 1000003u ^ part;
    return seed;
}

/** The hash of a text and its font's parts; the rest of a key is combined onto it. Equal fonts
    agree on these; the rest of a font's options only tell apart fonts that these already
    separate in practice, and a key's equality checks what it holds. */
inline std::size_t hashOf (const juce::String& text, const juce::String& typeface, const juce::String& style,
                           float height, float kerning, float horizontalScale) noexcept
{
    return combine ((std::size_t) text.hash(), { (std::size_t) typeface.hash(), (std::size_t) style.hash(),
                                                 bits (height), bits (kerning), bits (horizontalScale) });
}

inline std::size_t hashOf (const juce::String& text, const juce::Font& font)
{
    return hashOf (text, font.getTypefaceName(), font.getTypefaceStyle(), font.getHeight(),
                   font.getExtraKerningFactor(), font.getHorizontalScale());
}

/** A text and its font's parts as values, for keys that must not hold the font itself. */
struct TextAndFont
{
    juce::String text, typeface, style;
    float height, kerning, horizontalScale;

    TextAndFont (const juce::String& t, const juce::Font& font)
        : text (t)
        , typeface (font.getTypefaceName())
        , style (font.getTypefaceStyle())
        , height (font.getHeight())
        , kerning (font.getExtraKerningFactor())
        , horizontalScale (font.getHorizontalScale())
    {
    }

    bool operator== (const TextAndFont& other) const noexcept
    {
        return juce::exactlyEqual (height, other.height) && juce::exactlyEqual (kerning, other.kerning)
               && juce::exactlyEqual (horizontalScale, other.horizontalScale) && text == other.text
               && typeface == other.typeface && style == other.style;
    }

    std::size_t hash() const noexcept { return hashOf (text, typeface, style, height, kerning, horizontalScale); }
};
} // namespace TextCacheKey
