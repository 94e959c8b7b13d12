#pragma once

#include <juce_graphics/juce_graphics.h>

#include "RecentCache.h"

#include <cstddef>

/** Rendered LED text images by key (text, padded size, justification, colour, font, pixel
    scale, fitted flag). Message thread only; no lock. */
using LedTextCache = RecentCache<juce::String, juce::Image>;

/** The process-wide cache behind drawLedText. Past either bound below the images used longest
    ago go first; the editor's destructor empties it (call clear(): the images must go before
    JUCE shuts down). */
LedTextCache& ledTextCache();

/** The most images the cache holds (every view shows about 55). */
constexpr std::size_t ledTextCacheMaxEntries = 300;

/** The most pixel bytes its images hold: a read-out as large as a whole view is megabytes at a
    high pixel density. */
constexpr std::size_t ledTextCacheMaxBytes = 32u * 1024u * 1024u;

/** The pixel bytes the cache's images hold. */
std::size_t ledTextCacheBytes();

/** Draws text like a lit display segment: a core in the colour brightened by 0.3 inside a
    two-unit halo of the same hue. The core is g.drawText (text, area, justification) in g's
    current font (set it just before the call), ending in an ellipsis when it does not fit;
    with fitted, the font is first fitted to the area (TextFit). The colour's alpha scales the
    whole glyph set. Each distinct halo is rendered once at the context's pixel scale (limited to 1..4) and
    then drawn from ledTextCache(); the core is drawn as text every time. An empty text or an
    area whose grown size is below 1 draws nothing. */
void drawLedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification justification, juce::Colour colour, bool fitted);
