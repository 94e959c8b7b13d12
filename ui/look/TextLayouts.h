#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** Lines of text laid out once and drawn again from the layout. Graphics::drawText keeps the
    last 128 layouts it made; one paint of the whole editor draws several hundred texts, so
    there every text missed and was shaped anew. drawText here draws exactly what
    Graphics::drawText draws (the same layout, in the context's current font and colour, at the
    same place), from a cache that holds every text of the editor. Message thread only (a
    paint elsewhere lays its text out without the cache). Like JUCE's own it lives as long as
    the process's GUI (JUCE deletes it as it shuts down), so a reopened editor finds its lines
    laid out; a miss that finds it full empties it first. */
namespace TextLayouts
{
/** As g.drawText (text, area, justification, useEllipsesIfTooBig). */
void drawText (const juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, bool useEllipsesIfTooBig);

/** Layouts the cache holds before a miss empties it. */
constexpr std::size_t cacheMaxEntries = 3000;

/** The number of layouts held. */
std::size_t cacheSize();

/** Forgets every layout. */
void clearCache();
} // namespace TextLayouts
