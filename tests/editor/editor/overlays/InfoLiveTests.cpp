#include "CompositeColour.h"
#include "InfoOverlayTestHelpers.h"

using editortest::shown;
using editortest::useTheme;

// The help drawing kit: glow from the level taps, live and clickable boxes, the level bar and
// halo, flow marks and arrowheads, the text layout cache and its bound.

namespace
{
using editortest::composite;
using editortest::pixelIs;

/** The kit in a context of its own: a processor whose taps the test sets, and the two lists. */
struct KitBench
{
    KitBench() { setAllTaps (0.0f); }

    void setAllTaps (float rms)
    {
        for (auto& scope : processor.scopes)
            scope.rms.store (rms);
    }

    /** An opaque black image of 400 × 200 painted by draw inside a live context at time t. */
    juce::Image paint (const std::function<void (juce::Graphics&)>& draw, float t = 0.0f)
    {
        hitBoxes.clear();
        liveRects.clear();
        return editortest::paintImage (400, 200, 1.0f,
                                       [&] (juce::Graphics& g)
                                       {
                                           g.fillAll (juce::Colours::black);
                                           const ScopedInfoLive live (processor, t, hitBoxes, liveRects, shown());
                                           draw (g);
                                       });
    }

    BrimvatAudioProcessor processor;
    InfoHitBoxes hitBoxes;
    InfoLiveRects liveRects;
};

const juce::Rectangle<float> boxArea (100.0f, 100.0f, 200.0f, 60.0f);

void drawLevelBox (juce::Graphics& g, int level, const char* key = nullptr)
{
    infoBox (g, boxArea, BoxKind::Generate, "TITLE", "body", level, key);
}

using InfoLiveTest = infotest::InfoTest;
} // namespace

TEST_F (InfoLiveTest, GlowFollowsTheLevelInDecibelsBetweenMinus60AndMinus10)
{
    KitBench bench;
    const ScopedInfoLive live (bench.processor, 0.0f, bench.hitBoxes, bench.liveRects, shown());

    // clang-format off
    const struct { float rms; float glow; } cases[] = {
        { 0.0f,    0.0f },
        { 0.0001f, 0.0f },  // below -60 dB
        { 0.001f,  0.0f },  // -60 dB exactly: no glow at all, not a hair above 0
        { 0.01f,   0.4f },  // -40 dB
        { 0.1f,    0.8f },  // -20 dB
        { 0.5f,    1.0f },  // about -6 dB
        { 4.0f,    1.0f },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        bench.processor.scopes[3].rms.store (c.rms);
        EXPECT_NEAR (infoGlow (3), c.glow, 1.0e-5f) << "rms " << c.rms;
    }
    bench.processor.scopes[3].rms.store (0.001f);
    EXPECT_EQ (infoGlow (3), 0.0f);
}

TEST_F (InfoLiveTest, LevelIndicesAboveElevenReadTheOutputTapAndNegativeOnesNothing)
{
    KitBench bench;
    bench.processor.scopes[11].rms.store (0.5f);
    bench.processor.scopes[10].rms.store (0.1f);
    bench.processor.scopes[0].rms.store (0.5f);

    {
        const ScopedInfoLive live (bench.processor, 0.0f, bench.hitBoxes, bench.liveRects, shown());
        EXPECT_EQ (infoGlow (11), 1.0f);
        EXPECT_EQ (infoGlow (12), 1.0f);
        EXPECT_EQ (infoGlow (1000), 1.0f);
        EXPECT_NEAR (infoGlow (10), 0.8f, 1.0e-5f);
        EXPECT_EQ (infoGlow (-1), 0.0f);
        EXPECT_EQ (infoGlow (-100), 0.0f);
    }

    // Outside a sheet paint there is no processor: every glow is 0.
    EXPECT_EQ (infoGlow (0), 0.0f);
}

