#pragma once

#include "../editor/presets/UserSettings.h"

/** The Standalone's own settings file, the one JUCE's Standalone keeps: the audio set-up, the
    plug-in's state and the window's place (~/.config/Brimvatter.settings on Linux). It is
    opened under the rules of the plug-in's settings file (UserSettings::Files): a file that is
    not a regular file of a sane size of UTF-8 in the XML form JUCE writes, that JUCE does not
    read whole (cut short, malformed), or that holds a document declaring entities, is not read;
    the Standalone then starts on its defaults, says so in its window and writes nothing over
    it. Message thread only. */
namespace standalonesettings
{
/** A larger file is not read. Most of a file is the plug-in's state as base64, about 8 KB. */
constexpr juce::int64 maxFileBytes = 1 << 20;

/** The options JUCE's Standalone gives its settings. */
inline juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Brimvatter";
    o.filenameSuffix = ".settings";
    o.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    o.folderName = "~/.config";
#else
    o.folderName = "";
#endif
    return o;
}

/** True when a value holds a DOCTYPE or an entity declaration. JUCE reads the audio set-up back
    as an XML document of its own, and its parser runs on without end on some declared entities
    (a value of about a hundred bytes took gigabytes); the documents JUCE writes hold none. */
inline bool holdsDeclarations (juce::PropertySet& set)
{
    for (const auto& value : set.getAllProperties().getAllValues())
        if (value.containsIgnoreCase ("<!DOCTYPE") || value.containsIgnoreCase ("<!ENTITY"))
            return true;

    return false;
}

/** Opens the settings in files and returns the user's, or nullptr when they may not be read. */
inline juce::PropertiesFile* open (UserSettings::Files& files)
{
    files.setStorageParameters (options(), maxFileBytes);
    auto* settings = files.getUserSettings();

    if (settings != nullptr && holdsDeclarations (*settings))
    {
        files.refuseUserFile ("a value in it declares a document type or entities");
        return nullptr;
    }

    if (auto* fallback = settings != nullptr ? settings->getFallbackPropertySet() : nullptr;
        fallback != nullptr && holdsDeclarations (*fallback))
    {
        files.refuseUserFile ("the all-users settings file it falls back on declares a document type or entities");
        return nullptr;
    }

    return settings;
}

/** What the user is told when the file exists and open() did not read it; empty otherwise. */
inline juce::String notReadNotice (UserSettings::Files& files)
{
    return UserSettings::notReadNotice (files,
                                        "The audio set-up, the sound and the window's place are at their defaults, "
                                        "and nothing is stored when the Standalone quits: the file is left as it "
                                        "is until it is mended or removed.");
}
} // namespace standalonesettings
