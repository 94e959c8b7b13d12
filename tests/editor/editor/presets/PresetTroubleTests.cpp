// What the preset bar does with files it cannot use and names the system cannot hold: the
// arrows go past a file that does not load and name it once, a message says why a file did not
// load or a save failed, long names and paths stay inside the menu and the dialogs, and what a
// killed save left behind is cleared away.
#include "EditorWindowTestHelpers.h"
#include "PresetTestHelpers.h"
#include "TextRecorder.h"

#include "editor/presets/PresetLibrary.h"
#include "editor/presets/PresetTexts.h"

#include <atomic>
#include <thread>

#if JUCE_LINUX || JUCE_MAC
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

using namespace editortest;

namespace
{
/** The bytes of a preset as a save writes it. */
juce::String goodPresetText()
{
    BrimvatAudioProcessor p;
    return PresetLibrary::presetFileBytes (*p.createPresetState().createXml()).toString();
}

/** Another program's XML file, as the picture of the stuck arrows showed one. */
constexpr const char* otherProgramsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"x\" val=\"1\"/>\n</PROPERTIES>\n";

/** The editor in a window on the screen, its dialogs recorded, clicked through its window as the
    X server delivers clicks. */
struct PresetArrows : EditorWindowTest
{
    void SetUp() override
    {
        ignoreXErrors();
        EditorWindowTest::SetUp();
    }

    BrimvatAudioProcessorEditor& openOnScreen()
    {
        auto& editor = open();
        showOnDesktop (editor);
        return editor;
    }

    /** A press and a release of the left button in the middle of target. */
    void clickOn (juce::Component& target)
    {
        auto& editor = *current;
        auto* peer = editor.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = editor.getLocalArea (&target, target.getLocalBounds()).getCentre().toFloat();

        for (const int buttons : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
        {
            time += 1000; // no two clicks make a double click
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (buttons),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time);
        }

        deliverPostedMessages();
    }

    juce::File presetFolder() const { return UserSettings::defaultPresetFolder(); }

    juce::int64 time = 0;
};
} // namespace

