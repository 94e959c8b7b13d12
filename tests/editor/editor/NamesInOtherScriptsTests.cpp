// Names a user gives presets and audio files may hold letters of other scripts and emoji, which
// the editor's own typefaces (DejaVu on Linux) do not have. Wherever the editor shows such a
// name, the letters must be drawn from a typeface of the desktop that has them, not as the
// empty box a typeface draws for a letter it lacks.
//
// Each place is pictured twice: with the name, and with a stand-in for it whose foreign letters
// are a code point no typeface has, which every typeface draws as that empty box. The two
// pictures are the same exactly when the name's letters came out as boxes too.
//
// The letters come from the CJK and emoji typefaces scripts/install-deps.sh installs (any other
// typeface that has them does as well). With BRIMVATTER_TEST_PICTURES set, the pictures of the
// names are written there as other-scripts-PLACE-N-THEME.png.
#include "EditorPixels.h"
#include "EditorWindowTestHelpers.h"
#include "FileChooserTestHelpers.h"
#include "PresetTestHelpers.h"

#include "tests/TestHelpers.h"
#include "ui/displays/BufferVisualiserComponent.h"

using namespace editortest;

namespace
{
/** Unassigned in Unicode: no typeface has it. */
constexpr juce::juce_wchar noTypefaceHasThis = 0x0378;

struct Name
{
    const char* what;
    juce::String name, standIn; // standIn: the letters DejaVu lacks as noTypefaceHasThis
};

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

juce::String withNoGlyph (const char* text) { return utf8 (text).replaceCharacter ('#', noTypefaceHasThis); }

const Name names[] = {
    { "emoji", utf8 (u8"🎹 Keys 🎶"), withNoGlyph (u8"# Keys #") },
    { "a CJK letter after Latin and Greek", utf8 (u8"Grüße Ωmega 夜"), withNoGlyph (u8"Grüße Ωmega #") },
    { "kanji and kana", utf8 (u8"Klänge – 夜の音"), withNoGlyph (u8"Klänge – ###") },
};

/** What a user sees of one name in each place that shows it. */
struct Seen
{
    juce::Image bar, menu, saveField, captureView, captureViewSmall, chooser;
};

struct Place
{
    const char* what;
    const char* picture;
    juce::Image Seen::*image;
};

const Place places[] = {
    { "the preset bar", "bar", &Seen::bar },
    { "the preset menu", "menu", &Seen::menu },
    { "the save dialog's name field", "save-field", &Seen::saveField },
    { "the capture view's file name", "capture-view", &Seen::captureView },
    { "the capture view's file name at the smallest window", "capture-view-small", &Seen::captureViewSmall },
    { "the import chooser", "chooser", &Seen::chooser },
};

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    return a.getBounds() == b.getBounds() && pixelDifferences (a, b).first == 0;
}

juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

struct NamesInOtherScripts : ThemedEditorOnScreen
{
    void SetUp() override
    {
        ThemedEditorOnScreen::SetUp();

        // The test stands on the desktop's typefaces: it says so when the machine has none for
        // the names, and checks that its stand-in is drawn as the empty box.
        const juce::Font font (juce::FontOptions (13.0f));
        const auto hasGlyph = [&font] (juce::juce_wchar c)
        {
            const auto text = juce::String::charToString (c);
            return font.findSuitableFontForText (text).getTypefacePtr()->getNominalGlyphForCodepoint (c).has_value();
        };
        for (const auto c : utf8 (u8"夜の音🎹🎶"))
            ASSERT_TRUE (hasGlyph (c)) << "no typeface on this machine has U+" << juce::String::toHexString ((int) c)
                                       << ": scripts/install-deps.sh installs fonts-wqy-microhei (CJK) and "
                                          "fonts-symbola (emoji)";
        ASSERT_FALSE (hasGlyph (noTypefaceHasThis)) << "a typeface has the stand-in's code point";
    }

