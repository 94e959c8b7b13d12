// The settings file: where it lives, what the stored texts mean, that opening writes nothing,
// and the folder and theme choices that write it.
#include "EditorWindowTestHelpers.h"
#include "PresetTestHelpers.h"

#include "editor/presets/PresetPaths.h"

#if JUCE_LINUX || JUCE_MAC
#include <sys/stat.h>
#endif

using namespace editortest;

namespace
{
/** The keys and values of the settings file as it is on disk. */
juce::StringPairArray storedValues (const juce::File& settingsFile)
{
    juce::StringPairArray values;

    if (auto xml = juce::parseXML (settingsFile))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            values.set (e->getStringAttribute ("name"), e->getStringAttribute ("val"));

    return values;
}

/** The file's bytes as they are, whether or not they are UTF-8. */
std::string bytesOnDisk (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}
} // namespace

TEST_F (PresetBarTest, SettingsFileLivesInTheConfigFolderAndIsOnlyWrittenByAChoice)
{
#if JUCE_LINUX
    EXPECT_EQ (bar->settings.getUserSettings()->getFile(), home->settingsFile());
#endif
    EXPECT_EQ (UserSettings::defaultPresetFolder(), home->presetFolder()) << "the documents folder of user-dirs";
    EXPECT_TRUE (home->presetFolder().isDirectory()) << "the default folder is made";
    EXPECT_EQ (bar->presetFolder, home->presetFolder());

    // Opening an editor reads the theme and the motion switch and writes nothing.
    EXPECT_EQ (bar->storedTheme(), Theme::constructivist);
    EXPECT_TRUE (bar->storedMotion());
    bar.reset();
    EXPECT_FALSE (home->settingsFile().exists());

    home->writeSettings ({ { "panelTheme", "light" }, { "motion", "0" } });
    const auto before = fileBytes (home->settingsFile());
    const auto modified = home->settingsFile().getLastModificationTime();
    makeBar();
    EXPECT_EQ (bar->storedTheme(), Theme::light);
    EXPECT_FALSE (bar->storedMotion());
    bar->showMenu();
    log->menus.back().onResult (0);
    bar.reset();
    EXPECT_EQ (fileBytes (home->settingsFile()), before);
    EXPECT_EQ (home->settingsFile().getLastModificationTime(), modified);
}

TEST_F (PresetBarTest, StoredThemeAndMotionTexts)
{
    struct Case
    {
        const char* theme; // nullptr: no key
        int expectedTheme;
        const char* motion;
        bool expectedMotion;
    };

    // clang-format off
    const Case cases[] = {
        { nullptr,          Theme::constructivist, nullptr, true },
        { "dark",           Theme::dark,           "1",     true },
        { "light",          Theme::light,          "0",     false },
        { "constructivist", Theme::constructivist, "2",     true },
        { "Light",          Theme::dark,           "yes",   false },
        { "",               Theme::dark,           "",      false },
        { "blue",           Theme::dark,           "-1",    true },
        { " light",         Theme::dark,           " 1",    true },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        bar.reset();
        home->settingsFile().deleteFile();

        if (c.theme != nullptr)
            home->writeSettings ({ { "panelTheme", c.theme }, { "motion", c.motion } });

        makeBar();
        EXPECT_EQ (bar->storedTheme(), c.expectedTheme) << (c.theme ? c.theme : "(none)");
        EXPECT_EQ (bar->storedMotion(), c.expectedMotion) << (c.motion ? c.motion : "(none)");
    }

    EXPECT_EQ (UserSettings::storedTheme (nullptr), Theme::constructivist);
    EXPECT_TRUE (UserSettings::storedMotion (nullptr));
    EXPECT_EQ (UserSettings::themeToText (Theme::dark), "dark");
    EXPECT_EQ (UserSettings::themeToText (Theme::light), "light");
    EXPECT_EQ (UserSettings::themeToText (Theme::constructivist), "constructivist");
}

