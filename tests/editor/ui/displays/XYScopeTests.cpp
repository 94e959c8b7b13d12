#include "DisplayTestHelpers.h"
#include "EditorPixels.h"
#include "PartialRepaint.h"
#include "TextRecorder.h"

#include "ui/displays/XYScopeComponent.h"
#include "ui/look/BrimFonts.h"

using namespace editortest;

namespace
{
struct XYScopeTest : EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        scope.setSize (128, 72); // its size in the editor
    }

    void TearDown() override
    {
        useTheme (Theme::dark);
        EditorTest::TearDown();
    }

    void tick() { timerOf (scope).timerCallback(); }

    /** Writes the ring the way the engine does after its source stage: frames from the index on. */
    void writeRing (const std::function<std::pair<float, float> (int)>& frame)
    {
        auto& p = live.processor;
        int k = p.xyRingIndex.load();
        for (int i = 0; i < XYScopeComponent::ringSize; ++i)
        {
            const auto [l, r] = frame (i);
            p.xyRingL[(size_t) k] = l;
            p.xyRingR[(size_t) k] = r;
            k = (k + 1) & (XYScopeComponent::ringSize - 1);
        }
        p.xyRingIndex.store (k);
    }

    /** The figure's half-width in pixels: the farthest bright pixel from the centre column. */
    static int figureHalfWidth (const juce::Image& image)
    {
        const int cx = image.getWidth() / 2;
        int reach = 0;
        // Below the "XY" caption in the top-left corner, which is lit too.
        for (int y = 16; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (rawPixel (image, x, y).getGreen() > 0x70)
                    reach = juce::jmax (reach, std::abs (x - cx));
        return reach;
    }

    LiveProcessor live;
    XYScopeComponent scope { live.processor };
};

float sine (int i) { return std::sin ((float) i * 0.0288f); } // 220 Hz at 48 kHz
} // namespace

TEST_F (XYScopeTest, TakesNoClicksAndPollsOnlyWhileVisible)
{
    EXPECT_TRUE (takesNoClicks (scope));

    auto& timer = timerOf (scope);
    EXPECT_FALSE (timer.isTimerRunning()); // added hidden by its owner
    scope.setVisible (true);
    EXPECT_TRUE (pollsEvery33Ms (timer));
    scope.setVisible (false);
    EXPECT_FALSE (timer.isTimerRunning());
}

TEST_F (XYScopeTest, BeforePrepareDrawsFrameCrosshairAndCaptionOnly)
{
    tick();
    EXPECT_FLOAT_EQ (scope.getRange(), 0.001f);
    const auto image = renderComponent (scope);

    const auto bg = shown().display;
    const auto cross = bg.overlaidWith (shown().lcd.track.withAlpha (0.5f));
    EXPECT_TRUE (pixelIs (image, 64, 0, shown().lcd.grid)); // outline
    EXPECT_TRUE (pixelIs (image, 0, 36, shown().lcd.grid));
    EXPECT_TRUE (pixelNear (image, 40, 36, cross)); // r = 31 either side of (64, 36)
    EXPECT_TRUE (pixelNear (image, 64, 15, cross));
    EXPECT_TRUE (pixelIs (image, 40, 37, bg));
    EXPECT_TRUE (pixelIs (image, 31, 36, bg)); // past the radius
    EXPECT_TRUE (pixelIs (image, 74, 26, bg)); // no figure: every point at the centre
    EXPECT_TRUE (pixelIs (image, 54, 46, bg));

    const auto reference =
        paintImage (128, 72, 1.0f,
                    [] (juce::Graphics& g)
                    {
                        g.fillAll (shown().display);
                        g.setFont (headingFont (9.5f, shown()));
                        g.setColour (legibleOn (shown().lcd.dim, shown().lcd.bg)); // a quiet caption, still readable
                        g.drawText ("XY", juce::Rectangle<int> (6, 3, 116, 66), juce::Justification::topLeft, true);
                    });
    EXPECT_GT (
        differingArea (reference, paintImage (128, 72, 1.0f, [] (juce::Graphics& g) { g.fillAll (shown().display); }))
            .getWidth(),
        3);
    EXPECT_TRUE (regionsEqual (image, reference, { 4, 2, 30, 16 }));
}

