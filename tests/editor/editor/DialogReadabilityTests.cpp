// Every dialog the editor puts in front of the user, opened the way the user opens it in each
// theme and painted as the screen shows it: every line of its text (title, message, field
// names, fields, buttons) must stand out from what it is drawn on by a contrast ratio of at
// least 4.5 : 1. With BRIMVATTER_TEST_PICTURES set, the dialogs are written there as
// dialog-NAME-THEME.png.
#include "FileChooserTestHelpers.h"
#include "PresetTestHelpers.h"
#include "TextContrast.h"

#include "editor/BrimvatAudioProcessorEditor.h"
#include "tests/TestHelpers.h"
#include "tools/EditorScene.h"

#include <cstring>
#include <map>
#include <string>

using namespace editortest;

namespace
{
constexpr double minimumContrast = 4.5;

/** The folder chooser JUCE draws itself, once it is on the desktop. */
juce::FileChooserDialogBox* folderChooserOnDesktop()
{
    juce::FileChooserDialogBox* box = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            box = c;
    return box;
}

void collectDescendants (juce::Component& parent, std::vector<juce::Component*>& out)
{
    for (auto* child : parent.getChildren())
        if (child->isVisible())
        {
            out.push_back (child);
            collectDescendants (*child, out);
        }
}

/** What a test sees of one dialog: its picture and the areas that hold text. */
struct DialogPicture
{
    juce::Image image;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> textAreas;
};

/** The dialog painted at the editor's design scale, with the areas of its text: the buttons,
    the fields and the labels among its descendants (a label drawn in no colour at all is
    there for screen readers only), and the extra areas the dialog paints text into itself. */
DialogPicture pictureOf (juce::Component& dialog,
                         std::vector<std::pair<juce::String, juce::Rectangle<int>>> ownTextAreas)
{
    DialogPicture picture { dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f),
                            std::move (ownTextAreas) };

    std::vector<juce::Component*> parts;
    collectDescendants (dialog, parts);

    for (auto* part : parts)
    {
        const auto bounds = dialog.getLocalArea (part->getParentComponent(), part->getBounds());

        if (auto* button = dynamic_cast<juce::TextButton*> (part))
            picture.textAreas.push_back ({ "button \"" + button->getButtonText() + "\"", bounds.reduced (5) });
        else if (auto* field = dynamic_cast<juce::TextEditor*> (part);
                 field != nullptr && field->getText().isNotEmpty())
            picture.textAreas.push_back ({ "field \"" + field->getText() + "\"", bounds.reduced (3) });
        else if (auto* label = dynamic_cast<juce::Label*> (part);
                 label != nullptr && label->getText().isNotEmpty() && ! label->isBeingEdited()
                 && ! label->findColour (juce::Label::textColourId).isTransparent())
        {
            // A chooser's text lies inside its window: the chooser's frame around it is no text.
            auto area = bounds.reduced (1);
            if (auto* box = dynamic_cast<juce::ComboBox*> (label->getParentComponent()))
                area = area.getIntersection (
                    dialog.getLocalArea (box->getParentComponent(), box->getBounds()).reduced (3));
            picture.textAreas.push_back ({ "label \"" + label->getText() + "\"", area });
        }
    }

    return picture;
}

/** Every text area holds at least one line (the title and message area at least two), and
    every line reaches the minimum contrast against its background. */
void expectReadable (const DialogPicture& picture, const juce::String& what)
{
    for (const auto& [name, area] : picture.textAreas)
    {
        const auto lines = textLines (picture.image, area);
        const size_t wanted = name.startsWith ("title") ? 2 : 1;

        EXPECT_GE (lines.size(), wanted) << what << ", " << name << ": its text is not there to see";

        for (const auto& line : lines)
            EXPECT_GE (line.contrast, minimumContrast)
                << what << ", " << name << ": text " << line.ink.toDisplayString (false) << " on "
                << line.background.toDisplayString (false) << " in rows " << line.rows.getY() << ".."
                << line.rows.getBottom();
    }
}

/** An alert window's own text areas: the title and message above its fields and buttons, and
    the name it paints above each field. */
std::vector<std::pair<juce::String, juce::Rectangle<int>>> alertTextAreas (juce::AlertWindow& w)
{
    int controlsTop = w.getHeight();
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> areas;

    for (auto* child : w.getChildren())
    {
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
        {
            const juce::Rectangle<int> name (field->getX(), field->getY() - 14, field->getWidth(), 14);
            areas.push_back ({ "name of field \"" + field->getName() + "\"", name });
            controlsTop = juce::jmin (controlsTop, name.getY() - 2);
        }
        else if (dynamic_cast<juce::Button*> (child) != nullptr)
            controlsTop = juce::jmin (controlsTop, child->getY() - 2);
    }

    areas.push_back (
        { "title and message", juce::Rectangle<int>::leftTopRightBottom (12, 12, w.getWidth() - 12, controlsTop) });
    return areas;
}

