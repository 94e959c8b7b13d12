#include "TextLayouts.h"

#include "RecentCache.h"
#include "TextCacheKey.h"
#include "ui/render/DeviceTransform.h"

namespace TextLayouts
{
namespace
{
/** What a layout depends on: exactly what Graphics::drawText keys its own layouts by. */
struct LayoutKey
{
    juce::Font font;
    juce::String text;
    float width, height;
    int justification;
    bool ellipsis;

    bool operator== (const LayoutKey& other) const noexcept
    {
        return juce::exactlyEqual (width, other.width) && juce::exactlyEqual (height, other.height)
               && justification == other.justification && ellipsis == other.ellipsis && text == other.text
               && font == other.font;
    }
};

struct LayoutKeyHash
{
    std::size_t operator() (const LayoutKey& key) const noexcept
    {
        return TextCacheKey::combine (TextCacheKey::hashOf (key.text, key.font),
                                      { TextCacheKey::bits (key.width), TextCacheKey::bits (key.height),
                                        (std::size_t) key.justification, (std::size_t) key.ellipsis });
    }
};

/** The layouts hold fonts and with them typefaces: JUCE deletes the cache as it shuts down,
    before its leak counters look. */
struct LayoutCache final : juce::DeletedAtShutdown
{
    ~LayoutCache() override { clearSingletonInstance(); }

    RecentCache<LayoutKey, juce::GlyphArrangement, LayoutKeyHash> layouts { cacheMaxEntries, cacheMaxBytes };

    JUCE_DECLARE_SINGLETON_INLINE (LayoutCache, false)
};

/** What a layout kept in the cache takes on the heap: its key and text, its glyphs (a copied
    arrangement keeps room for about half as many again) and the cache's own bookkeeping (a
    node of the map, one of the list of ages and one of the map of ages, each with the
    allocator's own header). */
std::size_t bytesOf (const LayoutKey& key, const juce::GlyphArrangement& layout)
{
    constexpr std::size_t bookkeeping = 16 * sizeof (void*);
    const auto glyphs = (std::size_t) layout.getNumGlyphs();
    return sizeof (LayoutKey) + sizeof (juce::GlyphArrangement) + bookkeeping + 32 + key.text.getNumBytesAsUTF8()
           + (glyphs + glyphs / 2 + 8) * sizeof (juce::PositionedGlyph);
}

/** The layout Graphics::drawText makes: the line at the origin, justified in a box of the
    area's size. */
juce::GlyphArrangement layOut (const LayoutKey& key)
{
    juce::GlyphArrangement arrangement;
    arrangement.addCurtailedLineOfText (key.font, key.text, 0.0f, 0.0f, key.width, key.ellipsis);
    arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), 0.0f, 0.0f, key.width, key.height,
                               juce::Justification (key.justification));
    return arrangement;
}
} // namespace

void drawText (const juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, bool useEllipsesIfTooBig)
{
    auto& context = g.getInternalContext();
    if (text.isEmpty() || ! clipReaches (g, area.getSmallestIntegerContainer()))
        return;

    LayoutKey key { context.getFont(),  text, area.getWidth(), area.getHeight(), justification.getFlags(),
                    useEllipsesIfTooBig };
    const auto where = juce::AffineTransform::translation (area.getX(), area.getY());

    // The cache is the message thread's; a paint on another thread lays out its own.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        layOut (key).draw (g, where);
        return;
    }

    auto& layouts = LayoutCache::getInstance()->layouts;
    auto* found = layouts.find (key);
    if (found == nullptr)
    {
        // A fresh arrangement reserves room for 128 glyphs; its copy holds only what it needs.
        const auto fresh = layOut (key);
        juce::GlyphArrangement kept (fresh);
        const auto bytes = bytesOf (key, kept);
        found = &layouts.add (std::move (key), std::move (kept), bytes);
    }
    found->draw (g, where);
}

std::size_t cacheSize()
{
    const auto* cache = LayoutCache::getInstanceWithoutCreating();
    return cache != nullptr ? cache->layouts.size() : 0;
}

std::size_t cacheBytes()
{
    const auto* cache = LayoutCache::getInstanceWithoutCreating();
    return cache != nullptr ? cache->layouts.bytes() : 0;
}

void clearCache()
{
    if (auto* cache = LayoutCache::getInstanceWithoutCreating())
        cache->layouts.clear();
}
} // namespace TextLayouts
