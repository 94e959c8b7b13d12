#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

/** The decibel maths of the level displays: read-outs, meter bars and the glow of a box or a
    tile that follows a tap's level. Single precision on purpose: -60 dB (0.001) then lands
    exactly on the floor instead of a hair above it. */
namespace LevelGlow
{
/** The floor of every level display, in dB. */
inline constexpr float floorDb = -60.0f;

/** A linear level in dB, never below floorDb; silence, a negative or a non-finite level reads
    floorDb. */
inline float toDb (float level) noexcept
{
    return (level > 0.0f && std::isfinite (level)) ? std::max (20.0f * std::log10 (level), floorDb) : floorDb;
}

/** 0 at floorDb or below, rising linearly to 1 at spanDb above it and held there. A level that
    is not above 0 (NaN included) glows 0; an infinite one glows 1. */
inline float glow (float level, float spanDb) noexcept
{
    return level > 0.0f ? juce::jlimit (0.0f, 1.0f, (std::max (20.0f * std::log10 (level), floorDb) - floorDb) / spanDb)
                        : 0.0f;
}
} // namespace LevelGlow
