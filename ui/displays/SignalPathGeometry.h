#pragma once

#include <juce_graphics/juce_graphics.h>

#include "ui/look/LevelGlow.h"

#include <algorithm>
#include <cmath>
#include <limits>

/** Where the parts of a signal path tile lie: what the painter draws them into and what the
    repaint plan invalidates when they move, kept in one place so that the two agree. */
namespace SignalPathGeometry
{
/** The integer rectangle from (floor left, floor top) to (ceil right, ceil bottom). */
inline juce::Rectangle<int> outerPixels (float left, float top, float right, float bottom)
{
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (left), (int) std::floor (top),
                                                     (int) std::ceil (right), (int) std::ceil (bottom));
}

inline juce::Rectangle<int> outerPixels (juce::Rectangle<float> r)
{
    return outerPixels (r.getX(), r.getY(), r.getRight(), r.getBottom());
}

/** The level read-out's text as a number: the rounded decibels, or the lowest int for "-inf". */
inline int readoutCode (float level)
{
    const float db = LevelGlow::toDb (level);
    return db <= -59.9f ? std::numeric_limits<int>::min() : juce::roundToInt (db);
}

/** A tile's drawing grid: its frame half a pixel inside its bounds r, the scope's box and the
    level's track. */
struct Tile
{
    explicit Tile (juce::Rectangle<float> r)
        : x (r.getX() + 0.5f)
        , y (r.getY() + 0.5f)
        , w (std::max (0.0f, r.getWidth() - 1.0f))
        , h (std::max (0.0f, r.getHeight() - 1.0f))
        , right (x + w)
        , bottom (y + h)
        , sx (x + 5.0f)
        , sw (std::max (0.0f, w - 10.0f))
        , top (y + 21.0f)
        , sh (std::max (0.0f, h - 34.0f))
        , mid (top + sh / 2.0f)
        , half (sh / 2.0f)
        , trackWidth (std::max (0.0f, w - 38.0f))
    {
    }

    float x, y, w, h, right, bottom;
    float sx, sw, top, sh, mid, half; // the scope's box, its middle and half height
    float trackWidth;                 // the level's track
};

/** Where a tile with a tap draws its moving parts (r: the tile's bounds), each with a pixel to
    spare: the scope, the level bar for the two levels and the read-out with its halo. */
struct TapAreas
{
    juce::Rectangle<float> scope, level, readout;
};

inline TapAreas tapAreas (juce::Rectangle<float> r, float level, float otherLevel)
{
    const Tile t (r);
    const auto barWidth = [&t] (float l)
    { return std::max (0.0f, (LevelGlow::toDb (l) + 60.0f) / 60.0f * t.trackWidth); };
    const float barEnd = t.x + 6.0f + std::max ({ t.trackWidth, barWidth (level), barWidth (otherLevel) });

    using Area = juce::Rectangle<float>;
    return { Area::leftTopRightBottom (t.sx - 1.0f, t.top - 2.0f, std::max (t.sx + 2.0f, t.x + t.w - 4.0f),
                                       t.top + t.sh + 2.0f),
             Area::leftTopRightBottom (t.x + 4.0f, t.bottom - 8.0f, barEnd, t.bottom - 3.0f),
             Area::leftTopRightBottom (t.x + t.w - 34.0f, t.bottom - 15.0f,
                                       std::max (t.x + t.w - 34.0f, t.x + t.w - 2.0f), t.bottom + 3.0f) };
}

/** The read-out's box; the halo reaches beyond it (drawLedText). */
inline juce::Rectangle<float> readoutBox (const Tile& t)
{
    return { t.right - 31.0f, t.bottom - 11.75f, 26.0f, 12.0f };
}

/** Everything a read-out draws lies within its box grown by this: the halo's two units and one
    to spare for the glyphs' edges. */
constexpr float readoutReach = 3.0f;

/** A tile's column (r: its bounds) below the strip its comet runs in, down into the margin
    below the tiles where nothing moves. */
inline juce::Rectangle<float> belowComet (juce::Rectangle<float> r)
{
    return juce::Rectangle<float>::leftTopRightBottom (r.getX(), r.getY() + 7.0f, r.getRight(), r.getBottom() + 5.0f);
}
} // namespace SignalPathGeometry