    /** Opens the editor in theme and shows name everywhere the editor shows a preset's or an
        audio file's name: a user preset of that name loaded, an audio file of that name
        imported and listed in the import chooser. */
    Seen show (int theme, const juce::String& name)
    {
        Seen seen;
        auto& e = openIn (theme);
        auto& bar = e.getPresetBar();

        const auto presetFile = home->presetFolder().getChildFile (name + ".xml");
        presetFile.getParentDirectory().createDirectory();
        EXPECT_TRUE (processor->createPresetState().createXml()->writeTo (presetFile));
        bar.loadFile (presetFile);
        seen.bar = renderComponent (bar);

        bar.showMenu();
        if (auto* menu = newestWindowOnDesktop (&e))
            seen.menu = snapshot (*menu);
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (runMessageLoopUntil ([&e] { return newestWindowOnDesktop (&e) == nullptr; })) << "the menu stays";

        bar.saveAs();
        if (auto* dialog = newestAlertWindowIn (e.getContent()))
        {
            if (auto* field = dialog->getTextEditor ("name"))
            {
                field->setCaretVisible (false); // it blinks
                seen.saveField = snapshot (*field);
            }
            dialog->getButton ("Cancel")->triggerClick();
            EXPECT_TRUE (runMessageLoopUntil ([&e] { return newestAlertWindowIn (e.getContent()) == nullptr; }))
                << "the dialog stays";
        }

        // One file's audio under each name: the same sizes and dates in the chooser.
        const TempSineWav wav;
        const auto audioFile = home->home().getChildFile (name + ".wav");
        EXPECT_TRUE (wav.file().copyFileTo (audioFile));
        EXPECT_TRUE (audioFile.setLastModificationTime (juce::Time (2024, 4, 1, 12, 0)));
        EXPECT_TRUE (processor->loadWavFile (audioFile));
        pollOnce (e);
        for (auto* view : childrenOfType<BufferVisualiserComponent> (e))
        {
            // The file's overview is read on a thread of its own: hidden, it cannot tell the
            // pictures apart by how far that got. The name stays.
            view->showWav = false;
            seen.captureView = renderComponent (*view, 1.0f);
            seen.captureViewSmall = renderComponent (*view, 0.6f);
        }

        e.openImportDialog();
        deliverPostedMessages();
        if (auto* window = chooserWindowOnDesktop())
        {
            if (auto* browser = descendantOfType<juce::FileBrowserComponent> (*window))
            {
                loadedListing (*browser);
                browser->getDisplayComponent()->setSelectedFile (audioFile);
                deliverPostedMessages();
            }
            seen.chooser = snapshot (*window);
            if (auto* cancel = chooserButton (*window, "Cancel"))
                cancel->triggerClick();
            EXPECT_TRUE (runMessageLoopUntil ([] { return chooserWindowOnDesktop() == nullptr; }))
                << "the chooser stays";
        }

        presetFile.deleteFile();
        audioFile.deleteFile();
        editor.reset();
        return seen;
    }
};
} // namespace

TEST_F (NamesInOtherScripts, AreDrawnInEveryPlaceAndThemeNotAsEmptyBoxes)
{
    const UsingChooser drawnHere (ChooserKind::drawnHere);

    for (const int theme : Theme::all)
    {
        for (size_t n = 0; n < std::size (names); ++n)
        {
            const auto& name = names[n];
            const auto where = juce::String (name.what) + " (\"" + name.name + "\") in the "
                               + editorscene::themeName (theme) + " theme";
            const auto seen = show (theme, name.name);
            const auto boxes = [&]
            {
                // JUCE's shaping warns of a letter no typeface has: the stand-in's are there on purpose.
                const ExpectedJuceAssertions boxesExpected ("juce_SimpleShapedText.cpp");
                return show (theme, name.standIn);
            }();

            for (const auto& place : places)
            {
                const auto& image = seen.*(place.image);
                ASSERT_TRUE (image.isValid()) << place.what << " did not show " << where;
                ASSERT_TRUE ((boxes.*(place.image)).isValid()) << place.what << " did not show the stand-in";
                EXPECT_FALSE (samePixels (image, boxes.*(place.image)))
                    << place.what << " draws " << where << " as empty boxes";

                writePictureIfAsked (image, juce::String ("other-scripts-") + place.picture + "-"
                                                + juce::String ((int) n) + "-" + editorscene::themeName (theme));
            }
        }
    }
}
