// The resonator display: a bar per partial on a 60 dB scale, ratio labels or a summary line,
// display smoothing across ticks, and a restart when the comb gives way to another kind.
#include "PartialRepaint.h"
#include "SignalPathTestSupport.h"

#include <cmath>

using editortest::shown;
using editortest::useTheme;

using Access = ModalResonatorDisplayTestAccess;
using displaytest::colourNear;
using displaytest::drawnAsAlone;
using displaytest::LiveProcessor;

namespace
{
// Every test in this fixture starts from the dark theme; tests that loop over themes switch it
// themselves.
struct ResonatorDisplayTest : editortest::EditorTest
{
    void SetUp() override { useTheme (Theme::dark); }
};

/** Geometry of the display's k-th bar for a count of n in a w × h display. */
struct BarGeometry
{
    // Follows the display's layout: an 8-pixel margin on each side, bars 34 pixels shorter than
    // the display, and a baseline 10 pixels below the bar top. For 146 × 96 with 8 bars: plot 130,
    // slot 16.25, gap 4.06, bar width 12.19, bar height 62 and baseline 72. Bar 3 then starts at 8
    // + 48.75 + 2.03 ≈ 58.8.
    BarGeometry (float w, float h, int n, int k)
    {
        // The max calls keep plot and bar height at zero rather than negative for displays
        // narrower than 16 or lower than 34.
        const float plot = std::max (0.0f, w - 16.0f);
        barHeight = std::max (0.0f, h - 34.0f);
        baseline = barHeight + 10.0f;
        // Using max (1, n) avoids a division by zero when the count is zero or negative.
        slot = plot / (float) std::max (1, n);
        const float gap = juce::jlimit (1.0f, 6.0f, slot / 4.0f);
        barWidth = std::max (1.0f, slot - gap);
        left = 8.0f + (float) k * slot + (slot - barWidth) / 2.0f;
    }

    // The label reaches 8 pixels past the bar on each side, just under the baseline, so
    // neighbouring labels overlap whenever a slot's gap is narrower than 16.
    juce::Rectangle<float> label() const { return { left - 8.0f, baseline + 3.0f, barWidth + 16.0f, 12.0f }; }

    float slot, barWidth, left, barHeight, baseline;
};

/** Stores resonator readings as the audio thread would publish them after a chunk. */
void publishCombLevels (BrimvatAudioProcessor& p, std::initializer_list<float> levels)
{
    // Loads the whole readings value, overwrites only the listed bands and stores it back.
    // Unlisted bands keep their earlier levels, so { 1.0f } changes band 0 alone.
    auto r = p.resonatorReadings.load();
    size_t k = 0;
    for (float v : levels)
        r.combLevels[k++] = v;
    p.resonatorReadings.store (r);
}

void publishModal (BrimvatAudioProcessor& p, int modes, float level)
{
    // Sets the mode count and gives every slot of modalLevels the same level, including slots
    // beyond that count.
    auto r = p.resonatorReadings.load();
    r.modalModes = modes;
    r.modalLevels.fill (level);
    p.resonatorReadings.store (r);
}

/** The summary line as the display draws it, alone on the display colour. */
std::function<void (juce::Graphics&)> summary (const juce::String& text, float w, float h)
{
    // The same area summaryArea returns: the row under the bars across the plot width, with the
    // text right-aligned in it.
    const juce::Rectangle<float> area (8.0f, std::max (0.0f, h - 34.0f) + 13.0f, std::max (0.0f, w - 16.0f), 12.0f);
    return [=] (juce::Graphics& g)
    {
        g.setFont (BrimFonts::regular (10.5f));
        g.setColour (legibleOn (shown().lcd.dim, shown().lcd.bg)); // dimmed, still readable
        g.drawText (text, area, juce::Justification::centredRight, true);
    };
}

// At a height of 96 the row starts at y 62 + 13 = 75.
juce::Rectangle<float> summaryArea (float w, float h)
{
    return { 8.0f, std::max (0.0f, h - 34.0f) + 13.0f, std::max (0.0f, w - 16.0f), 12.0f };
}
} // namespace