struct DialogReadability : ThemedEditorOnScreen
{
    juce::File preset (const juce::String& relativePath) const
    {
        return home->presetFolder().getChildFile (relativePath);
    }

    /** Every file in the preset folder with its bytes: what a button that acts would change. */
    std::map<juce::String, std::string> presetFiles() const
    {
        std::map<juce::String, std::string> files;
        for (const auto& f : home->presetFolder().findChildFiles (juce::File::findFiles, true))
            files[f.getRelativePathFrom (home->presetFolder())] = fileBytes (f);
        return files;
    }

    /** The newest dialog, checked to be the one titled title, into w. */
    void findDialog (const juce::String& title, juce::AlertWindow*& w)
    {
        w = newestAlertWindowIn (editor->getContent());
        ASSERT_NE (w, nullptr) << "no dialog \"" << title << "\" is open";
        ASSERT_EQ (w->getName(), title) << "another dialog is open where \"" << title << "\" should be";
    }

    /** Presses the button of dialog title that reads buttonText; returns once the dialog has
        closed, and with it run what the button does (the dialogs end through the message loop). */
    void press (const juce::String& title, const juce::String& buttonText)
    {
        juce::AlertWindow* w = nullptr;
        ASSERT_NO_FATAL_FAILURE (findDialog (title, w));
        auto* button = w->getButton (buttonText);
        ASSERT_NE (button, nullptr) << "\"" << title << "\" has no button \"" << buttonText << "\"";

        const juce::Component::SafePointer<juce::AlertWindow> open (w);
        button->triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return open == nullptr; }))
            << "\"" << title << "\" stayed open after \"" << buttonText << "\"";
    }

    /** Types text into the field of dialog title named fieldName. */
    void type (const juce::String& title, const juce::String& fieldName, const juce::String& text)
    {
        juce::AlertWindow* w = nullptr;
        ASSERT_NO_FATAL_FAILURE (findDialog (title, w));
        auto* field = w->getTextEditor (fieldName);
        ASSERT_NE (field, nullptr) << "\"" << title << "\" has no field \"" << fieldName << "\"";
        field->setText (text);
    }

    /** The newest dialog, checked and pictured; then closed with its last button ("Cancel", or
        the one button of a message), which must leave everything as it was: no other dialog
        opens and no preset file changes. */
    void checkAndClose (const juce::String& title, int theme)
    {
        juce::AlertWindow* w = nullptr;
        ASSERT_NO_FATAL_FAILURE (findDialog (title, w));

        const auto what = "\"" + title + "\" in the " + editorscene::themeName (theme) + " theme";
        const auto picture = pictureOf (*w, alertTextAreas (*w));
        writePictureIfAsked (picture.image, "dialog-" + title.removeCharacters (" ").toLowerCase() + "-"
                                                + editorscene::themeName (theme));
        expectReadable (picture, what);

        const auto closing = w->getButton (w->getNumButtons() - 1)->getButtonText();
        const auto before = presetFiles();
        ASSERT_NO_FATAL_FAILURE (press (title, closing));

        const auto acted = " after \"" + closing + "\" of " + what + ": the button acted";
        const auto* opened = newestAlertWindowIn (editor->getContent());
        ASSERT_TRUE (opened == nullptr) << "\"" << opened->getName() << "\" opened" << acted;
        ASSERT_TRUE (presetFiles() == before) << "the preset files changed" << acted;
    }
};
} // namespace

