// The preset bar inside the whole editor: the settings read when the editor opens, the theme
// and motion choices of its menu repainting the editor and kept for the next one, and its
// dialogs closed with the editor. Built once the editor window is part of the tree.
#if __has_include("EditorWindowTestHelpers.h")

#include "EditorWindowTestHelpers.h"
#include "PresetTestHelpers.h"
#include "RepaintRecorder.h"

using namespace editortest;

namespace
{
struct PresetBarInEditor : EditorWindowTest
{
    void TearDown() override
    {
        close();
        BrimColours::motion = true;
        EditorWindowTest::TearDown();
    }

    /** Closes the editor. The recorded menus, which use its look and feel, go with it first: a
        look and feel must outlive whatever uses it. */
    void close()
    {
        dialogs.reset();
        current.reset();
    }

    /** Opens the editor with the bar's dialogs and menu recorded. */
    BrimvatAudioProcessorEditor& openRecording()
    {
        close();
        return open();
    }

    void pick (BrimvatAudioProcessorEditor& editor, int id)
    {
        editor.getPresetBar().showMenu();
        dialogs->menus.back().onResult (id);
    }

    juce::File settingsFile() const { return home.getFile().getChildFile (".config/Kemlo/Brimvatter.settings"); }
};
} // namespace

TEST_F (PresetBarInEditor, OpeningReadsTheSettingsAndWritesNothing)
{
    EXPECT_EQ (openRecording().getPalette().theme, Theme::constructivist) << "no settings: constructivist";
    EXPECT_TRUE (BrimColours::motion);
    EXPECT_TRUE (UserSettings::defaultPresetFolder().isDirectory());
    close();
    EXPECT_FALSE (settingsFile().exists());

    settingsFile().getParentDirectory().createDirectory();
    settingsFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
        "  <VALUE name=\"panelTheme\" val=\"light\"/>\n  <VALUE name=\"motion\" val=\"0\"/>\n"
        "</PROPERTIES>\n");
    const auto before = fileBytes (settingsFile());

    auto& editor = openRecording();
    EXPECT_EQ (editor.getPalette().theme, Theme::light);
    EXPECT_FALSE (BrimColours::motion);
    EXPECT_TRUE (pixelIs (renderComponent (editor), 1196, 400, editor.getPalette().background));
    close();
    EXPECT_EQ (fileBytes (settingsFile()), before);
}

TEST_F (PresetBarInEditor, AThemeChoiceRepaintsTheEditorAndPersists)
{
    auto& editor = openRecording();
    const auto constructivistBackground = editor.getPalette().background;
    RepaintRecorder invalidated (editor);

    pick (editor, 905);
    EXPECT_EQ (editor.getPalette().theme, Theme::dark);
    EXPECT_NE (editor.getPalette().background, constructivistBackground);
    EXPECT_TRUE (invalidated.regions().containsRectangle (editor.getLocalBounds())) << "the whole editor repaints";
    EXPECT_EQ (editor.getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId),
               BrimvatLookAndFeel (Theme::dark).findColour (juce::PopupMenu::backgroundColourId))
        << "its look and feel took the new colours";
    EXPECT_EQ (panelTitled (editor, "ECHO")->getAccentColour(), editor.getPalette().generate);

    invalidated.clear();
    pick (editor, 908);
    EXPECT_FALSE (BrimColours::motion);
    EXPECT_EQ (editor.getPalette().theme, Theme::dark) << "motion keeps the theme";
    EXPECT_TRUE (invalidated.regions().containsRectangle (editor.getLocalBounds()));

    // The next editor opens as this one was left.
    close();
    BrimColours::motion = true;
    auto& reopened = openRecording();
    EXPECT_EQ (reopened.getPalette().theme, Theme::dark);
    EXPECT_FALSE (BrimColours::motion);
    EXPECT_TRUE (pixelIs (renderComponent (reopened), 1196, 400, reopened.getPalette().background));
}

TEST_F (PresetBarInEditor, ClosingTheEditorClosesTheBarsDialogs)
{
    ignoreXErrors();
    auto& editor = openShowingDialogs();
    showOnDesktop (editor); // as in a host: the dialog takes the keyboard focus
    editor.getPresetBar().saveAs();

    int dialogsOnTheSurface = 0;
    for (auto* child : editor.getContent().getChildren())
        if (dynamic_cast<juce::AlertWindow*> (child) != nullptr)
            ++dialogsOnTheSurface;

    EXPECT_EQ (dialogsOnTheSurface, 1);
    current.reset(); // must neither leak nor run the dialog's handler
    deliverPostedMessages();
    EXPECT_TRUE (processor.presetPath.get().isEmpty());
}

#endif
