#pragma once

//==============================================================================
/** The pitch classes of one scale, in semitones above the root, ascending.
    A count of 0 means "Free": no quantisation.
*/
struct PitchClassSet
{
    int count;
    int pitchClasses[12]; // entries from count on are 0
};

/** The fixed scales, row i for choice i of the scale parameter; "Custom" has no row. */
// clang-format off
inline constexpr PitchClassSet kScales[16] =
{
    { 0,  { 0 } },                                      // Free
    { 12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },   // Chromatic
    { 7,  { 0, 2, 3, 5, 7, 8, 11 } },                   // Harm Minor
    { 7,  { 0, 1, 3, 6, 7, 8, 10 } },                   // Dark
    { 1,  { 0 } },                                      // Octaves
    { 7,  { 0, 2, 4, 5, 7, 9, 11 } },                   // Major
    { 7,  { 0, 2, 3, 5, 7, 8, 10 } },                   // Minor
    { 5,  { 0, 3, 5, 7, 10 } },                         // Pent Minor
    { 3,  { 0, 4, 7 } },                                // Maj Chord
    { 3,  { 0, 3, 7 } },                                // Min Chord
    { 3,  { 0, 5, 7 } },                                // Sus4
    { 2,  { 0, 7 } },                                   // Fifths
    { 4,  { 0, 4, 7, 11 } },                            // Maj7
    { 4,  { 0, 3, 7, 10 } },                            // Min7
    { 5,  { 0, 2, 3, 7, 10 } },                         // Min9
    { 4,  { 0, 3, 5, 10 } },                            // Quartal
};
// clang-format on

/** The scale for a scale index (0..15 fixed, 16 and above custom; negative is "Free")
    and a custom 12-bit mask. The root always belongs to a custom scale, so bit 0 and
    bits above 11 are not looked at. Pure; safe on any thread, the audio thread included.
*/
constexpr PitchClassSet scaleFor (int scale, int customMask) noexcept
{
    if (scale <= 15)
        return kScales[scale < 0 ? 0 : scale];

    PitchClassSet set { 1, { 0 } };

    for (int k = 1; k < 12; ++k)
        if ((customMask & (1 << k)) != 0)
            set.pitchClasses[set.count++] = k;

    return set;
}
