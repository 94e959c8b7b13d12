// The keyboard focus of the editor's text fields, on a window on the screen driven through its
// peer as JUCE's platform layer drives it: the Save Preset dialog opens with its Name field
// focused and its text selected, and a field clicked into keeps the focus. Inside a host whose
// window manager gives the host's own window the focus at every click (Ardour's plug-in window
// under openbox), the window loses the focus just before each click and hears that it has it
// again just after.
#include "EditorWindowTestHelpers.h"
#include "PresetTestHelpers.h"
#include "WindowInput.h"

#include "editor/presets/UserSettings.h"
#include "tests/host/SaveDialogPoints.h"

using namespace editortest;

namespace
{
struct TextFieldFocus : EditorWindowTest
{
    static juce::AlertWindow* openDialog (BrimvatAudioProcessorEditor& editor)
    {
        for (auto* child : editor.getContent().getChildren())
            if (auto* w = dynamic_cast<juce::AlertWindow*> (child))
                return w;
        return nullptr;
    }

    static juce::String focusedName()
    {
        const auto* c = juce::Component::getCurrentlyFocusedComponent();
        return c == nullptr ? juce::String ("nothing") : c->getName() + " (" + typeid (*c).name() + ")";
    }
};
} // namespace

TEST_F (TextFieldFocus, ThePointsTheHostTestClicksHitTheSaveButtonAndTheDialogsFields)
{
    auto& editor = openOnScreen();
    ASSERT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (0, 0, 1200, 800));

    const auto hits = [&] (savedialogpoints::Point p, juce::Component& target)
    { return editor.getLocalArea (&target, target.getLocalBounds()).contains (p.x, p.y); };

    EXPECT_TRUE (hits (savedialogpoints::saveButton, editor.getPresetBar().saveButton));

    editor.getPresetBar().saveAs();
    auto* dialog = openDialog (editor);
    ASSERT_NE (dialog, nullptr);
    for (const auto& [point, field] :
         { std::pair (savedialogpoints::nameField, "name"), std::pair (savedialogpoints::folderField, "folder") })
    {
        auto* editorOfField = dialog->getTextEditor (field);
        ASSERT_NE (editorOfField, nullptr);
        EXPECT_TRUE (hits (point, *editorOfField))
            << field << " field: " << editor.getLocalArea (editorOfField, editorOfField->getLocalBounds()).toString();
    }
}

TEST_F (TextFieldFocus, TypingReachesTheFieldsOfTheSaveDialog)
{
    using namespace savedialogpoints;

    struct Step
    {
        enum Kind
        {
            click,
            type
        } kind;
        savedialogpoints::Point at;
        const char* text;
    };

    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        const char* saved; // below the preset folder
    } cases[] = {
        { "typed as soon as the dialog opens replaces the proposed name",
          { { Step::click, saveButton, "" }, { Step::type, {}, "quick" } },
          "quick.xml" },
        { "typed into fields clicked into, one after the other",
          { { Step::click, saveButton, "" },
            { Step::click, folderField, "" },
            { Step::type, {}, "pads" },
            { Step::click, nameField, "" },
            { Step::type, {}, "bass" } },
          "pads/bass.xml" },
    };

    for (const bool hostTakesFocus : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (hostTakesFocus ? ", the host's window focused at each click" : ""));
            const auto presets = UserSettings::defaultPresetFolder();
            presets.deleteRecursively();
            processor.presetPath.set ({});

            auto& editor = openOnScreen();
            ASSERT_NE (editor.getPeer(), nullptr);
            WindowInput input { *editor.getPeer(), hostTakesFocus };

            for (const auto& step : c.steps)
            {
                if (step.kind == Step::click)
                {
                    // The user types once the window shows what the click did: a field's text
                    // set as the dialog opens reaches the field's own copy of it by a message,
                    // which would otherwise undo what was typed before it.
                    input.clickAt ({ step.at.x, step.at.y });
                    deliverPostedMessages();
                }
                else
                    input.type (step.text);
            }

            auto* dialog = openDialog (editor);
            ASSERT_NE (dialog, nullptr);
            EXPECT_TRUE (dialog->isParentOf (juce::Component::getCurrentlyFocusedComponent())) << focusedName();

            input.press (juce::KeyPress::returnKey);
            deliverPostedMessages();

            EXPECT_EQ (openDialog (editor), nullptr);
            juce::StringArray saved;
            for (const auto& f : presets.findChildFiles (juce::File::findFiles, true, "*"))
                saved.add (f.getRelativePathFrom (presets));
            EXPECT_EQ (saved.joinIntoString ("|"), juce::String (c.saved));
        }
    }
}
