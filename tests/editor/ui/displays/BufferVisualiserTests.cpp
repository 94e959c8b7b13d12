#include "DisplayTestHelpers.h"
#include "PartialRepaint.h"

#include "FastPathsOnly.h"
#include "ui/displays/BufferVisualiserComponent.h"
#include "ui/look/BrimFonts.h"

// The capture view on a real processor. Most probes use a view 1002 px wide: its inner width
// of 1000 px puts the second lines and the buffer fractions on whole pixels.

using namespace editortest;

namespace
{
constexpr int viewW = 1002, viewH = 96;
constexpr int innerW = viewW - 2, innerH = viewH - 2;
constexpr int bottom = 1 + innerH; // 95
constexpr int cy = 1 + innerH / 2; // 48, the pool's middle row at x1

juce::Colour over (juce::Colour base, juce::Colour top) { return base.overlaidWith (top); }

struct CaptureViewTest : EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        BrimColours::motion = true;
        view.setSize (viewW, viewH);
        view.clock = [this] { return clockMs; };
    }

    void TearDown() override
    {
        useTheme (Theme::dark);
        BrimColours::motion = true;
        EditorTest::TearDown();
    }

    /** One timer tick, a tick's time after the previous one on the view's clock. */
    void tick()
    {
        clockMs += 33.0;
        timerOf (view).timerCallback();
    }

    /** Records a steady +-0.5 square wave straight into the capture for the given time. */
    void recordSquare (double seconds)
    {
        live.recordFileStraight (square.file());
        live.prepare();
        live.render (seconds);
    }

    int xOfFrame (double frame) const
    {
        const int length = live.processor.captureBuffer.length;
        double q = std::fmod (frame, (double) length);
        if (q < 0.0)
            q += length;
        return 1 + (int) std::floor (q / length * innerW);
    }

    LiveProcessor live;
    TestWav square { 2, 1.0, squareWave };
    BufferVisualiserComponent view { live.processor };
    double clockMs = 1000.0; // the view's clock: it moves only when a test moves it
};
} // namespace

TEST_F (CaptureViewTest, TakesNoClicksAndPollsEvery33Ms)
{
    EXPECT_TRUE (takesNoClicks (view));
    EXPECT_TRUE (pollsEvery33Ms (timerOf (view)));
}

TEST_F (CaptureViewTest, BeforePrepareDrawsBackgroundAxisCentreLineAndFrame)
{
    tick();
    EXPECT_EQ (view.getFilledColumns(), 0);
    const auto image = renderComponent (view);

    const auto bg = shown().display;
    EXPECT_TRUE (pixelIs (image, 30, 30, bg));
    EXPECT_TRUE (pixelNear (image, 30, cy, over (bg, shown().lcd.grid.withAlpha (0.6f))));

    // Second lines: full grid colour every five seconds, 0.45 between.
    for (int t = 1; t < 20; ++t)
    {
        const int x = 1 + t * innerW / 20;
        const auto expected = t % 5 == 0 ? shown().lcd.grid : over (bg, shown().lcd.grid.withAlpha (0.45f));
        EXPECT_TRUE (pixelNear (image, x, 30, expected, t % 5 == 0 ? 0 : 2)) << "t = " << t;
        EXPECT_TRUE (pixelIs (image, x + 1, 30, bg)) << "t = " << t;
    }

    // Frame in the border colour darkened by 0.35, 3 px wide.
    const auto frame = shown().panelBorder.darker (0.35f);
    for (auto [x, y] : { std::pair { 1, 48 }, { viewW - 2, 48 }, { 500, 1 }, { 500, viewH - 2 } })
        EXPECT_TRUE (pixelIs (image, x, y, frame)) << x << ", " << y;

    // Labels 0, 5, 10 and 15 s at (x + 5, bottom - 16, 40, 12), 0 s at x = 1, each on a backing
    // of the display's colour as wide as the text and 3 more on each side, in whole pixels;
    // nothing else.
    EXPECT_TRUE (ledTextDrawn ("0 s") && ledTextDrawn ("5 s") && ledTextDrawn ("10 s") && ledTextDrawn ("15 s"))
        << ledTexts();
    EXPECT_EQ (ledTextCache().size(), 4u) << ledTexts();

    for (int t : { 0, 5, 10, 15 })
    {
        const float x = 1.0f + (float) t * (float) innerW / 20.0f;
        const auto reference = paintImage (
            viewW, viewH, 1.0f,
            [&] (juce::Graphics& g)
            {
                g.fillAll (bg);
                g.setFont (BrimFonts::regular (11.0f));
                const auto text = juce::String (t) + " s";
                const juce::Rectangle<float> area { x + 5.0f, (float) bottom - 16.0f, 40.0f, 12.0f };
                const auto width = juce::GlyphArrangement::getStringWidth (g.getCurrentFont(), text);
                g.setColour (shown().lcd.bg.withAlpha (0.75f));
                g.fillRect (area.withWidth (width).expanded (3.0f, 0.0f).getSmallestIntegerContainer());
                drawLedText (g, text, area, juce::Justification::centredLeft, shown().lcd.text.withAlpha (0.8f), false);
            });
        const auto box = juce::Rectangle<int>::leftTopRightBottom ((int) x + 4, bottom - 18, (int) x + 47, bottom - 3);
        EXPECT_GT (countVisiblePixels (reference, box), 0);
        // Laid from an image of the label drawn once, the layers blend into each other before
        // they blend into the picture: a step of rounding apart from drawing them one by one.
        for (int py = box.getY(); py < box.getBottom(); ++py)
            for (int px = box.getX(); px < box.getRight(); ++px)
                ASSERT_TRUE (pixelNear (image, px, py, juce::Colour (rawPixel (reference, px, py)), 2)) << t << " s";
    }

    // No pool, no heads, no reach: the inner area above the labels is background and lines only.
    EXPECT_TRUE (pixelIs (image, 120, 20, bg));
    EXPECT_TRUE (pixelIs (image, 120, 70, bg));
}

