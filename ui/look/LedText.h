#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <unordered_map>

/** Rendered LED text images by key (text, padded size, justification, colour, font, pixel
    scale, fitted flag). Message thread only; no lock. */
using LedTextCache = std::unordered_map<juce::String, juce::Image>;

/** The process-wide cache behind drawLedText. Emptied wholesale when a miss finds it past
    either bound below, and by the editor's destructor (call clear(): the images must go
    before JUCE shuts down). */
LedTextCache& ledTextCache();

/** A miss that finds more entries than this empties the cache first. */
constexpr std::size_t ledTextCacheMaxEntries = 600;

/** A miss whose image would take the cache's pixel bytes past this empties the cache first:
    a read-out as large as a whole view is megabytes at a high pixel density. */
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
