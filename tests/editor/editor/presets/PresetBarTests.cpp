// The preset bar on a real processor: its menu, the arrows, what the host is told, saving,
// loading and deleting preset files through the dialogs, its drawing and its handlers ending
// after it has gone.
#include "PresetTestHelpers.h"

#include "editor/presets/PresetLibrary.h"
#include "processor/FactoryPresets.h"
#include "ui/look/BrimvatLookAndFeel.h"

#if JUCE_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace editortest;

namespace
{
/** The fixture of the menu: each file holds its own master volume, so a load shows which one
    arrived. */
const char* const fixtureFiles[] = { "A.xml", "b.xml", "Z/c.xml", "pads/d.XML", "pads/deep/e.xml", ".hidden.xml" };

// Each fixture file gets its own master volume, 0.05 apart. Index 0 gives 0.1 and index 5
// (".hidden.xml") gives 0.35, so a volume read back after a load points to exactly one file within
// the 1e-4 tolerance used below.
float volumeOf (int fileIndex) { return 0.1f + 0.05f * (float) fileIndex; }

// Fills the preset folder with every file of fixtureFiles and one non-preset text file. It then
// selects factory program 0, so each test starts with no user preset current and a known factory
// tick.
struct PresetMenuTest : PresetBarTest
{
    void SetUp() override
    {
        PresetBarTest::SetUp();

        for (int i = 0; i < (int) std::size (fixtureFiles); ++i)
        {
            // The volume is set before each write, so the state saved into file i holds
            // volumeOf(i).
            setValue (ParamId::masterVolume, volumeOf (i));
            writePresetFile (fixtureFiles[i]);
        }

        // A .txt file sits beside the presets; the expected menu in MenuLayoutAndTexts has no item
        // for it, and EveryIdLoadsTheFileItShows counts only the six preset files.
        writeText (preset ("notes.txt"), "not a preset");
        // The writes above changed the volume; going back to program 0 gives the start state that
        // the ticks in MenuLayoutAndTexts expect: factory id 1 ticked, no user item ticked.
        processor->setCurrentProgram (0);
    }

    // Maps a loaded file back to its position in fixtureFiles by comparing it with preset() of
    // each name. It returns -1 for any other file, which the caller turns into a hard failure.
    int fixtureIndexOf (const juce::File& f) const
    {
        for (int i = 0; i < (int) std::size (fixtureFiles); ++i)
            if (preset (fixtureFiles[i]) == f)
                return i;

        return -1;
    }
};

// Turns menu entries into their describe() lines, dropping the factory programs unless
// withFactoryItems is set. A factory item is a depth-1 entry whose id lies in 1..number of factory
// presets; command ids (900 up) and user ids (1000 up) never fall in that range.
juce::StringArray describeAll (const std::vector<MenuEntry>& entries, bool withFactoryItems)
{
    juce::StringArray lines;

    for (const auto& e : entries)
        if (withFactoryItems || ! (e.depth == 1 && e.id >= 1 && e.id <= (int) getFactoryPresets().size()))
            lines.add (e.describe());

    return lines;
}
} // namespace

