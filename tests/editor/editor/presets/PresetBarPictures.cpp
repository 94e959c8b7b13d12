// Paints the preset bar and its menu (as JUCE shows it, drawn by the editor's look and feel)
// in each theme for a person to look at. Runs only when BRIMVATTER_TEST_PICTURES names a folder:
//   BRIMVATTER_TEST_PICTURES=/tmp/presets xvfb-run -a build/tests/editor/BrimvatterEditorTests --gtest_filter='PresetBarPictures*'
#include "PresetTestHelpers.h"

#include "ui/look/BrimvatLookAndFeel.h"

using namespace editortest;

TEST_F (PresetBarTest, PresetBarPicturesPerTheme)
{
    if (std::getenv ("BRIMVATTER_TEST_PICTURES") == nullptr)
        GTEST_SKIP() << "set BRIMVATTER_TEST_PICTURES to a folder to get the pictures";

    ignoreXErrors();

    for (const auto* name : { "Warm Pad.xml", "Glass.xml", "Pads/Dark/Low Drone.xml", "Pads/Shimmer.xml" })
        writePresetFile (name);

    makeBar (std::make_unique<WindowDialogPresenter> (host));
    bar->loadFile (preset ("Pads/Shimmer.xml"));

    struct Strip : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (BrimPalette::of (*this).header); }
    };

    BrimvatLookAndFeel lf;
    Strip strip;
    strip.setLookAndFeel (&lf);
    strip.setSize (312, 42);
    strip.addAndMakeVisible (*bar);
    bar->setTopLeftPosition (10, 8);

    for (const int theme : Theme::all)
    {
        useTheme (theme);
        lf.setTheme (theme);
        strip.sendLookAndFeelChange();

        writePictureIfAsked (renderComponent (strip, 2.0f), "preset-bar-" + juce::String (theme));

        // Snapshot at once: without a window manager nothing has the focus, and the menu
        // closes itself on its first timer tick.
        bar->showMenu();

        if (auto* menu = newestWindowOnDesktop())
            writePictureIfAsked (menu->createComponentSnapshot (menu->getLocalBounds(), true, 2.0f),
                                 "preset-menu-" + juce::String (theme));
        else
            ADD_FAILURE() << "no menu window";

        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoopFor (100);
    }

    strip.removeChildComponent (bar.get());
    strip.setLookAndFeel (nullptr);
}