TEST_F (InfoLiveTest, TheContextIsEmptyAgainWhenThePaintEnds)
{
    KitBench bench;
    {
        const ScopedInfoLive live (bench.processor, 2.5f, bench.hitBoxes, bench.liveRects, shown());
        EXPECT_EQ (infoLive.palette, &shown());
        EXPECT_EQ (infoLive.processor, &bench.processor);
        EXPECT_EQ (infoLive.time, 2.5f);
        EXPECT_EQ (infoLive.hitBoxes, &bench.hitBoxes);
        EXPECT_EQ (infoLive.liveRects, &bench.liveRects);
    }
    EXPECT_EQ (infoLive.palette, nullptr);
    EXPECT_EQ (infoLive.processor, nullptr);
    EXPECT_EQ (infoLive.time, 0.0f);
    EXPECT_EQ (infoLive.hitBoxes, nullptr);
    EXPECT_EQ (infoLive.liveRects, nullptr);

    // Drawing outside a paint registers nothing anywhere.
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    juce::Graphics g (image);
    drawLevelBox (g, 2, "echo");
    infoArrow (g, { { 0.0f, 0.0f }, { 50.0f, 0.0f } }, juce::Colours::white, false, 2);
    EXPECT_TRUE (bench.hitBoxes.empty());
    EXPECT_TRUE (bench.liveRects.empty());
}

TEST_F (InfoLiveTest, LiveBoxesGlowWithAHaloAndALevelBar)
{
    useTheme (Theme::dark);
    KitBench bench;

    const auto fill = shown().generate;
    const auto text = juce::Colour (0xF2FFFFFF);
    const auto halo = shown().generate.brighter (0.4f);
    const int midY = 130, barY = 155; // the bar: rows 154 to 156.5
    const int barStart = 106, barWidth = 188;
    const auto track = composite ({ juce::Colours::black, fill, text.withAlpha ((juce::uint8) 0x33) });
    const auto lit = composite (
        { juce::Colours::black, fill, text.withAlpha ((juce::uint8) 0x33), text.withAlpha ((juce::uint8) 0xE6) });

    // clang-format off
    const struct { float rms; bool motion; float glow; } cases[] = {
        { 0.0f,   true,  0.0f },
        { 0.001f, true,  0.0f },
        { 0.1f,   true,  0.8f },
        { 0.5f,   true,  1.0f },
        { 0.1f,   false, 0.8f }, // motion off: no halo, the bar still reads the level
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rms " + std::to_string (c.rms) + (c.motion ? " motion on" : " motion off"));
        BrimColours::motion = c.motion;
        bench.setAllTaps (c.rms);
        const auto image = bench.paint ([] (juce::Graphics& g) { drawLevelBox (g, 4); });

        const bool haloShown = c.motion && c.glow > 0.0f;
        if (haloShown)
        {
            const auto haloPixel = composite ({ juce::Colours::black, halo.withAlpha (0.15f + 0.35f * c.glow) });
            const int reach = (int) std::floor (2.0f + 4.0f * c.glow); // whole pixels of halo left of the box
            EXPECT_TRUE (pixelIs (image, 100 - reach, midY, haloPixel));
            EXPECT_TRUE (pixelIs (image, 100 - reach - 2, midY, juce::Colours::black));
        }
        else
        {
            EXPECT_TRUE (pixelIs (image, 98, midY, juce::Colours::black)); // 99 holds half the outline
        }

        // The bar: lit up to (w - 12) · glow, the track beyond.
        const int litEnd = barStart + (int) std::floor ((float) barWidth * c.glow);
        if (c.glow > 0.0f)
        {
            EXPECT_TRUE (pixelIs (image, litEnd - 2, barY, lit));
        }
        if (c.glow < 1.0f)
        {
            EXPECT_TRUE (pixelIs (image, litEnd + 2, barY, track));
        }

        // Live rectangles only with motion on: the box grown by 7, but for the inside that holds
        // the texts above the bar, which the opaque fill keeps still; no two overlap.
        if (c.motion)
        {
            juce::RectangleList<float> live;
            float area = 0.0f;
            for (const auto& r : bench.liveRects)
            {
                EXPECT_FALSE (live.intersectsRectangle (r)) << r.toString();
                live.addWithoutMerging (r);
                area += r.getWidth() * r.getHeight();
            }
            const auto outer = boxArea.expanded (7.0f);
            const auto texts = boxArea.withTrimmedBottom (6.0f).reduced (4.0f);
            EXPECT_EQ (live.getBounds(), outer);
            EXPECT_FALSE (live.intersectsRectangle (texts));
            EXPECT_TRUE (live.containsRectangle (
                { boxArea.getX() + 6.0f, boxArea.getBottom() - 6.0f, boxArea.getWidth() - 12.0f, 2.5f })); // the bar
            EXPECT_LT (area, 0.5f * outer.getWidth() * outer.getHeight());
        }
        else
        {
            EXPECT_TRUE (bench.liveRects.empty());
        }
    }
}

