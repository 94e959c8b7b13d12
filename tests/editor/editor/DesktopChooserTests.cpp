// The editor's file choosers where the desktop has one of its own (on Linux zenity or kdialog,
// which JUCE starts as another process and reads the chosen path from): a stand-in answers
// through JUCE's real chooser, and the answer goes where a choice in the chooser the editor
// draws goes. A chooser still open is closed when another of its title replaces it and when the
// editor goes, its process ended without an answer.
#include "EditorWindowTestHelpers.h"
#include "FileChooserTestHelpers.h"
#include "PresetTestHelpers.h"

#if JUCE_LINUX || JUCE_BSD

using namespace editortest;

namespace
{
int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

/** The editor on screen, a user's, with the desktop's choosers. The stand-in outlives it. */
struct DesktopChooser : EditorWindowTest
{
    const UsingChooser desktops { ChooserKind::desktops };
    StandInDesktopChooser desktop;
};

/** One answer of the chooser and what it must lead to. */
template <typename Outcome>
struct Answer
{
    const char* what;
    juce::File chosen; // File(): cancelled
    Outcome outcome;
};
} // namespace

TEST_F (DesktopChooser, TheImportButtonImportsTheFileTheChooserAnswersWith)
{
    TempSineWav wav;
    ASSERT_TRUE (wav.ok);
    const auto notAudio = home.getFile().getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not audio"));

    struct Outcome
    {
        juce::String wavName;
        int messages; // the refusal's
    };
    // In order, each after the one before.
    const Answer<Outcome> answers[] = {
        { "cancelled", {}, { {}, 0 } },
        { "a file gone meanwhile", home.getFile().getChildFile ("gone.wav"), { {}, 0 } },
        { "an audio file", wav.file(), { wav.file().getFileName(), 0 } },
        { "a file that is not audio: refused, the current one stays", notAudio, { wav.file().getFileName(), 1 } },
    };

    auto& editor = openOnScreen();
    auto* button = buttonWithText<juce::TextButton> (editor, "Import WAV");
    ASSERT_NE (button, nullptr);

    for (const auto& answer : answers)
    {
        SCOPED_TRACE (answer.what);
        desktop.answer (answer.chosen); // none: cancelled

        button->triggerClick();
        const auto call = desktop.nextCall();
        ASSERT_NE (call.pid, 0);
        EXPECT_TRUE (call.arguments.contains ("--title=Import Audio File")) << call.arguments.joinIntoString (" ");
        EXPECT_TRUE (call.arguments.contains ("--file-filter=*.wav *.aif *.aiff *.aifc *.flac"))
            << call.arguments.joinIntoString (" ");
        ASSERT_TRUE (runMessageLoopUntil ([&] { return StandInDesktopChooser::answered (call); }))
            << "the answer never reached the editor";

        EXPECT_EQ (processor.wavName.get(), answer.outcome.wavName);
        EXPECT_EQ (modalCount(), answer.outcome.messages);
        if (auto* message =
                dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)))
        {
            EXPECT_EQ (message->getName(), "Audio file not loaded");
        }
        EXPECT_EQ (chooserWindowOnDesktop(), nullptr) << "a chooser was drawn here as well";
    }
}

TEST_F (DesktopChooser, ThePresetFolderIsTheOneTheChooserAnswersWith)
{
    const auto mine = home.getFile().getChildFile ("Mine");
    ASSERT_TRUE (mine.getChildFile ("Pads/One.xml").create());

    auto& bar = openOnScreen().getPresetBar();
    const auto start = bar.presetFolder;

    // In order, each after the one before.
    const Answer<juce::File> answers[] = {
        { "cancelled", {}, start },
        { "a preset file: the folder that holds it", mine.getChildFile ("Pads/One.xml"), mine.getChildFile ("Pads") },
        { "a folder", mine, mine },
        { "a folder gone meanwhile", mine.getChildFile ("gone"), mine },
    };

    for (const auto& answer : answers)
    {
        SCOPED_TRACE (answer.what);
        desktop.answer (answer.chosen); // none: cancelled

        bar.chooseFolder();
        const auto call = desktop.nextCall();
        ASSERT_NE (call.pid, 0);
        EXPECT_TRUE (call.arguments.contains ("--title=Choose the preset folder"))
            << call.arguments.joinIntoString (" ");
        ASSERT_TRUE (runMessageLoopUntil ([&] { return StandInDesktopChooser::answered (call); }))
            << "the answer never reached the editor";

        EXPECT_EQ (bar.presetFolder, answer.outcome);
        EXPECT_EQ (chooserWindowOnDesktop(), nullptr) << "a chooser was drawn here as well";
    }
}

TEST_F (DesktopChooser, ASecondImportChooserReplacesTheFirstAndAllCloseWithTheEditor)
{
    desktop.holdOpen(); // nobody answers
    auto& editor = openOnScreen();

    editor.openImportDialog();
    const auto first = desktop.nextCall();
    editor.openImportDialog();
    const auto second = desktop.nextCall();
    ASSERT_NE (first.pid, 0);
    ASSERT_NE (second.pid, 0);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return StandInDesktopChooser::killed (first); }))
        << "the first import chooser stayed open";
    EXPECT_TRUE (StandInDesktopChooser::running (second));

    editor.getPresetBar().chooseFolder();
    const auto folder = desktop.nextCall();
    ASSERT_NE (folder.pid, 0);
    EXPECT_TRUE (StandInDesktopChooser::running (second));
    EXPECT_TRUE (StandInDesktopChooser::running (folder)) << "the folder chooser opens beside it";

    current.reset();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return StandInDesktopChooser::killed (second); }))
        << "the import chooser stayed open after the editor went";
    EXPECT_TRUE (runMessageLoopUntil ([&] { return StandInDesktopChooser::killed (folder); }))
        << "the folder chooser stayed open after the editor went";
    EXPECT_TRUE (processor.wavName.isEmpty());
}

#endif
