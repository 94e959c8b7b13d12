#pragma once

// The drawing kit of the help pages: headings, wrapped text, diagram boxes, flow arrows and
// key/value rows. Boxes and arrows can be live: they read one of the processor's level taps,
// glow with it, register the rectangles the overlay repaints on its next tick and the boxes a
// click can follow to a block panel. All of that goes through the one context infoLive, which a
// ScopedInfoLive sets for exactly one paint of the help sheet. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

class BrimvatAudioProcessor;
struct BrimPalette;

/** Diagram box kinds: the fill and text colours of a box. Other values draw as Neutral. */
enum class BoxKind : int
{
    Neutral = 0,
    Generate = 1,
    Playback = 2
};

using InfoHitBoxes = std::vector<std::pair<juce::Rectangle<float>, juce::String>>;
using InfoLiveRects = std::vector<juce::Rectangle<float>>;

/** The context of one paint of the help sheet. Empty fields switch the matching feature off:
    no processor gives every glow 0, no lists register nothing. */
struct InfoLive
{
    const BrimPalette* palette = nullptr; // the one the sheet paints in; null: infoPalette's stand-in
    const BrimvatAudioProcessor* processor = nullptr;
    float time = 0.0f; // the overlay's animation time: +1 per 30 ticks of 33 ms
    InfoHitBoxes* hitBoxes = nullptr;
    InfoLiveRects* liveRects = nullptr;

    /** Draws the page as it stands still: every glow 0, no cursor. What moves is left out and
        what lies beneath it is drawn, so a paint of the live parts can start from this picture. */
    bool still = false;
    /** Collects, for each live box with an opaque fill, the area inside it that holds its
        texts and nothing that moves: halos and flow marks stay outside it, the level bar below
        it, and the fill hides whatever lies beneath. */
    InfoLiveRects* liveInsides = nullptr;
    /** The texts inside live boxes come from a kept picture: they are not drawn. */
    bool liveTextsKept = false;
    /** Dashed arrows' outlines by their points, kept from one paint to the next (may be null). */
    std::map<std::vector<float>, juce::Path>* dashedStrokes = nullptr;

    /** Registers r for repaint on the overlay's next tick, only while motion is on. */
    void addLive (juce::Rectangle<float> r) const;
};

/** The one context the kit reads; empty outside a sheet paint. */
extern InfoLive infoLive;

/** The palette the kit draws in: infoLive's, or outside a sheet paint the palette of what
    paints outside any editor (BrimPalette::outsideAnyEditor). */
const BrimPalette& infoPalette();

/** Points infoLive at one overlay's state for the lifetime of the guard and empties it again
    afterwards, so that no pointer into an overlay outlives the paint that set it. */
class ScopedInfoLive
{
public:
    ScopedInfoLive (const BrimvatAudioProcessor& processor, float time, InfoHitBoxes& hitBoxes,
                    InfoLiveRects& liveRects, const BrimPalette& palette) noexcept;
    ~ScopedInfoLive() noexcept;

    ScopedInfoLive (const ScopedInfoLive&) = delete;
    ScopedInfoLive& operator= (const ScopedInfoLive&) = delete;
};

/** Laid-out help texts by key (see infoTextCacheKey). Process-wide, shared by every editor;
    emptied when a miss finds it past infoTextCacheMaxEntries and by the editor's destructor
    (the layouts hold typefaces, which must go before JUCE shuts down). */
using InfoTextCache = std::map<juce::String, juce::TextLayout>;
InfoTextCache& infoTextCache();

/** A miss that finds more entries than this empties the cache first: it never holds more than
    one entry beyond this bound. */
constexpr std::size_t infoTextCacheMaxEntries = 400;

/** The cache key of a text: the text, the width with one decimal, the font size and the colour's
    ARGB in lower-case hexadecimal, joined by "|". */
juce::String infoTextCacheKey (const juce::String& text, float width, float fontSize, juce::Colour colour);

/** 0..1: 0 at or below -60 dB RMS, 1 at -10 dB and above, linear in dB between. The level
    index names a level tap (values above 11 read tap 11); a negative index, or an empty
    infoLive, gives 0. */
float infoGlow (int level);

/** Draws a heading at the top of area; returns the area left below it. */
juce::Rectangle<float> infoHeading (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text);

/** Draws text wrapped by word to the area's width (a transparent colour means textPrimary);
    returns the area left 10 below its last line. Text outside the clip region is not drawn. */
juce::Rectangle<float> infoText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                                 float fontSize, juce::Colour colour);

/** Draws a diagram box. body may be empty; level < 0 is not live; blockKey (may be null)
    makes the box clickable; a hatched box (not heard) is washed and hatched under its texts. */
void infoBox (juce::Graphics& g, juce::Rectangle<float> area, BoxKind kind, const juce::String& title,
              const juce::String& body, int level, const char* blockKey, bool hatched = false);

/** Draws a polyline of at least two points with an arrowhead at its end; a live arrow
    (level >= 0) carries flow marks that travel faster the louder its tap. */
void infoArrow (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, juce::Colour colour, bool dashed,
                int level);

/** Draws one row per (key, value), the value wrapped beside a key column of keyWidth. */
void infoRows (juce::Graphics& g, juce::Rectangle<float> area,
               std::initializer_list<std::pair<const char*, const char*>> rows, float keyWidth);