// Some cases print as %g would, with six significant digits (2.998, 1.23457e+06). The others use
// fixed decimals: two below 10, one from 10 (3.006 gives 3.01, 13.34 gives 13.3, 19.96 gives
// 20.0). The 2.997999906539917 case is a float's 2.998 widened to double, so the cast back gives
// the same text.
TEST (ModalResonatorDisplayText, RatiosPrintLikePercentGOrWithFixedDecimals)
{
    struct Case
    {
        double ratio;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        { 1.0, "1" },           { 3.0, "3" },            { 8.0, "8" },
        { 2.998, "2.998" },     { 2.997999906539917, "2.998" }, // a float's 2.998, never all 17 digits
        { 3.004, "3.004" },     { 0.0, "0" },            { 0.004, "0.004" },
        { 1234567.0, "1.23457e+06" },                    { 100.001, "100.001" },
        { 1.5, "1.50" },        { 2.25, "2.25" },        { 9.87, "9.87" },
        { 3.006, "3.01" },      { 13.34, "13.3" },       { 10.5, "10.5" },
        { 19.96, "20.0" },      { 9.994, "9.99" },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (ModalResonatorDisplay::ratioText ((float) c.ratio), c.text) << c.ratio;
}

TEST_F (ResonatorDisplayTest, BeforePreparationTheCombBandsShowSilent)
{
    // The processor is left unprepared here, so no readings have been published before the first
    // tick.
    LiveProcessor live (false);
    ModalResonatorDisplay display (*live.processor);
    // A 33 ms timer and no mouse clicks for the display or its children: it only polls and paints.
    EXPECT_EQ (Access::timerInterval (display), 33);
    bool self = true, children = true;
    display.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    display.setSize (146, 96);
    Access::tick (display);

    const auto& view = Access::view (display);
    EXPECT_FALSE (view.isModal);
    // Even with nothing published, the view is the comb's: eight bands, all at zero.
    EXPECT_EQ (view.count, 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (Access::shown (display, k), 0.0f);

    for (int theme : Theme::all)
    {
        useTheme (theme);
        for (float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE ("theme " + juce::String (theme) + ", x" + juce::String (scale));
            const auto image = editortest::renderComponent (display, scale);
            // Maps a logical coordinate to the image pixel at this scale.
            const auto at = [scale] (float v) { return (int) (v * scale); };

            // Panel in the display colour, outlined in the grid colour; tracks only, no level.
            EXPECT_TRUE (colourNear (image, at (4), at (48), shown().display, 0));
            // x 0 is the outline; x 4 is already inside it.
            EXPECT_TRUE (colourNear (image, at (0), at (48), shown().lcd.grid, 0));
            const BarGeometry bar (146.0f, 96.0f, 8, 3);
            // The centre of bar 3, at x ≈ 64.9, shows only the track at 45% alpha over the display
            // colour, because the level is zero.
            EXPECT_TRUE (colourNear (image, at (bar.left + bar.barWidth / 2), at (60),
                                     shown().display.overlaidWith (shown().lcd.track.withAlpha (0.45f))));

            // 146 wide: slots of 16.25, too narrow for labels.
            EXPECT_TRUE (drawnAsAlone (image, scale, summaryArea (146.0f, 96.0f), shown().display,
                                       summary ("8 bands", 146.0f, 96.0f)));
        }
    }
}

TEST_F (ResonatorDisplayTest, LabelsWhenEverySlotIsWideEnoughOtherwiseASummary)
{
    struct Case
    {
        int type; // "resonatorType": 0 Comb, 1 Modal, 2 String, 3 Pipe
        int modes;
        float width;
        juce::StringArray labels; // empty: a summary instead
        const char* summary;
    };
    // Labels appear only when every slot is at least 22 wide. At 300 wide the 8-band slots are
    // 35.5, but 32 modes give 284 / 32 = 8.875, so the modal case summarises at both widths.
    const Case cases[] = {
        { 0, 8, 300.0f, { "1", "1.50", "2", "3", "4", "5", "6", "8" }, nullptr },
        { 0, 8, 146.0f, {}, "8 bands" },
        { 1, 32, 300.0f, {}, "32 modes" },
        { 1, 32, 146.0f, {}, "32 modes" },
        { 2, 8, 146.0f, {}, "8 harmonics" },
        { 2, 8, 300.0f, { "1", "2", "3", "4", "5", "6", "7", "8" }, nullptr },
        { 3, 8, 300.0f, { "1", "3", "5", "7", "9", "11", "13", "15" }, nullptr },
        { 3, 8, 146.0f, {}, "8 harmonics" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + ", " + juce::String (c.width));
        LiveProcessor live;
        setParam (*live.processor, ParamId::resonatorType, (float) c.type);
        setParam (*live.processor, ParamId::modalModes, (float) c.modes);
        // Renders a short stretch after the parameter changes, so the readings for the chosen type
        // are published before the first tick.
        live.play (0.05, false);

        ModalResonatorDisplay display (*live.processor);
        display.setSize ((int) c.width, 96);
        Access::tick (display);
        const auto& view = Access::view (display);
        // Only Modal takes its count from modalModes; for the other types this test expects eight.
        ASSERT_EQ (view.count, c.type == 1 ? c.modes : 8);

        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = editortest::renderComponent (display, scale);
            if (c.summary != nullptr)
            {
                EXPECT_TRUE (drawnAsAlone (image, scale, summaryArea (c.width, 96.0f), shown().display,
                                           summary (c.summary, c.width, 96.0f)));
                continue;
            }

            // Checks the first ratio's text directly as well, so a wrong label fails here even
            // where the pixel comparison might not.
            EXPECT_EQ (ModalResonatorDisplay::ratioText (view.ratios[0]), c.labels[0]);
            for (int k = 0; k < view.count; ++k)
            {
                // Compared under the bar's own width: the label areas of neighbours overlap.
                const BarGeometry bar (c.width, 96.0f, view.count, k);
                // Narrowed by the 8 pixels that the label area reaches past the bar on each side,
                // which is the part neighbours share.
                const auto compare = bar.label().reduced (8.0f, 0.0f);
                EXPECT_TRUE (drawnAsAlone (image, scale, compare, shown().display,
                                           displaytest::ledText (c.labels[k], bar.label(), BrimFonts::regular (10.5f),
                                                                 juce::Justification::centred,
                                                                 shown().lcd.text.withAlpha (0.75f), false)))
                    << "label " << k << " at x" << scale;
            }
        }
    }
}

TEST_F (ResonatorDisplayTest, BarsRiseAtOnceAndFallByTwelvePercentPerTick)
{
    // Comb levels as published: 0 dB, -60 dB, silence, above 0 dB, -20 dB, negative.
    LiveProcessor live (false);
    ModalResonatorDisplay display (*live.processor);
    display.setSize (300, 96);
    // Levels are linear amplitudes placed on a 60 dB scale. 0.1 is -20 dB, giving (60 - 20) / 60;
    // 0.001 is -60 dB, the floor; 4.0 is held at 1.
    publishCombLevels (*live.processor, { 1.0f, 0.001f, 0.0f, 4.0f, 0.1f, -1.0f, 0.0f, 0.0f });
    Access::tick (display);

    const float expected[] = { 1.0f, 0.0f, 0.0f, 1.0f, 40.0f / 60.0f, 0.0f, 0.0f, 0.0f };
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR (Access::shown (display, k), expected[k], 1e-6f) << k;

    // Full bars fill the track from the baseline up; silent ones show only the track.
    const auto image = editortest::renderComponent (display, 2.0f);
    for (int k : { 0, 1, 3 })
    {
        const BarGeometry bar (300.0f, 96.0f, 8, k);
        // The bar's centre column at scale 2. Logical rows 14 and 58 lie near the top and the foot
        // of the 62-pixel bar, which runs from y 10 to 72.
        const int x = (int) ((bar.left + bar.barWidth / 2.0f) * 2.0f);
        const auto colour =
            expected[k] > 0.0f ? shown().lcd.text : shown().display.overlaidWith (shown().lcd.track.withAlpha (0.45f));
        EXPECT_TRUE (colourNear (image, x, 2 * 14, colour)) << "top of bar " << k;
        EXPECT_TRUE (colourNear (image, x, 2 * 58, colour)) << "foot of bar " << k;
    }

    // 300 wide, eight bands: slots of 35.5, gaps of 6, so the first bar covers x 11 to 40.5.
    const auto flat = editortest::renderComponent (display, 1.0f);
    const auto track = shown().display.overlaidWith (shown().lcd.track.withAlpha (0.45f));
    // x 10 is in the margin before bar 0, and x 41 is just past its right edge.
    EXPECT_TRUE (colourNear (flat, 10, 40, shown().display, 0));
    EXPECT_TRUE (colourNear (flat, 11, 40, shown().lcd.text, 0));
    EXPECT_TRUE (colourNear (flat, 39, 40, shown().lcd.text, 0));
    EXPECT_TRUE (colourNear (flat, 41, 40, shown().display, 0));
    EXPECT_TRUE (colourNear (flat, 45, 40, shown().display, 0)) << "the gap before the second bar at 46.5";
    EXPECT_TRUE (colourNear (flat, 47, 40, track)) << "the second bar, silent: its track";

    // Silence from here on: 0.88, 0.7744, ... of the bar, tick by tick.
    publishCombLevels (*live.processor, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f });
    float level = 1.0f;
    for (int tick = 0; tick < 5; ++tick)
    {
        Access::tick (display);
        // Computed the same way as the display's smoothing, so EXPECT_FLOAT_EQ can compare the
        // two. Five ticks leave 0.88^5 ≈ 0.528.
        level += (0.0f - level) * 0.12f;
        EXPECT_FLOAT_EQ (Access::shown (display, 0), level) << tick;
    }
    EXPECT_NEAR (Access::shown (display, 0), std::pow (0.88f, 5.0f), 1e-6f);

    // A rise shows at once.
    publishCombLevels (*live.processor, { 1.0f });
    // Only band 0 was republished. Its jump from 0.528 to 1 in a single tick shows that rises skip
    // the smoothing.
    Access::tick (display);
    EXPECT_EQ (Access::shown (display, 0), 1.0f);
}