//==============================================================================
TEST_F (PresetArrows, PassOverFilesThatDoNotLoadAndNameEachOnce)
{
    const auto good = goodPresetText();

    struct File
    {
        const char* name;
        juce::String text;
    };

    // In the order of the arrows: the three in the middle do not load.
    // clang-format off
    const File files[] = {
        { "A Good.xml",           good },
        { "Broken Truncated.xml", good.substring (0, good.length() / 2) },
        { "Empty.xml",            "" },
        { "NotXml.xml",           otherProgramsXml },
        { "Plain One.xml",        good },
    };
    // clang-format on

    for (const auto& f : files)
        writeText (presetFolder().getChildFile (f.name), f.text);

    auto& editor = openOnScreen();
    auto& bar = editor.getPresetBar();
    bar.loadFile (presetFolder().getChildFile ("Plain One.xml"));
    ASSERT_EQ (bar.display->text, "Plain One");

    struct Press
    {
        bool next;
        juce::String lands; // a preset's name, or "factory N"
        juce::String title, message;
    };

    // clang-format off
    const Press presses[] = {
        { false, "A Good", "Presets passed over",
          "\"NotXml.xml\" is not a Brimvatter preset.\n"
          "\"Empty.xml\" is not a Brimvatter preset.\n"
          "\"Broken Truncated.xml\" is damaged or incomplete.\n\n"
          "The arrows passed over them." },
        { false, "factory 21", {}, {} },
        { true,  "A Good", {}, {} },
        { true,  "Plain One", {}, {} }, // passed over again, and not named again
        { true,  "factory 0", {}, {} },
        { false, "Plain One", {}, {} },
    };
    // clang-format on

    for (const auto& press : presses)
    {
        const auto what = juce::String (press.next ? "next" : "previous") + " to " + press.lands;
        dialogs->dialogs.clear();
        clickOn (press.next ? *bar.nextButton : *bar.prevButton);

        if (press.lands.startsWith ("factory "))
        {
            EXPECT_TRUE (processor.presetPath.get().isEmpty()) << what;
            EXPECT_EQ (processor.getCurrentProgram(), press.lands.getTrailingIntValue()) << what;
        }
        else
        {
            EXPECT_EQ (processor.presetPath.get(), presetFolder().getChildFile (press.lands + ".xml").getFullPathName())
                << what;
        }

        EXPECT_EQ (bar.display->text, processor.getCurrentPresetName()) << what;

        if (press.title.isEmpty())
        {
            EXPECT_TRUE (dialogs->dialogs.empty()) << what << ": " << dialogs->dialogs.front().message;
            continue;
        }

        ASSERT_EQ (dialogs->dialogs.size(), 1u) << what;
        EXPECT_EQ (dialogs->dialogs[0].title, press.title) << what;
        EXPECT_EQ (dialogs->dialogs[0].message, press.message) << what;
        EXPECT_EQ (dialogs->dialogs[0].buttons.joinIntoString ("|"), "OK") << what;
    }

    // A file mended and broken again is news again; one file is named in a sentence.
    writeText (presetFolder().getChildFile ("NotXml.xml"), good);
    bar.loadFile (presetFolder().getChildFile ("NotXml.xml"));
    writeText (presetFolder().getChildFile ("NotXml.xml"), "");
    bar.loadFile (presetFolder().getChildFile ("Plain One.xml"));
    dialogs->dialogs.clear();
    clickOn (*bar.prevButton);
    EXPECT_EQ (bar.display->text, "A Good");
    ASSERT_EQ (dialogs->dialogs.size(), 1u);
    EXPECT_EQ (dialogs->dialogs[0].title, "Preset passed over");
    EXPECT_EQ (dialogs->dialogs[0].message, "\"NotXml.xml\" is not a Brimvatter preset: the arrows passed over it.");
}

TEST_F (PresetArrows, AFolderOfFilesThatDoNotLoadIsCrossedInOnePress)
{
    for (int i = 0; i < 20; ++i)
        writeText (presetFolder().getChildFile ("Stray " + juce::String (i).paddedLeft ('0', 2) + ".xml"), "");

    auto& editor = openOnScreen();
    auto& bar = editor.getPresetBar();
    processor.setCurrentProgram (21);

    clickOn (*bar.nextButton);
    EXPECT_TRUE (processor.presetPath.get().isEmpty());
    EXPECT_EQ (processor.getCurrentProgram(), 0) << "past all twenty, round to the first program";

    // The message names a few and counts the rest.
    ASSERT_EQ (dialogs->dialogs.size(), 1u);
    const auto lines = juce::StringArray::fromLines (dialogs->dialogs[0].message);
    EXPECT_EQ (lines[0], "\"Stray 00.xml\" is not a Brimvatter preset.");
    EXPECT_EQ (lines[5], "\"Stray 05.xml\" is not a Brimvatter preset.");
    EXPECT_EQ (lines[6], "And 14 more files.");
    EXPECT_EQ (lines.size(), 9);
}

//==============================================================================
namespace
{
/** name repeated to count letters. */
juce::String repeated (const char* utf8, int count)
{
    return juce::String::repeatedString (juce::String::fromUTF8 (utf8), count);
}

/** The most bytes a name may take in folder, as its file system says. */
int nameLimitThere (const juce::File& folder)
{
    folder.createDirectory();
#if JUCE_LINUX || JUCE_MAC
    return (int) ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
#else
    return 255;
#endif
}
} // namespace