TEST_F (XYScopeTest, MonoDrawsTheRisingDiagonalAndOppositeChannelsTheFallingOne)
{
    struct Case
    {
        const char* name;
        int channels;
        float rightSign;
    };
    for (const auto& c : { Case { "mono", 1, 1.0f }, Case { "right = -left", 2, -1.0f } })
    {
        SCOPED_TRACE (c.name);
        LiveProcessor source;
        XYScopeComponent view (source.processor);
        view.setSize (128, 72);
        TestWav file (c.channels, 0.5,
                      [&] (int ch, int i) { return 0.5f * sine (i) * (ch == 1 ? c.rightSign : 1.0f); });
        ASSERT_TRUE (file.ok);
        source.recordFileStraight (file.file());
        source.prepare();
        source.render (0.2);

        timerOf (view).timerCallback();
        EXPECT_NEAR (view.getRange(), 0.5f, 0.01f);
        const auto image = renderComponent (view);
        const auto bg = shown().display;

        // Left to the right, right upwards: (cx + d, cy - d) for L = R.
        const int up = c.rightSign > 0.0f ? -1 : 1;
        for (int d : { 8, 15, 25 })
        {
            EXPECT_GT (rawPixel (image, 64 + d, 36 + up * d).getGreen(), 0x60) << d;
            EXPECT_GT (rawPixel (image, 64 - d, 36 - up * d).getGreen(), 0x60) << d;
            EXPECT_TRUE (pixelIs (image, 64 + d, 36 - up * d, bg)) << d;
        }
    }
}

TEST_F (XYScopeTest, OneSilentChannelDrawsTheOtherChannelsAxisOnly)
{
    // Equal or opposite channels draw the same figure with the channels swapped; one silent
    // channel does not. Left alone must draw the horizontal line through the centre, right
    // alone the vertical one, from the source through the ring to the pixels, whether the trace
    // is laid on the target's pixels or stroked as a path (any context other than JUCE's
    // software renderer).
    struct Case
    {
        const char* name;
        int soundingChannel;
    };
    const juce::AffineTransform placements[] = { {}, juce::AffineTransform::scale (2.0f) };

    XYScopeComponent silent (live.processor); // the frame and crosshair alone: the ring is all zeros
    silent.setSize (128, 72);
    timerOf (silent).timerCallback();

    for (const auto& c : { Case { "left only", 0 }, Case { "right only", 1 } })
    {
        LiveProcessor source;
        XYScopeComponent view (source.processor);
        view.setSize (128, 72);
        TestWav file (2, 0.5, [&] (int ch, int i) { return ch == c.soundingChannel ? 0.5f * sine (i) : 0.0f; });
        ASSERT_TRUE (file.ok);
        source.recordFileStraight (file.file());
        source.prepare();
        source.render (0.2);
        timerOf (view).timerCallback();
        EXPECT_NEAR (view.getRange(), 0.5f, 0.01f) << c.name;

        for (const auto& placement : placements)
        {
            for (const bool asPath : { false, true })
            {
                SCOPED_TRACE (juce::String (c.name) + (asPath ? ", stroked as a path" : ", on the pixels") + " at x"
                              + juce::String (placement.mat00));
                const auto paint = [&] (XYScopeComponent& scope)
                {
                    juce::Image image (juce::Image::ARGB, 256, 144, true);
                    TextRecordingContext recorder (image);
                    juce::Graphics direct (image);
                    juce::Graphics wrapped (recorder);
                    auto& g = asPath ? wrapped : direct;
                    g.addTransform (placement);
                    scope.paintEntireComponent (g, true);
                    return image;
                };

                // The trace is what differs from the silent scope: a strip one line wide through
                // the centre (64, 36), as long as the circle is wide (r = 31), both scaled.
                const auto trace = differingArea (paint (view), paint (silent));
                const float s = placement.mat00;
                const auto along = c.soundingChannel == 0 ? trace.getWidth() : trace.getHeight();
                const auto across = c.soundingChannel == 0 ? trace.getHeight() : trace.getWidth();
                const auto centre = juce::Point<float> (64.0f, 36.0f) * s;
                EXPECT_GE ((float) along, 2.0f * 31.0f * s - 2.0f) << "trace within " << trace.toString();
                EXPECT_LE ((float) across, 1.0f * s + 2.0f) << "trace within " << trace.toString();
                EXPECT_LE (trace.toFloat().getCentre().getDistanceFrom (centre), 1.0f * s)
                    << "trace within " << trace.toString();
            }
        }
    }
}