TEST_F (CaptureViewTest, DropHintCoversTheInnerAreaAndTheFrameTurnsAmber)
{
    tick();
    const auto plain = renderComponent (view);
    view.dragHighlight = true;
    const auto hint = renderComponent (view);

    const auto text = juce::String ("Drop an audio file: it becomes the WAV source");
    const auto reference = paintImage (viewW, viewH, 1.0f,
                                       [&] (juce::Graphics& g)
                                       {
                                           g.drawImageAt (plain, 0, 0);
                                           const juce::Rectangle<float> inner (1.0f, 1.0f, innerW, innerH);
                                           g.setColour (shown().display.withAlpha (0.8f));
                                           g.fillRect (inner);
                                           g.setColour (shown().lcd.text);
                                           g.setFont (BrimFonts::regular (13.0f));
                                           g.drawText (text, inner, juce::Justification::centred, true);
                                       });
    // Inside the frame the picture is the plain view under the cover with the hint centred.
    EXPECT_TRUE (regionsEqual (hint, reference, { 4, 4, viewW - 8, viewH - 8 }));
    EXPECT_FALSE (regionsEqual (hint, plain, { 300, 40, 400, 16 })); // the text is there

    for (auto [x, y] : { std::pair { 1, 48 }, { viewW - 2, 48 }, { 500, 1 } })
        EXPECT_TRUE (pixelIs (hint, x, y, shown().lcd.amber)) << x << ", " << y;

    view.dragHighlight = false;
    EXPECT_TRUE (regionsEqual (renderComponent (view), plain, plain.getBounds()));
}

TEST_F (CaptureViewTest, PoolRowsAfterRecordingASteadySource)
{
    recordSquare (2.0);
    tick();

    // 2 s of 20 fill a tenth of the 1000 columns.
    EXPECT_EQ (view.getFilledColumns(), 100);
    const auto image = renderComponent (view);

    // Peak 0.5 -> 0.5 x 47 x 0.88 = 20.7 -> 21 rows either side of the middle.
    const int e = 21;
    const auto bg = shown().display;
    const auto body = over (bg, shown().lcd.text.withAlpha (0.3f));
    const auto outline = over (body, shown().lcd.text.withAlpha (0.75f));
    for (int x : { 5, 20, 44, 70, 97 })
    {
        SCOPED_TRACE (x);
        EXPECT_TRUE (pixelIs (image, x, cy - e - 1, bg));
        EXPECT_TRUE (pixelNear (image, x, cy - e, outline));
        EXPECT_TRUE (pixelNear (image, x, cy - e + 1, body));
        EXPECT_TRUE (pixelNear (image, x, cy + 10, body));
        EXPECT_TRUE (pixelNear (image, x, cy + e, outline));
        EXPECT_TRUE (pixelIs (image, x, cy + e + 1, bg));
    }

    // Nothing past the recorded part (the write head sits at x = 101).
    EXPECT_TRUE (pixelIs (image, 110, cy - 10, bg));
    EXPECT_TRUE (pixelIs (image, 600, cy + 10, bg));

    // With the pool off only the waveform goes.
    view.showPool = false;
    const auto noPool = renderComponent (view);
    EXPECT_TRUE (pixelIs (noPool, 20, cy - 10, bg));
    const auto changed = differingArea (image, noPool);
    EXPECT_TRUE (juce::Rectangle<int> (1, cy - e, 100, 2 * e + 1).contains (changed)) << changed.toString();
}

