// Two editors open at once on two processors, as a host shows two instances of the plug-in:
// each paints wholly in its own theme whatever the other does (a theme chosen in one, another
// editor opened or closed beside it), its look and feel keeps its own colours, and its
// controls follow its own processor only.

#include "EditorWindowTestHelpers.h"
#include "PresetTestHelpers.h"

#include "editor/ThemedFileChooser.h"
#include "processor/ParameterIds.h"
#include "ui/look/Theme.h"

#include <array>
#include <functional>
#include <map>

using namespace editortest;

namespace
{
// The preset menu's theme items, in Theme order.
constexpr int darkThemeItem = 905;

/** What a scene opens on an editor before it is painted. */
struct Scene
{
    const char* name;
    std::function<void (BrimvatAudioProcessorEditor&)> open;
};

const std::array<Scene, 4> scenes { {
    { "panels", [] (BrimvatAudioProcessorEditor&) {} },
    { "simple",
      [] (BrimvatAudioProcessorEditor& e)
      {
          e.getSimpleToggle().setToggleState (true, juce::dontSendNotification);
          e.getSimpleToggle().onClick();
      } },
    { "arp", [] (BrimvatAudioProcessorEditor& e) { e.getArpOverlay().open(); } },
    { "help", [] (BrimvatAudioProcessorEditor& e) { e.getInfoOverlay().open(); } },
} };

/** The colour IDs an editor's look and feel hands to the widgets JUCE draws itself. */
const int lookColourIds[] = {
    juce::ResizableWindow::backgroundColourId,
    juce::TextButton::buttonColourId,
    juce::TextButton::textColourOffId,
    juce::ComboBox::backgroundColourId,
    juce::ComboBox::textColourId,
    juce::ComboBox::outlineColourId,
    juce::PopupMenu::backgroundColourId,
    juce::PopupMenu::textColourId,
    juce::PopupMenu::highlightedBackgroundColourId,
    juce::PopupMenu::highlightedTextColourId,
    juce::PopupMenu::headerTextColourId,
    juce::Label::textColourId,
    juce::AlertWindow::backgroundColourId,
    juce::AlertWindow::textColourId,
    juce::TextEditor::backgroundColourId,
    juce::TextEditor::textColourId,
    juce::TooltipWindow::backgroundColourId,
    juce::TooltipWindow::textColourId,
    juce::ListBox::backgroundColourId,
    juce::FileBrowserComponent::filenameBoxBackgroundColourId,
};

std::vector<juce::uint32> lookColours (BrimvatAudioProcessorEditor& editor)
{
    std::vector<juce::uint32> colours;
    for (const auto id : lookColourIds)
        colours.push_back (editor.getLookAndFeel().findColour (id).getARGB());
    return colours;
}

/** One editor on its own processor, its dialogs and menus recorded. The menus go before the
    editor: they use its look and feel. */
struct Window
{
    explicit Window (BrimvatAudioProcessor& processor)
        : editor (std::make_unique<BrimvatAudioProcessorEditor> (processor,
                                                                 std::make_unique<RecordingDialogPresenter> (dialogs)))
    {
        editor->setSize (BrimvatAudioProcessorEditor::designWidth, BrimvatAudioProcessorEditor::designHeight);
    }

    ~Window()
    {
        dialogs->menus.clear();
        editor.reset();
    }

    /** Chooses theme from the preset menu, as a user does. */
    void pickTheme (int theme)
    {
        editor->getPresetBar().showMenu();
        ASSERT_FALSE (dialogs->menus.empty());
        dialogs->menus.back().onResult (darkThemeItem + theme);
    }

    /** The editor at its design size, every pixel opaque, as the golden pictures paint it. */
    juce::Image picture() const
    {
        juce::Image image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return image;
    }

    std::shared_ptr<DialogLog> dialogs = std::make_shared<DialogLog>();
    std::unique_ptr<BrimvatAudioProcessorEditor> editor;
};

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                ++count;
    return count;
}

/** While it lives, JUCE's default look and feel is JUCE's own: a part of an editor that missed
    its editor's palette would paint in the dark theme (BrimPalette::outsideAnyEditor) and show. */
struct JucesDefaultLook
{
    JucesDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    ~JucesDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (&defaultLook()); }
};

/** The desktop windows opened since before was taken. */
std::vector<juce::Component*> opened (const std::vector<juce::Component*>& before)
{
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (std::find (before.begin(), before.end(), desktop.getComponent (i)) == before.end())
            found.push_back (desktop.getComponent (i));
    return found;
}

std::vector<juce::Component*> desktopWindows() { return opened ({}); }

struct TwoEditors : EditorWindowTest
{
    /** What a lone editor opened in theme paints in the scene, on a processor of its own as
        fresh as those of the test, and the colours of its look and feel. */
    struct Lone
    {
        juce::Image picture;
        std::vector<juce::uint32> colours;
    };

