#pragma once

/** The colour themes, by the number a BrimPalette holds and the preset menu lists them in.
    Settings store a theme by its name (UserSettings::themeToText), never by this number. */
namespace Theme
{
enum : int
{
    dark = 0,
    light,
    constructivist,
    count
};

/** Every theme, in that order. */
inline constexpr int all[] = { dark, light, constructivist };
static_assert (sizeof (all) / sizeof (all[0]) == count);
} // namespace Theme