TEST_F (CaptureViewTest, ReachWindowAndLabelFollowReadReach)
{
    recordSquare (2.1); // 100800 of 960000 frames: the write head at x = 1 + 105
    const int hx = 105, head = 1 + hx;

    struct Case
    {
        float seconds;
        bool window, label;
        const char* text;
    };
    // clang-format off
    const Case cases[] {
        { 20.0f,  false, false, "" },             // the default: the whole buffer, nothing drawn
        { 19.99f, false, false, "" },             // 0.9995 of the buffer counts as all of it
        { 19.9f,  true,  true,  "REACH 19.9 s" }, // wraps almost all the way round to the head
        { 10.0f,  true,  true,  "REACH 10.0 s" }, // half the width, wrapping to the right end
        { 1.7f,   true,  true,  "REACH 1.7 s" },  // 85 px: wide enough for the label
        { 1.66f,  true,  false, "" },             // 83 px: too narrow
    };
    // clang-format on

    const auto bg = shown().display;
    const auto tint = over (bg, shown().lcd.amber.withAlpha (0.08f));
    const int y = 22; // above the pool, below the label

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        setParam (live.processor, ParamId::readReach, c.seconds);
        tick();
        ledTextCache().clear();
        const auto image = renderComponent (view);

        EXPECT_EQ (ledTextDrawn (c.text), c.label) << ledTexts();
        int labels = 0;
        for (const auto& entry : ledTextCache())
            labels += entry.first.startsWith ("REACH") ? 1 : 0;
        EXPECT_EQ (labels, c.label ? 1 : 0) << ledTexts();

        // Ahead of the head there is never a window.
        EXPECT_TRUE (pixelIs (image, head + 3, y, bg));
        if (! c.window)
        {
            EXPECT_TRUE (pixelIs (image, head - 20, y, bg));
            EXPECT_TRUE (pixelIs (image, 700, y, bg));
            continue;
        }

        const int rw = (int) std::lround (c.seconds / 20.0f * innerW);
        const int edge = rw > hx ? 1 + innerW + hx - rw : 1 + hx - rw;
        EXPECT_TRUE (pixelNear (image, head - 10, y, tint));
        EXPECT_TRUE (pixelNear (image, edge, y, over (tint, shown().lcd.amber.withAlpha (0.6f))));
        EXPECT_TRUE (pixelIs (image, edge - 3, y, bg));
        if (rw > hx) // wrapped: the rest of the window runs from its edge to the right end
        {
            EXPECT_TRUE (pixelNear (image, edge + 10, y, tint));
            EXPECT_TRUE (pixelNear (image, innerW - 5, y, tint));
        }

        if (c.label)
            EXPECT_TRUE (pixelNear (image, edge + 74, 5, over (tint, shown().lcd.bg.withAlpha (0.75f))));
        else
            EXPECT_TRUE (pixelNear (image, edge + 60, 5, rw > 60 ? tint : bg));
    }
}

TEST_F (CaptureViewTest, ReverseVoiceHeadPointsLeftWithItsTrailBehindOnTheRight)
{
    setParam (live.processor, ParamId::reverseProb, 1.0f);
    recordSquare (4.0);
    tick(); // the first tick repaints everything and notes no starts
    live.play ({ 60 });
    live.render (0.05);
    tick();

    const auto& voice = live.processor.voices[0];
    ASSERT_TRUE (voice.active.get());
    ASSERT_LT (voice.rate.get(), 0.0f);

    const double frames = live.processor.captureBuffer.length;
    const float xHead = 1.0f + (float) (std::fmod (voice.readPos.get(), frames) / frames) * innerW;
    const int x = (int) std::floor (xHead);
    const auto image = renderComponent (view);
    const auto marker = shown().lcd.amber.brighter (0.2f);
    const auto bg = shown().display;

    // The arrow at the centre line points left; the trail lies to the right of the head.
    EXPECT_TRUE (pixelIs (image, x - 2, cy, marker));
    EXPECT_FALSE (pixelIs (image, x + 3, cy, marker));
    const auto offGrid = [] (int px) { return (px - 1) % 50 == 0 ? px + 1 : px; };
    EXPECT_FALSE (pixelIs (image, offGrid (x + 4), 20, bg));
    EXPECT_TRUE (pixelIs (image, offGrid (x - 6), 20, bg));

    // The top marker hangs from the top edge above the head.
    EXPECT_TRUE (pixelIs (image, x, 4, marker));

    // Its start mark sits where it began reading (one per start).
    ASSERT_EQ (view.getStartMarks().size(), 1u);
    const double began = voice.readPos.get() - (double) voice.age.get() * voice.rate.get();
    const int xMark = xOfFrame (began);
    EXPECT_NEAR (view.getStartMarks()[0].position * innerW + 1.0f, (float) xMark, 1.0f);
    EXPECT_FALSE (pixelIs (image, xMark, bottom - 4, bg));

    // Without motion the trail goes; head and arrow stay.
    BrimColours::motion = false;
    const auto still = renderComponent (view);
    EXPECT_TRUE (pixelIs (still, offGrid (x + 4), 20, bg));
    EXPECT_TRUE (pixelIs (still, x - 2, cy, marker));

    // A voice that merely keeps playing adds no mark.
    live.render (0.03);
    tick();
    EXPECT_EQ (view.getStartMarks().size(), 1u);
}

TEST_F (CaptureViewTest, KeepsOnlyTheNewest48StartMarks)
{
    recordSquare (1.0);
    tick();

    double firstTickTime = 0.0;
    for (int t = 0; t < 15; ++t) // four starts per tick, sixty in all, half a second on the view's clock
    {
        live.play ({ 60, 62, 64, 65 });
        tick();
        if (t == 0)
        {
            ASSERT_EQ (view.getStartMarks().size(), 4u);
            firstTickTime = view.getStartMarks().back().timeMs;
        }
    }

    const auto& marks = view.getStartMarks();
    ASSERT_EQ (marks.size(), 48u);
    for (const auto& m : marks)
        EXPECT_GT (m.timeMs, firstTickTime); // the oldest went first
    for (size_t i = 1; i < marks.size(); ++i)
        EXPECT_GE (marks[i].timeMs, marks[i - 1].timeMs);
}

