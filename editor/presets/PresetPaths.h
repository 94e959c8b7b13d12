#pragma once

#include <juce_core/juce_core.h>

/** Path rules of the preset folder. JUCE reads a path that starts with "~" as one inside the
    home folder and resolves a relative one against the working directory, and a symbolic link
    can lead anywhere; these functions keep every file the preset bar touches inside the
    folder the user chose. Message thread only. */
namespace PresetPaths
{
/** The file of an absolute path; File() for an empty, relative or "~" path (a host project
    can store any text as the current preset's path). */
juce::File absoluteFile (const juce::String& path);

/** Where f really is: links resolved on the longest part of its path that exists, the rest
    appended as it stands; File() when that part cannot be resolved (a dangling link, a
    folder that may not be read). */
juce::File realLocation (const juce::File& f);

/** True when f lies strictly inside folder, both as written and where it really is. */
bool isInsideFolder (const juce::File& f, const juce::File& folder);

/** True for a folder that may hold the presets: an absolute path that is neither a filesystem
    root nor the home folder itself. */
bool isUsableFolder (const juce::File& folder);
} // namespace PresetPaths