TEST_F (ResonatorDisplayTest, SwitchingFromCombToModalClearsTheBarsModalToStringKeepsThem)
{
    LiveProcessor live;
    auto& p = *live.processor;
    ModalResonatorDisplay display (p);
    display.setSize (146, 96);

    setParam (p, ParamId::resonatorType, 0.0f);
    publishCombLevels (p, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f });
    Access::tick (display);
    EXPECT_EQ (Access::shown (display, 0), 1.0f);

    // Modal, before its levels arrive: the bars start again from nothing.
    setParam (p, ParamId::resonatorType, 1.0f);
    // The modal levels are published as zero, so a shown 0 proves the bars were cleared; smoothing
    // alone would have left 0.88.
    publishModal (p, 8, 0.0f);
    Access::tick (display);
    EXPECT_TRUE (Access::view (display).isModal);
    EXPECT_EQ (Access::shown (display, 0), 0.0f);

    publishModal (p, 8, 1.0f);
    Access::tick (display);
    EXPECT_EQ (Access::shown (display, 0), 1.0f);

    // String: still not the comb, so the smoothing carries on.
    setParam (p, ParamId::resonatorType, 2.0f);
    // Only waveguideLevel is changed. Band 0 falls from 1 by one smoothing step to 0.88 instead of
    // being reset.
    auto r = p.resonatorReadings.load();
    r.waveguideLevel = 0.0f;
    p.resonatorReadings.store (r);
    Access::tick (display);
    EXPECT_TRUE (Access::view (display).isWaveguide);
    EXPECT_FLOAT_EQ (Access::shown (display, 0), 0.88f);

    // And back to the comb: cleared again.
    setParam (p, ParamId::resonatorType, 0.0f);
    // Band 0 shows 0 straight after 0.88: the return to the comb resets the bars rather than
    // smoothing them down.
    publishCombLevels (p, { 0.0f });
    Access::tick (display);
    EXPECT_EQ (Access::shown (display, 0), 0.0f);
}