TEST_F (InfoLiveTest, BoxesWithoutALevelAreNotLiveAndBoxesWithAKeyAreClickable)
{
    useTheme (Theme::dark);
    BrimColours::motion = true;
    KitBench bench;
    bench.setAllTaps (0.5f);

    const auto withoutLevel = bench.paint ([] (juce::Graphics& g) { drawLevelBox (g, -1, "echo"); });
    EXPECT_TRUE (bench.liveRects.empty());
    ASSERT_EQ (bench.hitBoxes.size(), 1u);
    EXPECT_EQ (bench.hitBoxes[0].first, boxArea);
    EXPECT_EQ (bench.hitBoxes[0].second, "echo");
    EXPECT_TRUE (pixelIs (withoutLevel, 98, 130, juce::Colours::black)); // no halo
    EXPECT_TRUE (pixelIs (withoutLevel, 120, 155, shown().generate));    // no bar

    // An empty body centres the title and draws no bar, even with a level.
    const auto emptyBody =
        bench.paint ([] (juce::Graphics& g) { infoBox (g, boxArea, BoxKind::Generate, "TITLE", {}, 4, nullptr); });
    EXPECT_TRUE (pixelIs (emptyBody, 120, 155, shown().generate));
    EXPECT_TRUE (bench.hitBoxes.empty());
    EXPECT_FALSE (bench.liveRects.empty());
}

TEST_F (InfoLiveTest, BoxKindsSetFillAndTextAndUnknownKindsDrawAsNeutral)
{
    KitBench bench;
    const auto drawKind = [&] (BoxKind kind)
    { return bench.paint ([kind] (juce::Graphics& g) { infoBox (g, boxArea, kind, "TITLE", {}, -1, nullptr); }); };

    for (int theme : Theme::all)
    {
        useTheme (theme);
        SCOPED_TRACE ("theme " + std::to_string (theme));
        EXPECT_TRUE (pixelIs (drawKind (BoxKind::Neutral), 110, 110, shown().control));
        EXPECT_TRUE (pixelIs (drawKind (BoxKind::Generate), 110, 110, shown().generate));
        EXPECT_TRUE (pixelIs (drawKind (BoxKind::Playback), 110, 110, shown().playback));
        EXPECT_TRUE (
            editortest::differingArea (drawKind (static_cast<BoxKind> (7)), drawKind (BoxKind::Neutral)).isEmpty());
    }

    // The outline: 2 thick and square in the constructivist theme.
    useTheme (Theme::constructivist);
    const auto poster = drawKind (BoxKind::Generate);
    EXPECT_TRUE (pixelIs (poster, 100, 100, shown().panelBorder));
    EXPECT_TRUE (pixelIs (poster, 101, 130, shown().panelBorder));
    EXPECT_TRUE (pixelIs (poster, 102, 130, shown().generate));
}