//==============================================================================
TEST_F (PresetMenuTest, MenuLayoutAndTexts)
{
    // These two settings make "Panel: Constructivist" (907) and "Motion" (908) the ticked theme
    // items in the expected list.
    useTheme (Theme::constructivist);
    BrimColours::motion = true;

    // Per the expected list: sub-folders come before files, and names are ordered without regard
    // to case (pads before Z, A before b). The extension is dropped even when written ".XML", a
    // dot-file is kept, and user ids count up from 1000 in the order shown.
    const auto entries = openMenu();

    // clang-format off
    const juce::StringArray expected {
        "[x] Factory >",
        "# User presets",
        "pads >",
        "  deep >",
        "    e =1000",
        "  d =1001",
        "Z >",
        "  c =1002",
        ".hidden =1003",
        "A =1004",
        "b =1005",
        "---",
        "Save As... =900",
        "(off) Delete =901",
        "---",
        "Show Preset Folder =902",
        "Choose Preset Folder... =903",
        "(off) Use Default Folder =904",
        "---",
        "Panel: Dark =905",
        "Panel: Light =906",
        "[x] Panel: Constructivist =907",
        "[x] Motion (animations) =908",
        "---",
        "(off) Brimvatter 1.0.1  /  Kemlo =-2",
    };
    // clang-format on

    EXPECT_EQ (describeAll (entries, false).joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // The factory sub-menu: every program by name, the current one ticked.
    juce::StringArray factory;
    // Collects the factory items in menu order, using the same depth and id test as describeAll.
    for (const auto& e : entries)
        if (e.depth == 1 && e.id >= 1 && e.id <= (int) getFactoryPresets().size())
            factory.add (e.describe());

    // There is one factory item per processor program; if the count differs, the per-index loop
    // below would read past the list.
    ASSERT_EQ (factory.size(), processor->getNumPrograms());

    // Each factory line is the depth-1 indent, a tick for program 0 only (selected in SetUp), the
    // program name, then id = index + 1. For example, program 3 has id 4.
    for (int i = 0; i < processor->getNumPrograms(); ++i)
        EXPECT_EQ (factory[i], "  " + juce::String (i == 0 ? "[x] " : "") + processor->getProgramName (i) + " ="
                                   + juce::String (i + 1));
}

// Picks each user item in turn and checks that the file loaded matches both the position shown in
// the menu and the contents written for it.
TEST_F (PresetMenuTest, EveryIdLoadsTheFileItShows)
{
    const auto entries = openMenu();
    // Holds the names of the sub-menus above the current entry, trimmed to the entry's depth
    // before each use.
    juce::StringArray path; // the sub-menus above the item
    int users = 0;

    for (const auto& e : entries)
    {
        if (e.isSeparator || e.isHeader)
            continue;

        // Trimming to the entry's depth drops sub-menus that have closed. After "  deep >" the
        // path is [pads, deep]; the next entry, "  d" at depth 1, cuts it back to [pads].
        path.removeRange (e.depth, path.size());

        if (e.isSubMenu)
        {
            path.add (e.text);
            continue;
        }

        // Factory programs (1 up) and commands (900 up) are skipped; only user presets, from id
        // 1000, are picked here.
        if (e.id < 1000)
            continue;

        ++users;
        pick (e.id);

        // The processor's presetPath names the file that was loaded.
        const juce::File loaded (processor->presetPath.get());
        const auto shown = path.isEmpty() ? e.text : path.joinIntoString ("/") + "/" + e.text;
        const auto loadedWithoutExtension =
            loaded.getParentDirectory().getChildFile (loaded.getFileNameWithoutExtension());
        // The loaded file's path, without extension and relative to the preset folder, must equal
        // the shown path. For example, id 1000 must load pads/deep/e.xml and show "pads/deep/e".
        EXPECT_EQ (loadedWithoutExtension.getRelativePathFrom (home->presetFolder()), shown) << "id " << e.id;

        const int index = fixtureIndexOf (loaded);
        ASSERT_GE (index, 0) << loaded.getFullPathName();
        // The volume proves the file's contents arrived, not only its path.
        EXPECT_NEAR (value (ParamId::masterVolume), volumeOf (index), 1.0e-4f) << "id " << e.id;
        EXPECT_EQ (bar->display->text, e.text);
    }

    // All six fixture files are reachable, including ".hidden.xml"; notes.txt is not.
    EXPECT_EQ (users, 6);
    EXPECT_TRUE (log->dialogs.empty()) << log->dialogs.front().message;
}

TEST_F (PresetMenuTest, TicksFollowTheCurrentUserPreset)
{
    // Loads a file nested one sub-menu deep, so both the folder and the file are candidates for a
    // tick.
    bar->loadFile (preset ("pads/d.XML"));
    const auto entries = openMenu();

    for (const auto& e : entries)
    {
        // Theme and motion items are skipped: their ticks follow the look setting, not the current
        // preset.
        const bool themeItem = e.id >= 905 && e.id <= 908 && ! e.isSubMenu;
        // The current file and the sub-menu containing it are ticked. Every other entry, including
        // the Factory sub-menu, must be unticked.
        const bool expected = e.text == "pads" || e.text == "d";

        if (! themeItem)
        {
            EXPECT_EQ (e.ticked, expected) << e.describe();
        }
    }

    // The Delete item (901) names the current user preset and is enabled for it.
    const auto del = entryWithId (entries, 901);
    EXPECT_EQ (del.text, "Delete \"d\"");
    EXPECT_TRUE (del.enabled);
}

TEST_F (PresetMenuTest, DeleteIsOnlyOfferedForAPresetFileInsideTheFolder)
{
    const auto outside = home->home().getChildFile ("elsewhere.xml");
    writeText (outside, "x");
    writeText (preset ("notes.xml.txt"), "x");

    struct Case
    {
        juce::String presetPath;
        const char* text;
        bool enabled;
    };

    // Per the table, Delete is enabled only for an absolute path to an existing .xml file inside
    // the folder. The item text drops only the last extension ("notes.xml.txt" gives "notes.xml").
    // A relative or "~" path is never enabled, and an empty path shows plain "Delete".
    const Case cases[] = {
        { preset ("A.xml").getFullPathName(), "Delete \"A\"", true },
        { preset ("gone.xml").getFullPathName(), "Delete \"gone\"", false },
        { outside.getFullPathName(), "Delete \"elsewhere\"", false },
        { preset ("notes.xml.txt").getFullPathName(), "Delete \"notes.xml\"", false },
        { "pads/d.XML", "Delete \"d\"", false }, // relative: never resolved against anything
        { "~/A.xml", "Delete \"A\"", false },
        { "", "Delete", false },
    };

    for (const auto& c : cases)
    {
        // presetPath is set directly, with no load, so only the menu's own checks decide each
        // case.
        processor->presetPath.set (c.presetPath);
        const auto del = entryWithId (openMenu(), 901);
        EXPECT_EQ (del.text, c.text) << c.presetPath;
        EXPECT_EQ (del.enabled, c.enabled) << c.presetPath;

        // deleteCurrent is called in every case; a confirmation dialog may appear only when the
        // item was enabled.
        bar->deleteCurrent();
        EXPECT_EQ (log->dialogs.size(), c.enabled ? 1u : 0u) << c.presetPath;
        // Clearing the log keeps each case's dialog count separate.
        log->dialogs.clear();
    }
}

// With no user files, the menu shows a disabled placeholder (id -1). "Use Default Folder" (904) is
// disabled because the default folder is already the current one.
TEST_F (PresetBarTest, EmptyFolderMenuAndTheFolderItems)
{
    useTheme (Theme::light);
    BrimColours::motion = false;

    auto entries = openMenu();
    auto none = entryWithId (entries, -1);
    EXPECT_EQ (none.text, "(none yet: Save As stores one here)");
    EXPECT_FALSE (none.enabled);
    EXPECT_FALSE (entryWithId (entries, 904).enabled) << "the default folder is in use";
    // The light theme ticks only 906, and motion off leaves 908 unticked.
    EXPECT_TRUE (entryWithId (entries, 906).ticked);
    EXPECT_FALSE (entryWithId (entries, 905).ticked || entryWithId (entries, 907).ticked);
    EXPECT_FALSE (entryWithId (entries, 908).ticked);

    // An empty sub-folder, or one holding only other files, is left out.
    home->presetFolder().getChildFile ("Empty/Deeper").createDirectory();
    writeText (preset ("Text/readme.txt"), "x");
    entries = openMenu();
    // Neither the empty nested folders nor the folder holding only a .txt file produce a sub-menu;
    // Factory is the only sub-menu left.
    for (const auto& e : entries)
        EXPECT_FALSE (e.isSubMenu && e.text != "Factory") << e.describe();

    const auto other = home->home().getChildFile ("Other");
    other.createDirectory();
    // Once another folder is chosen, "Use Default Folder" becomes enabled.
    bar->setFolder (other);
    entries = openMenu();
    EXPECT_TRUE (entryWithId (entries, 904).enabled);

    // "Show Preset Folder" (902) reveals the chosen folder, not the default one.
    pick (902);
    ASSERT_EQ (log->revealed.size(), 1u);
    EXPECT_EQ (log->revealed[0], other);
}

// A folder with no direct presets is still listed when a deeper folder holds one. "Outer" sorts
// before "pads", so x takes the first user id, 1000.
TEST_F (PresetMenuTest, ASubFolderHoldingOnlyAFolderWithPresetsIsListed)
{
    writePresetFile ("Outer/Inner/x.xml");
    const auto lines = describeAll (openMenu(), false);
    const auto at = lines.indexOf ("Outer >");
    ASSERT_GE (at, 0) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[at + 1], "  Inner >");
    EXPECT_EQ (lines[at + 2], "    x =1000");
}

// The ids fall outside every range: 0, the placeholder -1, the version line -2, one past the
// factory programs, 999 between commands and users, 1006 one past the six users, and 5000. Each
// must leave sound and path alone and only refresh the display.
TEST_F (PresetMenuTest, IdsOutsideEveryRangeAndDismissalOnlyRefresh)
{
    const auto before = soundAndPath();

    for (const int id : { 0, -1, -2, (int) getFactoryPresets().size() + 1, 999, 1006, 5000 })
    {
        bar->display->text = "stale";
        pick (id);
        // The display was set to "stale", so equality shows a refresh ran.
        EXPECT_EQ (bar->display->text, processor->getCurrentPresetName()) << id;
        EXPECT_EQ (soundAndPath(), before) << id;
    }

    // No dialog, question or folder chooser is opened for an unknown id.
    EXPECT_TRUE (log->dialogs.empty() && log->questions.empty() && log->choosers.empty());
}