TEST_F (PresetBarTest, ThemeAndMotionChoicesPersistAndCallTheEditor)
{
    useTheme (Theme::constructivist);
    BrimColours::motion = true;
    std::vector<int> calls;
    bar->onThemeChanged = [&] (int theme) { calls.push_back (theme); };

    pick (906);
    auto stored = storedValues (home->settingsFile());
    EXPECT_EQ (stored.size(), 1);
    EXPECT_EQ (stored["panelTheme"], "light");
    EXPECT_EQ (calls, std::vector<int> { Theme::light });
    EXPECT_EQ (shown().theme, Theme::constructivist) << "the menu changes no palette; the editor's callback does";

    pick (908);
    EXPECT_FALSE (BrimColours::motion);
    EXPECT_EQ (storedValues (home->settingsFile())["motion"], "0");
    EXPECT_EQ (calls, (std::vector<int> { Theme::light, Theme::constructivist }))
        << "motion re-applies the unchanged theme";
    EXPECT_FALSE (entryWithId (openMenu(), 908).ticked);

    pick (905);
    pick (907);
    stored = storedValues (home->settingsFile());
    EXPECT_EQ (stored["panelTheme"], "constructivist");
    EXPECT_EQ (stored["motion"], "0");
    EXPECT_EQ (calls, (std::vector<int> { 1, 2, 0, 2 }));

    // A new bar (a reopened editor) reads the choices back.
    makeBar();
    EXPECT_EQ (bar->storedTheme(), Theme::constructivist);
    EXPECT_FALSE (bar->storedMotion());

    bar->onThemeChanged = nullptr;
    pick (906); // no callback set: the choice is still stored
    EXPECT_EQ (storedValues (home->settingsFile())["panelTheme"], "light");
}

TEST_F (PresetBarTest, FolderChoicesAreStoredAndTheDefaultRemovesTheKey)
{
    const auto mine = home->home().getChildFile ("My Presets");
    writeText (mine.getChildFile ("Pads/One.xml"), "x");

    // A chosen preset file selects the folder that holds it.
    pick (903);
    ASSERT_EQ (log->choosers.size(), 1u);
    EXPECT_EQ (log->choosers.back().title, "Choose the preset folder");
    EXPECT_EQ (log->choosers.back().start, bar->presetFolder);
    EXPECT_EQ (log->choosers.back().patterns, "*.xml");
    EXPECT_EQ (log->choosers.back().browserFlags, juce::FileBrowserComponent::openMode
                                                      | juce::FileBrowserComponent::canSelectFiles
                                                      | juce::FileBrowserComponent::canSelectDirectories);
    log->choosers.back().onChosen (mine.getChildFile ("Pads/One.xml"));
    EXPECT_EQ (bar->presetFolder, mine.getChildFile ("Pads"));
    EXPECT_EQ (storedValues (home->settingsFile())["presetFolder"], mine.getChildFile ("Pads").getFullPathName());

    bar->chooseFolder();
    log->choosers.back().onChosen (mine);
    EXPECT_EQ (bar->presetFolder, mine);
    EXPECT_EQ (storedValues (home->settingsFile())["presetFolder"], mine.getFullPathName());

    // Cancelled, or a path that does not exist: nothing changes.
    for (const auto& chosen : { juce::File(), mine.getChildFile ("gone") })
    {
        bar->chooseFolder();
        log->choosers.back().onChosen (chosen);
        EXPECT_EQ (bar->presetFolder, mine);
    }

    // A reopened editor uses the stored folder.
    makeBar();
    EXPECT_EQ (bar->presetFolder, mine);
    EXPECT_TRUE (entryWithId (openMenu(), 904).enabled);

    pick (904);
    EXPECT_EQ (bar->presetFolder, home->presetFolder());
    EXPECT_FALSE (storedValues (home->settingsFile()).containsKey ("presetFolder"));
    EXPECT_FALSE (entryWithId (openMenu(), 904).enabled);

    // A root, the home folder itself, or the default folder chosen by hand: the default, no key.
    for (const auto& chosen : { juce::File ("/"), home->home(), home->presetFolder() })
    {
        bar->setFolder (mine);
        bar->setFolder (chosen);
        EXPECT_EQ (bar->presetFolder, home->presetFolder()) << chosen.getFullPathName();
        EXPECT_FALSE (storedValues (home->settingsFile()).containsKey ("presetFolder")) << chosen.getFullPathName();
    }
}