TEST_F (InfoLiveTest, ArrowsEndInAHeadAlongTheirLastSegmentAndDashSixOnFourOff)
{
    useTheme (Theme::dark);
    KitBench bench;
    const auto white = juce::Colours::white;

    // Solid, two points: a 2-thick shaft (rows 49 and 50) and a head 10 high ending at x 150.
    const auto solid = bench.paint (
        [&] (juce::Graphics& g) {
            infoArrow (g, { { 50.0f, 50.0f }, { 150.0f, 50.0f } }, white, false, -1);
        });
    EXPECT_TRUE (pixelIs (solid, 100, 49, white));
    EXPECT_TRUE (pixelIs (solid, 100, 50, white));
    EXPECT_TRUE (pixelIs (solid, 100, 47, juce::Colours::black));
    EXPECT_TRUE (pixelIs (solid, 141, 46, white)); // head: 5 either side at its base (x 141)
    EXPECT_TRUE (pixelIs (solid, 141, 53, white));
    EXPECT_TRUE (pixelIs (solid, 151, 50, juce::Colours::black));

    // The head follows the last segment: here it points down at (300, 150).
    const auto bent = bench.paint (
        [&] (juce::Graphics& g) {
            infoArrow (g, { { 200.0f, 20.0f }, { 300.0f, 20.0f }, { 300.0f, 150.0f } }, white, false, -1);
        });
    EXPECT_TRUE (pixelIs (bent, 296, 141, white));
    EXPECT_TRUE (pixelIs (bent, 303, 141, white));
    EXPECT_TRUE (pixelIs (bent, 300, 151, juce::Colours::black));

    // Dashed: 6 on, 4 off from the start.
    const auto dashed = bench.paint (
        [&] (juce::Graphics& g) {
            infoArrow (g, { { 10.0f, 50.0f }, { 200.0f, 50.0f } }, white, true, -1);
        });
    for (int x = 10; x < 180; ++x)
    {
        const bool on = (x - 10) % 10 < 6;
        EXPECT_TRUE (pixelIs (dashed, x, 49, on ? white : juce::Colours::black)) << "x " << x;
    }
    EXPECT_TRUE (bench.liveRects.empty());
}

TEST_F (InfoLiveTest, LiveArrowsCarryFlowMarksOnlyWithMotionAndLevel)
{
    useTheme (Theme::dark);
    KitBench bench;
    const auto colour = shown().textSecondary;
    const auto draw = [&] (int level)
    {
        return [&, level] (juce::Graphics& g) {
            infoArrow (g, { { 20.0f, 50.0f }, { 220.0f, 50.0f } }, colour, false, level);
        };
    };

    BrimColours::motion = true;
    bench.setAllTaps (0.5f);
    const auto marked = bench.paint (draw (2), 0.0f);
    // The path's own bounds (a line: no height) grown by 6.
    EXPECT_EQ (bench.liveRects, InfoLiveRects { juce::Rectangle<float> (14.0f, 44.0f, 212.0f, 12.0f) });
    const auto unmarked = bench.paint (draw (-1), 0.0f);

    // At time 0 the marks sit every 22 from the start: (3.5 ahead, 4 either side) of each.
    EXPECT_TRUE (pixelIs (marked, 40, 48, colour.brighter (0.5f))); // second mark, above the shaft
    EXPECT_TRUE (pixelIs (unmarked, 40, 48, juce::Colours::black));

    // The marks move with time, and not at all without level or with motion off.
    EXPECT_FALSE (editortest::differingArea (marked, bench.paint (draw (2), 0.1f)).isEmpty());
    bench.setAllTaps (0.0f);
    EXPECT_TRUE (editortest::differingArea (unmarked, bench.paint (draw (2), 0.5f)).isEmpty());
    bench.setAllTaps (0.5f);
    BrimColours::motion = false;
    EXPECT_TRUE (editortest::differingArea (unmarked, bench.paint (draw (2), 0.5f)).isEmpty());
    EXPECT_TRUE (bench.liveRects.empty());
}

