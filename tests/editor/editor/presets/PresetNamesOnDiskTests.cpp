// The preset bar on names it finds on disk rather than makes itself: folders whose names are
// not UTF-8 (an old preset pack unzipped), a stored preset folder of that kind, folders whose
// names a typed folder text cannot spell, and a preset file naming a parameter twice.
#include "PresetTestHelpers.h"

#include "editor/presets/PresetLibrary.h"

#include <cstdio>
#include <string>

#if JUCE_LINUX
#include <sys/stat.h>
#endif

using namespace editortest;

namespace
{
/** Every menu entry that loads a user preset, as "Sub > Name". */
juce::StringArray userItems (const std::vector<MenuEntry>& entries)
{
    juce::StringArray items, path;

    for (const auto& e : entries)
    {
        path.removeRange (e.depth, path.size());

        if (e.isSubMenu)
            path.add (e.text);
        else if (e.id >= 1000)
            items.add ((path.isEmpty() ? juce::String() : path.joinIntoString (" > ") + " > ") + e.text);
    }

    return items;
}
} // namespace

#if JUCE_LINUX
TEST_F (PresetBarTest, FoldersNamedInAnotherEncodingNeitherCrashNorShow)
{
    // A Latin-1 folder holding a sub-folder made every menu opening and arrow press recurse
    // until the stack ran out; an overlong zero made JUCE's listing write past its buffer.
    writePresetFile ("Pads/Warm.xml");
    writePresetFile ("Top.xml");

    const auto root = home->presetFolder().getFullPathName().toStdString() + "/";

    for (const std::string name : { "caf\xe9", "\xff\xfe", "\xc0\x80 overlong zero", "\x80\x80", "x\xed\xa0\x80" })
    {
        ::mkdir ((root + name).c_str(), 0700);
        ::mkdir ((root + name + "/sub").c_str(), 0700);

        if (auto* f = std::fopen ((root + name + "/sub/Hidden.xml").c_str(), "w"))
            std::fclose (f);
    }

    const auto items = userItems (openMenu());
    EXPECT_EQ (items.joinIntoString (" | "), "Pads > Warm | Top");

    // Right through the user presets and back to the factory programs.
    processor->setCurrentProgram (processor->getNumPrograms() - 1);
    bar->step (+1);
    EXPECT_EQ (processor->presetPath.get(), preset ("Pads/Warm.xml").getFullPathName());
    bar->step (+1);
    EXPECT_EQ (processor->presetPath.get(), preset ("Top.xml").getFullPathName());
    bar->step (+1);
    EXPECT_TRUE (processor->presetPath.get().isEmpty());
    EXPECT_EQ (processor->getCurrentProgram(), 0);
}

TEST_F (PresetBarTest, AStoredPresetFolderNamedInAnotherEncodingGivesTheDefaultFolder)
{
    // The settings file can hold any bytes, as a folder chooser returned them. Below such a
    // name every walk up from a sub-folder would go on for ever.
    const auto above = home->home().getFullPathName().toStdString() + "/caf\xe9";
    const auto folder = above + "/Presets";
    ::mkdir (above.c_str(), 0700);
    ::mkdir (folder.c_str(), 0700);
    ::mkdir ((folder + "/sub").c_str(), 0700);

    if (auto* f = std::fopen ((folder + "/sub/P.xml").c_str(), "w"))
        std::fclose (f);

    const auto settings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"presetFolder\" val=\"" + folder
        + "\"/>\n</PROPERTIES>\n";
    home->settingsFile().getParentDirectory().createDirectory();
    home->settingsFile().replaceWithData (settings.data(), settings.size());

    makeBar();
    EXPECT_EQ (bar->presetFolder, home->presetFolder());
    EXPECT_TRUE (userItems (openMenu()).isEmpty());
}
#endif

#if JUCE_LINUX || JUCE_MAC
TEST_F (PresetBarTest, ResavingKeepsAFolderWhoseNameTheFolderTextCannotSpell)
{
    // "a\b" is one folder here, while a typed "\" separates folders; ":" is cleaned from typed
    // names. Saving with the proposed folder text must not make "a/b" or "Pads_ Dark".
    for (const auto* folderName : { "a\\b", "Pads: Dark", "x\\..\\y" })
    {
        const auto name = juce::String (folderName);
        writePresetFile (name + "/Warm.xml");
        bar->loadFile (preset (name + "/Warm.xml"));

        bar->saveAs();
        const auto proposed = log->questions.back().textOf ("folder");
        log->questions.back().onAnswer ({ "Warmer", proposed });

        EXPECT_TRUE (preset (name + "/Warmer.xml").existsAsFile()) << folderName << " proposed as " << proposed;
        EXPECT_EQ (processor->presetPath.get(), preset (name + "/Warmer.xml").getFullPathName()) << folderName;
        EXPECT_TRUE (log->dialogs.empty()) << folderName;
    }

    juce::StringArray folders;
    for (const auto& entry :
         juce::RangedDirectoryIterator (home->presetFolder(), true, "*", juce::File::findDirectories))
        folders.add (entry.getFile().getRelativePathFrom (home->presetFolder()));
    folders.sort (true);
    EXPECT_EQ (folders.joinIntoString (" | "), "a\\b | Pads: Dark | x\\..\\y");

    // A folder text the user changed is read as typed.
    bar->saveAs();
    log->questions.back().onAnswer ({ "Other", "a/b" });
    EXPECT_TRUE (preset ("a/b/Other.xml").existsAsFile());
}
#endif

TEST_F (PresetBarTest, APresetNamingAParameterTwiceKeepsAnEditThroughSaveAndLoad)
{
    // Two "adsrDecayMax" children, as a hand merge leaves them: the first one counts.
    const auto file = preset ("Merged.xml");
    writePresetFile ("Merged.xml");
    auto text = file.loadFileAsString();
    text = text.replace ("<PARAM id=\"adsrDecayMax\" value=\"1.0\"/>",
                         "<PARAM id=\"adsrDecayMax\" value=\"0.5\"/>\r\n  <PARAM id=\"adsrDecayMax\" value=\"1.5\"/>");
    ASSERT_TRUE (text.contains ("value=\"1.5\""));
    file.replaceWithText (text, false, false, "\r\n");

    bar->loadFile (file);
    EXPECT_NEAR (value (ParamId::adsrDecayMax), 0.5f, 1e-6f);

    setValue (ParamId::adsrDecayMax, 1.8f);
    bar->writePreset (file);
    EXPECT_EQ (file.loadFileAsString().indexOf ("\"adsrDecayMax\""),
               file.loadFileAsString().lastIndexOf ("\"adsrDecayMax\""))
        << "one child";

    setValue (ParamId::adsrDecayMax, 0.2f);
    bar->loadFile (file);
    EXPECT_NEAR (value (ParamId::adsrDecayMax), 1.8f, 1e-3f);
}