// A menu's ids are resolved against the entries captured when it was shown, not against a fresh
// scan at the moment of the pick.
TEST_F (PresetMenuTest, AMenuAnswersFromItsOwnSnapshot)
{
    bar->showMenu();
    auto& opened = log->menus.back();

    // The folder changes while the menu is open: the ids keep naming what the menu showed.
    preset ("A.xml").deleteFile();
    // After this change a fresh scan would shift the ids: "0 first" is added and A is gone.
    writePresetFile ("0 first.xml");

    opened.onResult (1005); // "b" in the menu as it was shown
    EXPECT_EQ (juce::File (processor->presetPath.get()), preset ("b.xml"));

    // Id 1004 still names A from the snapshot. Because A no longer exists, the load fails with a
    // dialog and the path stays on b.
    opened.onResult (1004); // "A", gone meanwhile
    ASSERT_EQ (log->dialogs.size(), 1u);
    EXPECT_EQ (log->dialogs[0].title, "Preset not loaded");
    EXPECT_EQ (juce::File (processor->presetPath.get()), preset ("b.xml"));
}

//==============================================================================
TEST_F (PresetBarTest, SteppingWrapsThroughFactoryThenUserPresets)
{
    // Stepping runs through every factory program, so the factory list and the processor's program
    // count must agree.
    const int nF = processor->getNumPrograms();
    ASSERT_EQ (nF, (int) getFactoryPresets().size());
    // Per the table, the cycle goes factory 0..nF-1, then user presets in menu order (Pads/C, A,
    // B), then back to factory 0. With no user files, it wraps within the factory programs.
    const auto last = "factory:" + juce::String (nF - 1), beforeLast = "factory:" + juce::String (nF - 2);

    struct Case
    {
        bool withPresets;
        juce::String start; // "factory:N" or a preset path ("rel:" for a relative one)
        int delta;
        juce::String expected;
    };

    // clang-format off
    const Case cases[] = {
        { false, last,               +1, "factory:0" },
        { false, "factory:0",        -1, last },
        { false, "factory:5",        +1, "factory:6" },
        { true,  last,               +1, "Pads/C.xml" },
        { true,  "factory:0",        -1, "B.xml" },
        { true,  "Pads/C.xml",       +1, "A.xml" },
        { true,  "Pads/C.xml",       -1, last },
        { true,  "B.xml",            +1, "factory:0" },
        { true,  "A.xml",            -1, "Pads/C.xml" },
        { true,  "gone.xml",         +1, "Pads/C.xml" },
        { true,  "gone.xml",         -1, beforeLast },
        { true,  "rel:Pads/C.xml",   +1, "Pads/C.xml" },
        { true,  "rel:Pads/C.xml",   -1, beforeLast },
        { false, "gone.xml",         +1, "factory:0" },
        { false, "gone.xml",         -1, beforeLast },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // The folder is rebuilt for each case, so only that case's files exist when it steps.
        home->presetFolder().deleteRecursively();
        home->presetFolder().createDirectory();

        if (c.withPresets)
            for (const auto* name : { "A.xml", "B.xml", "Pads/C.xml" })
                writePresetFile (name);

        // "factory:N" selects program N. "rel:" stores a relative path as written. Anything else
        // becomes an absolute path under the preset folder.
        if (c.start.startsWith ("factory:"))
            processor->setCurrentProgram (c.start.fromFirstOccurrenceOf (":", false, false).getIntValue());
        else if (c.start.startsWith ("rel:"))
            processor->presetPath.set (c.start.fromFirstOccurrenceOf (":", false, false));
        else
            processor->presetPath.set (preset (c.start).getFullPathName());

        bar->step (c.delta);

        const auto what = c.start + " " + (c.delta > 0 ? "next" : "previous");

        // Landing on a factory program means presetPath is empty and the program index matches.
        if (c.expected.startsWith ("factory:"))
        {
            EXPECT_TRUE (processor->presetPath.get().isEmpty()) << what;
            EXPECT_EQ (processor->getCurrentProgram(),
                       c.expected.fromFirstOccurrenceOf (":", false, false).getIntValue())
                << what;
        }
        else
        {
            EXPECT_EQ (processor->presetPath.get(), preset (c.expected).getFullPathName()) << what;
        }

        // After every step the display shows the processor's current preset name, with no dialog
        // raised.
        EXPECT_EQ (bar->display->text, processor->getCurrentPresetName()) << what;
        EXPECT_TRUE (log->dialogs.empty()) << what;
    }
}

TEST_F (PresetMenuTest, OnlyFactoryPicksAndStepsTellTheHost)
{
    // Counts the program-change notices the processor sends to the host while it is alive.
    HostNoticeLog notices (*processor);

    struct Case
    {
        const char* what;
        std::function<void()> act;
        int programChanges;
    };

    // Only landing on a factory program notifies the host. User presets, saving, deleting and
    // theme changes do not.
    const Case cases[] = {
        { "factory pick", [&] { pick (4); }, 1 },
        { "step to a factory program", [&] { bar->step (+1); }, 1 },
        { "user preset pick", [&] { pick (1004); }, 0 },
        { "step to a user preset", [&] { bar->step (+1); }, 0 },
        { "step from the first user preset back",
          [&]
          {
              // Id 1000 is the first user preset (pads/deep/e), so stepping back from it lands on
              // the last factory program.
              pick (1000);
              bar->step (-1);
          },
          1 },
        { "save", [&] { saveAs ("New", ""); }, 0 },
        { "delete",
          [&]
          {
              pick (901);
              // Confirms the Delete dialog so the deletion and the neighbour load really run.
              log->pressFirstButtonOfLastDialog();
          },
          0 },
        { "theme", [&] { pick (906); }, 0 },
    };

    for (const auto& c : cases)
    {
        // Resetting the count per case attributes each notice to one action.
        notices.programChanges = 0;
        c.act();
        EXPECT_EQ (notices.programChanges, c.programChanges) << c.what;
    }

    // Save, delete and theme leave the program where the fifth case put it: the last factory
    // program.
    EXPECT_EQ (processor->getCurrentProgram(), processor->getNumPrograms() - 1);
}