TEST_F (CaptureViewTest, AMarkThatGoesIsRepaintedWhereItWas)
{
    // A mark goes while still visible when more than 48 are kept, or when the ticks stalled past
    // its end (a busy message thread): the tick that drops it must invalidate where it was. The
    // notes end between ticks, so no read head nearby repaints the marks' place anyway.
    setParam (live.processor, ParamId::adsrReleaseMin, 0.01f);
    setParam (live.processor, ParamId::adsrReleaseMax, 0.01f);
    recordSquare (1.0);
    RepaintRecorder recorder (view);
    tick();
    auto previous = renderComponent (view);

    const auto tickRepaintsWhatChanged = [&] (const std::string& what)
    {
        recorder.clear();
        tick();
        const auto now = renderComponent (view);
        const auto changed = differingArea (previous, now);
        const auto unrepainted = [&]() -> juce::String
        {
            for (int y = changed.getY(); y < changed.getBottom(); ++y)
                for (int x = changed.getX(); x < changed.getRight(); ++x)
                    if (rawPixel (previous, x, y).getNativeARGB() != rawPixel (now, x, y).getNativeARGB()
                        && ! recorder.regions().containsPoint ({ x, y }))
                        return juce::Point<int> (x, y).toString();
            return {};
        }();
        EXPECT_TRUE (unrepainted.isEmpty()) << what << ": (" << unrepainted << ") changed unrepainted";
        previous = now;
    };

    const std::initializer_list<int> keys { 60, 62, 64, 65 };
    for (int t = 0; t < 15; ++t) // four starts per tick: from the thirteenth tick on, four go
    {
        live.play (keys);
        live.render (0.02);
        tickRepaintsWhatChanged ("more than 48, tick " + std::to_string (t));

        juce::MidiBuffer offs;
        for (int key : keys)
            offs.addEvent (juce::MidiMessage::noteOff (1, key), 0);
        renderBlock (live.processor, LiveProcessor::blockFrames, offs);
        live.render (0.1);
        ASSERT_EQ (live.processor.activeVoiceCount.load(), 0);
        tickRepaintsWhatChanged ("the notes ended, tick " + std::to_string (t));
    }
    ASSERT_EQ (view.getStartMarks().size(), 48u);

    clockMs += 4200.0; // no tick while every mark ends
    tickRepaintsWhatChanged ("a tick after a stall");
    EXPECT_TRUE (view.getStartMarks().empty());
}

TEST_F (CaptureViewTest, AStartMarkFadesOverFourSecondsAndGoesAfterItsEnd)
{
    // The view's clock alone ages a mark: nothing else moves between these pictures. Seeded, the
    // voice starts at the same place every run.
    live.processor.seedRandomGenerators (7);
    setParam (live.processor, ParamId::adsrReleaseMin, 0.01f);
    setParam (live.processor, ParamId::adsrReleaseMax, 0.01f);
    recordSquare (1.0);
    tick();
    live.play ({ 60 });
    live.render (0.02);
    tick();
    ASSERT_EQ (view.getStartMarks().size(), 1u);
    const auto mark = view.getStartMarks()[0];

    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    renderBlock (live.processor, LiveProcessor::blockFrames, off);
    live.render (0.1);
    ASSERT_EQ (live.processor.activeVoiceCount.load(), 0);
    clockMs = mark.timeMs;
    timerOf (view).timerCallback(); // the head goes, the mark stays

    const int x = (int) std::floor (1.0f + mark.position * innerW), y = bottom - 4;
    const int writeHead = xOfFrame (live.processor.captureBuffer.writePosForDisplay());
    ASSERT_GT (std::abs (x - writeHead), 4) << "the seed must start the voice away from the write head, drawn on top";
    const auto pictureAt = [&] (double age)
    {
        clockMs = mark.timeMs + age;
        return renderComponent (view);
    };

    // Where the voice began, the mark may lie over a second line or a label: the ground is what
    // the picture shows there once the mark has faded out.
    const auto ground = juce::Colour (rawPixel (pictureAt (4000.0), x, y));
    for (const double age : { 0.0, 1000.0, 2000.0, 3000.0, 3999.0 })
    {
        const auto markColour = shown().lcd.text.withAlpha ((float) (0.9 * (1.0 - age / 4000.0)));
        EXPECT_TRUE (pixelNear (pictureAt (age), x, y, over (ground, markColour))) << age << " ms";
    }
    EXPECT_FALSE (pixelNear (pictureAt (3000.0), x, y, ground)) << "the mark shows until it has faded";

    // Invisible from four seconds on, the mark is kept for a tenth of a second more.
    clockMs = mark.timeMs + 4100.0;
    timerOf (view).timerCallback();
    EXPECT_EQ (view.getStartMarks().size(), 1u);
    clockMs += 1.0;
    timerOf (view).timerCallback();
    EXPECT_TRUE (view.getStartMarks().empty());
}