TEST_F (PresetBarTest, ANameTooLongForTheFileSystemIsRefusedWithTheReasonAndHowLongItMayBe)
{
    const auto limit = nameLimitThere (home->presetFolder());
    if (limit != 255)
        GTEST_SKIP() << "the file system here allows names of " << limit << " bytes";

    struct Case
    {
        const char* what;
        juce::String name, folder;
        juce::String shownPath;      // below the preset folder, as the message shows it
        juce::String expectedReason; // empty: it is saved
    };

    const auto cut = juce::String::fromUTF8 ("\xe2\x80\xa6");

    const auto perFolder = " letters of the English alphabet or digits, 127 accented, Greek or Cyrillic letters, 85 "
                           "Chinese, Japanese or Korean characters, or 63 emoji.";
    const auto perPreset = " letters of the English alphabet or digits, 125 accented, Greek or Cyrillic letters, 83 "
                           "Chinese, Japanese or Korean characters, or 62 emoji.";

    // clang-format off
    const Case cases[] = {
        { "260 plain letters", repeated ("y", 260), "a/b/c", "a/b/c/" + repeated ("y", 26) + cut + repeated ("y", 9) + ".xml",
          "The name \"" + repeated ("y", 26) + cut + repeated ("y", 13)
              + "\" is too long: a preset's name may take at most 251 bytes, which is 251" + perPreset
              + " This one takes 260." },
        { "130 two-byte letters", repeated ("\xc3\xa9", 130), "",
          repeated ("\xc3\xa9", 26) + cut + repeated ("\xc3\xa9", 9) + ".xml",
          "The name \"" + repeated ("\xc3\xa9", 26) + cut + repeated ("\xc3\xa9", 13)
              + "\" is too long: a preset's name may take at most 251 bytes, which is 251" + perPreset
              + " This one takes 260." },
        { "63 emoji", repeated ("\xf0\x9f\x8e\xb9", 63), "",
          repeated ("\xf0\x9f\x8e\xb9", 26) + cut + repeated ("\xf0\x9f\x8e\xb9", 9) + ".xml",
          "The name \"" + repeated ("\xf0\x9f\x8e\xb9", 26) + cut + repeated ("\xf0\x9f\x8e\xb9", 13)
              + "\" is too long: a preset's name may take at most 251 bytes, which is 251" + perPreset
              + " This one takes 252." },
        { "a 260-letter folder", "Pad", "a/" + repeated ("g", 260) + "/b",
          "a/" + repeated ("g", 26) + cut + repeated ("g", 13) + "/b/Pad.xml",
          "The folder name \"" + repeated ("g", 26) + cut + repeated ("g", 13)
              + "\" is too long: a folder's name may take at most 255 bytes, which is 255" + perFolder
              + " This one takes 260." },
        { "251 plain letters", repeated ("y", 251), "", {}, {} },
        { "62 emoji", repeated ("\xf0\x9f\x8e\xb9", 62), "", {}, {} },
        { "a 255-letter folder", "Pad", repeated ("g", 255), {}, {} },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        home->presetFolder().deleteRecursively();
        home->presetFolder().createDirectory();
        processor->setCurrentProgram (1);
        log->dialogs.clear();

        saveAs (c.name, c.folder);
        const auto target = PresetLibrary::saveTarget (home->presetFolder(), c.name, c.folder);

        if (c.expectedReason.isEmpty())
        {
            EXPECT_TRUE (log->dialogs.empty()) << log->dialogs.front().message;
            EXPECT_TRUE (target.existsAsFile());
            EXPECT_EQ (processor->presetPath.get(), target.getFullPathName());
            continue;
        }

        ASSERT_EQ (log->dialogs.size(), 1u);
        EXPECT_EQ (log->dialogs[0].title, "Preset not saved");
        EXPECT_EQ (log->dialogs[0].message, "Could not write " + home->presetFolder().getFullPathName() + "/"
                                                + c.shownPath + "\n\n" + c.expectedReason);
        EXPECT_TRUE (processor->presetPath.get().isEmpty());
        EXPECT_EQ (home->presetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
            << "no folder of the way is made";
    }
}

TEST (PresetTexts, LongNamesAreShortenedInTheMiddleNeverInsideALetter)
{
    const auto u = [] (const char* s) { return juce::String::fromUTF8 (s); };
    const auto ellipsis = u ("\xe2\x80\xa6");

    struct Case
    {
        const char* what;
        juce::String text, expected;
    };

    const auto thumbsUpDark = u ("\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbf"); // two code points
    const auto family = u ("\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7"); // joined
    const auto flag = u ("\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5");                                           // a pair
    const auto eAcute = u ("e\xcc\x81");                                                                // a mark

    // clang-format off
    const Case cases[] = {
        { "short enough",          "Warm Pad",                              "Warm Pad" },
        { "exactly 40",            repeated ("x", 40),                      repeated ("x", 40) },
        { "41 letters",            repeated ("a", 20) + repeated ("b", 21),
                                   repeated ("a", 20) + repeated ("b", 6) + ellipsis + repeated ("b", 13) },
        { "emoji with a modifier", juce::String::repeatedString (thumbsUpDark, 50),
                                   juce::String::repeatedString (thumbsUpDark, 26) + ellipsis
                                       + juce::String::repeatedString (thumbsUpDark, 13) },
        { "joined emoji",          juce::String::repeatedString (family, 50),
                                   juce::String::repeatedString (family, 26) + ellipsis
                                       + juce::String::repeatedString (family, 13) },
        { "flags",                 "x" + juce::String::repeatedString (flag, 50),
                                   "x" + juce::String::repeatedString (flag, 25) + ellipsis
                                       + juce::String::repeatedString (flag, 13) },
        { "combining accents",     juce::String::repeatedString (eAcute, 50),
                                   juce::String::repeatedString (eAcute, 26) + ellipsis
                                       + juce::String::repeatedString (eAcute, 13) },
        { "CJK",                   repeated ("\xe5\xa4\x9c", 100),
                                   repeated ("\xe5\xa4\x9c", 26) + ellipsis + repeated ("\xe5\xa4\x9c", 13) },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetTexts::shortened (c.text), c.expected) << c.what;
        EXPECT_LE (PresetTexts::countLetters (PresetTexts::shortened (c.text)), PresetTexts::maxShownLetters) << c.what;
    }

    // A path keeps its separators and short names; each long name is shortened on its own.
    const juce::File path ("/home/u/Presets/" + repeated ("g", 100) + "/Pad.xml");
    EXPECT_EQ (PresetTexts::pathForMessage (path),
               "/home/u/Presets/" + repeated ("g", 26) + ellipsis + repeated ("g", 13) + "/Pad.xml");
}

