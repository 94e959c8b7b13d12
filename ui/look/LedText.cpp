#include "LedText.h"

#include "TextFit.h"

namespace
{
// The halo reaches this many units beyond the area on each side.
constexpr float haloReach = 2.0f;

std::size_t imageBytes (int width, int height)
{
    return (std::size_t) juce::jmax (0, width) * (std::size_t) juce::jmax (0, height) * 4u; // ARGB
}

// Font::toString leaves out the extra kerning and the horizontal scale: both change the
// rendered image, so both are part of the key.
juce::String fontKey (const juce::Font& font)
{
    return font.toString() + ";k" + juce::String ((double) font.getExtraKerningFactor()) + ";h"
           + juce::String ((double) font.getHorizontalScale());
}

juce::String makeKey (const juce::String& text, int paddedW, int paddedH, juce::Justification justification,
                      juce::Colour colour, const juce::Font& font, float scale, bool fitted)
{
    juce::String key;
    key << text << '|' << paddedW << 'x' << paddedH << '|' << justification.getFlags() << '|' << colour.toString()
        << '|' << fontKey (font) << '|' << juce::String (scale, 2);
    if (fitted)
        key << "|f";
    return key;
}

juce::Image renderHaloImage (const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                             juce::Colour colour, const juce::Font& font, float scale, int imageW, int imageH)
{
    juce::Image image (juce::Image::ARGB, imageW, imageH, true);
    juce::Graphics ig (image);
    ig.addTransform (juce::AffineTransform::scale (scale));
    ig.setFont (font);

    const auto draw = [&] (float dx, float dy)
    { ig.drawText (text, juce::Rectangle<float> (dx, dy, area.getWidth(), area.getHeight()), justification, true); };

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
    static LedTextCache cache;
    return cache;
}

std::size_t ledTextCacheBytes()
{
    std::size_t bytes = 0;
    for (const auto& entry : ledTextCache())
        bytes += imageBytes (entry.second.getWidth(), entry.second.getHeight());
    return bytes;
}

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
    const int keyW = juce::roundToInt (paddedW);
    const int keyH = juce::roundToInt (paddedH);
    const auto key = makeKey (text, keyW, keyH, justification, colour, font, scale, fitted);

    auto& cache = ledTextCache();
    auto found = cache.find (key);

    if (found == cache.end())
    {
        const int imageW = juce::roundToInt (paddedW * scale);
        const int imageH = juce::roundToInt (paddedH * scale);

        // No per-entry eviction: past either bound the cache starts again from empty.
        if (cache.size() > ledTextCacheMaxEntries
            || ledTextCacheBytes() + imageBytes (imageW, imageH) > ledTextCacheMaxBytes)
            cache.clear();

        auto image = renderHaloImage (text, area, justification, colour, font, scale, imageW, imageH);
        found = cache.emplace (key, std::move (image)).first;
    }

    juce::Graphics::ScopedSaveState state (g);

    // One image pixel falls on one device pixel; the caller's current colour must not fade it.
    g.setOpacity (1.0f);
    g.drawImage (found->second, area.expanded (haloReach));

    // The core is drawn as text, crisp at any scale; past the area's width it ends in an ellipsis.
    g.setFont (font);
    g.setColour (colour.brighter (0.3f));
    g.drawText (text, area, justification, true);
}