TEST_F (CaptureViewTest, TwoSecondFileStretchesOverTheWidthWithItsName)
{
    TestWav file (2, 2.0, squareWave);
    live.prepare();
    ASSERT_TRUE (live.processor.loadWavFile (file.file()));
    view.thumbnail = &live.processor.thumbnail;
    view.wavName = live.processor.wavName.get();
    ASSERT_EQ (live.processor.thumbnail.getTotalLength(), 2.0);

    // The thumbnail is built on its own thread; each tick that sees it grow repaints everything.
    RepaintRecorder recorder (view);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return live.processor.thumbnail.isFullyLoaded(); }));
    tick();
    recorder.clear();
    tick();
    // Nothing new (no audio yet, the thumbnail complete): nothing is repainted.
    EXPECT_EQ (recorder.calls(), 0) << recorder.regions().getBounds().toString();

    const auto image = renderComponent (view);
    const auto overlay = over (shown().display, shown().lcd.dim.withAlpha (0.22f));

    // Both channels' envelopes from the left end to the right end of the buffer.
    const int channelH = (innerH - 16) / 2;
    for (int x : { 20, 500, 980 })
        for (int y : { 9 + channelH / 2, 9 + channelH + channelH / 2 })
            EXPECT_TRUE (pixelNear (image, x, y, overlay)) << x << ", " << y;

    EXPECT_TRUE (ledTextDrawn ("WAV " + view.wavName)) << ledTexts();
    // Top-right in (9, 6, innerW - 16, innerH - 10): the name ends near the right edge.
    const auto withName = image;
    view.wavName = {};
    const auto withoutName = renderComponent (view);
    const auto nameArea = differingArea (withName, withoutName);
    EXPECT_GE (nameArea.getRight(), 9 + innerW - 16 - 4);
    EXPECT_LE (nameArea.getRight(), 9 + innerW - 16 + 2);
    EXPECT_GE (nameArea.getY(), 4);
    EXPECT_LE (nameArea.getBottom(), 6 + 20);

    view.showWav = false;
    EXPECT_TRUE (pixelIs (renderComponent (view), 500, 9 + channelH / 2, shown().display));
}

TEST_F (CaptureViewTest, ARepaintCoversEveryChangedPixel)
{
    // Loops with scrub, reverse and forward voices, a reach window and recording going on: each
    // tick's invalidated area must hold every pixel that changed since the previous picture.
    setParam (live.processor, ParamId::readReach, 6.0f);
    setParam (live.processor, ParamId::loopSize, 120.0f);
    setParam (live.processor, ParamId::loopScrub, 0.3f);
    setParam (live.processor, ParamId::reverseProb, 0.5f);
    recordSquare (3.0);

    RepaintRecorder recorder (view);
    tick();
    auto previous = renderComponent (view);

    int checkedTicks = 0;
    for (int t = 0; t < 60; ++t)
    {
        if (t % 5 == 0)
            live.play ({ 48 + t % 24, 55 + t % 12 }, 40 + t);
        live.render (0.033);

        recorder.clear();
        tick();
        const auto now = renderComponent (view);
        const auto changed = differingArea (previous, now);
        if (! changed.isEmpty())
        {
            ++checkedTicks;
            for (int y = changed.getY(); y < changed.getBottom(); ++y)
                for (int x = changed.getX(); x < changed.getRight(); ++x)
                {
                    if (rawPixel (previous, x, y).getNativeARGB() != rawPixel (now, x, y).getNativeARGB())
                    {
                        ASSERT_TRUE (recorder.regions().containsPoint ({ x, y }))
                            << "tick " << t << ": (" << x << ", " << y << ") changed unrepainted";
                    }
                }
        }
        previous = now;
    }
    EXPECT_GT (checkedTicks, 50);
}

TEST_F (CaptureViewTest, IncrementalPoolEqualsAFullRedraw)
{
    // One view redraws only the changed pool columns tick after tick, while recording, through
    // a new preparation and at fractional scales; a fresh view draws the same state at once.
    live.recordFileStraight (square.file());

    for (float scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        live.prepare();
        BufferVisualiserComponent incremental (live.processor);
        incremental.setSize (1184, viewH);

        for (int t = 0; t < 40; ++t)
        {
            if (t == 25)
                live.prepare(); // the fill starts again from nothing
            live.render (t < 10 ? 0.4 : 0.05);
            timerOf (incremental).timerCallback();
            renderComponent (incremental, scale);
        }

        BufferVisualiserComponent fresh (live.processor);
        fresh.setSize (1184, viewH);
        timerOf (fresh).timerCallback();
        const auto a = renderComponent (incremental, scale);
        const auto b = renderComponent (fresh, scale);
        EXPECT_GT (incremental.getFilledColumns(), 2);
        EXPECT_TRUE (regionsEqual (a, b, a.getBounds()));
    }
}