//==============================================================================
namespace
{
/** The preset folder of the picture of the crowded menu: 300 presets in 30 folders, a name of
    200 letters, and the odd files beside them; extraFiles more presets at the top. */
void writeCrowdedFolder (PresetBarTest& t, int extraFiles)
{
    for (int folder = 1; folder <= 30; ++folder)
        for (int i = 1; i <= 10; ++i)
        {
            const auto n = juce::String (folder).paddedLeft ('0', 2);
            writeText (t.preset ("Folder " + n + "/Preset " + n + "-" + juce::String (i).paddedLeft ('0', 2) + ".xml"),
                       "x");
        }

    for (const auto* name : { "Plain One", "Broken Truncated", "Empty", "NotXml", "Preset", "a_b", ".hidden" })
        writeText (t.preset (juce::String (name) + ".xml"), "x");

    writeText (t.preset (repeated ("x", 200) + ".xml"), "x");

    for (int i = 0; i < extraFiles; ++i)
        writeText (t.preset ("Extra " + juce::String (i).paddedLeft ('0', 3) + ".xml"), "x");
}

} // namespace

TEST_F (PresetBarTest, LongNamesAreShortInTheMenu)
{
    const auto longName = repeated ("x", 150) + "END";
    const auto longFolder = repeated ("g", 200);
    writePresetFile (longName + ".xml");
    writePresetFile (longFolder + "/Inner.xml");
    bar->loadFile (preset (longName + ".xml"));

    const auto entries = openMenu();
    const auto shown = repeated ("x", 26) + juce::String::fromUTF8 ("\xe2\x80\xa6") + repeated ("x", 10) + "END";

    EXPECT_EQ (entryWithId (entries, 1001).text, shown);
    EXPECT_TRUE (entryWithId (entries, 1001).ticked);
    EXPECT_EQ (entryWithId (entries, 901).text, "Delete \"" + shown + "\"");

    const auto folder = std::find_if (entries.begin(), entries.end(),
                                      [] (const MenuEntry& e) { return e.isSubMenu && e.text.startsWith ("ggg"); });
    ASSERT_NE (folder, entries.end());
    EXPECT_EQ (folder->text, repeated ("g", 26) + juce::String::fromUTF8 ("\xe2\x80\xa6") + repeated ("g", 13));

    // The shortened items still load the files they stand for.
    pick (1000);
    EXPECT_EQ (processor->presetPath.get(), preset (longFolder + "/Inner.xml").getFullPathName());
    pick (1001);
    EXPECT_EQ (processor->presetPath.get(), preset (longName + ".xml").getFullPathName());
}