TEST_F (XYScopeTest, RangeJumpsUpAndGrowsTheFigureBackBy085PerTick)
{
    scope.setSize (300, 300); // r = 145
    writeRing ([] (int i) { return std::pair { sine (i), sine (i) }; });
    tick();
    EXPECT_NEAR (scope.getRange(), 1.0f, 1.0e-5f);
    EXPECT_NEAR (figureHalfWidth (renderComponent (scope)), 145, 1);

    writeRing ([] (int i) { return std::pair { 0.1f * sine (i), 0.1f * sine (i) }; });
    float expected = scope.getRange();
    const float quiet = expected * 0.1f; // the quiet ring's own peak
    int previousWidth = 0;
    for (int t = 0; t < 20; ++t)
    {
        tick();
        expected = juce::jmax (expected * 0.85f, quiet);
        EXPECT_NEAR (scope.getRange(), expected, 1.0e-4f) << t;
        const int width = figureHalfWidth (renderComponent (scope));
        EXPECT_NEAR (width, 145.0f * 0.1f / expected, 1.5f) << t;
        EXPECT_GE (width, previousWidth);
        previousWidth = width;
    }
    EXPECT_FLOAT_EQ (scope.getRange(), quiet);

    // In silence the follower falls to its floor, so a very quiet signal fills the scope at once.
    writeRing ([] (int) { return std::pair { 0.0f, 0.0f }; });
    for (int t = 0; t < 60; ++t)
        tick();
    EXPECT_FLOAT_EQ (scope.getRange(), 0.001f);
    writeRing ([] (int i) { return std::pair { 0.002f * sine (i), 0.002f * sine (i) }; });
    tick();
    EXPECT_NEAR (figureHalfWidth (renderComponent (scope)), 145, 1);
}

TEST_F (XYScopeTest, NonFiniteSamplesNeverStickInTheRange)
{
    scope.setSize (300, 300);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    writeRing (
        [&] (int i)
        {
            if (i == 5)
                return std::pair { inf, 0.5f };
            if (i == 6)
                return std::pair { nan, -inf };
            return std::pair { 0.5f * sine (i), 0.5f * sine (i) };
        });
    tick();
    EXPECT_FLOAT_EQ (scope.getRange(), 0.5f);
    EXPECT_NEAR (figureHalfWidth (renderComponent (scope)), 145, 1);

    writeRing ([] (int i) { return std::pair { 0.25f * sine (i), 0.25f * sine (i) }; });
    tick();
    EXPECT_FLOAT_EQ (scope.getRange(), 0.425f);
    EXPECT_NEAR (figureHalfWidth (renderComponent (scope)), 145.0f * 0.25f / 0.425f, 1.5f);
}

TEST_F (XYScopeTest, HidingFreezesTheFigureAndShowingResumes)
{
    scope.setVisible (true);
    writeRing ([] (int i) { return std::pair { sine (i), sine (i) }; });
    tick();
    const auto shown = renderComponent (scope);

    scope.setVisible (false);
    writeRing ([] (int i) { return std::pair { sine (i), -sine (i) }; });
    EXPECT_FALSE (timerOf (scope).isTimerRunning()) << "a hidden scope polls nothing";
    deliverPostedMessages();
    const auto frozen = paintImage (128, 72, 1.0f, [&] (juce::Graphics& g) { scope.paint (g); });
    EXPECT_TRUE (regionsEqual (shown, frozen, shown.getBounds()));
    EXPECT_NEAR (scope.getRange(), 1.0f, 1.0e-5f);

    scope.setVisible (true);
    EXPECT_TRUE (pollsEvery33Ms (timerOf (scope)));
    EXPECT_TRUE (
        runMessageLoopUntil ([&] { return ! regionsEqual (shown, renderComponent (scope), shown.getBounds()); }))
        << "the timer copies the new ring";
}