TEST_F (ResonatorDisplayTest, AViewClaimingMoreThanThirtyTwoPartialsDrawsThirtyTwo)
{
    LiveProcessor live (false);
    ModalResonatorDisplay display (*live.processor);
    display.setSize (146, 96);

    ResonatorView view;
    view.isModal = true;
    // setView bypasses the processor, so a count the readings could not produce can be tried. The
    // summary shows 32, the most that is drawn.
    view.count = 40;
    view.ratios.fill (2.0f);
    Access::setView (display, view);
    EXPECT_TRUE (drawnAsAlone (editortest::renderComponent (display), 1.0f, summaryArea (146.0f, 96.0f),
                               shown().display, summary ("32 modes", 146.0f, 96.0f)));

    // Below zero counts as none: the panel alone, and the summary "0 modes" only where even one
    // slot is narrower than 22.
    view.count = -3;
    Access::setView (display, view);
    const auto negative = editortest::renderComponent (display);
    view.count = 0;
    Access::setView (display, view);
    // A count of -3 paints exactly the same pixels as a count of 0.
    EXPECT_TRUE (editortest::differingArea (negative, editortest::renderComponent (display)).isEmpty());

    // At 36 wide the plot is 20, so even a single slot is narrower than 22 and the summary
    // appears.
    display.setSize (36, 96);
    view.count = -3;
    Access::setView (display, view);
    EXPECT_TRUE (drawnAsAlone (editortest::renderComponent (display), 1.0f, summaryArea (36.0f, 96.0f), shown().display,
                               summary ("0 modes", 36.0f, 96.0f)));
}

