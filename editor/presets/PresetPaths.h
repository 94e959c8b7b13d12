#pragma once

#include <juce_core/juce_core.h>

/** Path rules of the preset folder. JUCE reads a path that starts with "~" as one inside the
    home folder and resolves a relative one against the working directory, and a symbolic link
    can lead anywhere; these functions keep every file the preset bar touches inside the
    folder the user chose. Message thread only. */
namespace PresetPaths
{
/** True when f's full path is well-formed UTF-8 (StrictUtf8). A name on disk may hold any
    bytes but "/" and zero; JUCE steps over a "/" that follows an invalid lead byte, so that
    the parent of such a path can be itself or a name that never existed, and every walk up
    its folders would go on for ever. No other path is worked on. */
bool isWellFormed (const juce::File& f);

/** The file of an absolute path; File() for an empty, relative or "~" path (a host project
    can store any text as the current preset's path) and for one that is not well-formed. */
juce::File absoluteFile (const juce::String& path);

/** Where f really is: links resolved on the longest part of its path that exists, the rest
    appended as it stands; File() when that part cannot be resolved (a dangling link, a
    folder that may not be read) or when f or the place it resolves to is not well-formed. */
juce::File realLocation (const juce::File& f);

/** True when f lies strictly inside folder, both as written and where it really is. */
bool isInsideFolder (const juce::File& f, const juce::File& folder);

/** True when f is a regular file (links followed), with its size in size. Looks without
    opening it: opening a pipe or a device could block the message thread for good. */
bool isRegularFile (const juce::File& f, juce::int64& size);

/** True for a folder that may hold the presets: a well-formed absolute path that is neither a
    filesystem root nor the home folder itself. */
bool isUsableFolder (const juce::File& folder);
} // namespace PresetPaths