TEST_F (PresetBarTest, ACrowdedMenuShowsItsCommandsThemesAndMotionAsItOpens)
{
    ignoreXErrors();

    // Enough presets at the top that one column of them is taller than the screen.
    const auto& screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    writeCrowdedFolder (*this, screen.getHeight() / 17);

    // On the screen, as in a host's window: the menu hands the keyboard focus back to it.
    makeBar (std::make_unique<WindowDialogPresenter> (host));
    host.addAndMakeVisible (*bar);
    showOnDesktop (host);
    bar->loadFile (preset ("Plain One.xml"));

    for (const int theme : Theme::all)
    {
        const auto what = "theme " + juce::String (theme);
        useTheme (theme);

        // Snapshot at once: without a window manager nothing has the focus, and the menu
        // closes itself on its first timer tick.
        bar->showMenu();
        auto* window = newestWindowOnDesktop();
        ASSERT_NE (window, nullptr) << "no menu window, " << what;

        // The window stacks one child per row; the last seven are the separator, the three
        // themes, the motion switch, a separator and the info line.
        const auto& rows = window->getChildren();
        ASSERT_GT (rows.size(), 60) << what;
        int themeRowsShown = 0;
        for (int i = rows.size() - 7; i < rows.size(); ++i)
            if (window->getLocalBounds().contains (rows[i]->getBounds()))
                ++themeRowsShown;

        writePictureIfAsked (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f),
                             "preset-menu-crowded-" + juce::String (theme));
        const auto windowWidth = window->getWidth();

        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoopFor (100);

        EXPECT_EQ (themeRowsShown, 7) << "the themes and the motion switch are reached only by scrolling, " << what;
        EXPECT_LT (windowWidth, screen.getWidth() * 3 / 4) << "the menu is about as wide as the screen, " << what;
    }
}

