// The editor opened and destroyed again and again while audio renders, the way a host opens and
// closes a plug-in's window: in every theme, at sizes inside and outside the limits, with the
// overlays and the simple page open, and with one of its dialogs, the "Save Preset" dialog or
// the preset menu still open when it goes: the real ones, through the editor's own presenter
// (the test process can make desktop windows, see tools/HeadlessDisplay.h), and the import
// chooser as the editor draws it; once each, the choosers as the desktop's own (a stand-in that
// never answers). Nothing may outlive it: no modal component, no desktop window (the menu's
// included), no chooser process, no cached LED image or help text; the dialogs' and the menu's
// late answers must find nothing to touch. Under AddressSanitizer this is the use-after-free and
// leak check of the editor's lifetime (JUCE's leak counters are on there and report at exit).

#include "EditorWindowTestHelpers.h"
#include "FileChooserTestHelpers.h"
#include "LiveAudio.h"

#include "editor/overlays/InfoLive.h"

#include <functional>

using namespace editortest;

namespace
{
/** What is open when an editor of the stress run goes. */
enum class LeftOpen
{
    nothing,
    editorDialog,  // the editor's message that a file could not be imported
    saveDialog,    // the preset bar's "Save Preset"
    presetMenu,    // the preset bar's menu, a desktop window
    importChooser, // the "Import Audio File" chooser drawn here, a desktop window
};

int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }
int desktopWindows() { return juce::Desktop::getInstance().getNumComponents(); }

/** Puts the editor in a window of its own on the (virtual) screen, as a host does. */
void showInWindow (BrimvatAudioProcessorEditor& editor)
{
    editor.addToDesktop (0);
    editor.setVisible (true);
}
} // namespace

using EditorConcurrency = EditorWindowTest;

TEST_F (EditorConcurrency, OpensAndClosesAHundredTimesWhileAudioRenders)
{
    editorscene::play (processor, 12, 0.3);
    // Paced as a sound card does: opening and closing are what this test stresses, and a
    // thread rendering back to back would take a whole core from them.
    LiveAudio audio (processor, LiveAudio::Pace::realTime);

    const juce::TemporaryFile notAudio (".wav");
    ASSERT_TRUE (notAudio.getFile().replaceWithText ("not audio"));
    const int desktopWindowsBefore = desktopWindows();

    // clang-format off
    const struct { int width, height; } sizes[] = {
        { 1200, 800 }, { 720, 480 }, { 1920, 1280 }, { 900, 900 }, { 300, 1400 }, { 0, 0 }, { 2400, 300 },
    };
    // clang-format on
    const LeftOpen leftOpen[] = { LeftOpen::nothing, LeftOpen::editorDialog, LeftOpen::saveDialog, LeftOpen::presetMenu,
                                  LeftOpen::importChooser };
    // The desktop's chooser is another process, which no audio thread touches: the test below
    // leaves it open.
    const UsingChooser drawnHere (ChooserKind::drawnHere);

    // A hundred cycles; under ThreadSanitizer, which runs them many times slower, a quarter:
    // a race between opening or closing and the audio thread shows in any cycle.
#if defined(__SANITIZE_THREAD__)
    constexpr int cycles = 25;
#else
    constexpr int cycles = 100;
#endif
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        const auto size = sizes[(size_t) cycle % std::size (sizes)];
        const auto what = leftOpen[(size_t) cycle % std::size (leftOpen)];
        const int overlays = (cycle / 5) % 4; // bit 0: arpeggiator, bit 1: help

        {
            // Not through open(): this editor keeps its own presenter. In a window, as in a
            // host: its dialogs take the keyboard focus.
            BrimvatAudioProcessorEditor editor (processor);
            editor.themeChanged (cycle % 3);
            editor.setSize (size.width, size.height);
            showInWindow (editor);

            if ((cycle / 2) % 3 == 1)
                editor.getSimpleToggle().triggerClick();
            if ((overlays & 1) != 0)
                buttonWithText<juce::TextButton> (editor, "Arp")->onClick();
            if ((overlays & 2) != 0)
                buttonWithText<juce::TextButton> (editor, "Info")->onClick();

            switch (what)
            {
                case LeftOpen::nothing: break;
                case LeftOpen::editorDialog: editor.importAudioFile (notAudio.getFile()); break;
                case LeftOpen::saveDialog: editor.getPresetBar().saveAs(); break;
                case LeftOpen::presetMenu: editor.getPresetBar().showMenu(); break;
                case LeftOpen::importChooser: editor.openImportDialog(); break;
            }

            pollOnce (editor);
            runMessageLoopFor (2);
            // The window paints itself at ×1; every other cycle the whole editor is painted
            // into an image as well, in turn at ×1 and ×2 (the caches hold both).
            if (cycle % 2 == 0 && ! editor.getBounds().isEmpty())
                renderComponent (editor, cycle % 4 == 0 ? 1.0f : 2.0f);

            if (what == LeftOpen::editorDialog || what == LeftOpen::saveDialog)
            {
                EXPECT_GE (modalCount(), 1);
            }
            // (A menu may close at once: JUCE dismisses one when no window of the process has
            // the focus, which a bare X server without a window manager may never give.)
            if (what == LeftOpen::importChooser)
            {
                EXPECT_GT (desktopWindows(), desktopWindowsBefore + 1);
            }
        }
        // A menu whose target went closes itself at its next timer tick (JUCE's, 20 a second);
        // the dialogs go at once. Their answers come through the message loop.
        runMessageLoopUntil ([&] { return modalCount() == 0 && desktopWindows() == desktopWindowsBefore; });
        deliverPostedMessages();

        EXPECT_EQ (modalCount(), 0);
        EXPECT_EQ (desktopWindows(), desktopWindowsBefore);
        EXPECT_TRUE (ledTextCache().empty());
        EXPECT_EQ (ledTextCacheBytes(), 0u);
        EXPECT_TRUE (infoTextCache().empty());
        if (HasFailure())
            break;
    }

    // The audio thread went on beside it all (at a sound card's pace, however long the cycles took).
    EXPECT_TRUE (runMessageLoopUntil ([&] { return audio.blocks.load() > cycles; }));
    audio.stop();
}