TEST_F (ResonatorDisplayTest, AfterAudio)
{
    LiveProcessor live;
    live.allBlocks (true);
    setParam (*live.processor, ParamId::modalMix, 1.0f);
    live.play (1.0);

    ModalResonatorDisplay display (*live.processor);
    display.setSize (146, 96);
    Access::tick (display);

    const auto& view = Access::view (display);
    ASSERT_EQ (view.count, 8);
    // Finds the loudest band, so the check below lands on a bar with a visible level whatever the
    // audio produced.
    float loudest = 0.0f;
    int loudestBand = 0;
    for (int k = 0; k < 8; ++k)
        if (Access::shown (display, k) > loudest)
        {
            loudest = Access::shown (display, k);
            loudestBand = k;
        }
    ASSERT_GT (loudest, 0.1f);

    for (int theme : Theme::all)
    {
        useTheme (theme);
        const auto image = editortest::renderComponent (display, 2.0f);
        const BarGeometry bar (146.0f, 96.0f, 8, loudestBand);
        const int x = (int) ((bar.left + bar.barWidth / 2.0f) * 2.0f);
        // Top of the lit part in logical pixels: 72 minus level × 62 at 146 × 96. The row 1.5
        // pixels below it should be lit, and the row 1.5 above it should show the track.
        const float top = bar.baseline - loudest * bar.barHeight;
        EXPECT_TRUE (colourNear (image, x, (int) ((top + 1.5f) * 2.0f), shown().lcd.text)) << "inside the level";
        EXPECT_TRUE (colourNear (image, x, (int) ((top - 1.5f) * 2.0f),
                                 shown().display.overlaidWith (shown().lcd.track.withAlpha (0.45f))))
            << "track above the level";
    }
}

TEST_F (ResonatorDisplayTest, DegenerateSizesPaint)
{
    LiveProcessor live;
    live.play (0.2);
    for (int type : { 0, 1 })
    {
        setParam (*live.processor, ParamId::resonatorType, (float) type);
        setParam (*live.processor, ParamId::modalModes, 32.0f);
        live.play (0.05, false);

        // Sizes run from empty upward, including ones inside the 16- and 34-pixel margins where
        // plot and bar height clamp to zero. Each size only has to paint at both scales.
        for (auto [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 3, 3 }, { 20, 20 }, { 74, 74 }, { 251, 90 } })
        {
            SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
            // A new display for each size, so each one starts from its first tick.
            ModalResonatorDisplay display (*live.processor);
            display.setSize (w, h);
            Access::tick (display);
            for (float scale : { 1.0f, 2.0f })
                displaytest::paintAnySize (display, scale);
        }
    }
}

