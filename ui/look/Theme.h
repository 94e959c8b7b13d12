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
}