TEST_F (EditorConcurrency, WindowsOpenOverTheEditorCloseWithIt)
{
    // Each is a desktop window, a modal component or a process of its own; none may stay when
    // the editor goes (a menu left behind would wait for a mouse move to notice its target had
    // gone).
    const juce::TemporaryFile notAudio (".wav");
    ASSERT_TRUE (notAudio.getFile().replaceWithText ("not audio"));
    StandInDesktopChooser desktop;
    desktop.holdOpen();

    // clang-format off
    // A menu may close at once: JUCE dismisses one when no window of the process has the focus,
    // which a bare X server without a window manager may never give.
    const struct { const char* name; bool surelyOpen; ChooserKind chooser; std::function<void (BrimvatAudioProcessorEditor&)> openIt; } windows[] = {
        { "preset menu",               false, ChooserKind::drawnHere, [] (auto& e) { e.getPresetBar().showMenu(); } },
        { "Save Preset",               true,  ChooserKind::drawnHere, [] (auto& e) { e.getPresetBar().saveAs(); } },
        { "import refusal",            true,  ChooserKind::drawnHere, [&] (auto& e) { e.importAudioFile (notAudio.getFile()); } },
        { "import chooser",            true,  ChooserKind::drawnHere, [] (auto& e) { e.openImportDialog(); } },
        { "desktop's import chooser",  true,  ChooserKind::desktops,  [] (auto& e) { e.openImportDialog(); } },
        { "desktop's folder chooser",  true,  ChooserKind::desktops,  [] (auto& e) { e.getPresetBar().chooseFolder(); } },
    };
    // clang-format on

    const int desktopWindowsBefore = desktopWindows();
    for (const auto& w : windows)
    {
        SCOPED_TRACE (w.name);
        StandInDesktopChooser::Call desktopChooser;
        {
            const UsingChooser chooser (w.chooser);
            BrimvatAudioProcessorEditor editor (processor);
            showInWindow (editor);
            w.openIt (editor);
            deliverPostedMessages();
            if (w.chooser == ChooserKind::desktops)
            {
                desktopChooser = desktop.nextCall();
                EXPECT_TRUE (StandInDesktopChooser::running (desktopChooser));
            }
            else if (w.surelyOpen)
            {
                EXPECT_TRUE (modalCount() > 0 || desktopWindows() > desktopWindowsBefore + 1);
            }
        }
        runMessageLoopUntil ([&] { return modalCount() == 0 && desktopWindows() == desktopWindowsBefore; });
        deliverPostedMessages();
        EXPECT_EQ (modalCount(), 0);
        EXPECT_EQ (desktopWindows(), desktopWindowsBefore);
        if (desktopChooser.pid != 0)
        {
            EXPECT_TRUE (runMessageLoopUntil ([&] { return StandInDesktopChooser::killed (desktopChooser); }))
                << "the desktop's chooser stayed open";
        }
    }
}
