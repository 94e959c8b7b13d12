#include "UserSettings.h"

#include "PresetPaths.h"
#include "processor/StrictUtf8.h"
#include "ui/look/Theme.h"

#include <cstring>
#include <set>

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

namespace
{
/** A size limit as the user reads it: "64 KB", "1 MB". */
juce::String sizeText (juce::int64 bytes)
{
    if (bytes > 0 && bytes % (1 << 20) == 0)
        return juce::String (bytes >> 20) + " MB";

    if (bytes > 0 && bytes % (1 << 10) == 0)
        return juce::String (bytes >> 10) + " KB";

    return juce::String (bytes) + " bytes";
}

/** The settings of file, or nullptr with why set when they may not be read. */
std::unique_ptr<juce::PropertiesFile> openSettings (const juce::PropertiesFile::Options& options, juce::int64 maxBytes,
                                                    juce::String& why)
{
    const auto file = options.getDefaultFile();
    why = UserSettings::whyNotSafeToRead (file, maxBytes);

    if (why.isNotEmpty())
        return {};

    auto settings = std::make_unique<juce::PropertiesFile> (options);

    // JUCE reads a file it cannot parse, or one whose root is not its own, as holding nothing,
    // and would write the next value stored over all of it. An empty file holds nothing to lose.
    if (! settings->isValidFile() && file.getSize() > 0)
    {
        why = "it is not a well-formed XML settings document";
        return {};
    }

    return settings;
}
} // namespace

juce::String UserSettings::whyNotSafeToRead (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.exists())
        return {}; // JUCE reads nothing then

    juce::int64 size = 0;

    if (! PresetPaths::isRegularFile (file, size))
        return "it is not a regular file";

    if (size > maxBytes)
        return "it is larger than " + sizeText (maxBytes);

    juce::MemoryBlock bytes;
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return "it cannot be opened";

        in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);
    }

    if ((juce::int64) bytes.getSize() > maxBytes)
        return "it is larger than " + sizeText (maxBytes);

    // The magic numbers of JUCE's binary and compressed forms, which it tries first.
    const auto* data = static_cast<const char*> (bytes.getData());

    if (bytes.getSize() >= 4 && (std::memcmp (data, "PROP", 4) == 0 || std::memcmp (data, "CPRP", 4) == 0))
        return "it is not in the XML form settings are kept in";

    if (! StrictUtf8::isValid (data, bytes.getSize()))
        return "it is not valid UTF-8 text";

    const auto text = bytes.toString();

    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return "it declares a document type or entities";

    return {};
}

void UserSettings::Files::setStorageParameters (const juce::PropertiesFile::Options& newOptions,
                                                juce::int64 maxFileBytes)
{
    user.reset();
    common.reset();
    opened = false;
    whyNotRead.clear();
    storage = newOptions;
    maxBytes = maxFileBytes;
}

juce::PropertiesFile* UserSettings::Files::getUserSettings()
{
    if (! opened)
    {
        opened = true;
        auto o = storage;
        juce::String whyNotCommon; // the all-users file is only ever read: passed over in silence

        o.commonToAllUsers = true;
        common = openSettings (o, maxBytes, whyNotCommon);

        o.commonToAllUsers = false;
        user = openSettings (o, maxBytes, whyNotRead);

        if (user != nullptr)
            user->setFallbackPropertySet (common.get());
    }

    return user.get();
}

juce::File UserSettings::Files::getUserFile() const
{
    auto o = storage;
    o.commonToAllUsers = false;
    return o.getDefaultFile();
}

juce::String UserSettings::Files::whyUserFileNotRead()
{
    getUserSettings();
    return whyNotRead;
}

void UserSettings::Files::refuseUserFile (const juce::String& reason)
{
    getUserSettings();

    // Dropped without a write, whatever was stored into it meanwhile.
    if (user != nullptr)
        user->setNeedsToBeSaved (false);

    user.reset();
    whyNotRead = reason;
}

juce::String UserSettings::notReadNotice (const juce::File& file, const juce::String& reason,
                                          const juce::String& consequence)
{
    return "\"" + file.getFullPathName() + "\" could not be read: " + reason + ".\n\n" + consequence;
}

juce::String UserSettings::notReadNotice (Files& files, const juce::String& consequence)
{
    const auto why = files.whyUserFileNotRead();
    return why.isEmpty() ? juce::String() : notReadNotice (files.getUserFile(), why, consequence);
}

bool UserSettings::firstTimeTold (const juce::File& file)
{
    static std::set<juce::String> told;
    return told.insert (file.getFullPathName()).second;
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
