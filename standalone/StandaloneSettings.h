#pragma once

#include "../editor/presets/UserSettings.h"
#include "processor/XmlInstructions.h"

/** The Standalone's own settings file, the one JUCE's Standalone keeps: the audio set-up, the
    plug-in's state and the window's place (~/.config/Brimvatter.settings on Linux). It is
    opened under the rules of the plug-in's settings file (UserSettings::Files): a file that is
    not a regular file of a sane size in the XML form JUCE writes, or that holds a document
    declaring entities, is not read; the Standalone then starts on its defaults and writes
    nothing over it. Message thread only. */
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

/** True when a value holds a DOCTYPE, an entity declaration or, inside an element, an
    instruction followed by text. JUCE reads the audio set-up back as an XML document of its
    own, and its parser runs on without end on some declared entities (a value of about a hundred
    bytes took gigabytes) and loops for ever on that instruction; the documents JUCE writes hold
    neither. */
inline bool holdsDeclarations (juce::PropertySet& set)
{
    for (const auto& value : set.getAllProperties().getAllValues())
        if (value.containsIgnoreCase ("<!DOCTYPE") || value.containsIgnoreCase ("<!ENTITY")
            || xmlinstructions::holdsInstructionBeforeText (value.toRawUTF8()))
            return true;

    return false;
}

/** Opens the settings in files and returns the user's, or nullptr when they may not be read. */
inline juce::PropertiesFile* open (UserSettings::Files& files)
{
    files.setStorageParameters (options(), maxFileBytes);
    auto* settings = files.getUserSettings();

    if (settings == nullptr || holdsDeclarations (*settings))
        return nullptr;

    if (auto* fallback = settings->getFallbackPropertySet(); fallback != nullptr && holdsDeclarations (*fallback))
        return nullptr;

    return settings;
}
} // namespace standalonesettings