TEST_F (PresetBarTest, AStoredFolderThatIsGoneOrUnusableFallsBackWithoutRewritingTheFile)
{
    const auto vanished = home->home().getChildFile ("Vanished");
    const auto present = home->home().getChildFile ("Present");
    present.createDirectory();
    home->home().getChildFile ("Tilde").createDirectory();

    struct Case
    {
        juce::String stored;
        juce::File expected;
    };

    const Case cases[] = {
        { vanished.getFullPathName(), home->presetFolder() },
        { present.getFullPathName(), present },
        { "Present", home->presetFolder() }, // relative
        { "~/Tilde", home->presetFolder() }, // JUCE would read it as the home folder's child
        { "/", home->presetFolder() },
        { home->home().getFullPathName(), home->presetFolder() },
        { "", home->presetFolder() },
    };

    for (const auto& c : cases)
    {
        bar.reset();
        home->writeSettings ({ { "presetFolder", c.stored.toRawUTF8() } });
        const auto before = fileBytes (home->settingsFile());

        makeBar();
        EXPECT_EQ (bar->presetFolder, c.expected) << c.stored;
        bar.reset();

        EXPECT_EQ (fileBytes (home->settingsFile()), before) << c.stored;
    }

    EXPECT_FALSE (vanished.exists()) << "a stored folder that is gone is not made again";
}

TEST_F (PresetBarTest, WithoutASettingsFileTheChoicesStillApply)
{
    // A settings folder that cannot be made (a file stands where it should be).
    bar.reset();
    home->home().getChildFile (".config/Kemlo").deleteRecursively();
    writeText (home->home().getChildFile (".config/Kemlo"), "in the way");
    makeBar();

    std::vector<int> calls;
    bar->onThemeChanged = [&] (int theme) { calls.push_back (theme); };
    pick (905);
    EXPECT_EQ (calls, std::vector<int> { 0 });

    const auto mine = home->home().getChildFile ("Mine");
    bar->setFolder (mine);
    EXPECT_EQ (bar->presetFolder, mine);
    EXPECT_TRUE (mine.isDirectory());
    EXPECT_TRUE (log->dialogs.empty());
}

