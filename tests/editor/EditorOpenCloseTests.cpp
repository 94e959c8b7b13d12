// The editor opened and destroyed again and again while audio renders, the way a host opens and
// closes a plug-in's window: in every theme, at sizes inside and outside the limits, with the
// overlays and the simple page open, and with a dialog, the "Save Preset" dialog or the preset
// menu still open when it goes (through the presenters the tests replace). Nothing may outlive
// it: no modal component, no desktop window, no cached LED image or help text; the late answer
// of a menu whose editor went (JUCE dismisses it afterwards) must find nothing to touch. Under AddressSanitizer this is the use-after-free and leak check of the editor's
// lifetime (JUCE's leak counters are on there and report at exit).

#include "EditorWindowTestHelpers.h"
#include "LiveAudio.h"

#include "editor/presets/PresetPresenter.h"

#include <functional>
#include <memory>
#include <vector>

using namespace editortest;

namespace
{
/** The preset bar's windows as a test sees them (real ones would be desktop windows, which a
    bare X server refuses): dialogs are recorded and left open, the menu is held open until the
    test answers it. */
class HeldPresetPresenter final : public PresetPresenter
{
public:
    explicit HeldPresetPresenter (std::vector<std::function<void (int)>>& heldMenus)
        : menus (heldMenus)
    {
    }

    void confirm (const juce::String&, const juce::String&, const juce::String&, std::function<void()> action) override
    {
        openDialogs.push_back (std::move (action));
    }

    void askToSave (const juce::String&, const juce::String&,
                    std::function<void (const juce::String&, const juce::String&)> onSave) override
    {
        openSaveDialogs.push_back (std::move (onSave));
    }

    void showMenu (juce::PopupMenu, juce::Component&, std::function<void (int)> onResult) override
    {
        menus.push_back (std::move (onResult));
    }

    void chooseFolder (const juce::File&, std::function<void (const juce::File&)>) override {}
    void reveal (const juce::File&) override {}

    std::vector<std::function<void()>> openDialogs;
    std::vector<std::function<void (const juce::String&, const juce::String&)>> openSaveDialogs;

private:
    std::vector<std::function<void (int)>>& menus;
};

/** What is open when an editor of the stress run goes. */
enum class LeftOpen
{
    nothing,
    editorDialog, // a confirmation through the editor's own presenter
    saveDialog, // the preset bar's "Save Preset"
    presetMenu,
};

int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }
} // namespace

using EditorConcurrency = EditorWindowTest;

TEST_F (EditorConcurrency, OpensAndClosesAHundredTimesWhileAudioRenders)
{
    editorscene::play (processor, 12, 0.3);
    LiveAudio audio (processor);

    const int desktopWindowsBefore = juce::Desktop::getInstance().getNumComponents();
    std::vector<std::function<void (int)>> heldMenus;

    // clang-format off
    const struct { int width, height; } sizes[] = {
        { 1200, 800 }, { 720, 480 }, { 1920, 1280 }, { 900, 900 }, { 300, 1400 }, { 0, 0 }, { 2400, 300 },
    };
    // clang-format on
    const LeftOpen leftOpen[] = { LeftOpen::nothing, LeftOpen::editorDialog, LeftOpen::saveDialog,
                                  LeftOpen::presetMenu };

    for (int cycle = 0; cycle < 100; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        const auto size = sizes[(size_t) cycle % std::size (sizes)];
        const auto what = leftOpen[(size_t) cycle % std::size (leftOpen)];
        const int overlays = (cycle / 4) % 4; // bit 0: arpeggiator, bit 1: help

        {
            auto& editor = open();
            editor.themeChanged (cycle % 3);
            editor.setSize (size.width, size.height);
            editor.getPresetBar().setPresenter (std::make_unique<HeldPresetPresenter> (heldMenus));

            if (cycle % 5 == 2)
                editor.getSimpleToggle().triggerClick();
            if ((overlays & 1) != 0)
                buttonWithText<juce::TextButton> (editor, "Arp")->onClick();
            if ((overlays & 2) != 0)
                buttonWithText<juce::TextButton> (editor, "Info")->onClick();

            switch (what)
            {
                case LeftOpen::nothing: break;
                case LeftOpen::editorDialog:
                    editor.getDialogs().confirm ("Replace?", "A question left open", "Replace", [] {});
                    break;
                case LeftOpen::saveDialog: editor.getPresetBar().saveAs(); break;
                case LeftOpen::presetMenu: editor.getPresetBar().showMenu(); break;
            }

            pollOnce (editor);
            runMessageLoopFor (2);
            if (!editor.getBounds().isEmpty())
                renderComponent (editor, cycle % 2 == 0 ? 1.0f : 2.0f);

            EXPECT_EQ (dialogs->dialogs.size(), what == LeftOpen::editorDialog ? 1u : 0u);
            current.reset();
        }

        // A real menu whose target went is dismissed with 0 afterwards; answer the held one
        // late with a real choice as well: neither may reach the gone editor.
        for (auto& answer : heldMenus)
        {
            answer (0);
            answer (1);
        }
        heldMenus.clear();
        runMessageLoopFor (2); // anything the editor left posted

        EXPECT_EQ (modalCount(), 0);
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindowsBefore);
        EXPECT_TRUE (ledTextCache().empty());
        EXPECT_EQ (ledTextCacheBytes(), 0u);
        EXPECT_TRUE (infoTextCache().empty());
        if (HasFailure())
            break;
    }

    audio.stop();
    EXPECT_GT (audio.blocks.load(), 100);
}