//==============================================================================
TEST_F (PresetBarTest, LongNamesAndPathsStayInsideTheDialogsInEveryTheme)
{
    const auto limit = nameLimitThere (home->presetFolder());
    const auto longButFitting = repeated ("w", juce::jmin (200, limit - 4));
    writePresetFile (longButFitting + ".xml");
    writeText (preset (repeated ("n", juce::jmin (200, limit - 4)) + ".xml"), "not ours");

    // On the screen, where a dialog may take the keyboard focus.
    ignoreXErrors();
    showOnDesktop (host);
    makeBar (std::make_unique<WindowDialogPresenter> (host));
    host.setLookAndFeel (&defaultLook());

    const auto openDialog = [&]() -> juce::AlertWindow*
    {
        for (auto* child : host.getChildren())
            if (auto* w = dynamic_cast<juce::AlertWindow*> (child); w != nullptr && w->isVisible())
                return w;
        return nullptr;
    };

    // Typed into the Save Preset dialog, which then ends with its Save button.
    const auto saveTyped = [&] (const juce::String& name, const juce::String& folder)
    {
        bar->saveAs();
        auto* w = openDialog();
        ASSERT_NE (w, nullptr);
        ASSERT_EQ (w->getName(), "Save Preset");
        w->getTextEditor ("name")->setText (name);
        w->getTextEditor ("folder")->setText (folder);
        w->getButton (0)->triggerClick();
        deliverPostedMessages();
    };

    struct Case
    {
        const char* what;
        std::function<void()> open;
        const char* title;
    };

    const Case cases[] = {
        { "name-too-long", [&] { saveTyped (repeated ("y", 260), "a/b/c"); }, "Preset not saved" },
        { "folder-too-long", [&] { saveTyped ("Pad", repeated ("g", 260)); }, "Preset not saved" },
        { "replace-long-name", [&] { saveTyped (longButFitting, ""); }, "Replace Preset" },
        { "not-loaded-long-name",
          [&] { bar->loadFile (preset (repeated ("n", juce::jmin (200, limit - 4)) + ".xml")); }, "Preset not loaded" },
    };

    for (const int theme : Theme::all)
    {
        useTheme (theme);

        for (const auto& c : cases)
        {
            const auto what = juce::String (c.what) + " in theme " + juce::String (theme);
            ASSERT_NO_FATAL_FAILURE (c.open()) << what;

            auto* dialog = openDialog();
            ASSERT_NE (dialog, nullptr) << what;
            ASSERT_EQ (dialog->getName(), c.title) << what;
            EXPECT_TRUE (host.getLocalBounds().contains (dialog->getBounds())) << what;

            juce::Image image (juce::Image::ARGB, dialog->getWidth(), dialog->getHeight(), true);
            TextRecordingContext context (image);
            {
                juce::Graphics g (context);
                dialog->paintEntireComponent (g, true);
            }

            writePictureIfAsked (image, "dialog-" + juce::String (c.what) + "-" + juce::String (theme));

            // Every letter is drawn whole, inside the dialog and clear of its edges.
            const auto inside = image.getBounds().toFloat().reduced (4.0f);
            int lines = 0;
            for (const auto& text : context.getTexts())
            {
                ++lines;
                EXPECT_EQ (text.glyphsInClip, (int) text.glyphs.size()) << what << ": \"" << text.text << "\"";

                for (const auto& glyph : text.glyphs)
                    EXPECT_TRUE (inside.contains (glyph))
                        << what << ": \"" << text.text << "\" runs off the dialog at " << glyph.toString();
            }

            EXPECT_GT (lines, 2) << what;

            dialog->exitModalState (0);
            deliverPostedMessages();
            ASSERT_EQ (openDialog(), nullptr) << what;
        }
    }

    host.setLookAndFeel (nullptr);
}

//==============================================================================
namespace
{
/** Sets f's last change to the given time. */
void lastChanged (const juce::File& f, juce::Time when) { ASSERT_TRUE (f.setLastModificationTime (when)); }
} // namespace

