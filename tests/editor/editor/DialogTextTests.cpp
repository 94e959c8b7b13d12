// The text of the editor's dialogs as they are drawn: a message keeps together what reads as one
// thing.
#include "EditorWindowTestHelpers.h"
#include "PresetTestHelpers.h"
#include "TextRecorder.h"

using namespace editortest;

namespace
{
struct DialogText : EditorWindowTest
{
    void SetUp() override
    {
        ignoreXErrors();
        EditorWindowTest::SetUp();
    }
};
} // namespace

TEST_F (DialogText, TheSaveDialogsHintKeepsItsFolderExampleOnOneLine)
{
    auto& editor = openShowingDialogs();
    showOnDesktop (editor);
    editor.getPresetBar().saveAs();
    const auto open = childrenOfType<juce::AlertWindow> (editor);
    ASSERT_EQ (open.size(), 1u);
    auto& dialog = *open.front();

    juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    TextRecordingContext context (image);
    {
        juce::Graphics g (context);
        dialog.paintEntireComponent (g, true);
    }

    // The lines a user sees (a label drawn in no colour at all is there for screen readers).
    juce::StringArray lines;
    for (const auto& text : context.getTexts())
        if (text.colour.getAlpha() > 0)
            lines.add (text.text);

    const auto all = lines.joinIntoString ("|");
    EXPECT_TRUE (all.contains ("e.g. Pads/Dark):")) << all;
    EXPECT_FALSE (all.contains ("Pads/|")) << all;

    dialog.exitModalState (0);
    deliverPostedMessages();
}
