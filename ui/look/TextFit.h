#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** How the editor fits a line of text into a box too narrow for it, without cutting it, running
    it into a neighbour or squashing its letters out of shape. Tried in this order, the first
    that fits wins:
      1. the font as given, grown towards minimumDeviceTextHeight when the context draws it
         smaller than that (as far as the box's height and width hold it);
      2. its extra letter spacing taken back (only as much as needed);
      3. smaller, down to a given share of its height;
      4. squeezed sideways, down to minimumHorizontalScale.
    Whatever still does not fit is drawn at the last step and ends in an ellipsis.

    Fits are measured with JUCE's own shaping and remembered by text, font, box and pixel scale
    (message thread only; past its bounds the fits used longest ago go first: RecentCache). */
namespace TextFit
{
/** Device pixels: the font height below which a text is drawn larger when its box allows.
    The smallest window draws the design at 0.6, where the 10.5-pixel captions would come out
    at 6.3 pixels and lose their letter shapes. */
constexpr float minimumDeviceTextHeight = 8.0f;

/** The narrowest the letters are squeezed: beyond it they read as a different, cramped face. */
constexpr float minimumHorizontalScale = 0.85f;

/** The share of its height a text may shrink to before it is squeezed. */
constexpr float defaultMinimumRelativeHeight = 0.8f;

/** The font that fits text on one line into a box of width × height, drawn at the given
    device pixels per unit (Graphics::getInternalContext().getPhysicalPixelScaleFactor()). */
juce::Font fit (const juce::String& text, const juce::Font& font, float width, float height, float deviceScale,
                float minimumRelativeHeight = defaultMinimumRelativeHeight);

/** Draws text on one line into area with the fitted font in the context's current colour. */
void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, const juce::Font& font,
               float minimumRelativeHeight = defaultMinimumRelativeHeight);

/** A number as its exact bits, for cache keys: two sizes a rounded text would merge may fit
    and draw differently, and what is drawn would then depend on which came first. */
juce::String exactly (float v);

/** The most fits remembered (every view needs about 320 at one pixel scale), and the most bytes
    they take with their keys. */
constexpr std::size_t cacheMaxEntries = 1000;
constexpr std::size_t cacheMaxBytes = 256u * 1024u;

/** The number of fits remembered. */
std::size_t cacheSize();

/** Forgets every fit (the editor's destructor calls it with the other caches). */
void clearCache();
} // namespace TextFit