TEST_F (CaptureViewTest, PaintsDegenerateSizes)
{
    setParam (live.processor, ParamId::loopSize, 80.0f);
    setParam (live.processor, ParamId::readReach, 5.0f);
    recordSquare (1.0);
    live.play ({ 60, 67 });

    for (auto size : degenerateSizes())
    {
        SCOPED_TRACE (size.toString());
        view.setSize (size.x, size.y);
        view.dragHighlight = size.x == 20;
        for (int t = 0; t < 3; ++t)
        {
            live.render (0.02);
            tick();
            for (float scale : { 1.0f, 2.0f })
            {
                const auto image = renderComponent (view, scale);
                EXPECT_EQ (image.getWidth(), juce::roundToInt ((float) size.x * scale));
            }
        }
    }
}

namespace
{
/** The view on its target: at a pixel scale and a place on the target's pixels (a window at
    ×1.6 puts the view at a fraction of a pixel). */
struct Placement
{
    float scale, x, y;

    juce::AffineTransform transform() const { return juce::AffineTransform::scale (scale).translated (x, y); }
};

juce::Image blankFor (const juce::Component& view, Placement at)
{
    const auto pixels = view.getLocalBounds().toFloat().transformedBy (at.transform()).getSmallestIntegerContainer();
    return juce::Image (juce::Image::ARGB, pixels.getRight() + 1, pixels.getBottom() + 1, true);
}

/** The whole view painted at once. */
juce::Image wholePaint (juce::Component& view, Placement at)
{
    auto image = blankFor (view, at);
    juce::Graphics g (image);
    g.addTransform (at.transform());
    view.paintEntireComponent (g, true);
    return image;
}

/** Paints into shown what a window repaints after a tick: the invalidated areas' pixels are
    cleared and the view is painted through them. */
void paintInvalidated (juce::Component& view, Placement at, const juce::RectangleList<int>& invalidated,
                       juce::Image& shown)
{
    juce::RectangleList<int> pixels;
    for (const auto& r : invalidated)
        pixels.add (r.toFloat().transformedBy (at.transform()).getSmallestIntegerContainer());
    for (const auto& r : pixels)
        shown.clear (r);
    juce::Graphics g (shown);
    g.reduceClipRegion (pixels);
    g.addTransform (at.transform());
    view.paintEntireComponent (g, true);
}
} // namespace

TEST_F (CaptureViewTest, RepaintingWhatEachTickInvalidatesGivesTheWholePaintOfAFreshView)
{
    SKIP_WITHOUT_FAST_PATHS();
    // The view keeps its still layers and its frame as images and paints a tick's strips only.
    // Through heads moving both ways across the ends and the corners, a reach and a theme that
    // change, a file that comes in and recording that goes on, the picture a window holds after
    // each tick (the strips repainted over the last one) must be the whole paint of a fresh view
    // in the same state.
    TestWav file (2, 3.0, squareWave);
    live.processor.seedRandomGenerators (11);
    setParam (live.processor, ParamId::loopSize, 150.0f);
    setParam (live.processor, ParamId::loopScrub, 0.2f);
    setParam (live.processor, ParamId::reverseProb, 0.5f);
    setParam (live.processor, ParamId::maxVoices, 16.0f);
    recordSquare (19.7); // the write head near the right end: it wraps to the left during the run

    struct Step
    {
        const char* what;
        std::function<void()> apply;
    };
    const auto loadFile = [&]
    {
        ASSERT_TRUE (live.processor.loadWavFile (file.file()));
        view.thumbnail = &live.processor.thumbnail;
        view.wavName = live.processor.wavName.get();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return live.processor.thumbnail.isFullyLoaded(); }));
        view.repaint(); // as the editor does when the file changes
    };
    const Step steps[] = {
        { "the heads move", [] {} },
        { "a shorter reach", [&] { setParam (live.processor, ParamId::readReach, 7.0f); } },
        { "the pool hidden",
          [&]
          {
              view.showPool = false;
              view.repaint();
          } },
        { "the constructivist theme",
          [&]
          {
              useTheme (Theme::constructivist);
              view.repaint(); // as the editor does on a theme change
          } },
        { "a file comes in", loadFile },
        { "the whole reach again", [&] { setParam (live.processor, ParamId::readReach, 20.0f); } },
        { "the pool shown again",
          [&]
          {
              view.showPool = true;
              view.repaint();
          } },
    };

    // clang-format off
    const Placement placements[] {
        { 1.0f, 0.0f, 0.0f },
        { 1.6f, 12.8f, 291.2f }, // the capture view's place in a window 1920 wide
        { 2.0f, 0.0f, 0.0f },
        { 1.25f, 3.3f, 0.6f },
    };
    // clang-format on

    bool cornersReached = false;
    for (const auto at : placements)
    {
        SCOPED_TRACE ("x" + std::to_string (at.scale));
        useTheme (Theme::dark);
        view.showPool = true;
        view.thumbnail = nullptr;
        view.wavName = {};
        setParam (live.processor, ParamId::readReach, 20.0f);

        // Sixteen voices spread over the buffer, their start marks left to fade before the run
        // (a fresh view knows no start marks).
        live.play ({ 40, 43, 45, 48, 50, 52, 55, 57, 60, 62, 64, 67, 69, 72, 74, 76 });
        live.render (0.05);
        RepaintRecorder recorder (view);
        tick();
        clockMs += 5000.0;
        tick();
        auto shown = wholePaint (view, at);

        for (const auto& step : steps)
        {
            for (int t = 0; t < 6; ++t)
            {
                live.render (0.033);
                recorder.clear();
                if (t == 2)
                    step.apply();
                tick();
                ASSERT_TRUE (view.getStartMarks().empty()) << "a voice started again: a fresh view would miss its mark";

                const auto bounds = view.getLocalBounds();
                for (const auto& corner : { bounds.withWidth (8), bounds.withTrimmedLeft (bounds.getWidth() - 8) })
                    cornersReached = cornersReached
                                     || (recorder.regions().intersectsRectangle (corner)
                                         && ! recorder.regions().containsRectangle (bounds));

                paintInvalidated (view, at, recorder.regions(), shown);

                BufferVisualiserComponent fresh (live.processor);
                fresh.setSize (viewW, viewH);
                fresh.clock = view.clock;
                fresh.thumbnail = view.thumbnail;
                fresh.wavName = view.wavName;
                fresh.showPool = view.showPool;
                timerOf (fresh).timerCallback();
                const auto expected = wholePaint (fresh, at);
                ASSERT_TRUE (regionsEqual (shown, expected, expected.getBounds()))
                    << step.what << ", tick " << t << ": the repainted picture differs from a fresh view's";
            }
        }
        live.render (0.3); // the notes of this pass go
    }
    EXPECT_TRUE (cornersReached) << "no tick repainted a corner without the whole view: the corners went unchecked";
}