TEST_F (ResonatorDisplayTest, RepaintingWhatEachTickInvalidatesGivesTheWholePaintsPixels)
{
    // The display repaints only the bars whose level moved, and of each only the rows the move
    // reaches: kept on a target tick by tick, through rises, glides down through the bar's
    // rounded foot and out, a change of kind and of count, with labels and with the summary,
    // it must show what a whole paint of the same state shows. At the editor's scales and at a
    // fractional position, as in a window.
    struct Step
    {
        const char* name;
        std::function<void (BrimvatAudioProcessor&)> change;
        int ticks;
    };
    const Step steps[] = {
        { "the bars rise",
          [] (BrimvatAudioProcessor& p) {
              publishCombLevels (p, { 1.0f, 0.5f, 0.01f, 0.2f, 0.001f, 0.9f, 0.3f, 0.05f });
          },
          1 },
        { "silence: they glide down and out",
          [] (BrimvatAudioProcessor& p) {
              // 45 ticks take a full bar down to 0.88^45 ≈ 0.003, through its rounded foot.
              publishCombLevels (p, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f });
          },
          45 },
        { "one rises again from nothing",
          [] (BrimvatAudioProcessor& p) {
              publishCombLevels (p, { 0.0f, 0.0f, 0.7f });
          },
          1 },
        { "and falls", [] (BrimvatAudioProcessor& p) { publishCombLevels (p, { 0.0f }); }, 4 },
        { "four modes, labelled",
          [] (BrimvatAudioProcessor& p)
          {
              setParam (p, ParamId::resonatorType, 1.0f);
              publishModal (p, 4, 0.3f);
          },
          2 },
        { "the modes fall", [] (BrimvatAudioProcessor& p) { publishModal (p, 4, 0.0f); }, 12 },
        { "twenty modes, summarised", [] (BrimvatAudioProcessor& p) { publishModal (p, 20, 0.6f); }, 2 },
        { "back to the comb",
          [] (BrimvatAudioProcessor& p)
          {
              setParam (p, ParamId::resonatorType, 0.0f);
              publishCombLevels (p, { 0.4f, 0.0f, 1.0f });
          },
          3 },
    };
    // The identity, a fractional 1.6 scale with a 0.2 vertical offset, and scale 2 with whole
    // offsets. Invalidated regions are therefore also checked where they do not fall on pixel
    // boundaries.
    const juce::AffineTransform placements[] = { {},
                                                 juce::AffineTransform::scale (1.6f).translated (0.0f, 0.2f),
                                                 juce::AffineTransform::scale (2.0f).translated (3.0f, 1.0f) };

    for (const auto& placement : placements)
    {
        SCOPED_TRACE ("x" + juce::String (placement.mat00));
        LiveProcessor live;
        auto& p = *live.processor;
        setParam (p, ParamId::resonatorType, 0.0f);
        ModalResonatorDisplay display (p);
        display.setSize (146, 96); // its size in the editor
        // Going by its calls below, the target repaints only what the display invalidates, over
        // the panel colour, and compares the result with a fresh whole paint.
        editortest::PartialRepaintTarget target (display, placement, shown().panel);

        bool partial = false;
        for (const auto& step : steps)
        {
            step.change (p);
            for (int t = 0; t < step.ticks; ++t)
            {
                Access::tick (display);
                const auto painted = target.paintInvalidated();
                // Records whether any tick painted less than the whole image. A display that
                // invalidated everything on each tick would pass the pixel check but fail this
                // one.
                partial = partial || (! painted.isEmpty() && painted.getBounds() != target.image().getBounds());
                const auto [count, area] = target.differencesFromFresh();
                // ASSERT ends the test at the first mismatch, since every later tick would build
                // on the wrong picture.
                ASSERT_EQ (count, 0) << step.name << ", tick " << t << ": within " << area.toString();
            }
        }
        EXPECT_TRUE (partial) << "a tick that moves some bars repaints only them";
    }
}
