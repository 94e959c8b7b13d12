#pragma once

#include <juce_core/juce_core.h>

/** The texts the preset bar shows about preset files: names short enough for its menu and
    dialogs, and the reasons a file could not be read or written. Plain functions; message
    thread only. */
namespace PresetTexts
{
/** The most letters a name keeps in the menu and in a dialog: a longer one would make the
    menu as wide as the screen, and a dialog cannot wrap a word. */
constexpr int maxShownLetters = 40;

/** text with its middle replaced by "…" when it has more than maxLetters letters, so that its
    start and its end (where names in a series differ) stay. Letters are what a reader counts:
    an accent, an emoji's modifier or the parts of a joined emoji stay with the letter they
    belong to, so no letter is ever cut in two. */
juce::String shortened (const juce::String& text, int maxLetters = maxShownLetters);

/** The number of letters in text, counted as shortened counts them. */
int countLetters (const juce::String& text);

/** The full path of f with each of its names shortened: a dialog breaks a path between its
    names, never inside one. */
juce::String pathForMessage (const juce::File& f);

/** s in straight double quotation marks, shortened. */
juce::String quotedName (const juce::String& s);
} // namespace PresetTexts