namespace
{
/** A read head as a test sets it: where it reads, how fast and how loud, how long it plays. */
struct Head
{
    double readPos;
    float rate, level;
    int age = 100000; // past its ring
    double loopSize = 0.0;
};

void place (Voice& voice, const Head& head)
{
    voice.active.set (true);
    voice.readPos.set (head.readPos);
    voice.rate.set (head.rate);
    voice.env.set (head.level);
    voice.gain.set (1.0f);
    voice.age.set (head.age);
    voice.loopSize.set (head.loopSize);
    voice.loopStart.set (head.readPos - 2000.0);
    voice.loopLength.set (head.loopSize);
    voice.scrubRange.set (0.0);
    voice.scrubPhase.set (0.0f);
}
} // namespace

TEST_F (CaptureViewTest, ReadHeadsRepaintedTickByTickMatchAWholePaint)
{
    // The heads are set by hand, tick by tick: each tick repaints only around them (their
    // trails, lines, markers and rings, where they were and where they are), and the picture
    // kept that way must equal a whole paint of the view as it stands, wherever the heads go.
    // The strips cut the loop windows' anti-aliased edges where a whole paint does not: those
    // pixels may come out a level or two off (PartialRepaint.h); a pixel left stale is far off.
    recordSquare (3.0);
    const double length = live.processor.captureBuffer.length;
    const double step = 1584.0; // the frames a head at rate 1 reads in a tick

    struct Scene
    {
        const char* what;
        std::function<std::vector<Head> (int tick)> heads;
    };
    // clang-format off
    const Scene scenes[] = {
        { "heads moving at steady levels, both ways",
          [&] (int t) { return std::vector<Head> { { 200000.0 + t * step, 1.0f, 0.8f },
                                                   { 500000.0 - t * 2.0 * step, -2.0f, 0.5f },
                                                   { 700000.0 + t * 0.5 * step, 0.5f, 0.0f } }; } },
        { "fast heads at steady levels, both ways",
          [&] (int t) { return std::vector<Head> { { 250000.0 + t * 3.0 * step, 3.0f, 0.9f },
                                                   { 560000.0 - t * 3.5 * step, -3.5f, 0.2f } }; } },
        { "heads fading and swelling as they move",
          [&] (int t) { return std::vector<Head> { { 300000.0 + t * step, 1.0f, 1.0f - 0.09f * (float) t },
                                                   { 620000.0 - t * step, -1.0f, 0.1f + 0.08f * (float) t } }; } },
        { "a head that turns back, and one that speeds up",
          [&] (int t) { return std::vector<Head> { { 400000.0 + (t < 5 ? t : 10 - t) * 3.0 * step, t < 5 ? 3.0f : -3.0f, 0.6f },
                                                   { 100000.0 + t * t * step, 0.2f + 0.4f * (float) t, 0.7f } }; } },
        { "heads crossing each other",
          [&] (int t) { return std::vector<Head> { { 450000.0 + t * 4.0 * step, 4.0f, 0.9f },
                                                   { 480000.0 - t * 4.0 * step, -4.0f, 0.3f },
                                                   { 465000.0, 0.0f, 0.5f } }; } },
        { "heads across the ends and through the corners, with their loops",
          [&] (int t) { return std::vector<Head> { { length - 6.0 * step + t * 2.0 * step, 2.0f, 0.7f, 100000, 3000.0 },
                                                   { 5.0 * step - t * 2.0 * step, -2.0f, 0.4f, 100000, 3000.0 },
                                                   { length - 2.0 * step + t * step, 1.0f, 1.0f } }; } },
        { "young heads with their rings",
          [&] (int t) { return std::vector<Head> { { 2.0 * step + t * step, 1.0f, 0.8f, 600 * t },
                                                   { 350000.0 - t * step, -1.0f, 0.5f, 900 * t } }; } },
        { "a head that jumps, and heads that come and go",
          [&] (int t) { auto heads = std::vector<Head> { { t % 3 == 0 ? 800000.0 : 150000.0 + t * step, 1.0f, 0.6f } };
                        if (t % 4 < 2)
                            heads.push_back ({ 600000.0 + t * step, 1.5f, 0.5f, 100000 + t });
                        return heads; } },
    };

    const juce::AffineTransform placements[] {
        {},
        juce::AffineTransform::scale (2.0f),
        juce::AffineTransform::scale (1.6f).translated (12.8f, 291.2f), // the view's place in a window 1920 wide
        juce::AffineTransform::scale (1.25f).translated (3.3f, 0.6f),
    };
    // clang-format on

    for (const auto& placement : placements)
    {
        SCOPED_TRACE ("x" + std::to_string (placement.mat00));
        for (const auto& scene : scenes)
        {
            for (auto& voice : live.processor.voices)
                voice.active.set (false);
            tick();

            PartialRepaintTarget target (view, placement, shown().panel);
            for (int t = 0; t < 10; ++t)
            {
                const auto heads = scene.heads (t);
                for (size_t k = 0; k < live.processor.voices.size(); ++k)
                {
                    if (k < heads.size())
                        place (live.processor.voices[k], heads[k]);
                    else
                        live.processor.voices[k].active.set (false);
                }

                tick();
                target.paintInvalidated();
                const auto [count, area] = target.differencesFromFresh (2);
                ASSERT_EQ (count, 0) << scene.what << ", tick " << t << ": stale pixels in " << area.toString();
            }
        }
    }
}