TEST_F (XYScopeTest, PaintsDegenerateSizes)
{
    live.prepare();
    live.render (0.1);
    for (auto size : degenerateSizes())
    {
        SCOPED_TRACE (size.toString());
        scope.setSize (size.x, size.y);
        tick();
        for (float scale : { 1.0f, 2.0f })
            EXPECT_EQ (renderComponent (scope, scale).getHeight(), juce::roundToInt ((float) size.y * scale));
    }
}

TEST_F (XYScopeTest, TheTraceOnTheTargetsPixelsLooksAsTheStrokedPath)
{
    // A slow figure (long runs of short steps), a fast one (steps of many pixels, crossing) and
    // a still one; at whole and fractional scales and positions. The software renderer gets the
    // trace drawn on its pixels, a context in between gets the stroked path: a user must not
    // tell them apart.
    struct Figure
    {
        const char* name;
        std::function<std::pair<float, float> (int)> frame;
    };
    const Figure figures[] = {
        { "ellipse", [] (int i) { return std::pair (0.5f * sine (i), 0.3f * std::cos ((float) i * 0.0288f)); } },
        { "fast",
          [] (int i) { return std::pair (0.5f * std::sin ((float) i * 1.7f), 0.5f * std::sin ((float) i * 2.3f)); } },
        { "silence", [] (int) { return std::pair (0.0f, 0.0f); } },
    };
    const juce::AffineTransform placements[] = { {},
                                                 juce::AffineTransform::scale (1.6f).translated (12.8f, 291.2f),
                                                 juce::AffineTransform::scale (2.0f),
                                                 juce::AffineTransform::scale (0.6f).translated (0.4f, 0.0f) };

    for (const auto& figure : figures)
    {
        writeRing (figure.frame);
        tick();
        for (const auto& placement : placements)
        {
            SCOPED_TRACE (juce::String (figure.name) + " at x" + juce::String (placement.mat00));
            const auto bounds =
                scope.getLocalBounds().toFloat().transformedBy (placement).getSmallestIntegerContainer();
            const auto paintWith = [&] (bool throughRecorder)
            {
                juce::Image image (juce::Image::ARGB, bounds.getRight(), bounds.getBottom(), true);
                TextRecordingContext recorder (image);
                juce::Graphics direct (image);
                juce::Graphics wrapped (recorder);
                auto& g = throughRecorder ? wrapped : direct;
                g.addTransform (placement);
                scope.paintEntireComponent (g, true);
                return image;
            };
            const auto inPixels = paintWith (false);
            const auto asPath = paintWith (true);

            // The ink (how far each pixel is taken from the background towards the trace) in all,
            // and the pixels where the two differ by more than a quarter of the way.
            const auto bg = shown().display;
            double inkPixels = 0.0, inkPath = 0.0;
            int differing = 0, lit = 0;
            for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
                for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                {
                    const int a = std::abs ((int) rawPixel (inPixels, x, y).getGreen() - (int) bg.getGreen());
                    const int b = std::abs ((int) rawPixel (asPath, x, y).getGreen() - (int) bg.getGreen());
                    inkPixels += a;
                    inkPath += b;
                    lit += b > 0x20 ? 1 : 0;
                    differing += std::abs (a - b) > 0x40 ? 1 : 0;
                }
            EXPECT_NEAR (inkPixels, inkPath, 0.08 * inkPath + 255.0);
            // Edge pixels of the anti-aliased line may differ; a trace out of place by half a
            // pixel, or drawn at another scale, differs in most of them.
            EXPECT_LE (differing, lit / 10 + 2) << "of " << lit << " lit pixels";
        }
    }
}

