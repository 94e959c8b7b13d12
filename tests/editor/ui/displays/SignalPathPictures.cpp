// Paints the signal path view and the resonator display on a playing processor in each theme
// (plain, soloed with a drag under way, at x1 and x2; the resonator kinds) for a person to look
// at. Runs only when BRIMVATTER_TEST_PICTURES names a folder:
//   BRIMVATTER_TEST_PICTURES=/tmp/paths xvfb-run -a build/tests/editor/BrimvatterEditorTests --gtest_filter='SignalPathPictures*'
#include "SignalPathTestSupport.h"

using editortest::shown;
using editortest::useTheme;

namespace
{
void drawAt (juce::Graphics& g, juce::Component& c, int x, int y, float scale)
{
    const auto image = editortest::renderComponent (c, scale);
    g.drawImage (image, juce::Rectangle<float> ((float) x, (float) y, (float) c.getWidth(), (float) c.getHeight()));
}
} // namespace

TEST (SignalPathPictures, ThreeThemesWithLiveAudio)
{
    if (juce::String (std::getenv ("BRIMVATTER_TEST_PICTURES")).isEmpty())
        GTEST_SKIP() << "BRIMVATTER_TEST_PICTURES is not set";

    displaytest::LiveProcessor live;
    auto& p = *live.processor;
    live.allBlocks (true);
    setParam (p, ParamId::modalMix, 0.8f);
    live.play (4.0);

    SignalPathComponent path (p), soloed (p);
    path.setSize (1184, 78);
    soloed.setSize (1184, 78);

    std::vector<std::unique_ptr<ModalResonatorDisplay>> resonators;
    const int types[] = { 0, 0, 1, 2, 3 };
    const int widths[] = { 146, 300, 146, 146, 146 };

    for (int theme : Theme::all)
    {
        useTheme (theme);
        live.play (0.6); // a fresh chord: the voices sound in every picture
        setParam (p, ParamId::monitorSolo, 0.0f);
        setParam (p, ParamId::monitorPoint, 0.0f);
        for (int i = 0; i < 30; ++i)
        {
            live.play (0.033, false);
            SignalPathComponentTestAccess::tick (path);
        }

        // The second view listens at the reverb alone while Echo is dragged towards the filter.
        setParam (p, ParamId::monitorSolo, 1.0f);
        setParam (p, ParamId::monitorPoint, 4.0f);
        for (int i = 0; i < 30; ++i)
        {
            live.play (0.033, false);
            SignalPathComponentTestAccess::tick (soloed);
        }
        const auto echo = soloed.getNodes()[2].bounds.getCentre();
        soloed.mouseDown (editortest::mouseEventAt (soloed, echo));
        soloed.mouseDrag (
            editortest::mouseEventAt (soloed, echo + juce::Point<float> (120.0f, 0.0f), {}, 1, true, echo));
        soloed.mouseMove (editortest::mouseEventAt (soloed, soloed.getNodes()[9].bounds.getCentre()));

        // Resonator kinds: comb narrow and wide, modal with 32 modes, string, pipe.
        juce::Image sheet (juce::Image::ARGB, 1200, 560, true);
        {
            juce::Graphics g (sheet);
            g.fillAll (shown().panel);
            drawAt (g, path, 8, 8, 1.0f);
            drawAt (g, soloed, 8, 96, 1.0f);

            int x = 8;
            for (size_t k = 0; k < std::size (types); ++k)
            {
                setParam (p, ParamId::resonatorType, (float) types[k]);
                setParam (p, ParamId::modalModes, 32.0f);
                live.play (0.3, false);
                ModalResonatorDisplay display (p);
                display.setSize (widths[k], 96);
                for (int i = 0; i < 3; ++i)
                    ModalResonatorDisplayTestAccess::tick (display);
                drawAt (g, display, x, 190, 1.0f);
                x += widths[k] + 12;
            }
            setParam (p, ParamId::resonatorType, 0.0f);
        }

        // Half of each view at x2.
        juce::Image zoom (juce::Image::ARGB, 1200, 420, true);
        {
            juce::Graphics g (zoom);
            g.fillAll (shown().panel);
            g.drawImageAt (editortest::renderComponent (path, 2.0f), 8, 8);
            g.drawImageAt (editortest::renderComponent (soloed, 2.0f), 8, 180);
        }

        // Back where it was before the drop.
        soloed.mouseDrag (editortest::mouseEventAt (soloed, echo, {}, 1, true, echo));
        soloed.mouseUp (editortest::mouseEventAt (soloed, echo, {}, 1, true, echo));
        editortest::writePictureIfAsked (sheet, "signal-path-theme" + juce::String (theme));
        editortest::writePictureIfAsked (zoom, "signal-path-x2-theme" + juce::String (theme));
    }
    useTheme (Theme::dark);
    ledTextCache().clear();
}