TEST_F (InfoLiveTest, TextLayoutsAreCachedByTextWidthSizeAndColourUpToTheirBound)
{
    EXPECT_EQ (infoTextCacheKey ("Some text", 100.04f, 13.5f, juce::Colour (0x0A0B0C0D)),
               "Some text|100.0|13.5|a0b0c0d");
    EXPECT_EQ (infoTextCacheKey ("x", 494.0f, 13.0f, juce::Colour (0xFFE8E4DC)), "x|494.0|13|ffe8e4dc");

    useTheme (Theme::dark);
    juce::Image image (juce::Image::ARGB, 600, 400, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> area (10.0f, 10.0f, 300.0f, 300.0f);

    // A transparent colour stands for textPrimary and shares its entry; widths that agree to one
    // decimal share one layout.
    infoText (g, area, "shared", 13.0f, {});
    infoText (g, area, "shared", 13.0f, shown().textPrimary);
    infoText (g, area.withWidth (300.04f), "shared", 13.0f, {});
    ASSERT_EQ (infoTextCache().size(), 1u);
    EXPECT_EQ (infoTextCache().begin()->first, infoTextCacheKey ("shared", 300.0f, 13.0f, shown().textPrimary));

    for (int i = 1; i < 401; ++i)
        infoText (g, area, "text " + juce::String (i), 13.0f, {});
    EXPECT_EQ (infoTextCache().size(), 401u);

    // The 402nd distinct text finds the cache past its bound: it empties it, then holds only itself.
    infoText (g, area, "the last straw", 13.0f, {});
    ASSERT_EQ (infoTextCache().size(), 1u);
    EXPECT_EQ (infoTextCache().begin()->first, infoTextCacheKey ("the last straw", 300.0f, 13.0f, shown().textPrimary));
}

TEST_F (InfoLiveTest, TextWrapsByWordAndReturnsTheAreaTenBelowItsLastLine)
{
    useTheme (Theme::dark);
    juce::Image image (juce::Image::ARGB, 400, 400, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> area (20.0f, 30.0f, 120.0f, 300.0f);
    const juce::String text ("A line of words far too long for this narrow area");

    const auto rest = infoText (g, area, text, 13.0f, {});
    const auto& layout = infoTextCache().at (infoTextCacheKey (text, 120.0f, 13.0f, shown().textPrimary));
    EXPECT_GT (layout.getNumLines(), 2);
    EXPECT_FLOAT_EQ (rest.getY(), 30.0f + layout.getHeight() + 10.0f);
    EXPECT_FLOAT_EQ (rest.getBottom(), area.getBottom());
    EXPECT_EQ (rest.getX(), area.getX());
    EXPECT_EQ (rest.getWidth(), area.getWidth());

    // An area too short for the text leaves an empty area at its bottom.
    const auto none = infoText (g, area.withHeight (10.0f), text, 13.0f, {});
    EXPECT_EQ (none.getHeight(), 0.0f);
    EXPECT_EQ (none.getY(), 40.0f);

    // Text outside the clip region is laid out but not drawn.
    juce::Image clipped (juce::Image::ARGB, 400, 400, true);
    {
        juce::Graphics cg (clipped);
        cg.reduceClipRegion (300, 300, 50, 50);
        infoText (cg, area, "not drawn here", 13.0f, {});
    }
    EXPECT_EQ (editortest::countVisiblePixels (clipped), 0);
}

TEST_F (InfoLiveTest, HeadingsAndRowsStackDownTheArea)
{
    useTheme (Theme::dark);
    juce::Image image (juce::Image::ARGB, 600, 400, true);
    juce::Graphics g (image);

    const auto belowHeading = infoHeading (g, { 10.0f, 20.0f, 300.0f, 100.0f }, "HEADING");
    EXPECT_EQ (belowHeading, juce::Rectangle<float> (10.0f, 44.0f, 300.0f, 76.0f));
    EXPECT_EQ (infoHeading (g, { 10.0f, 20.0f, 300.0f, 12.0f }, "SHORT"),
               juce::Rectangle<float> (10.0f, 32.0f, 300.0f, 0.0f));

    // Rows: a short value takes 22, a wrapped one its height plus 5.
    infotest::RecordingRenderer renderer (image);
    {
        juce::Graphics rg (renderer);
        infoRows (rg, { 10.0f, 100.0f, 400.0f, 300.0f },
                  { { "ONE", "short" },
                    { "TWO", "a much longer value that has to wrap over several lines here" },
                    { "THREE", "last" } },
                  120.0f);
    }
    const auto* one = infotest::findRun (renderer.runs, "ONE");
    const auto* two = infotest::findRun (renderer.runs, "TWO");
    const auto* three = infotest::findRun (renderer.runs, "THREE");
    ASSERT_TRUE (one != nullptr && two != nullptr && three != nullptr);
    const auto& wrapped = infoTextCache().at (infoTextCacheKey (
        "a much longer value that has to wrap over several lines here", 280.0f, 13.0f, shown().textPrimary));
    EXPECT_NEAR (two->origin.y - one->origin.y, 22.0f, 0.01f);
    EXPECT_NEAR (three->origin.y - two->origin.y, wrapped.getHeight() + 5.0f, 0.01f);
    EXPECT_EQ (one->origin.x, 10.0f);
}
