/*
 * Builds a processor playing a decaying two-channel tone in the harmonograph input mode and
 * renders nine seconds of it. It then drives the capture view, XY scope and voice meter by calling
 * their timer callbacks directly between short renders that start chords. Once the thumbnail has
 * loaded, each theme at scales 1 and 2 gets one sheet with the three displays painted at fixed
 * offsets on the panel colour, written through writePictureIfAsked. A last picture shows the
 * capture view with its drag highlight. Nothing is checked beyond the loading steps.
 */
#include "DisplayTestHelpers.h"

#include "ui/displays/BufferVisualiserComponent.h"
#include "ui/displays/VoiceMeter.h"
#include "ui/displays/XYScopeComponent.h"

// Paints the capture view, the XY scope and the voice meter at their editor sizes with live
// audio, in each theme at x1 and x2, for a person to look at. Runs only when
// BRIMVATTER_TEST_PICTURES names a folder:
//   BRIMVATTER_TEST_PICTURES=/tmp/displays xvfb-run -a build/tests/editor/BrimvatterEditorTests --gtest_filter='DisplayPictures*'

using namespace editortest;

TEST (DisplayPictures, LiveDisplaysPerThemeAtOneAndTwoTimes)
{
    // Checked before any processor is built, so an ordinary test run pays nothing for this test.
    if (std::getenv ("BRIMVATTER_TEST_PICTURES") == nullptr)
        GTEST_SKIP() << "set BRIMVATTER_TEST_PICTURES to a folder to get the pictures";

    LiveProcessor live;
    TestWav file (2, 2.0,
                  [] (int ch, int i)
                  {
                      // Time in seconds at 48 kHz. The fmod restarts the exponential decay every
                      // half second, so the 180 Hz tone comes as repeated strikes, with the right
                      // channel at 0.7 of the left.
                      const float t = (float) i / 48000.0f;
                      return 0.6f * std::sin (6.2832f * 180.0f * t) * std::exp (-2.0f * std::fmod (t, 0.5f))
                             * (ch == 0 ? 1.0f : 0.7f);
                  });
    ASSERT_TRUE (file.ok);
    ASSERT_TRUE (live.processor.loadWavFile (file.file()));
    setParam (live.processor, ParamId::inputMode, 4.0f); // HARMONOGRAPH: a figure in the XY scope
    setParam (live.processor, ParamId::readReach, 8.0f);
    setParam (live.processor, ParamId::loopSize, 150.0f);
    setParam (live.processor, ParamId::loopScrub, 0.2f);
    setParam (live.processor, ParamId::reverseProb, 0.5f);
    live.prepare();
    // The views are built only after nine seconds have played, so their first tick reads a
    // processor that already has a history.
    live.render (9.0);

    BufferVisualiserComponent capture (live.processor);
    capture.setSize (1184, 96);
    capture.thumbnail = &live.processor.thumbnail;
    capture.wavName = live.processor.wavName.get();
    XYScopeComponent scope (live.processor);
    scope.setSize (128, 72);
    VoiceMeter meter (live.processor);
    meter.setSize (168, 20);

    // Waits on the message loop until the thumbnail reports the whole file loaded, so the capture
    // view's waveform is complete in every picture.
    runMessageLoopUntil ([&] { return live.processor.thumbnail.isFullyLoaded(); });

    // Calls each display's timer callback by hand, so the number of ticks is fixed and does not
    // depend on real timers.
    const auto tickAll = [&]
    {
        timerOf (capture).timerCallback();
        timerOf (scope).timerCallback();
        timerOf (meter).timerCallback();
    };

    tickAll();
    // Twenty-four steps of 33 ms with a tick after each. Every third step starts a two-note chord:
    // for t = 3 the notes are 48 + 15 = 63 and 60 + 21 % 12 = 69, with 66 as the last argument.
    for (int t = 0; t < 24; ++t)
    {
        if (t % 3 == 0)
            live.play ({ 48 + (t * 5) % 24, 60 + (t * 7) % 12 }, 60 + t * 2);
        live.render (0.033);
        tickAll();
    }

    for (int theme : Theme::all)
    {
        useTheme (theme);
        for (float scale : { 1.0f, 2.0f })
        {
            // One 1200 × 220 sheet per theme and scale: the capture view at the top, the scope
            // below it and the meter beside the scope. The file name records the theme number and
            // the scale.
            const auto sheet = paintImage (1200, 220, scale,
                                           [&] (juce::Graphics& g)
                                           {
                                               g.fillAll (shown().panel);
                                               const auto place = [&] (juce::Component& c, int x, int y)
                                               {
                                                   // ScopedSaveState undoes setOrigin after each
                                                   // component, so the offsets do not add up across
                                                   // place calls.
                                                   juce::Graphics::ScopedSaveState s (g);
                                                   g.setOrigin (x, y);
                                                   c.paintEntireComponent (g, true);
                                               };
                                               place (capture, 8, 8);
                                               place (scope, 8, 120);
                                               place (meter, 160, 130);
                                           });
            writePictureIfAsked (sheet, "displays-theme" + juce::String (theme) + "-x" + juce::String ((int) scale));
        }
    }

    // Set by hand to picture the drop hint without a real file drag.
    capture.dragHighlight = true;
    useTheme (Theme::dark);
    writePictureIfAsked (renderComponent (capture), "capture-drop-hint");
    useTheme (Theme::dark);
}