TEST_F (XYScopeTest, APaintOfPartOfTheScopeGivesThePixelsOfAFullPaintThere)
{
    // A window repaints only what was invalidated or is left uncovered, and a view that draws
    // less than its clip must still give every pixel in it exactly as a full paint does: a
    // segment passing just outside the clip still lights pixels inside it. The clips are given
    // in the target's pixels, as a window's are; strips along each edge, patches inside, a
    // single pixel and two disjoint rectangles.
    writeRing ([] (int i)
               { return std::pair (0.5f * std::sin ((float) i * 1.7f), 0.5f * std::sin ((float) i * 2.3f)); });
    tick();
    const juce::AffineTransform placements[] = { {},
                                                 juce::AffineTransform::scale (1.6f).translated (12.8f, 291.2f),
                                                 juce::AffineTransform::scale (2.0f).translated (3.0f, 1.0f) };
    for (const auto& placement : placements)
    {
        const auto bounds = scope.getLocalBounds().toFloat().transformedBy (placement).getSmallestIntegerContainer();
        const auto paintWithin = [&] (const juce::RectangleList<int>& clip)
        {
            juce::Image image (juce::Image::ARGB, bounds.getRight(), bounds.getBottom(), true);
            juce::Graphics g (image);
            g.fillAll (shown().display);
            g.reduceClipRegion (clip);
            g.addTransform (placement);
            scope.paintEntireComponent (g, true);
            return image;
        };
        const auto full = paintWithin (bounds);

        const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
        // The figure fills the circle about the centre; the frame and caption lie at the edges.
        const juce::Rectangle<int> patches[] = {
            { x, y, 13, h },
            { bounds.getRight() - 13, y, 13, h },
            { x, y, w, 9 },
            { x, bounds.getBottom() - 9, w, 9 },
            { x + w / 2 - 7, y + h / 2 - 5, 14, 10 },
            { x + w / 3, y + h / 5, 23, 17 },
            { x + 2 * w / 3 + 1, y + 3 * h / 5 + 1, 1, 1 },
            { x + w / 2 - 19, y, 5, h },
            { x + w / 2 + 11, y, 3, h },
            { x, y + h / 2 - 13, w, 4 },
            { x, y + h / 2 + 8, w, 2 },
        };
        juce::RectangleList<int> twoApart;
        twoApart.add (patches[4]);
        twoApart.add (patches[5]);

        std::vector<juce::RectangleList<int>> clips (std::begin (patches), std::end (patches));
        clips.push_back (twoApart);
        for (const auto& clip : clips)
        {
            SCOPED_TRACE ("x" + juce::String (placement.mat00) + " within " + clip.getBounds().toString());
            const auto part = paintWithin (clip);
            for (const auto& area : clip)
            {
                EXPECT_TRUE (regionsEqual (full, part, area.reduced (1)));
                // JUCE's renderer draws an anti-aliased path cut by the clip (the frame, its
                // background) a level or two off along the clip's edges: those pixels are held
                // to two levels, still far closer than a segment missing from the trace.
                for (int row = area.getY(); row < area.getBottom(); ++row)
                    for (int column = area.getX(); column < area.getRight(); ++column)
                        if (! area.reduced (1).contains (column, row))
                        {
                            EXPECT_TRUE (pixelNear (part, column, row, juce::Colour (rawPixel (full, column, row))));
                        }
            }

            // Nothing outside the clip is touched.
            juce::Image blank (juce::Image::ARGB, part.getWidth(), part.getHeight(), true);
            blank.clear (blank.getBounds(), shown().display);
            juce::RectangleList<int> outside (part.getBounds());
            outside.subtract (clip);
            for (const auto& area : outside)
                EXPECT_TRUE (regionsEqual (blank, part, area));
        }
    }
}