TEST_F (PresetBarTest, ASettingsFileThatIsNotSafeToReadIsNeitherReadNorWritten)
{
    // Each holds the light theme in its own way. One that may not be read gives the defaults
    // and no settings object, so a choice is not stored over it either.
    const auto file = home->settingsFile();

    const auto writeJuceForm = [&file] (juce::PropertiesFile::StorageFormat format)
    {
        auto o = UserSettings::options();
        o.storageFormat = format;
        juce::PropertiesFile settings (o);
        settings.setValue ("panelTheme", "light");
        ASSERT_TRUE (settings.save());
        ASSERT_EQ (settings.getFile(), file);
    };

    const auto xmlOfSize = [] (size_t bytes)
    {
        const std::string head = "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"panelTheme\" val=\"light\"/>";
        const std::string tail = "</PROPERTIES>";
        return head + std::string (bytes - head.size() - tail.size(), ' ') + tail;
    };

    const auto writeBytes = [&file] (const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
    };

    struct Case
    {
        const char* what;
        std::function<void()> make;
        const char* whyNotRead; // "": read
    };

    const Case cases[] = {
        { "JUCE's binary form (never ours)", [&] { writeJuceForm (juce::PropertiesFile::storeAsBinary); },
          "it is not in the XML form settings are kept in" },
        // A compressed file of 1 MB can claim 2 GiB of values, all inflated as it opens.
        { "JUCE's compressed form", [&] { writeJuceForm (juce::PropertiesFile::storeAsCompressedBinary); },
          "it is not in the XML form settings are kept in" },
        { "declared entities",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES [<!ENTITY t \"light\">]>"
                          "<PROPERTIES><VALUE name=\"panelTheme\" val=\"&t;\"/></PROPERTIES>");
          },
          "it declares a document type or entities" },
        // JUCE reads text that is not UTF-8 as other characters (and writes them back so), and
        // a file it cannot parse as holding nothing: the next choice would replace it all.
        { "one Latin-1 letter in a comment",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                          "  <VALUE name=\"panelTheme\" val=\"light\"/>\n"
                          "  <VALUE name=\"presetFolder\" val=\"/home/me/M\xc3\xbcller Presets\"/>\n"
                          "  <!-- copied from the old machine \xe9 -->\n</PROPERTIES>\n");
          },
          "it is not valid UTF-8 text" },
        { "a Latin-1 letter in a value",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"panelTheme\" val=\"light\"/>"
                          "<VALUE name=\"presetFolder\" val=\"/home/me/caf\xe9 x\"/></PROPERTIES>");
          },
          "it is not valid UTF-8 text" },
        { "text ending in a lead byte",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                          "  <VALUE name=\"panelTheme\" val=\"light\"/>\n\xe6");
          },
          "it is not valid UTF-8 text" },
        { "an attribute value ending in a lead byte",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                          "  <VALUE name=\"motion\" val=\"0\"/>\n  <VALUE name=\"panelTheme\" val=\"\xe6");
          },
          "it is not valid UTF-8 text" },
        { "cut short",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"panelTheme\" val=\"light\"/>"
                          "<VALUE name=\"presetFolder\" val=\"/home/me/Pre");
          },
          "it is not a well-formed XML settings document" },
        { "another root element",
          [&]
          { writeBytes ("<?xml version=\"1.0\"?><SETTINGS><VALUE name=\"panelTheme\" val=\"light\"/></SETTINGS>"); },
          "it is not a well-formed XML settings document" },
        // Instructions and "<?" in a comment JUCE reads as any other markup.
        { "an instruction inside, then text",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\"?><PROPERTIES><?x?>text"
                          "<VALUE name=\"panelTheme\" val=\"light\"/></PROPERTIES>");
          },
          "" },
        { "a comment holding an instruction",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\"?><PROPERTIES><!-- was <?xml version=\"1.0\"?> -->"
                          "<VALUE name=\"panelTheme\" val=\"light\"/></PROPERTIES>");
          },
          "" },
        { "instructions before an element and after the root",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\"?><PROPERTIES><?x?><VALUE name=\"panelTheme\" val=\"light\"/>"
                          "</PROPERTIES><?editor saved-by=\"hand\"?>");
          },
          "" },
        { "larger than the limit", [&] { writeBytes (xmlOfSize ((size_t) UserSettings::maxSettingsFileBytes + 1)); },
          "it is larger than 64 KB" },
        { "at the limit", [&] { writeBytes (xmlOfSize ((size_t) UserSettings::maxSettingsFileBytes)); }, "" },
#if JUCE_LINUX || JUCE_MAC
        // Opening it would wait for a writer for good, with the host's window frozen.
        { "a pipe",
          [&]
          {
              file.getParentDirectory().createDirectory();
              ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
          },
          "it is not a regular file" },
