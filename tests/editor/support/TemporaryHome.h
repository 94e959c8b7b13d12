#pragma once

// A home folder of the test's own: HOME names a fresh temporary folder, so that nothing a test
// does (the settings file, the default preset folder, the trash) reaches the user's own files.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

namespace editortest
{
/** HOME (and so the documents folder, the settings folder and the trash) in a fresh temporary
    folder for the object's lifetime; the documents folder is named "Docs" through the desktop's
    user-dirs file, as a user may have it. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const auto* home = std::getenv ("HOME"))
        {
            hadHome = true;
            oldHome = home;
        }

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile (
                         "brimvatter-home-" + juce::String::toHexString (juce::Random().nextInt()), {}, false);
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);

        documents().createDirectory();
        folder.getChildFile (".config/user-dirs.dirs").create();
        folder.getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    }

    ~TemporaryHome()
    {
        if (hadHome)
            ::setenv ("HOME", oldHome.c_str(), 1);
        else
            ::unsetenv ("HOME");

        // Not juce::File::deleteRecursively: a test may leave names that are not UTF-8, and
        // JUCE's directory listing copies some of those past the string it made for them.
        std::error_code ignored;
        std::filesystem::remove_all (std::filesystem::path (folder.getFullPathName().toStdString()), ignored);
    }

    juce::File home() const { return folder; }
    juce::File documents() const { return folder.getChildFile ("Docs"); }
    juce::File presetFolder() const { return documents().getChildFile ("Kemlo/Brimvatter Presets"); }
    juce::File settingsFile() const { return folder.getChildFile (".config/Kemlo/Brimvatter.settings"); }

    /** Writes a settings file holding these keys and values. */
    void writeSettings (std::initializer_list<std::pair<const char*, const char*>> values) const
    {
        juce::XmlElement root ("PROPERTIES");

        for (const auto& [key, value] : values)
        {
            auto* e = root.createNewChildElement ("VALUE");
            e->setAttribute ("name", key);
            e->setAttribute ("val", value);
        }

        settingsFile().getParentDirectory().createDirectory();
        root.writeTo (settingsFile());
    }

private:
    juce::File folder;
    bool hadHome = false;
    std::string oldHome;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

} // namespace editortest
