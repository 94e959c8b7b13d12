// The settings file: where it lives, what the stored texts mean, that opening writes nothing,
// and the folder and theme choices that write it.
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
    EXPECT_EQ (bar->storedTheme(), 2);
    EXPECT_TRUE (bar->storedMotion());
    bar.reset();
    EXPECT_FALSE (home->settingsFile().exists());

    home->writeSettings ({ { "panelTheme", "light" }, { "motion", "0" } });
    const auto before = fileBytes (home->settingsFile());
    const auto modified = home->settingsFile().getLastModificationTime();
    makeBar();
    EXPECT_EQ (bar->storedTheme(), 1);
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
        { nullptr,          2, nullptr, true },
        { "dark",           0, "1",     true },
        { "light",          1, "0",     false },
        { "constructivist", 2, "2",     true },
        { "Light",          0, "yes",   false },
        { "",               0, "",      false },
        { "blue",           0, "-1",    true },
        { " light",         0, " 1",    true },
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

    EXPECT_EQ (UserSettings::storedTheme (nullptr), 2);
    EXPECT_TRUE (UserSettings::storedMotion (nullptr));
    EXPECT_EQ (UserSettings::themeToText (0), "dark");
    EXPECT_EQ (UserSettings::themeToText (1), "light");
    EXPECT_EQ (UserSettings::themeToText (2), "constructivist");
}

TEST_F (PresetBarTest, ThemeAndMotionChoicesPersistAndCallTheEditor)
{
    BrimColours::setTheme (2);
    BrimColours::motion = true;
    std::vector<int> calls;
    bar->onThemeChanged = [&] (int theme) { calls.push_back (theme); };

    pick (906);
    auto stored = storedValues (home->settingsFile());
    EXPECT_EQ (stored.size(), 1);
    EXPECT_EQ (stored["panelTheme"], "light");
    EXPECT_EQ (calls, std::vector<int> { 1 });
    EXPECT_EQ (BrimColours::theme, 2) << "the menu changes no palette; the editor's callback does";

    pick (908);
    EXPECT_FALSE (BrimColours::motion);
    EXPECT_EQ (storedValues (home->settingsFile())["motion"], "0");
    EXPECT_EQ (calls, (std::vector<int> { 1, 2 })) << "motion re-applies the unchanged theme";
    EXPECT_FALSE (entryWithId (openMenu(), 908).ticked);

    pick (905);
    pick (907);
    stored = storedValues (home->settingsFile());
    EXPECT_EQ (stored["panelTheme"], "constructivist");
    EXPECT_EQ (stored["motion"], "0");
    EXPECT_EQ (calls, (std::vector<int> { 1, 2, 0, 2 }));

    // A new bar (a reopened editor) reads the choices back.
    makeBar();
    EXPECT_EQ (bar->storedTheme(), 2);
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
        bool read;
    };

    const Case cases[] = {
        { "JUCE's binary form (never ours)", [&] { writeJuceForm (juce::PropertiesFile::storeAsBinary); }, false },
        // A compressed file of 1 MB can claim 2 GiB of values, all inflated as it opens.
        { "JUCE's compressed form", [&] { writeJuceForm (juce::PropertiesFile::storeAsCompressedBinary); }, false },
        { "declared entities",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES [<!ENTITY t \"light\">]>"
                          "<PROPERTIES><VALUE name=\"panelTheme\" val=\"&t;\"/></PROPERTIES>");
          },
          false },
        // JUCE's parser never gets past an instruction followed by text inside an element.
        { "an instruction inside, then text",
          [&] { writeBytes ("<?xml version=\"1.0\"?><PROPERTIES><?x?>light</PROPERTIES>"); }, false },
        // Every other instruction, and "<?" in a comment, JUCE reads as ever.
        { "a comment holding an instruction",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\"?><PROPERTIES><!-- was <?xml version=\"1.0\"?> -->"
                          "<VALUE name=\"panelTheme\" val=\"light\"/></PROPERTIES>");
          },
          true },
        { "instructions before an element and after the root",
          [&]
          {
              writeBytes ("<?xml version=\"1.0\"?><PROPERTIES><?x?><VALUE name=\"panelTheme\" val=\"light\"/>"
                          "</PROPERTIES><?editor saved-by=\"hand\"?>");
          },
          true },
        { "larger than the limit", [&] { writeBytes (xmlOfSize ((size_t) UserSettings::maxSettingsFileBytes + 1)); },
          false },
        { "at the limit", [&] { writeBytes (xmlOfSize ((size_t) UserSettings::maxSettingsFileBytes)); }, true },
#if JUCE_LINUX || JUCE_MAC
        // Opening it would wait for a writer for good, with the host's window frozen.
        { "a pipe",
          [&]
          {
              file.getParentDirectory().createDirectory();
              ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
          },
          false },
#endif
    };

    for (const auto& c : cases)
    {
        bar.reset();
        file.deleteFile();
        c.make();
        juce::int64 size = 0;
        const auto regular = PresetPaths::isRegularFile (file, size);
        const auto before = regular ? fileBytes (file) : std::string();

        makeBar();
        EXPECT_EQ (UserSettings::isSafeToRead (file), c.read) << c.what;
        EXPECT_EQ (bar->settings.getUserSettings() != nullptr, c.read) << c.what;
        EXPECT_EQ (bar->storedTheme(), c.read ? 1 : 2) << c.what;

        if (c.read)
            continue;

        pick (905); // "Panel: Dark"
        bar.reset();
        EXPECT_EQ (PresetPaths::isRegularFile (file, size), regular) << c.what;
        EXPECT_EQ (regular ? fileBytes (file) : std::string(), before) << c.what;
    }

    EXPECT_TRUE (UserSettings::isSafeToRead (home->home().getChildFile ("missing.settings")));
}
