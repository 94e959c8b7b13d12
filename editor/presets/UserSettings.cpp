#include "UserSettings.h"

#include "PresetPaths.h"
#include "processor/XmlInstructions.h"
#include "ui/look/Theme.h"

#include <cstring>

juce::PropertiesFile::Options UserSettings::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Brimvatter";
    o.filenameSuffix = ".settings";
#if JUCE_LINUX || JUCE_BSD
    // JUCE's default would make a visible "Kemlo" folder in the home folder.
    o.folderName = ".config/Kemlo";
#else
    o.folderName = "Kemlo";
#endif
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

bool UserSettings::isSafeToRead (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.exists())
        return true; // JUCE reads nothing then

    juce::int64 size = 0;

    if (! PresetPaths::isRegularFile (file, size) || size > maxBytes)
        return false;

    juce::MemoryBlock bytes;
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return false;

        in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);
    }

    if ((juce::int64) bytes.getSize() > maxBytes)
        return false;

    // The magic numbers of JUCE's binary and compressed forms, which it tries first.
    const auto* data = static_cast<const char*> (bytes.getData());

    if (bytes.getSize() >= 4 && (std::memcmp (data, "PROP", 4) == 0 || std::memcmp (data, "CPRP", 4) == 0))
        return false;

    const auto text = bytes.toString();
    return ! text.containsIgnoreCase ("<!DOCTYPE") && ! text.containsIgnoreCase ("<!ENTITY")
           && ! xmlinstructions::holdsInstructionBeforeText (text.toRawUTF8());
}

void UserSettings::Files::setStorageParameters (const juce::PropertiesFile::Options& newOptions,
                                                juce::int64 maxFileBytes)
{
    user.reset();
    common.reset();
    opened = false;
    storage = newOptions;
    maxBytes = maxFileBytes;
}

juce::PropertiesFile* UserSettings::Files::getUserSettings()
{
    if (! opened)
    {
        opened = true;
        auto o = storage;

        o.commonToAllUsers = true;
        if (isSafeToRead (o.getDefaultFile(), maxBytes))
            common = std::make_unique<juce::PropertiesFile> (o);

        o.commonToAllUsers = false;
        if (isSafeToRead (o.getDefaultFile(), maxBytes))
        {
            user = std::make_unique<juce::PropertiesFile> (o);
            user->setFallbackPropertySet (common.get());
        }
    }

    return user.get();
}

juce::File UserSettings::defaultPresetFolder()
{
#if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile ("Library/Audio/Presets/Kemlo/Brimvatter");
#else
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Kemlo/Brimvatter Presets");
#endif
}

int UserSettings::themeFromText (const juce::String& text)
{
    if (text == "light")
        return Theme::light;

    if (text == "constructivist")
        return Theme::constructivist;

    return Theme::dark;
}

juce::String UserSettings::themeToText (int theme)
{
    switch (theme)
    {
        case Theme::light: return "light";
        case Theme::constructivist: return "constructivist";
        default: return "dark";
    }
}

int UserSettings::storedTheme (juce::PropertiesFile* settings)
{
    return themeFromText (settings != nullptr ? settings->getValue ("panelTheme", "constructivist")
                                              : juce::String ("constructivist"));
}

bool UserSettings::storedMotion (juce::PropertiesFile* settings)
{
    return settings == nullptr || settings->getBoolValue ("motion", true);
}

juce::File UserSettings::presetFolderFromText (const juce::String& stored)
{
    // A path that is relative, starts with "~", is a filesystem root or the home folder itself
    // would spread presets (and their deletions) over places the user never chose.
    const auto folder = PresetPaths::absoluteFile (stored);

    if (PresetPaths::isUsableFolder (folder) && folder.isDirectory())
        return folder;

    return defaultPresetFolder();
}

void UserSettings::store (juce::PropertiesFile* settings, const juce::String& key, const juce::var& value)
{
    if (settings == nullptr)
        return;

    settings->setValue (key, value);
    settings->saveIfNeeded();
}

void UserSettings::remove (juce::PropertiesFile* settings, const juce::String& key)
{
    if (settings == nullptr)
        return;

    settings->removeValue (key);
    settings->saveIfNeeded();
}