TEST_F (XYScopeTest, AFrameKeptFromAnEarlierPaintMatchesAFreshScopesAfterResizingAndRescaling)
{
    // The frame's outline is kept from paint to paint: after a change of size or of the pixel
    // scale it must be the one a fresh scope draws. Each step paints the same scope, then a
    // fresh one in the same state, at the step's size and placement.
    struct Step
    {
        int width, height;
        juce::AffineTransform placement;
    };
    const Step steps[] = {
        { 128, 72, {} },
        { 128, 72, juce::AffineTransform::scale (1.6f).translated (0.8f, 0.2f) },
        { 128, 72, juce::AffineTransform::scale (1.6f).translated (0.8f, 0.2f) },
        { 160, 90, juce::AffineTransform::scale (1.6f).translated (0.8f, 0.2f) },
        { 160, 90, juce::AffineTransform::scale (2.0f) },
        { 128, 72, {} },
    };
    writeRing ([] (int i) { return std::pair (0.5f * sine (i), 0.3f * std::cos ((float) i * 0.0288f)); });
    tick();

    const auto paint = [] (XYScopeComponent& view, const juce::AffineTransform& placement)
    {
        juce::Image image (juce::Image::ARGB, 400, 240, true);
        juce::Graphics g (image);
        g.addTransform (placement);
        view.paintEntireComponent (g, true);
        return image;
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.width) + " x " + juce::String (step.height) + " at x"
                      + juce::String (step.placement.mat00));
        scope.setSize (step.width, step.height);
        const auto kept = paint (scope, step.placement);

        XYScopeComponent fresh (live.processor);
        fresh.setSize (step.width, step.height);
        timerOf (fresh).timerCallback();
        EXPECT_EQ (pixelDifferences (kept, paint (fresh, step.placement)).first, 0);
    }
}

TEST_F (XYScopeTest, RepaintingWhatEachTickInvalidatesKeepsTheWholePicture)
{
    // A new figure repaints only the square about its circle, leaving the frame and the
    // caption: after every tick the pixels kept that way must be those of a whole paint, as the
    // figure grows to the circle, shrinks with the range, turns and falls silent, at the
    // editor's smallest and largest scales and at fractions of a pixel.
    struct Step
    {
        const char* name;
        std::function<std::pair<float, float> (int)> frame;
        int ticks;
    };
    const Step steps[] = {
        { "a loud ellipse", [] (int i) { return std::pair (sine (i), 0.7f * std::cos ((float) i * 0.0288f)); }, 2 },
        { "its corners",
          [] (int i) { return std::pair (sine (i) > 0.0f ? 1.0f : -1.0f, sine (i * 3) > 0.0f ? 1.0f : -1.0f); }, 1 },
        { "quieter, the range falling",
          [] (int i) { return std::pair (0.2f * std::sin ((float) i * 1.7f), 0.2f * std::sin ((float) i * 2.3f)); },
          6 },
        { "the falling diagonal", [] (int i) { return std::pair (0.5f * sine (i), -0.5f * sine (i)); }, 2 },
        { "silence", [] (int) { return std::pair (0.0f, 0.0f); }, 3 },
    };
    const juce::AffineTransform placements[] = { {},
                                                 juce::AffineTransform::scale (0.6f).translated (0.4f, 0.0f),
                                                 juce::AffineTransform::scale (1.6f).translated (12.8f, 291.2f),
                                                 juce::AffineTransform::scale (2.0f).translated (3.0f, 1.0f) };
    for (const auto& placement : placements)
    {
        SCOPED_TRACE ("at x" + juce::String (placement.mat00));
        writeRing ([] (int) { return std::pair (0.0f, 0.0f); });
        tick();
        editortest::PartialRepaintTarget target (scope, placement, shown().panel);
        bool partial = false;
        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            for (int t = 0; t < step.ticks; ++t)
            {
                writeRing ([&] (int i) { return step.frame (i + 7 * t); });
                tick();
                const auto painted = target.paintInvalidated();
                partial = partial || (! painted.isEmpty() && painted.getBounds() != target.image().getBounds());
                // The repaint's edges cut the background's rounded rectangle: a level there (see
                // PartialRepaint.h); a stale or missing trace pixel is farther off.
                const auto [count, area] = target.differencesFromFresh (1);
                EXPECT_EQ (count, 0) << "tick " << t << " within " << area.toString();
            }
        }
        EXPECT_TRUE (partial) << "the figure's repaints covered the whole view: the check proved little";
    }
}
