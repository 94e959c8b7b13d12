// The file choosers the editor draws itself where the desktop has none of its own (the import
// chooser and the preset folder chooser), opened the way a user opens them in each theme and
// painted as the screen shows them: the window takes the theme, and every text in it (title,
// folder, the rows with their sizes and dates, a chosen row, the file name, labels, buttons)
// passes the readability rules (TextReadability.h). With BRIMVATTER_TEST_PICTURES set, the
// windows are written there as chooser-NAME-THEME.png.
#include "FileChooserTestHelpers.h"
#include "PresetTestHelpers.h"
#include "TextReadability.h"

#include "editor/BrimvatAudioProcessorEditor.h"
#include "tools/EditorScene.h"

#include <algorithm>

using namespace editortest;

namespace
{
using FileChooserReadability = ThemedEditorOnScreen;
} // namespace

TEST_F (FileChooserReadability, EachChooserTakesTheThemeAndEveryTextInItIsReadable)
{
    const UsingChooser drawnHere (ChooserKind::drawnHere);

    struct Chooser
    {
        const char* name;
        juce::File folder; // where it opens
        juce::String extension;
        std::function<void (BrimvatAudioProcessorEditor&)> open;
    };
    const Chooser choosers[] = {
        { "import", home->home(), ".wav", [] (BrimvatAudioProcessorEditor& e) { e.openImportDialog(); } },
        { "folder", home->presetFolder(), ".xml",
          [] (BrimvatAudioProcessorEditor& e) { e.getPresetBar().chooseFolder(); } },
    };

    for (const auto& chooser : choosers)
    {
        // A folder and two files, each file with its size and date; one of them is chosen, so
        // that a chosen row and an unchosen one are both seen.
        const auto chosen = chooser.folder.getChildFile ("take" + chooser.extension);
        chooser.folder.getChildFile ("Loops").createDirectory();
        chosen.replaceWithText ("8 bytes.");
        chooser.folder.getChildFile ("drums" + chooser.extension)
            .replaceWithText (juce::String::repeatedString ("x", 3000));

        for (const int theme : { 0, 1, 2 })
        {
            const auto what =
                juce::String ("the ") + chooser.name + " chooser in the " + editorscene::themeName (theme) + " theme";
            chooser.open (openIn (theme));
            deliverPostedMessages();

            auto* window = chooserWindowOnDesktop();
            ASSERT_NE (window, nullptr) << what;
            auto* browser = descendantOfType<juce::FileBrowserComponent> (*window);
            ASSERT_NE (browser, nullptr) << what;
            const auto names = listedNames (loadedListing (*browser));
            for (const auto& name : { juce::String ("Loops"), "take" + chooser.extension, "drums" + chooser.extension })
                ASSERT_TRUE (names.contains (name)) << what << ": " << name << " is not listed";
            browser->getDisplayComponent()->setSelectedFile (chosen);
            deliverPostedMessages();

            juce::Image image (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
            TextRecordingContext context (image);
            {
                juce::Graphics g (context);
                window->paintEntireComponent (g, true);
            }
            const auto texts = context.getTexts();
            writePictureIfAsked (image,
                                 juce::String ("chooser-") + chooser.name + "-" + editorscene::themeName (theme));

            EXPECT_TRUE (pixelIs (image, 4, 4, BrimColours::panel)) << what << ": the window is not the theme's";

            // Both files' sizes and dates are among the texts checked.
            auto* list = dynamic_cast<juce::Component*> (browser->getDisplayComponent());
            ASSERT_NE (list, nullptr);
            const auto listArea = window->getLocalArea (list, list->getLocalBounds()).toFloat();
            const auto inList = [&texts, listArea] (const juce::String& part)
            {
                return std::count_if (texts.begin(), texts.end(),
                                      [&part, listArea] (const DrawnText& t)
                                      { return listArea.contains (t.ink) && t.text.contains (part); });
            };
            EXPECT_EQ (inList ("8 bytes") + inList ("2.9 KB"), 2) << what;
            const auto year = chosen.getLastModificationTime().getYear() % 100;
            EXPECT_EQ (inList ("'" + juce::String (year).paddedLeft ('0', 2)), 2) << what; // "15 Dec '26 10:07"

            for (const auto& fault : findReadabilityFaults (texts, image, {}))
                ADD_FAILURE() << what << ": " << fault.kind << ": " << fault.description;

            editor.reset(); // closes it
            runMessageLoopFor (30);
        }
    }
}
