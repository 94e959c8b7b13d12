#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** Lines of text laid out once and drawn again from the layout. Graphics::drawText keeps the
    last 128 layouts it made; one paint of the whole editor draws several hundred texts, so
    there every text missed and was shaped anew. drawText here draws exactly what
    Graphics::drawText draws (the same layout, in the context's current font and colour, at the
    same place), from a cache that holds the texts of the editor (RecentCache: the layouts
    used longest ago go first past its bounds, so read-outs whose text keeps changing take
    turns in the room the editor's still texts leave). Message thread only (a paint elsewhere
    lays its text out without the cache). Like JUCE's own it lives as long as the process's GUI
    (JUCE deletes it as it shuts down), so a reopened editor finds its lines laid out. */
namespace TextLayouts
{
/** As g.drawText (text, area, justification, useEllipsesIfTooBig). */
void drawText (const juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, bool useEllipsesIfTooBig);

/** The most layouts the cache holds: every view's texts at one size (about 400 of them over
    every page, 330 KB as counted below) twice over, so that read-outs whose text keeps changing
    find the cache at its bound soon after the editor opens and leave it there. */
constexpr std::size_t cacheMaxEntries = 800;

/** The most bytes the cache's layouts take, counted from their parts (key, text, glyphs). */
constexpr std::size_t cacheMaxBytes = 640u * 1024u;

/** As GlyphArrangement::getStringWidth (font, text). On the message thread the line it shapes
    is kept a while (its last sixteen): drawn soon after in a box it fits, as a fitted text is
    (TextFit), its layout is made from it instead of being shaped again. */
float lineWidth (const juce::Font& font, const juce::String& text);

/** The number of layouts held. */
std::size_t cacheSize();

/** The bytes they take, as the bound counts them. */
std::size_t cacheBytes();

/** Forgets every layout. */
void clearCache();
} // namespace TextLayouts
