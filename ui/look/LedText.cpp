#include "LedText.h"

#include "RecentCache.h"
#include "TextCacheKey.h"
#include "TextFit.h"
#include "TextLayouts.h"

namespace
{
// The halo reaches this many units beyond the area on each side.
constexpr float haloReach = 2.0f;

std::size_t imageBytes (int width, int height)
{
    return (std::size_t) juce::jmax (0, width) * (std::size_t) juce::jmax (0, height) * 4u; // ARGB
}

// Every part of the font that changes the rendered image, exactly: Font::toString rounds the
// height to a tenth and leaves out the extra kerning and the horizontal scale, so two fonts it
// names alike would share one cached image and what is drawn would depend on which came first.
juce::String fontKey (const juce::Font& font)
{
    return font.getTypefaceName() + ";" + font.getTypefaceStyle() + ";" + TextFit::exactly (font.getHeight()) + ";k"
           + TextFit::exactly (font.getExtraKerningFactor()) + ";h" + TextFit::exactly (font.getHorizontalScale());
}

juce::String makeKey (const juce::String& text, float paddedW, float paddedH, juce::Justification justification,
                      juce::Colour colour, const juce::Font& font, float scale, bool fitted)
{
    juce::String key;
    key << text << '|' << TextFit::exactly (paddedW) << 'x' << TextFit::exactly (paddedH) << '|'
        << justification.getFlags() << '|' << colour.toString() << '|' << fontKey (font) << '|'
        << TextFit::exactly (scale);
    if (fitted)
        key << "|f";
    return key;
}

/** Everything makeKey reads, as values: equal parts always make the same key. */
struct LedKeyParts
{
    TextCacheKey::TextAndFont textAndFont;
    float scale, paddedW, paddedH;
    int justification;
    juce::uint32 argb;
    bool fitted;

    bool operator== (const LedKeyParts& other) const noexcept
    {
        return juce::exactlyEqual (paddedW, other.paddedW) && juce::exactlyEqual (paddedH, other.paddedH)
               && justification == other.justification && argb == other.argb && fitted == other.fitted
               && juce::exactlyEqual (scale, other.scale) && textAndFont == other.textAndFont;
    }
};

struct LedKeyPartsHash
{
    std::size_t operator() (const LedKeyParts& k) const noexcept
    {
        return TextCacheKey::combine (k.textAndFont.hash(),
                                      { TextCacheKey::bits (k.scale), TextCacheKey::bits (k.paddedW),
                                        TextCacheKey::bits (k.paddedH), (std::size_t) k.justification,
                                        (std::size_t) k.argb, (std::size_t) k.fitted });
    }
};

/** The cache's key for a draw. Building it formats several numbers, which cost more than the
    rest of a cached draw: the keys already built are looked up by their parts. */
const juce::String& ledKeyFor (const juce::String& text, float paddedW, float paddedH,
                               juce::Justification justification, juce::Colour colour, const juce::Font& font,
                               float scale, bool fitted)
{
    // As many keys as images, and as many again for the images let go lately.
    static RecentCache<LedKeyParts, juce::String, LedKeyPartsHash> keys { 2 * ledTextCacheMaxEntries,
                                                                          2 * ledTextCacheMaxEntries * 256 };

    LedKeyParts parts { { text, font }, scale, paddedW, paddedH, justification.getFlags(), colour.getARGB(), fitted };
    if (const auto* found = keys.find (parts))
        return *found;

    auto key = makeKey (text, paddedW, paddedH, justification, colour, font, scale, fitted);
    const auto bytes = sizeof (LedKeyParts) + sizeof (juce::String) + (std::size_t) key.getNumBytesAsUTF8()
                       + 2 * (std::size_t) text.getNumBytesAsUTF8();
    return keys.add (std::move (parts), std::move (key), bytes);
}

juce::Image renderHaloImage (const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                             juce::Colour colour, const juce::Font& font, float scale, int imageW, int imageH)
{
    juce::Image image (juce::Image::ARGB, imageW, imageH, true);
    juce::Graphics ig (image);
    ig.addTransform (juce::AffineTransform::scale (scale));
    ig.setFont (font);

    // Eight copies of one layout: laid out once (and kept for the core drawn over the halo).
    const auto draw = [&] (float dx, float dy)
    {
        TextLayouts::drawText (ig, text, juce::Rectangle<float> (dx, dy, area.getWidth(), area.getHeight()),
                               justification, true);
    };

    // (2, 2) is the area itself: outer halo two units out, inner halo one unit out.
    ig.setColour (colour.withMultipliedAlpha (0.09f));
    draw (0.0f, 2.0f);
    draw (2.0f, 0.0f);
    draw (4.0f, 2.0f);
    draw (2.0f, 4.0f);

    ig.setColour (colour.withMultipliedAlpha (0.22f));
    draw (1.0f, 2.0f);
    draw (2.0f, 1.0f);
    draw (3.0f, 2.0f);
    draw (2.0f, 3.0f);
    return image;
}
} // namespace

LedTextCache& ledTextCache()
{
    static LedTextCache cache { ledTextCacheMaxEntries, ledTextCacheMaxBytes };
    return cache;
}

std::size_t ledTextCacheBytes() { return ledTextCache().bytes(); }

void drawLedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification justification, juce::Colour colour, bool fitted)
{
    const float rawScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    const float paddedW = area.getWidth() + 2.0f * haloReach;
    const float paddedH = area.getHeight() + 2.0f * haloReach;
    if (paddedW < 1.0f || paddedH < 1.0f || text.isEmpty())
        return;

    // A fitted text is fitted like every other text of the editor; the halo takes its font.
    const auto font = fitted ? TextFit::fit (text, g.getCurrentFont(), area.getWidth(), area.getHeight(), rawScale)
                             : g.getCurrentFont();

    const float scale = juce::jlimit (1.0f, 4.0f, rawScale);
    const auto& key = ledKeyFor (text, paddedW, paddedH, justification, colour, font, scale, fitted);

    auto& cache = ledTextCache();
    auto* found = cache.find (key);

    if (found == nullptr)
    {
        const int imageW = juce::roundToInt (paddedW * scale);
        const int imageH = juce::roundToInt (paddedH * scale);
        auto image = renderHaloImage (text, area, justification, colour, font, scale, imageW, imageH);
        found = &cache.add (key, std::move (image), imageBytes (imageW, imageH));
    }

    juce::Graphics::ScopedSaveState state (g);

    // One image pixel falls on one device pixel; the caller's current colour must not fade it.
    g.setOpacity (1.0f);
    g.drawImage (*found, area.expanded (haloReach));

    // The core is drawn as text, crisp at any scale; past the area's width it ends in an ellipsis.
    g.setFont (font);
    g.setColour (colour.brighter (0.3f));
    TextLayouts::drawText (g, text, area, justification, true);
}