//==============================================================================
TEST_F (PresetBarTest, SavedFilesLandWhereTheNameAndFolderSayAndNowhereElse)
{
    // Per the table, characters not allowed in names become '_' and surrounding spaces are
    // trimmed. An empty name becomes "Preset". Both slash kinds separate folders, ".." parts and
    // empty parts are dropped, and a leading "~", a drive colon or a leading "/" can never lead
    // outside the folder.
    struct Case
    {
        const char* name;
        const char* folder;
        const char* expected;
    };

    // clang-format off
    const Case cases[] = {
        { "  My:Pad?  ", "",             "My_Pad_.xml" },
        { "a/b",         "",             "a_b.xml" },
        { "",            "",             "Preset.xml" },
        { "   ",         "",             "Preset.xml" },
        { "P1",          "Pads\\Dark",   "Pads/Dark/P1.xml" },
        { "P2",          "Pads/Dark",    "Pads/Dark/P2.xml" },
        { "P3",          "../Pads",      "Pads/P3.xml" },
        { "P4",          "a//b",         "a/b/P4.xml" },
        { "P5",          "  x  ",        "x/P5.xml" },
        { "P6",          "~/Desktop",    "_/Desktop/P6.xml" },
        { "~x",          "",             "_x.xml" },
        { "P7",          "/etc",         "etc/P7.xml" },
        { "P8",          "C:\\Windows",  "C_/Windows/P8.xml" },
        { "P9",          "a/../../b",    "a/b/P9.xml" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        log->dialogs.clear();
        const auto expected = preset (c.expected);
        // The empty and all-blank names both map to Preset.xml, so the second of them finds the
        // file already there and must go through the Replace dialog.
        const bool existed = expected.existsAsFile();
        saveAs (c.name, c.folder);

        if (existed)
        {
            ASSERT_EQ (log->dialogs.size(), 1u) << c.name;
            EXPECT_EQ (log->dialogs[0].title, "Replace Preset");
            // The first button is Replace; pressing it runs the pending save.
            log->pressFirstButtonOfLastDialog();
            log->dialogs.clear();
        }

        EXPECT_TRUE (expected.existsAsFile()) << c.name << " in " << c.folder;
        EXPECT_EQ (processor->presetPath.get(), expected.getFullPathName()) << c.name << " in " << c.folder;
        // Apart from the Replace question, a save raises no dialog.
        EXPECT_TRUE (log->dialogs.empty()) << c.name << " in " << c.folder;
    }

    // Every file written anywhere under the temporary home is one of the table's.
    juce::StringArray written;
    // Walks every .xml file under the whole temporary home, recursively. A file written outside
    // the preset folder would appear here with a "../" relative path and break the match.
    for (const auto& entry : juce::RangedDirectoryIterator (home->home(), true, "*.xml"))
        written.add (entry.getFile().getRelativePathFrom (home->presetFolder()));

    written.sort (true);
    juce::StringArray wanted;
    for (const auto& c : cases)
        wanted.addIfNotAlreadyThere (c.expected);
    wanted.sort (true);

    EXPECT_EQ (written.joinIntoString (" | "), wanted.joinIntoString (" | "));
    // The "/etc" case must not have reached the real root folder.
    EXPECT_FALSE (juce::File ("/etc/P7.xml").exists());
}

// The Save dialog is pre-filled from the current state. A factory program gives its name and an
// empty folder. A user file inside the folder gives its name and its folder relative to the preset
// folder. A top-level file or a relative presetPath gives an empty folder.
TEST_F (PresetBarTest, TheSaveDialogIsFilledFromTheCurrentPreset)
{
    processor->setCurrentProgram (3);
    bar->saveAs();
    ASSERT_EQ (log->questions.size(), 1u);
    EXPECT_EQ (log->questions.back().title, "Save Preset");
    EXPECT_EQ (log->questions.back().buttons.joinIntoString ("|"), "Save|Cancel");
    EXPECT_EQ (log->questions.back().textOf ("name"), processor->getProgramName (3));
    EXPECT_EQ (log->questions.back().textOf ("folder"), "");

    writePresetFile ("Pads/Dark/Warm.xml");
    processor->presetPath.set (preset ("Pads/Dark/Warm.xml").getFullPathName());
    bar->saveAs();
    EXPECT_EQ (log->questions.back().textOf ("name"), "Warm");
    EXPECT_EQ (log->questions.back().textOf ("folder"), "Pads/Dark");

    writePresetFile ("Top.xml");
    processor->presetPath.set (preset ("Top.xml").getFullPathName());
    bar->saveAs();
    EXPECT_EQ (log->questions.back().textOf ("name"), "Top");
    EXPECT_EQ (log->questions.back().textOf ("folder"), "");

    processor->presetPath.set ("Pads/Dark/Rel.xml"); // relative: no folder is made up from it
    bar->saveAs();
    EXPECT_EQ (log->questions.back().textOf ("name"), "Rel");
    EXPECT_EQ (log->questions.back().textOf ("folder"), "");

    // The click is handled through a posted message, so the queue must be delivered before the
    // fifth question is counted.
    bar->saveButton.triggerClick();
    deliverPostedMessages();
    EXPECT_EQ (log->questions.size(), 5u) << "the Save button opens the dialog";
}

TEST_F (PresetBarTest, AnExistingFileIsReplacedOnlyAfterAsking)
{
    writeText (preset ("Pads/Same.xml"), "the old file");
    processor->setCurrentProgram (2);

    // The target already exists, so the save only asks and waits for an answer.
    saveAs ("Same", "Pads");
    ASSERT_EQ (log->dialogs.size(), 1u);
    EXPECT_EQ (log->dialogs[0].title, "Replace Preset");
    EXPECT_EQ (log->dialogs[0].message, "\"Same\" already exists. Replace it?");
    EXPECT_EQ (log->dialogs[0].buttons.joinIntoString ("|"), "Replace|Cancel");

    // Cancel: the action never runs.
    EXPECT_EQ (preset ("Pads/Same.xml").loadFileAsString(), "the old file");
    // Program 2 was selected with no file, so an empty path shows nothing was saved before the
    // answer.
    EXPECT_TRUE (processor->presetPath.get().isEmpty());

    // Pressing Replace writes the file, makes it the current preset and names the display after
    // it.
    log->pressFirstButtonOfLastDialog();
    EXPECT_TRUE (preset ("Pads/Same.xml").loadFileAsString().startsWith ("<?xml"));
    EXPECT_EQ (processor->presetPath.get(), preset ("Pads/Same.xml").getFullPathName());
    EXPECT_EQ (bar->display->text, "Same");

    // A folder of the target's name is no file to replace: writing fails and says so.
    preset ("Dir.xml").createDirectory();
    // A directory named like the target is not offered for replacement; the write itself fails
    // with an OK-only error.
    saveAs ("Dir", "");
    ASSERT_EQ (log->dialogs.size(), 2u);
    EXPECT_EQ (log->dialogs[1].title, "Preset not saved");
    EXPECT_EQ (log->dialogs[1].message, "Could not write " + preset ("Dir.xml").getFullPathName());
    EXPECT_EQ (log->dialogs[1].buttons.joinIntoString ("|"), "OK");
}

TEST_F (PresetBarTest, TheWrittenFileHoldsThePresetStateOnly)
{
    // These settings belong to the session, not to the sound, so none of them may appear in the
    // file.
    processor->uiWidth = 1400;
    processor->simpleView = true;
    processor->wavPath.set ("/audio/loop.wav");
    processor->setCurrentProgram (7);
    setValue (ParamId::fmPitch, 1234.5f);

    saveAs ("Bytes", "");
    const auto bytes = fileBytes (preset ("Bytes.xml"));
    // The file must equal, byte for byte, PresetLibrary's rendering of the processor's
    // preset-state XML.
    const auto expected = PresetLibrary::presetFileBytes (*processor->createPresetState().createXml());

    EXPECT_EQ (bytes, expected.toString().toStdString());
    // The file starts with the UTF-8 declaration, a blank line with CRLF endings, then the root
    // element with genOrder as its first attribute.
    EXPECT_EQ (bytes.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BrimvatState genOrder=", 0), 0u);

    // Searching for " name=" with a leading space matches attribute names only, not text that
    // merely contains the word.
    for (const auto* name : { "uiWidth", "presetPath", "simpleView", "wavPath", "currentProgram" })
        EXPECT_EQ (bytes.find (std::string (" ") + name + "="), std::string::npos) << name;

    // Loading it back into a fresh processor gives the same document.
    BrimvatAudioProcessor other;
    // A second bar on a fresh processor, sharing the same log, loads the file; matching XML shows
    // a full round trip.
    RecordingDialogPresenter otherDialogs (log);
    PresetBar otherBar (other, otherDialogs);
    otherBar.loadFile (preset ("Bytes.xml"));
    EXPECT_EQ (other.createPresetState().createXml()->toString(),
               processor->createPresetState().createXml()->toString());
}

#if JUCE_LINUX || JUCE_MAC
// The link "out" inside the preset folder points to a folder outside it.
TEST_F (PresetBarTest, NoSaveGoesThroughALinkOutOfTheFolder)
{
    const auto outside = home->home().getChildFile ("outside");
    outside.createDirectory();
    ASSERT_TRUE (outside.createSymbolicLink (preset ("out"), true));

    // Saving through the link fails. Nothing, not even the "deeper" folder, is created outside,
    // and the path stays empty.
    saveAs ("X", "out/deeper");
    ASSERT_EQ (log->dialogs.size(), 1u);
    EXPECT_EQ (log->dialogs[0].title, "Preset not saved");
    EXPECT_EQ (log->dialogs[0].message, "Could not write " + preset ("out/deeper/X.xml").getFullPathName());
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (processor->presetPath.get().isEmpty());

    // Writing directly to a file outside the folder is refused too, with a second dialog.
    bar->writePreset (outside.getChildFile ("Direct.xml"));
    EXPECT_FALSE (outside.getChildFile ("Direct.xml").exists());
    EXPECT_EQ (log->dialogs.size(), 2u);
}
#endif

#if JUCE_LINUX
TEST_F (PresetBarTest, AWriteErrorLeavesTheExistingFileAndThePath)
{
    writeText (preset ("Keep.xml"), "the old preset");
    processor->presetPath.set (preset ("Keep.xml").getFullPathName());

    // Keep.xml exists, so this only raises the Replace question; the write happens when it is
    // answered below.
    saveAs ("Keep", "");
    ASSERT_EQ (log->dialogs.size(), 1u);

    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it makes
    // the write return an error instead.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit oldLimit {};
    ::getrlimit (RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    small.rlim_cur = 1024; // a preset takes several kilobytes: the disk is "full" halfway
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);

    // Replace runs under the 1024-byte limit, so the write fails partway through.
    log->pressFirstButtonOfLastDialog();

    ::setrlimit (RLIMIT_FSIZE, &oldLimit);
    // Both the limit and the signal handler are restored before any assertion, so a failure cannot
    // leave them in place for later tests.
    std::signal (SIGXFSZ, oldHandler);

    ASSERT_EQ (log->dialogs.size(), 2u);
    EXPECT_EQ (log->dialogs[1].title, "Preset not saved");
    EXPECT_EQ (log->dialogs[1].message, "Could not write " + preset ("Keep.xml").getFullPathName());
    EXPECT_EQ (preset ("Keep.xml").loadFileAsString(), "the old preset");
    EXPECT_EQ (processor->presetPath.get(), preset ("Keep.xml").getFullPathName());
    // Only Keep.xml remains in the folder, with its old text; the failed write leaves no other
    // file behind.
    EXPECT_EQ (home->presetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
#endif

//==============================================================================
TEST_F (PresetBarTest, LoadingSetsMissingParametersToDefaultsAndMakesValuesLegal)
{
    // Each value is set away from its default, so a default after loading proves the file's entry
    // was ignored.
    setValue (ParamId::fmPitch, 2000.0f);
    setValue (ParamId::masterVolume, 0.3f);
    setValue (ParamId::tuneAmount, 0.2f);
    setValue (ParamId::echoDrive, 0.9f);

    writeText (preset ("Odd.xml"), "<brimvatstate genOrder=\"4,3,2,1,0\">"
                                   "<PARAM id=\"FMPITCH\" value=\"100\"/>"
                                   "<PARAM id=\"masterVolume\" value=\"1e30\"/>"
                                   "<PARAM id=\"tuneAmount\" value=\"nan\"/>"
                                   "<PARAM id=\"pitchMode\" value=\"0\"/>"
                                   "<VALUE id=\"echoDrive\" value=\"0.1\"/>"
                                   "</brimvatstate>");

    bar->loadFile (preset ("Odd.xml"));

    EXPECT_TRUE (log->dialogs.empty());
    // A lowercase root is still accepted (no dialog), but parameter ids must match exactly;
    // FMPITCH is treated as missing.
    EXPECT_FLOAT_EQ (value (ParamId::fmPitch), 660.0f) << "a wrong-case id does not count: missing, so default";
    EXPECT_FLOAT_EQ (value (ParamId::masterVolume), 1.0f) << "limited to the range";
    EXPECT_FLOAT_EQ (value (ParamId::tuneAmount), 1.0f) << "not a number: the default";
    auto* echoDrive = dynamic_cast<juce::RangedAudioParameter*> (processor->apvts.getParameter (ParamId::echoDrive));
    // getDefaultValue is normalised, so convertFrom0to1 gives the default in the parameter's own
    // units.
    EXPECT_FLOAT_EQ (value (ParamId::echoDrive), echoDrive->convertFrom0to1 (echoDrive->getDefaultValue()))
        << "only PARAM children count";
    // The genOrder attribute is read into requestedGenOrder, here the packed value this test
    // expects for "4,3,2,1,0".
    EXPECT_EQ (processor->requestedGenOrder.load(), 0x29C);
    EXPECT_EQ (processor->presetPath.get(), preset ("Odd.xml").getFullPathName());
    EXPECT_EQ (bar->display->text, "Odd");
}

TEST_F (PresetBarTest, AFileThatDoesNotLoadSaysWhyAndChangesNothing)
{
    writePresetFile ("Good.xml");
    const auto good = preset ("Good.xml").loadFileAsString();

    // A valid file padded with maxPresetFileBytes spaces before its closing tag: well-formed but
    // over the size limit, and so rejected.
    juce::String big = good.upToLastOccurrenceOf ("</BrimvatState>", false, false);
    big << juce::String::repeatedString (" ", (int) PresetLibrary::maxPresetFileBytes) << "</BrimvatState>";

    const auto notOurs = "is not a Brimvatter preset.";
    const auto damaged = "is damaged or incomplete.";

    struct Case
    {
        const char* fileName;
        std::string content; // not written for "missing"
        const char* reason;
    };

    // clang-format off
    const Case cases[] = {
        { "missing.xml",   {},                                                "no longer exists." },
        { "empty.xml",     "",                                                notOurs },
        { "text.xml",      "Warm pad, slow attack",                           notOurs },
        { "other.xml",     "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"a\" val=\"b\"/></PROPERTIES>", notOurs },
        { "doctype.xml",   "<?xml version=\"1.0\"?><!DOCTYPE BrimvatState SYSTEM \"file:///etc/passwd\"><BrimvatState/>",
                           notOurs },
        { "big.xml",       big.toStdString(),                                 notOurs },
        { "root.xml",      "<BrimvatStateOfTheArt/>",                         notOurs },
        { "cut.xml",       good.substring (0, good.length() - 40).toStdString(), damaged },
        { "cut early.xml", good.substring (0, 20).toStdString(),              damaged },
        { "cut in the root name.xml", good.substring (0, good.indexOf ("<BrimvatState") + 5).toStdString(), damaged },
        { "hand edited.xml", "<!-- mine -->\n<brimvatstate genOrder=\"0,1,2,3,4\"><PARAM id=\"a\" value=\"1\" value=\"2\"/>"
                             "</brimvatstate>", damaged },
        { "bad bytes.xml", "<BrimvatState genOrder=\"\xff\xfe\"/>",           damaged },
    };
    // clang-format on

    setValue (ParamId::fmPitch, 1500.0f);
    // The Good preset is current before every case, so each failure can be checked against an
    // unchanged sound and path.
    processor->presetPath.set (preset ("Good.xml").getFullPathName());
    const auto before = soundAndPath();

    for (const auto& c : cases)
    {
        // JUCE deletes a file given no bytes: an empty one is made apart.
        if (juce::String (c.fileName) != "missing.xml")
            ASSERT_TRUE (c.content.empty() ? preset (c.fileName).create().wasOk()
                                           : preset (c.fileName).replaceWithData (c.content.data(), c.content.size()))
                << c.fileName;

        // Each case must raise exactly one dialog of its own.
        log->dialogs.clear();
        // Marking the display lets the last check prove the bar refreshed even though the load
        // failed.
        bar->display->text = "stale";
        bar->loadFile (preset (c.fileName));

        ASSERT_EQ (log->dialogs.size(), 1u) << c.fileName;
        EXPECT_EQ (log->dialogs[0].title, "Preset not loaded") << c.fileName;
        // Per the table, a DOCTYPE, an oversized file and a wrong root name count as "not a
        // preset". Truncation, a duplicated attribute and invalid UTF-8 count as "damaged".
        EXPECT_EQ (log->dialogs[0].message, "\"" + juce::String (c.fileName) + "\" " + c.reason);
        EXPECT_EQ (log->dialogs[0].buttons.joinIntoString ("|"), "OK");
        // The error dialog carries no action; its only button is OK.
        EXPECT_FALSE (log->dialogs[0].action);
        EXPECT_EQ (soundAndPath(), before) << c.fileName;
        EXPECT_EQ (bar->display->text, "Good") << "the bar refreshes after a failure too";
    }
}

//==============================================================================
TEST_F (PresetBarTest, DeletingLoadsTheNeighbour)
{
    // After a delete, the neighbour is loaded: the next file in menu order, or the previous one at
    // the end. When no file is left, the current factory program is applied again.
    struct Case
    {
        juce::StringArray files;
        const char* deleted;
        const char* expected; // "" for the factory program
    };

    const Case cases[] = {
        { { "a.xml", "b.xml", "c.xml" }, "b.xml", "c.xml" },
        { { "a.xml", "b.xml", "c.xml" }, "c.xml", "b.xml" },
        { { "a.xml", "b.xml", "c.xml" }, "a.xml", "b.xml" },
        { { "Sub/x.xml", "only.xml" }, "Sub/x.xml", "only.xml" },
        { { "only.xml" }, "only.xml", "" },
    };

    for (const auto& c : cases)
    {
        home->presetFolder().deleteRecursively();
        home->presetFolder().createDirectory();
        // Program 6 is selected before the files are written, so every file carries its state
        // apart from the volume set below.
        processor->setCurrentProgram (6);

        for (const auto& f : c.files)
        {
            // Volumes follow list order: a.xml gets 0.1, b.xml 0.2, c.xml 0.3.
            setValue (ParamId::masterVolume, 0.1f + 0.1f * (float) c.files.indexOf (f));
            writePresetFile (f);
        }

        bar->loadFile (preset (c.deleted));
        // The unsaved edit shows that the neighbour's stored volume is applied afterwards, not the
        // edited one.
        setValue (ParamId::masterVolume, 0.95f); // an edit after loading
        log->dialogs.clear();
        pick (901);

        ASSERT_EQ (log->dialogs.size(), 1u) << c.deleted;
        EXPECT_EQ (log->dialogs[0].title, "Delete Preset");
        EXPECT_EQ (log->dialogs[0].message,
                   "Move \"" + preset (c.deleted).getFileNameWithoutExtension() + "\" to the Trash?");
        EXPECT_EQ (log->dialogs[0].buttons.joinIntoString ("|"), "Delete|Cancel");
        log->pressFirstButtonOfLastDialog();

        EXPECT_FALSE (preset (c.deleted).exists()) << c.deleted;
        // The file must have moved into the trash folder under the test's home, not been removed.
        EXPECT_TRUE (home->home()
                         .getChildFile (".local/share/Trash/files")
                         .getChildFile (preset (c.deleted).getFileName())
                         .existsAsFile())
            << c.deleted;

        if (juce::String (c.expected).isEmpty())
        {
            EXPECT_TRUE (processor->presetPath.get().isEmpty());
            EXPECT_EQ (processor->getCurrentProgram(), 6);
            // With no file left, the state returns to program 6's own volume, which this test
            // expects to be 0.8.
            EXPECT_FLOAT_EQ (value (ParamId::masterVolume), 0.8f) << "the factory program is applied again";
        }
        else
        {
            EXPECT_EQ (processor->presetPath.get(), preset (c.expected).getFullPathName()) << c.deleted;
            EXPECT_NEAR (value (ParamId::masterVolume), 0.1f + 0.1f * (float) c.files.indexOf (c.expected), 1.0e-4f);
        }

        EXPECT_EQ (bar->display->text, processor->getCurrentPresetName());
        // Emptying the trash keeps a later case's file of the same name from meeting an earlier
        // copy.
        home->home().getChildFile (".local/share/Trash").deleteRecursively();
    }
}

TEST_F (PresetBarTest, AFailedMoveToTheTrashIsReported)
{
    writePresetFile ("a.xml");
    writePresetFile ("b.xml");
    bar->loadFile (preset ("a.xml"));

    // A plain file where the trash folder belongs makes the move fail.
    writeText (home->home().getChildFile (".local/share/Trash"), "a file where the trash should be");
    const auto before = soundAndPath();

    pick (901);
    log->pressFirstButtonOfLastDialog();

    ASSERT_EQ (log->dialogs.size(), 2u);
    EXPECT_EQ (log->dialogs[1].title, "Preset not deleted");
    EXPECT_EQ (log->dialogs[1].message, "Could not move " + preset ("a.xml").getFullPathName() + " to the Trash.");
    EXPECT_TRUE (preset ("a.xml").existsAsFile());
    // After the failed move, the preset file, the sound and the path are all unchanged.
    EXPECT_EQ (soundAndPath(), before);
}

//==============================================================================
TEST_F (PresetBarTest, LayoutAtTheEditorsSize)
{
    // At the default width: Save 48, a gap of 6, Previous 20, a gap of 3, the display 192, a gap
    // of 3, Next 20, ending at x = 292.
    EXPECT_EQ (bar->saveButton.getBounds(), juce::Rectangle<int> (0, 0, 48, 26));
    EXPECT_EQ (bar->prevButton->getBounds(), juce::Rectangle<int> (54, 0, 20, 26));
    EXPECT_EQ (bar->display->getBounds(), juce::Rectangle<int> (77, 0, 192, 26));
    EXPECT_EQ (bar->nextButton->getBounds(), juce::Rectangle<int> (272, 0, 20, 26));

    EXPECT_EQ (bar->prevButton->getName(), "Previous preset");
    EXPECT_EQ (bar->nextButton->getButtonText(), "Next preset");
    EXPECT_EQ (bar->saveButton.getTooltip(), "Save the current sound as a user preset");
    EXPECT_EQ (bar->prevButton->getTooltip(), "Previous preset (factory, then user presets)");
    EXPECT_EQ (bar->nextButton->getTooltip(), "Next preset");
    EXPECT_EQ (bar->display->getTooltip(),
               "Presets: factory sounds and your preset folder (sub-folders are categories)");

    // Each piece takes at most what is left.
    bar->setSize (60, 26);
    // At width 60, Save keeps its 48 and the 6-pixel gap; Previous gets the remaining 6, and the
    // display and Next get nothing.
    EXPECT_EQ (bar->saveButton.getBounds(), juce::Rectangle<int> (0, 0, 48, 26));
    EXPECT_EQ (bar->prevButton->getBounds(), juce::Rectangle<int> (54, 0, 6, 26));
    EXPECT_EQ (bar->nextButton->getWidth(), 0);
    EXPECT_EQ (bar->display->getWidth(), 0);
}

TEST_F (PresetBarTest, ThePressOnTheNameOpensTheMenuAndTheArrowsStep)
{
    // A left press and a right press both open the menu, anchored to the display.
    for (const auto mods : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier })
    {
        const auto before = log->menus.size();
        bar->display->mouseDown (mouseEventAt (*bar->display, { 20.0f, 10.0f }, juce::ModifierKeys (mods)));
        ASSERT_EQ (log->menus.size(), before + 1);
        EXPECT_EQ (log->menus.back().target, bar->display.get());
    }

    processor->setCurrentProgram (0);
    bar->nextButton->triggerClick();
    // Button clicks arrive through posted messages and must be delivered before the program is
    // checked.
    deliverPostedMessages();
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    bar->prevButton->triggerClick();
    bar->prevButton->triggerClick();
    deliverPostedMessages();
    // This fixture holds no user files, so two steps back from program 1 pass 0 and wrap to the
    // last factory program.
    EXPECT_EQ (processor->getCurrentProgram(), processor->getNumPrograms() - 1);
    EXPECT_EQ (bar->display->text, processor->getProgramName (processor->getNumPrograms() - 1));
}

TEST_F (PresetBarTest, RefreshShowsTheProcessorsCurrentName)
{
    processor->setCurrentProgram (2);
    bar->refresh();
    EXPECT_EQ (bar->display->text, processor->getProgramName (2));

    // With a path set, the display shows the file name without extension, even though no such file
    // exists.
    processor->presetPath.set ("/somewhere/Named.xml");
    bar->refresh();
    EXPECT_EQ (bar->display->text, "Named");
}

// Each theme is drawn and specific pixels are checked: the display's menu marker and both arrows
// in the text colour.
TEST_F (PresetBarTest, DrawingInEachLook)
{
    BrimvatLookAndFeel lf;
    bar->setLookAndFeel (&lf);
    bar->display->text = "Glass Bells";

    for (const int theme : Theme::all)
    {
        useTheme (theme);
        lf.setTheme (theme);
        const auto image = renderComponent (*bar);
        writePictureIfAsked (image, "preset-bar-theme" + juce::String (theme));

        if (theme == Theme::constructivist)
        {
            // The select box's red block at the display's right end; the arrows in the text colour.
            EXPECT_TRUE (pixelIs (image, 77 + 192 - 9, 20, BrimColours::posterRed)) << theme;
            EXPECT_TRUE (pixelIs (image, 54 + 9, 13, shown().textPrimary)) << "previous arrow";
            EXPECT_TRUE (pixelIs (image, 272 + 10, 13, shown().textPrimary)) << "next arrow";
        }
        else
        {
            // The menu triangle at (180.5, 13) of the display; the arrows on their key caps.
            EXPECT_TRUE (pixelIs (image, 77 + 180, 12, shown().textPrimary)) << theme;
            EXPECT_TRUE (pixelIs (image, 54 + 8, 13, shown().textPrimary)) << "previous arrow " << theme;
            EXPECT_TRUE (pixelIs (image, 272 + 11, 13, shown().textPrimary)) << "next arrow " << theme;
        }

        // Some of the name is drawn in the text colour inside its box.
        int textPixels = 0;
        // Counts pixels exactly equal to the text colour in the display's left part, x 87..196 and
        // y 4..21; more than 20 shows glyphs were drawn there.
        for (int y = 4; y < 22; ++y)
            for (int x = 77 + 10; x < 77 + 120; ++x)
                if (rawPixel (image, x, y).getNativeARGB() == shown().textPrimary.getPixelARGB().getNativeARGB())
                    ++textPixels;

        EXPECT_GT (textPixels, 20) << theme;
    }

    // The look and feel is detached before lf goes out of scope.
    bar->setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (PresetMenuTest, HandlersThatEndAfterTheBarHasGoneDoNothing)
{
    // Opens one of each pending request, then destroys the bar while all of them are still
    // waiting.
    bar->showMenu();
    bar->saveAs();
    bar->loadFile (preset ("A.xml"));
    bar->deleteCurrent();
    bar->chooseFolder();
    // The load succeeded, so the single dialog is the Delete confirmation; saveAs and chooseFolder
    // go to the question and chooser logs.
    ASSERT_EQ (log->menus.size(), 1u);
    ASSERT_EQ (log->dialogs.size(), 1u);

    const auto before = soundAndPath();
    bar.reset();

    // Every stored callback fires after the bar is gone; sound, path and files must not change.
    log->menus[0].onResult (1005);
    log->menus[0].onResult (3);
    log->questions[0].onAnswer ({ "Late", "" });
    log->dialogs[0].action();
    log->choosers[0].onChosen (home->home());

    EXPECT_EQ (soundAndPath(), before);
    EXPECT_TRUE (preset ("A.xml").existsAsFile());
    EXPECT_FALSE (preset ("Late.xml").exists());
}

//==============================================================================
// The presenter of the editor, with real windows on the host, which is on screen as an editor
// is: a dialog takes the keyboard focus.
struct WindowPresenterTest : PresetBarTest
{
    // Uses real alert windows inside the host, which is placed on the desktop so a dialog can take
    // the keyboard focus.
    void SetUp() override
    {
        // X errors are silenced before the base setup, which may already touch the display.
        ignoreXErrors();
        PresetBarTest::SetUp();
        showOnDesktop (host);
        makeBar (std::make_unique<WindowDialogPresenter> (host));
    }

    // Returns the first AlertWindow among the host's children, or nullptr when no dialog is open.
    juce::AlertWindow* openDialog() const
    {
        for (auto* child : host.getChildren())
            if (auto* w = dynamic_cast<juce::AlertWindow*> (child))
                return w;

        return nullptr;
    }

    juce::StringArray buttonsOf (juce::AlertWindow& w) const
    {
        juce::StringArray names;
        for (int i = 0; i < w.getNumButtons(); ++i)
            names.add (w.getButton (i)->getButtonText());
        return names;
    }
};

TEST_F (WindowPresenterTest, SaveDialogAsksForANameAndAFolderAndSaves)
{
    writePresetFile ("Pads/Warm.xml");
    bar->loadFile (preset ("Pads/Warm.xml"));
    bar->saveAs();

    auto* w = openDialog();
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getName(), "Save Preset");
    EXPECT_EQ (buttonsOf (*w).joinIntoString ("|"), "Save|Cancel");
    EXPECT_EQ (w->getTextEditorContents ("name"), "Warm");
    EXPECT_EQ (w->getTextEditorContents ("folder"), "Pads");
    // The test expects the dialog centred at (600, 400) and modal.
    EXPECT_EQ (w->getBounds().getCentre(), juce::Point<int> (600, 400));
    EXPECT_TRUE (w->isCurrentlyModal());

    w->getTextEditor ("name")->setText ("Warmer");
    w->getButton (0)->triggerClick();
    // The Save click is handled through a posted message, so the queue is delivered before the
    // file is checked.
    deliverPostedMessages();

    EXPECT_TRUE (preset ("Pads/Warmer.xml").existsAsFile());
    EXPECT_EQ (processor->presetPath.get(), preset ("Pads/Warmer.xml").getFullPathName());
    EXPECT_EQ (openDialog(), nullptr) << "the dialog is gone once it ended";

    // Saving over it asks first; Cancel leaves the file.
    const auto bytes = fileBytes (preset ("Pads/Warmer.xml"));
    setValue (ParamId::fmPitch, 100.0f);
    bar->saveAs();
    // Saving again under "Warmer" finds the file and opens the Replace dialog.
    openDialog()->getButton (0)->triggerClick();
    deliverPostedMessages();

    w = openDialog();
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getName(), "Replace Preset");
    EXPECT_EQ (buttonsOf (*w).joinIntoString ("|"), "Replace|Cancel");
    // Button 1 is Cancel; the file keeps its earlier bytes despite the new fmPitch.
    w->getButton (1)->triggerClick();
    deliverPostedMessages();
    EXPECT_EQ (fileBytes (preset ("Pads/Warmer.xml")), bytes);
    EXPECT_EQ (openDialog(), nullptr);
}

TEST_F (WindowPresenterTest, AnErrorHasOneOkButton)
{
    // A missing file gives a single OK dialog, closed by its button.
    bar->loadFile (preset ("missing.xml"));
    auto* w = openDialog();
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getName(), "Preset not loaded");
    EXPECT_EQ (buttonsOf (*w).joinIntoString ("|"), "OK");
    w->getButton (0)->triggerClick();
    deliverPostedMessages();
    EXPECT_EQ (openDialog(), nullptr);
}

TEST_F (WindowPresenterTest, DialogsAndMenusStillOpenWhenTheEditorGoesAreClosedAndDoNothing)
{
    writePresetFile ("A.xml");
    bar->loadFile (preset ("A.xml"));
    // The load succeeded, so deleteCurrent leaves the confirmation dialog open.
    bar->deleteCurrent();
    ASSERT_NE (openDialog(), nullptr);

    // The menu, too, may still be open on the screen.
    bar->showMenu();
    deliverPostedMessages();

    // As the editor goes: the bar first, then the presenter.
    bar.reset();
    presenter.reset();
    deliverPostedMessages();

    EXPECT_EQ (openDialog(), nullptr) << "deleted with the presenter, not leaked";
    EXPECT_EQ (host.getNumChildComponents(), 0);
    EXPECT_TRUE (preset ("A.xml").existsAsFile());
    // Closing any menu still open keeps it from reaching later tests.
    juce::PopupMenu::dismissAllActiveMenus();
    deliverPostedMessages();
}

#if JUCE_LINUX
TEST_F (WindowPresenterTest, TheFolderIsShownWithoutAShellReadingItsName)
{
    // A stand-in for the desktop's opener that notes the argument it got.
    const auto bin = home->home().getChildFile ("bin");
    const auto opener = bin.getChildFile ("xdg-open");
    const auto record = home->home().getChildFile ("opened.txt");
    // The opener writes its first argument to a temporary file, then renames it. The record
    // therefore appears only when complete, and the wait below never reads half a file.
    writeText (
        opener,
        "#!/bin/sh\nprintf '%s' \"$1\" > \"$HOME/opened.tmp\" && mv \"$HOME/opened.tmp\" \"$HOME/opened.txt\"\n");
    ASSERT_TRUE (opener.setExecutePermission (true));

    // The folder name holds shell substitutions and quotes. Had a shell parsed it, the "pwned"
    // files would appear in the home folder.
    const auto folder = home->home().getChildFile ("Presets $(touch \"$HOME/pwned\") `touch \"$HOME/pwned2\"` \"q\"");
    folder.createDirectory();
    ASSERT_TRUE (folder.isDirectory());

    // The opener's folder is put first on PATH and the old value is restored right after reveal.
    // The opener must therefore be found while reveal runs.
    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    presenter->reveal (folder);
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);

    // The opener runs as a process of its own, which nothing here can join: wait for its record.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return record.existsAsFile(); }));
    // The opener received the folder's full path unchanged, as one argument.
    EXPECT_EQ (record.loadFileAsString(), folder.getFullPathName());
    EXPECT_FALSE (home->home().getChildFile ("pwned").exists());
    EXPECT_FALSE (home->home().getChildFile ("pwned2").exists());
}
#endif
