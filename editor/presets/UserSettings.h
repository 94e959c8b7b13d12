#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The per-user settings file (keys "panelTheme", "motion" and "presetFolder") and the default
    preset folder. The preset bar owns the settings object; these functions read and write
    through it. Message thread only. */
namespace UserSettings
{
/** The options of the settings file: application "Brimvatter", folder "Kemlo", suffix
    ".settings", XML, saved by the callers at once. On Linux the folder is ".config/Kemlo" in
    the home folder, where settings belong there. */
juce::PropertiesFile::Options options();

/** The platform's default preset folder: ~/Library/Audio/Presets/Kemlo/Brimvatter on macOS,
    "Kemlo/Brimvatter Presets" in the user's documents folder elsewhere. */
juce::File defaultPresetFolder();

/** The theme number of a stored "panelTheme" text: 1 for exactly "light", 2 for exactly
    "constructivist", 0 (dark) for anything else. */
int themeFromText (const juce::String& text);

/** The stored text of theme 0, 1 or 2: "dark", "light" or "constructivist". */
juce::String themeToText (int theme);

/** The stored theme; constructivist when nothing is stored or there is no settings file. */
int storedTheme (juce::PropertiesFile* settings);

/** The stored motion switch: on when nothing is stored or there is no settings file. */
bool storedMotion (juce::PropertiesFile* settings);

/** The preset folder a stored "presetFolder" text names when it is a usable, existing folder;
    the default preset folder otherwise. */
juce::File presetFolderFromText (const juce::String& stored);

/** Stores a value and writes the file at once; nothing without a settings file. */
void store (juce::PropertiesFile* settings, const juce::String& key, const juce::var& value);

/** Removes a key and writes the file at once; nothing without a settings file. */
void remove (juce::PropertiesFile* settings, const juce::String& key);
} // namespace UserSettings