TEST_F (CaptureViewTest, PeaksReadWhereTheRecordingWroteEqualAWholeScan)
{
    // The view reads again only the columns the recording wrote since its last tick, and a few
    // more in turn. A source whose loudness changes from stretch to stretch, longer than the 20 s
    // buffer (so a lap writes other peaks over the old ones): after each step the view's peaks
    // must be a fresh view's, which reads every column.
    TestWav steps (2, 31.3,
                   [] (int, int frame)
                   { return ((frame / 61) % 2 == 0 ? 0.1f : -0.1f) * (float) (1 + (frame / 9000) % 9); });
    live.recordFileStraight (steps.file());
    live.prepare();

    struct Step
    {
        const char* what;
        std::function<void()> apply;
    };
    const Step sequence[] = {
        { "nothing recorded yet", [] {} },
        { "a block", [&] { live.render (0.01); } },
        { "a tick's worth", [&] { live.render (0.033); } },
        { "several seconds", [&] { live.render (6.3); } },
        { "up to near the end of the buffer", [&] { live.render (13.5); } },
        { "on across the end, over the oldest", [&] { live.render (3.3); } },
        { "most of a lap", [&] { live.render (16.2); } },
        { "nothing new", [] {} },
        { "a whole lap to the frame, seen as the columns read in turn come round",
          [&]
          {
              live.render (20.0);
              for (int t = 0; t < innerW / 8 + 2; ++t) // a partial turn where the columns wrap
                  tick();
          } },
        { "across the end again", [&] { live.render (1.0); } },
        { "a new preparation of the full buffer, and recorded past where its head stood",
          [&]
          {
              live.prepare();
              live.render (1.0);
          } },
        { "a new preparation empties it", [&] { live.prepare(); } },
        { "recording again", [&] { live.render (2.2); } },
        { "a new preparation and less recorded than before it, between two ticks",
          [&]
          {
              live.prepare();
              live.render (1.0);
          } },
        { "a new preparation and more recorded than before it, seen as the columns read in turn come round",
          [&]
          {
              live.prepare();
              live.render (1.5);
              for (int t = 0; t < innerW / 8 + 2; ++t)
                  tick();
          } },
        { "a narrower view", [&] { view.setSize (613, viewH); } },
        { "more on the narrower view", [&] { live.render (0.5); } },
        { "a wider view", [&] { view.setSize (1875, viewH); } },
        { "more on the wider view", [&] { live.render (4.05); } },
    };

    for (const auto& step : sequence)
    {
        step.apply();
        tick();

        BufferVisualiserComponent fresh (live.processor);
        fresh.setSize (view.getWidth(), view.getHeight());
        timerOf (fresh).timerCallback();
        EXPECT_EQ (view.getFilledColumns(), fresh.getFilledColumns()) << step.what;
        ASSERT_EQ (view.getPeaks().size(), fresh.getPeaks().size()) << step.what;
        for (size_t c = 0; c < fresh.getPeaks().size(); ++c)
            ASSERT_EQ (view.getPeaks()[c], fresh.getPeaks()[c]) << step.what << ": column " << c;
    }
    EXPECT_GT (view.getFilledColumns(), 0); // the last steps record into part of the buffer
    EXPECT_LT (view.getFilledColumns(), (int) view.getPeaks().size());
}
