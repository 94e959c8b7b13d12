#include "InfoOverlayTestHelpers.h"

#include "tests/TestHelpers.h"

using editortest::shown;
using editortest::useTheme;

// Paints every help page on a running processor (notes held, levels on every tap) in each
// theme, for a person to look at. Runs only when BRIMVATTER_TEST_PICTURES names a folder:
//   BRIMVATTER_TEST_PICTURES=/tmp/help xvfb-run -a build/tests/editor/BrimvatterEditorTests --gtest_filter='InfoOverlayPictures*'

using InfoOverlayPictures = infotest::InfoTest;

TEST_F (InfoOverlayPictures, EveryPageInEveryThemeWithAudioRunning)
{
    if (std::getenv ("BRIMVATTER_TEST_PICTURES") == nullptr)
        GTEST_SKIP() << "set BRIMVATTER_TEST_PICTURES to a folder to get the pictures";

    infotest::OverlayBench bench;
    auto& p = bench.processor;
    p.prepareToPlay (48000.0, 512);
    setParam (p, ParamId::directLevel, 0.5f);
    p.requestedGenOrder.store (0x29C); // a changed order shows on the Generation page
    p.requestedOutOrder.store (1);

    for (int block = 0; block < 20; ++block) // voices start once something is recorded
        renderBlock (p, 512);
    juce::MidiBuffer midi;
    for (int note : { 48, 55, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
    renderBlock (p, 512, midi);
    for (int block = 0; block < 100; ++block)
        renderBlock (p, 512);

    BrimColours::motion = true;
    bench.overlay.setVisible (true);
    for (int tick = 0; tick < 50; ++tick) // time 1.67: the gate cursor lights the held-key bar
        editortest::fireTimer (bench.timer());

    for (int theme : Theme::all)
    {
        useTheme (theme);
        bench.parent.lnf.setTheme (theme);
        for (int page = 0; page < InfoOverlay::numPages; ++page)
            editortest::writePictureIfAsked (bench.render (page),
                                             "help-page" + juce::String (page + 1) + "-theme" + juce::String (theme));
    }
}