    const Lone& lone (int theme, const Scene& scene)
    {
        const auto key = std::make_pair (theme, juce::String (scene.name));
        if (auto found = loneEditors.find (key); found != loneEditors.end())
            return found->second;

        editorscene::storeTheme (theme);
        BrimvatAudioProcessor fresh;
        Window window (fresh);
        scene.open (*window.editor);
        return loneEditors[key] = { window.picture(), lookColours (*window.editor) };
    }

    /** Every scene of every theme, painted before any two editors are open. */
    void paintLoneEditors()
    {
        for (const int theme : { Theme::dark, Theme::light, Theme::constructivist })
            for (const auto& scene : scenes)
                lone (theme, scene);
    }

    /** Whether the window paints in the scene exactly what a lone editor in theme paints, with
        the same look-and-feel colours. Writes both pictures when asked (BRIMVATTER_TEST_PICTURES). */
    ::testing::AssertionResult looksLike (const Window& window, int theme, const Scene& scene,
                                          const juce::String& pictureName)
    {
        const auto& expected = lone (theme, scene);
        const auto picture = window.picture();
        writePictureIfAsked (picture, "two-editors-" + pictureName);
        writePictureIfAsked (expected.picture, "two-editors-" + pictureName + "-lone");

        const int differing = differingPixels (picture, expected.picture);
        const bool sameColours = lookColours (*window.editor) == expected.colours;
        if (differing == 0 && sameColours)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << pictureName << ": " << differing << " pixels differ from a lone editor in the "
               << editorscene::themeName (theme) << " theme"
               << " (scene " << scene.name << ")" << (sameColours ? "" : "; its look-and-feel colours differ too");
    }

    std::map<std::pair<int, juce::String>, Lone> loneEditors;
    BrimvatAudioProcessor otherProcessor;
    const JucesDefaultLook jucesDefaultLook;
};
} // namespace

TEST_F (TwoEditors, AThemeChosenInOneLeavesTheOtherWhole)
{
    paintLoneEditors();

    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        // Processors as fresh as the lone editors': a scene leaves its page open on them.
        editorscene::storeTheme (Theme::constructivist);
        BrimvatAudioProcessor firstProcessor, secondProcessor;
        Window first (firstProcessor), second (secondProcessor);
        scene.open (*first.editor);
        scene.open (*second.editor);

        // There and back again in each: the one not chosen in keeps its theme throughout.
        struct Step
        {
            Window* chosenIn;
            int theme;
            int firstTheme, secondTheme; // what each shows afterwards
        };
        const Step steps[] = {
            { &first, Theme::light, Theme::light, Theme::constructivist },
            { &first, Theme::dark, Theme::dark, Theme::constructivist },
            { &second, Theme::light, Theme::dark, Theme::light },
            { &first, Theme::constructivist, Theme::constructivist, Theme::light },
            { &second, Theme::constructivist, Theme::constructivist, Theme::constructivist },
        };
        int number = 0;
        for (const auto& step : steps)
        {
            step.chosenIn->pickTheme (step.theme);
            const auto name = juce::String (scene.name) + "-step" + juce::String (++number);
            EXPECT_TRUE (looksLike (first, step.firstTheme, scene, name + "-first"));
            EXPECT_TRUE (looksLike (second, step.secondTheme, scene, name + "-second"));
        }
    }
}

TEST_F (TwoEditors, OpeningAndClosingAnotherLeavesTheOpenOneWhole)
{
    paintLoneEditors();
    const auto& scene = scenes[0];

    editorscene::storeTheme (Theme::light);
    Window first (processor);
    first.pickTheme (Theme::dark); // stored too: the next editor opens dark

    editorscene::storeTheme (Theme::constructivist);
    {
        Window opened (otherProcessor);
        EXPECT_TRUE (looksLike (first, Theme::dark, scene, "open-close-first-beside"));
        EXPECT_TRUE (looksLike (opened, Theme::constructivist, scene, "open-close-opened"));

        opened.pickTheme (Theme::light);
        EXPECT_TRUE (looksLike (first, Theme::dark, scene, "open-close-first-beside-light"));
    }
    EXPECT_TRUE (looksLike (first, Theme::dark, scene, "open-close-first-after"));

    // Reopened on the same processor: the stored theme (the last one chosen) again.
    Window reopened (otherProcessor);
    EXPECT_TRUE (looksLike (reopened, Theme::light, scene, "open-close-reopened"));
    EXPECT_TRUE (looksLike (first, Theme::dark, scene, "open-close-first-beside-reopened"));
}