TEST_F (DialogReadability, EveryDialogOfThePresetBarAndTheImportIsReadableInEveryTheme)
{
    for (const int theme : Theme::all)
    {
        SCOPED_TRACE (editorscene::themeName (theme));
        auto& e = openIn (theme);
        auto& bar = e.getPresetBar();
        ASSERT_EQ (e.getPalette().theme, theme);

        // A user preset to save over and to delete; a file where a folder should be, and one
        // where the trash should be, so that saving into that folder and deleting fail.
        preset ("Pads/Warm.xml").getParentDirectory().createDirectory();
        ASSERT_TRUE (processor->createPresetState().createXml()->writeTo (preset ("Pads/Warm.xml")));
        preset ("Blocked").replaceWithText ("not a folder");
        bar.loadFile (preset ("Pads/Warm.xml"));
        // Played with since it was loaded: saving over it would change the file.
        processor->apvts.getParameter (ParamId::masterVolume)->setValueNotifyingHost (0.25f);

        bar.saveAs();
        ASSERT_NO_FATAL_FAILURE (checkAndClose ("Save Preset", theme));

        bar.saveAs();
        ASSERT_NO_FATAL_FAILURE (press ("Save Preset", "Save")); // under the name that exists
        ASSERT_NO_FATAL_FAILURE (checkAndClose ("Replace Preset", theme));

        bar.saveAs();
        ASSERT_NO_FATAL_FAILURE (type ("Save Preset", "folder", "Blocked"));
        ASSERT_NO_FATAL_FAILURE (press ("Save Preset", "Save"));
        ASSERT_NO_FATAL_FAILURE (checkAndClose ("Preset not saved", theme));

        bar.deleteCurrent();
        ASSERT_NO_FATAL_FAILURE (checkAndClose ("Delete Preset", theme));

        const auto trash = home->home().getChildFile (".local/share/Trash");
        trash.getParentDirectory().createDirectory();
        trash.replaceWithText ("not a folder");
        bar.deleteCurrent();
        ASSERT_NO_FATAL_FAILURE (press ("Delete Preset", "Delete"));
        ASSERT_NO_FATAL_FAILURE (checkAndClose ("Preset not deleted", theme));
        trash.deleteFile();

        bar.loadFile (preset ("missing.xml"));
        ASSERT_NO_FATAL_FAILURE (checkAndClose ("Preset not loaded", theme));

        // Two files after the current preset that the arrows pass over, naming them.
        preset ("Stray.xml").replaceWithText ("");
        preset ("Stray cut.xml").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BrimvatState");
        bar.loadFile (preset ("Pads/Warm.xml"));
        bar.step (+1);
        ASSERT_NO_FATAL_FAILURE (checkAndClose ("Presets passed over", theme));

        e.filesDropped ({ home->home().getChildFile ("notes.txt").getFullPathName() }, 10, 10);
        ASSERT_NO_FATAL_FAILURE (checkAndClose ("Audio file not loaded", theme));

        // Each file that could not be read is told once in the process: one per theme.
        const auto unread = home->home().getChildFile (juce::String (".config/Kemlo/Brimvatter-")
                                                       + editorscene::themeName (theme) + ".settings");
        e.tellSettingsNotRead (unread, UserSettings::notReadNotice (unread, "it is not valid UTF-8 text",
                                                                    "The theme, the motion switch and the preset "
                                                                    "folder are at their defaults, and choices made "
                                                                    "now are not stored: the file is left as it is "
                                                                    "until it is mended or removed."));
        ASSERT_NO_FATAL_FAILURE (checkAndClose ("Settings not read", theme));

        // The import's longest notice: a recording whose sizes were never written.
        {
            TempSineWav wav;
            juce::MemoryBlock bytes;
            ASSERT_TRUE (wav.file().loadFileAsData (bytes));
            size_t data = 12;
            while (data + 8 < bytes.getSize() && std::memcmp (bytes.begin() + data, "data", 4) != 0)
                ++data;
            for (const auto sizeAt : { (size_t) 4, data + 4 })
                for (size_t i = 0; i < 4; ++i)
                    bytes[sizeAt + i] = 0;
            const auto unfinished = home->home().getChildFile ("unfinished take.wav");
            ASSERT_TRUE (unfinished.replaceWithData (bytes.getData(), bytes.getSize()));

            e.filesDropped ({ unfinished.getFullPathName() }, 10, 10);
            ASSERT_NO_FATAL_FAILURE (checkAndClose ("Audio file loaded in part", theme));
        }

        EXPECT_EQ (newestAlertWindowIn (e.getContent()), nullptr);
    }
}

TEST_F (DialogReadability, TheFolderChooserIsReadableInEveryThemeWhereItIsDrawnHere)
{
    const UsingChooser drawnHere (ChooserKind::drawnHere);

    for (const int theme : Theme::all)
    {
        auto& e = openIn (theme);
        home->presetFolder().getChildFile ("Pads").createDirectory();

        e.getPresetBar().chooseFolder();
        juce::FileChooserDialogBox* box = nullptr;
        ASSERT_TRUE (runMessageLoopUntil ([&] { return (box = folderChooserOnDesktop()) != nullptr; }))
            << "no folder chooser";
        const auto what = juce::String ("the folder chooser in the ") + editorscene::themeName (theme) + " theme";

        // Its heading (the title in bold, then the instructions) at the top of its content.
        const auto content =
            box->getLocalArea (box->getContentComponent(), box->getContentComponent()->getLocalBounds());
        const auto picture = pictureOf (*box, { { "heading", content.reduced (6).withHeight (20) } });
        writePictureIfAsked (picture.image, juce::String ("dialog-folderchooser-") + editorscene::themeName (theme));
        expectReadable (picture, what);

        editor.reset(); // closes it
        ASSERT_TRUE (runMessageLoopUntil ([] { return folderChooserOnDesktop() == nullptr; }))
            << "the folder chooser stayed open after the editor went";
    }
}
