#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The per-user settings file (keys "panelTheme", "motion" and "presetFolder") and the default
    preset folder. The preset bar owns the settings object; these functions read and write
    through it. Message thread only. */
namespace UserSettings
{
/** A settings file larger than this is not read (ours hold three short keys). */
constexpr juce::int64 maxSettingsFileBytes = 1 << 16;

/** The options of the settings file: application "Brimvatter", folder "Kemlo", suffix
    ".settings", XML, saved by the callers at once. On Linux the folder is ".config/Kemlo" in
    the home folder, where settings belong there. */
juce::PropertiesFile::Options options();

/** Why a settings file may not be opened, in words for the user ("it is not valid UTF-8 text");
    nothing when it may: when it is missing, or a regular file of at most maxBytes of well-formed
    UTF-8 in the XML form we write, declaring no DOCTYPE or entities. Opening a pipe would wait
    for a writer for good, JUCE's parser expands declared entities without limit, JUCE's binary
    forms, which we never write, let a small compressed file inflate to gigabytes, and text that
    is not UTF-8 JUCE reads as other characters (a Latin-1 letter before a blank as a TAB) and
    would write back so. */
juce::String whyNotSafeToRead (const juce::File& file, juce::int64 maxBytes = maxSettingsFileBytes);

/** The settings of one preset bar, opened as juce::ApplicationProperties opens them (the
    user's file, with the all-users file of the same name as its read-only fallback) on the
    first getUserSettings(), but each file only when whyNotSafeToRead finds nothing against it
    and JUCE then reads it whole: a file that is malformed or cut short JUCE reads as holding no
    settings at all, and the next value stored would replace everything in it (an empty file,
    which holds nothing to lose, is read). A user's file that is not read is left alone: there is
    no settings file object, so the defaults apply and nothing is stored. */
class Files
{
public:
    Files() = default;

    /** maxFileBytes: the largest file that is read. */
    void setStorageParameters (const juce::PropertiesFile::Options& newOptions,
                               juce::int64 maxFileBytes = maxSettingsFileBytes);

    /** The user's settings; nullptr when their file may not be read. */
    juce::PropertiesFile* getUserSettings();

    /** The user's file, read or not. */
    juce::File getUserFile() const;

    /** Why the user's file, which exists, was not read, in words for the user; empty when it
        was read or there is none. Opens the files as getUserSettings() does. */
    juce::String whyUserFileNotRead();

    /** Drops the user's settings, read but not to be used, for reason (in words for the
        user): nothing more is read from them, and the file is not written. */
    void refuseUserFile (const juce::String& reason);

private:
    juce::PropertiesFile::Options storage;
    juce::int64 maxBytes = maxSettingsFileBytes;
    bool opened = false;
    std::unique_ptr<juce::PropertiesFile> common, user; // the user's falls back on the common one
    juce::String whyNotRead;

    JUCE_DECLARE_NON_COPYABLE (Files)
};

/** What the user is told of a settings file that was not read: its path and reason, then
    consequence (what is at its defaults, and that nothing is stored in it). */
juce::String notReadNotice (const juce::File& file, const juce::String& reason, const juce::String& consequence);

/** The same for the user's file of files when it exists and was not read; empty otherwise. */
juce::String notReadNotice (Files& files, const juce::String& consequence);

/** True the first time it is asked about file in this process: a settings file that could not
    be read is told once, not again by every editor opened after. Message thread only. */
bool firstTimeTold (const juce::File& file);

/** The platform's default preset folder: ~/Library/Audio/Presets/Kemlo/Brimvatter on macOS,
    "Kemlo/Brimvatter Presets" in the user's documents folder elsewhere. */
juce::File defaultPresetFolder();

/** The Theme of a stored "panelTheme" text: light for exactly "light", constructivist for
    exactly "constructivist", dark for anything else. */
int themeFromText (const juce::String& text);

/** The stored text of a Theme: "dark", "light" or "constructivist" (dark for any other number). */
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
