#include "TextLayouts.h"

#include "RecentCache.h"
#include "TextCacheKey.h"
#include "ui/render/DeviceTransform.h"

#include <array>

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

/** A line shaped to measure it (lineWidth), whole, at the origin. */
struct MeasuredLine
{
    juce::Font font { juce::FontOptions {} };
    juce::String text;
    juce::GlyphArrangement line;
    float width = 0.0f;
};

/** The lines measured last: a fitted text is measured just before it is drawn. */
struct MeasuredLines
{
    static constexpr std::size_t kept = 16;
    std::array<MeasuredLine, kept> lines {};
    std::size_t next = 0;

    const MeasuredLine* find (const juce::Font& font, const juce::String& text) const
    {
        for (const auto& m : lines)
            if (m.text == text && m.font == font)
                return &m;
        return nullptr;
    }
};

/** The layouts hold fonts and with them typefaces: JUCE deletes the cache as it shuts down,
    before its leak counters look. */
struct LayoutCache final : juce::DeletedAtShutdown
{
    ~LayoutCache() override { clearSingletonInstance(); }

    RecentCache<LayoutKey, juce::GlyphArrangement, LayoutKeyHash> layouts { cacheMaxEntries, cacheMaxBytes };
    MeasuredLines measured;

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
    area's size; made from a line measured lately when there is one (on the message thread). */
juce::GlyphArrangement layOut (const LayoutKey& key, const MeasuredLines* lines)
{
    juce::GlyphArrangement arrangement;

    // A line that fits its box whole is shaped alike with the box's width as without (the
    // cut and the ellipsis only come in past it), so one measured just before is taken as it
    // is; one that comes within a hundredth of a unit of the edge is shaped again.
    if (const auto* measured = lines != nullptr ? lines->find (key.font, key.text) : nullptr;
        measured != nullptr && measured->width + 0.01f <= key.width)
        arrangement = measured->line;
    else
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
        layOut (key, nullptr).draw (g, where);
        return;
    }

    auto& cache = *LayoutCache::getInstance();
    auto& layouts = cache.layouts;
    auto* found = layouts.find (key);
    if (found == nullptr)
    {
        // A fresh arrangement reserves room for 128 glyphs; its copy holds only what it needs.
        const auto fresh = layOut (key, &cache.measured);
        juce::GlyphArrangement kept (fresh);
        const auto bytes = bytesOf (key, kept);
        found = &layouts.add (std::move (key), std::move (kept), bytes);
    }
    found->draw (g, where);
}

float lineWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement line;
    line.addLineOfText (font, text, 0.0f, 0.0f);
    const auto width = line.getBoundingBox (0, line.getNumGlyphs(), true).getWidth();

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        auto& measured = LayoutCache::getInstance()->measured;
        measured.lines[measured.next] = { font, text, std::move (line), width };
        measured.next = (measured.next + 1) % MeasuredLines::kept;
    }
    return width;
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
    {
        cache->layouts.clear();
        cache->measured = {};
    }
}
} // namespace TextLayouts