#endif
    };

    for (const auto& c : cases)
    {
        bar.reset();
        file.deleteFile();
        c.make();
        juce::int64 size = 0;
        const auto regular = PresetPaths::isRegularFile (file, size);
        const auto before = regular ? bytesOnDisk (file) : std::string();
        const bool read = *c.whyNotRead == 0;

        makeBar();
        EXPECT_EQ (bar->settings.whyUserFileNotRead(), c.whyNotRead) << c.what;
        EXPECT_EQ (bar->settings.getUserSettings() != nullptr, read) << c.what;
        EXPECT_EQ (bar->storedTheme(), read ? Theme::light : Theme::constructivist) << c.what;

        // What the editor tells: the file and why, then that the defaults are in use.
        const auto notice = bar->settingsNotice();
        EXPECT_EQ (notice.upToFirstOccurrenceOf ("\n", false, false),
                   read ? juce::String()
                        : "\"" + file.getFullPathName() + "\" could not be read: " + c.whyNotRead + ".")
            << c.what;

        if (read)
            continue;

        pick (905); // "Panel: Dark"
        pick (908); // motion off
        bar.reset();
        EXPECT_EQ (PresetPaths::isRegularFile (file, size), regular) << c.what;
        EXPECT_EQ (regular ? bytesOnDisk (file) : std::string(), before) << c.what;
    }

    EXPECT_EQ (UserSettings::whyNotSafeToRead (home->home().getChildFile ("missing.settings")), "");

    // An empty file holds nothing to lose: it is read as holding nothing, and a choice is stored.
    bar.reset();
    file.deleteFile();
    ASSERT_TRUE (file.create());
    makeBar();
    EXPECT_EQ (bar->settings.whyUserFileNotRead(), "");
    pick (906); // "Panel: Light"
    bar.reset();
    EXPECT_EQ (storedValues (file)["panelTheme"], "light");
}

using SettingsNotice = EditorWindowTest;

// A settings file that could not be read is told at the editor's first poll, once in the
// process however many editors open after, and stays as it was through the choices made.
TEST_F (SettingsNotice, AFileNotReadIsToldOnceAndLeftAsItWas)
{
    const auto file = UserSettings::options().getDefaultFile();
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                              "  <VALUE name=\"panelTheme\" val=\"light\"/>\n"
                              "  <!-- copied from the old machine \xe9 -->\n</PROPERTIES>\n";
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    auto& editor = open();
    pollOnce (editor);
    ASSERT_EQ (dialogs->dialogs.size(), 1u);
    EXPECT_EQ (dialogs->dialogs.front().title, "Settings not read");
    EXPECT_EQ (dialogs->dialogs.front().message,
               "\"" + file.getFullPathName()
                   + "\" could not be read: it is not valid UTF-8 text.\n\nThe theme, the motion switch and the "
                     "preset folder are at their defaults, and choices made now are not stored: the file is left "
                     "as it is until it is mended or removed.");
    EXPECT_EQ (dialogs->dialogs.front().buttons.joinIntoString ("|"), "OK");
    EXPECT_EQ (editor.getPalette().theme, Theme::constructivist);

    // A choice applies and is not stored.
    editor.getPresetBar().showMenu();
    dialogs->menus.back().onResult (908); // motion off
    EXPECT_FALSE (BrimColours::motion);
    pollOnce (editor);
    EXPECT_EQ (dialogs->dialogs.size(), 1u) << "told once";

    // Another editor of the process (a second instance, or this one opened again) says nothing.
    pollOnce (open());
    EXPECT_TRUE (dialogs->dialogs.empty());
    current.reset();
    EXPECT_EQ (bytesOnDisk (file), bytes);

    // The Standalone hands over its own file's notice: told once as well.
    auto& again = open();
    const auto standaloneFile = file.getSiblingFile ("Standalone.settings");
    again.tellSettingsNotRead (standaloneFile, "\"" + standaloneFile.getFullPathName() + "\" could not be read.");
    again.tellSettingsNotRead (standaloneFile, "\"" + standaloneFile.getFullPathName() + "\" could not be read.");
    ASSERT_EQ (dialogs->dialogs.size(), 1u);
    EXPECT_EQ (dialogs->dialogs.front().title, "Settings not read");
    BrimColours::motion = true;
}