TEST_F (TwoEditors, MenusDialogsTooltipsAndChoosersTakeTheirOwnEditorsPalette)
{
    ignoreXErrors();
    editorscene::storeTheme (Theme::light);
    BrimvatAudioProcessor firstProcessor, secondProcessor;
    BrimvatAudioProcessorEditor first (firstProcessor), second (secondProcessor);
    second.themeChanged (Theme::constructivist);
    for (auto* editor : { &first, &second })
    {
        editor->setSize (BrimvatAudioProcessorEditor::designWidth, BrimvatAudioProcessorEditor::designHeight);
        showOnDesktop (*editor); // menus and dialogs open as in a host
    }

    for (auto* editor : { &first, &second })
    {
        const auto& palette = editor->getPalette();
        const auto theme = editorscene::themeName (palette.theme);
        SCOPED_TRACE (theme);
        ASSERT_NE (palette.theme, BrimPalette::outsideAnyEditor().theme);

        // The menus: a chooser's and the preset bar's, windows of their own on the desktop.
        const auto menuTakesThePalette = [&] (const std::function<void()>& show, const char* what)
        {
            const auto before = desktopWindows();
            show();
            const auto menus = opened (before);
            ASSERT_EQ (menus.size(), 1u) << what;
            EXPECT_EQ (&BrimPalette::of (*menus.front()), &palette) << what;
            EXPECT_EQ (menus.front()->findColour (juce::PopupMenu::backgroundColourId), palette.control) << what;

            // And it paints with it: its border is what a look and feel of its editor's theme draws.
            auto& menu = *menus.front();
            const auto painted = menu.createComponentSnapshot (menu.getLocalBounds());
            juce::Image expected (juce::Image::ARGB, menu.getWidth(), menu.getHeight(), true);
            {
                juce::Graphics g (expected);
                BrimvatLookAndFeel (palette.theme).drawPopupMenuBackground (g, menu.getWidth(), menu.getHeight());
            }
            const int middle = menu.getHeight() / 2;
            EXPECT_EQ (painted.getPixelAt (0, middle), expected.getPixelAt (0, middle)) << what;
            juce::PopupMenu::dismissAllActiveMenus();
            deliverPostedMessages();
        };
        auto* source = withTooltip<juce::ComboBox> (*editor, "Sound recorded into the buffer");
        ASSERT_NE (source, nullptr);
        menuTakesThePalette ([source] { source->showPopup(); }, "the source chooser's menu");
        menuTakesThePalette ([editor] { editor->getPresetBar().showMenu(); }, "the preset menu");

        // A dialog, on the design surface.
        editor->getPresetBar().saveAs();
        auto* dialog = newestAlertWindowIn (editor->getContent());
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (&BrimPalette::of (*dialog), &palette);
        EXPECT_EQ (dialog->findColour (juce::AlertWindow::backgroundColourId), palette.panel);
        dialog->exitModalState (0);
        deliverPostedMessages();

        // The tooltip window and the file chooser drawn by the editor.
        auto tooltips = childrenOfType<juce::TooltipWindow> (*editor);
        ASSERT_EQ (tooltips.size(), 1u);
        EXPECT_EQ (&BrimPalette::of (*tooltips.front()), &palette);
        EXPECT_EQ (tooltips.front()->findColour (juce::TooltipWindow::backgroundColourId), palette.control);

        ThemedFileChooser chooser ("Import Audio File", juce::File(), "*.wav",
                                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                   editor->getContent().getLookAndFeel());
        EXPECT_EQ (&BrimPalette::of (chooser.getWindow()), &palette);
        EXPECT_EQ (chooser.getWindow().findColour (juce::ListBox::backgroundColourId), palette.lcd.bg);

        // The overlays are the editor's children.
        EXPECT_EQ (&BrimPalette::of (editor->getArpOverlay()), &palette);
        EXPECT_EQ (&BrimPalette::of (editor->getInfoOverlay()), &palette);
    }
}

TEST_F (TwoEditors, EachFollowsItsOwnProcessorsParameters)
{
    BrimvatAudioProcessor firstProcessor, secondProcessor;
    Window first (firstProcessor), second (secondProcessor);
    const auto echoTime = [] (Window& window) { return knobNamed (*window.editor, "Echo Time")->slider.getValue(); };
    const auto shownBefore = echoTime (first);

    setParam (secondProcessor, ParamId::echoTime, 1.5f);
    pollOnce (*first.editor);
    EXPECT_EQ (echoTime (first), shownBefore) << "the other processor's change leaves it alone";
    EXPECT_EQ (echoTime (second), shownBefore) << "shown only when its own editor polls";

    pollOnce (*second.editor);
    EXPECT_FLOAT_EQ ((float) echoTime (second), 1.5f);
    EXPECT_EQ (echoTime (first), shownBefore);
}
