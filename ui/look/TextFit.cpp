#include "TextFit.h"

#include "RecentCache.h"
#include "TextCacheKey.h"
#include "TextLayouts.h"

namespace TextFit
{
namespace
{
/** What a fit changes in the font it was given. */
struct Choice
{
    float height;
    float kerning;
    float horizontalScale;
};

/** Everything a fit depends on, as values: equal parts always fit alike. */
struct FitKeyParts
{
    TextCacheKey::TextAndFont textAndFont;
    float width, height, deviceScale, minimumRelativeHeight;

    bool operator== (const FitKeyParts& other) const noexcept
    {
        return juce::exactlyEqual (width, other.width) && juce::exactlyEqual (height, other.height)
               && juce::exactlyEqual (deviceScale, other.deviceScale)
               && juce::exactlyEqual (minimumRelativeHeight, other.minimumRelativeHeight)
               && textAndFont == other.textAndFont;
    }
};

struct FitKeyPartsHash
{
    std::size_t operator() (const FitKeyParts& k) const noexcept
    {
        return TextCacheKey::combine (
            k.textAndFont.hash(), { TextCacheKey::bits (k.width), TextCacheKey::bits (k.height),
                                    TextCacheKey::bits (k.deviceScale), TextCacheKey::bits (k.minimumRelativeHeight) });
    }
};

// Every number exactly: a key that rounded (Font::toString rounds the height to a tenth) would
// let two texts share one fit, and what is drawn would depend on which was fitted first.
RecentCache<FitKeyParts, Choice, FitKeyPartsHash>& cache()
{
    static RecentCache<FitKeyParts, Choice, FitKeyPartsHash> fits { cacheMaxEntries, cacheMaxBytes };
    return fits;
}

/** What a remembered fit takes: its key with its strings, its choice and the cache's own
    bookkeeping (a node of the map, one of the list of ages and one of the map of ages). */
std::size_t bytesOf (const FitKeyParts& key)
{
    constexpr std::size_t bookkeeping = 12 * sizeof (void*);
    const auto& t = key.textAndFont;
    return sizeof (FitKeyParts) + sizeof (Choice) + bookkeeping + t.text.getNumBytesAsUTF8()
           + t.typeface.getNumBytesAsUTF8() + t.style.getNumBytesAsUTF8();
}

juce::Font apply (const juce::Font& font, const Choice& choice)
{
    return font.withHeight (choice.height)
        .withExtraKerningFactor (choice.kerning)
        .withHorizontalScale (choice.horizontalScale);
}

/** The largest height up to wanted at which text fits room in font (letter spacing and squeeze
    as given), or 0 when it does not fit even at floor. Widths grow almost in proportion to the
    height (the letter spacing is a share of it too); shaping rounds, so each guess is measured
    and corrected. */
float fittingHeight (const juce::String& text, const juce::Font& font, float room, float wanted, float floor)
{
    float height = wanted;
    for (int attempt = 0; attempt < 6 && height >= floor; ++attempt)
    {
        const float width = TextLayouts::lineWidth (font.withHeight (height), text);
        if (width <= room)
            return height;
        height = juce::jmin (height * 0.995f, height * room / width);
    }
    return 0.0f;
}

Choice choose (const juce::String& text, const juce::Font& font, float width, float height, float deviceScale,
               float minimumRelativeHeight)
{
    // JUCE's own tolerance: a text this much wider than its box is still drawn whole.
    const float room = width + 0.004f;
    const float size = font.getHeight();
    const float kerning = font.getExtraKerningFactor();
    const float squeeze = font.getHorizontalScale();
    const auto widthOf = [&text] (const juce::Font& f) { return TextLayouts::lineWidth (f, text); };

    const float natural = widthOf (font);
    if (natural <= room || natural <= 0.0f)
    {
        // Grown towards the legible minimum, as far as the box holds it.
        if (deviceScale > 0.0f && size * deviceScale < minimumDeviceTextHeight && natural > 0.0f)
        {
            const float wanted = juce::jmin (minimumDeviceTextHeight / deviceScale, juce::jmax (size, height));
            return { juce::jmax (size, fittingHeight (text, font, room, wanted, size)), kerning, squeeze };
        }
        return { size, kerning, squeeze };
    }

    // Letter spacing taken back as far as needed: the width is close to linear in the spacing.
    const auto tight = font.withExtraKerningFactor (0.0f);
    const float tightWidth = kerning > 0.0f ? widthOf (tight) : natural;
    if (tightWidth <= room)
    {
        float k = kerning * (room - tightWidth) / (natural - tightWidth);
        for (int attempt = 0; attempt < 6 && k > 0.0f && widthOf (font.withExtraKerningFactor (k)) > room; ++attempt)
            k = juce::jmax (0.0f, k - 0.1f * kerning);
        return { size, juce::jmax (0.0f, k), squeeze };
    }

    const float smallest = size * juce::jlimit (0.1f, 1.0f, minimumRelativeHeight);
    if (const float shrunk = fittingHeight (text, tight, room, size * room / tightWidth, smallest); shrunk > 0.0f)
        return { shrunk, 0.0f, squeeze };

    const auto small = tight.withHeight (smallest);
    float squeezed = squeeze * room / widthOf (small);
    for (int attempt = 0; attempt < 6 && widthOf (small.withHorizontalScale (squeezed)) > room; ++attempt)
        squeezed *= 0.995f;
    return { smallest, 0.0f, juce::jmax (minimumHorizontalScale * squeeze, squeezed) };
}
} // namespace

juce::String exactly (float v)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &v, sizeof (bits));
    return juce::String::toHexString ((juce::int64) bits);
}

juce::Font fit (const juce::String& text, const juce::Font& font, float width, float height, float deviceScale,
                float minimumRelativeHeight)
{
    if (text.isEmpty())
        return font;

    auto& fits = cache();
    FitKeyParts key { { text, font }, width, height, deviceScale, minimumRelativeHeight };
    auto* found = fits.find (key);
    if (found == nullptr)
    {
        const auto bytes = bytesOf (key);
        found =
            &fits.add (std::move (key), choose (text, font, width, height, deviceScale, minimumRelativeHeight), bytes);
    }
    return apply (font, *found);
}

void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, const juce::Font& font, float minimumRelativeHeight)
{
    if (text.isEmpty() || area.isEmpty())
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    g.setFont (fit (text, font, area.getWidth(), area.getHeight(), scale, minimumRelativeHeight));
    TextLayouts::drawText (g, text, area, justification, true);
}

std::size_t cacheSize() { return cache().size(); }

void clearCache() { cache().clear(); }
} // namespace TextFit