TEST_F (PresetBarTest, OpeningTheEditorClearsWhatKilledSavesLeftAndNothingElse)
{
    const auto anHourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    const auto outside = home->home().getChildFile ("outside.part");
    writeText (outside, "someone else's");

    struct Case
    {
        const char* path;
        bool removed;
    };

    // clang-format off
    const Case cases[] = {
        { ".brimvatter-0a1b2c3d.part",       true },
        { "Pads/Dark/.brimvatter-ffffffff.part", true },
        { ".brimvatter-1a2b.part",           true },  // as earlier builds named them
        { ".brimvatter-notes.part",          false },
        { "brimvatter-0a1b2c3d.part",        false },
        { ".brimvatter-0a1b2c3d.part.xml",   false },
        { ".brimvatter-0A1B2C3D.part",       false },
        { ".brimvatter-.part",               false },
        { "Warm.xml",                        false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        writeText (preset (c.path), "x");
        lastChanged (preset (c.path), anHourAgo);
    }

#if JUCE_LINUX || JUCE_MAC
    // A link of that name, and a folder of that name, are no leftovers.
    ASSERT_TRUE (outside.createSymbolicLink (preset (".brimvatter-00000001.part"), true));
    preset (".brimvatter-00000002.part").createDirectory();
#endif

    makeBar();

    for (const auto& c : cases)
        EXPECT_EQ (preset (c.path).exists(), ! c.removed) << c.path;

#if JUCE_LINUX || JUCE_MAC
    EXPECT_TRUE (preset (".brimvatter-00000001.part").isSymbolicLink());
    EXPECT_TRUE (preset (".brimvatter-00000002.part").isDirectory());
#endif
    EXPECT_EQ (outside.loadFileAsString(), "someone else's");

    // A folder chosen later is cleared as it becomes the preset folder.
    const auto other = home->home().getChildFile ("Other");
    writeText (other.getChildFile (".brimvatter-12345678.part"), "x");
    lastChanged (other.getChildFile (".brimvatter-12345678.part"), anHourAgo);
    bar->setFolder (other);
    EXPECT_FALSE (other.getChildFile (".brimvatter-12345678.part").exists());
}

#if JUCE_LINUX || JUCE_MAC
TEST (PresetLeftovers, AFileBeingWrittenOrJustWrittenIsLeftAlone)
{
    TemporaryHome home;
    const auto folder = home.presetFolder();
    const auto leftover = folder.getChildFile (".brimvatter-0a1b2c3d.part");
    writeText (leftover, "half a preset");
    const auto changed = leftover.getLastModificationTime();
    const auto later = [&] (int ms) { return changed + juce::RelativeTime::milliseconds (ms); };
    const auto quiet = (int) PresetLibrary::leftoverQuietMs;

    // Another instance writing it holds its lock, however long ago it last wrote.
    const int writer = ::open (leftover.getFullPathName().toRawUTF8(), O_RDWR);
    ASSERT_GE (writer, 0);
    ASSERT_EQ (::flock (writer, LOCK_EX), 0);
    EXPECT_EQ (PresetLibrary::removeLeftoversOfSaves (folder, later (10 * quiet)), 0);
    EXPECT_TRUE (leftover.existsAsFile());
    ::close (writer);

    // A writer that takes no lock writes its file at once: one changed a moment ago stays.
    EXPECT_EQ (PresetLibrary::removeLeftoversOfSaves (folder, later (quiet - 1000)), 0);
    EXPECT_TRUE (leftover.existsAsFile());

    EXPECT_EQ (PresetLibrary::removeLeftoversOfSaves (folder, later (quiet + 1000)), 1);
    EXPECT_FALSE (leftover.exists());
}

TEST (PresetLeftovers, SavesBesideATidyUpKeepTheirFiles)
{
    // Two instances saving into one folder while each clears leftovers, time on the clock
    // standing long past every file's last change: only a lock can keep a file being written.
    TemporaryHome home;
    const auto folder = home.presetFolder();
    folder.createDirectory();
    juce::MemoryBlock bytes;
    bytes.setSize (64 * 1024, true);

    std::atomic<bool> stop { false };
    std::thread tidy (
        [&]
        {
            while (! stop)
                PresetLibrary::removeLeftoversOfSaves (folder,
                                                       juce::Time::getCurrentTime() + juce::RelativeTime::days (1));
        });

    int saved = 0;
    for (int i = 0; i < 300; ++i)
        if (PresetLibrary::replaceFileWith (folder.getChildFile ("P" + juce::String (i % 7) + ".xml"), bytes))
            ++saved;

    stop = true;
    tidy.join();

    EXPECT_EQ (saved, 300);
    EXPECT_EQ (PresetLibrary::listPresets (folder).size(), 7);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 7) << "no leftover";
}
#endif
