#include "CompositeColour.h"
#include "EditorTestHelpers.h"
#include "RepaintRecorder.h"

#include "tests/TestHelpers.h"
#include "ui/displays/ArpStepGrid.h"

#include <functional>
#include <memory>
#include <vector>

using editortest::shown;
using editortest::useTheme;

using editortest::composite;
using editortest::pixelIs;
using editortest::renderComponent;

namespace
{
// The arpeggiator page's grid: 840 × 258, so columns of (840 - 72) / 16 = 48 pixels.
constexpr int width = 840, height = 258;
constexpr float cw = 48.0f;

float col (int s) { return 72.0f + cw * (float) s; }
float mid (int s) { return col (s) + 24.0f; }
int px (float x) { return (int) x; }

// Lane rows inside the drawing areas.
constexpr float stepY = 156.0f, ratchetY = 184.0f;

struct StepValues
{
    bool on;
    float velocity;
    int ratchet;
    float chance;

    bool operator== (const StepValues& o) const
    {
        return on == o.on && juce::exactlyEqual (velocity, o.velocity) && ratchet == o.ratchet
               && juce::exactlyEqual (chance, o.chance);
    }
};

juce::Colour withAlphaByte (juce::Colour c, int byte) { return c.withAlpha ((juce::uint8) byte); }

struct ArpStepGridTest : editortest::EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        processor = std::make_unique<BrimvatAudioProcessor>();
        grid = std::make_unique<ArpStepGrid> (*processor);
        grid->setSize (width, height);
    }

    void TearDown() override
    {
        grid.reset();
        processor.reset();
        editortest::EditorTest::TearDown();
    }

    void down (float x, float y) { grid->mouseDown (editortest::mouseEventAt (*grid, { x, y })); }
    void drag (float x, float y) { grid->mouseDrag (editortest::mouseEventAt (*grid, { x, y }, {}, 1, true)); }

    ArpStep& step (int s) { return processor->arp.steps[(size_t) s]; }

    void setStep (int s, StepValues v)
    {
        step (s).on.store (v.on);
        step (s).velocity.store (v.velocity);
        step (s).ratchet.store (v.ratchet);
        step (s).chance.store (v.chance);
    }

    StepValues values (int s)
    {
        return { step (s).on.load(), step (s).velocity.load(), step (s).ratchet.load(), step (s).chance.load() };
    }

    std::vector<StepValues> pattern()
    {
        std::vector<StepValues> all;
        for (int s = 0; s < 16; ++s)
            all.push_back (values (s));
        return all;
    }

    // A pattern with every field away from the values a click could give.
    void setMixedPattern()
    {
        for (int s = 0; s < 16; ++s)
            setStep (s, { s % 3 != 0, 0.3f + 0.01f * (float) s, 1 + s % 4, 0.4f + 0.01f * (float) s });
    }

    std::unique_ptr<BrimvatAudioProcessor> processor;
    std::unique_ptr<ArpStepGrid> grid;
};
} // namespace

TEST_F (ArpStepGridTest, StepDragTogglesEachStepOnceAsTheMouseEntersIt)
{
    // Every step starts on. The press turns step 2 off; the drag paints "off" over 3..6,
    // whatever the height of the mouse.
    down (mid (2), stepY);
    EXPECT_FALSE (step (2).on.load());

    for (float x = mid (2); x <= mid (6); x += 8.0f)
        drag (x, x < mid (4) ? stepY : 40.0f);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (step (s).on.load(), s < 2 || s > 6) << "step " << s;

    // A step is written once as the mouse enters it: moving on inside step 6 leaves a change
    // made by someone else in between.
    step (6).on.store (true);
    drag (mid (6) + 10.0f, stepY);
    drag (mid (6) + 20.0f, stepY);
    EXPECT_TRUE (step (6).on.load());
    drag (mid (7), stepY);
    EXPECT_FALSE (step (7).on.load());

    // Beyond the ends the first and last steps take the value.
    drag (2000.0f, stepY);
    EXPECT_FALSE (step (15).on.load());
    drag (-100.0f, stepY);
    EXPECT_FALSE (step (0).on.load());

    // A gesture that starts on an off step paints "on".
    down (mid (3), stepY);
    drag (mid (4), stepY);
    EXPECT_TRUE (step (3).on.load());
    EXPECT_TRUE (step (4).on.load());
    EXPECT_FALSE (step (5).on.load());
}

TEST_F (ArpStepGridTest, VelocityAndChanceFollowTheHeightInTheirLanes)
{
    struct Case
    {
        float y;
        bool velocityLane;
        float expected;
    };
    // clang-format off
    const Case cases[] = {
        { 20.0f,  true, 1.0f },  { 79.0f,  true, 0.5f },  { 138.0f, true, 0.0f },
        { 17.0f,  true, 1.0f },  { 140.9f, true, 0.0f },  { 108.5f, true, 0.25f },
        { 202.0f, false, 1.0f }, { 225.0f, false, 0.5f }, { 240.0f, false, 8.0f / 46.0f },
        { 248.0f, false, 0.05f }, { 250.9f, false, 0.05f }, { 199.0f, false, 1.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.velocityLane ? "velocity at y " : "chance at y ") + juce::String (c.y));
        setMixedPattern();
        const int s = 3; // an off step of the mixed pattern
        const auto before = values (s);

        down (mid (s), c.y);
        auto expected = before;
        if (c.velocityLane)
        {
            expected.velocity = c.expected;
            expected.on = true; // a velocity click switches the step on
        }
        else
        {
            expected.chance = c.expected; // a chance click does not
        }
        EXPECT_NEAR (values (s).velocity, expected.velocity, 1.0e-6f);
        EXPECT_NEAR (values (s).chance, expected.chance, 1.0e-6f);
        EXPECT_EQ (values (s).on, expected.on);
        EXPECT_EQ (values (s).ratchet, expected.ratchet);
    }

    // Drags: the lane chosen at the press stays; above or below it the value is 1 or the floor.
    setMixedPattern();
    down (mid (6), 79.0f);
    drag (mid (7), 500.0f);
    drag (mid (9), -500.0f);
    EXPECT_FLOAT_EQ (step (6).velocity.load(), 0.5f);
    EXPECT_FLOAT_EQ (step (7).velocity.load(), 0.0f);
    EXPECT_FLOAT_EQ (step (9).velocity.load(), 1.0f);
    EXPECT_TRUE (step (9).on.load()) << "switched on by the drag";
    EXPECT_FLOAT_EQ (step (8).velocity.load(), 0.38f) << "jumped over";

    down (mid (0), 225.0f);
    drag (mid (1), 1000.0f);
    drag (mid (2), 80.0f);
    EXPECT_FLOAT_EQ (step (0).chance.load(), 0.5f);
    EXPECT_FLOAT_EQ (step (1).chance.load(), 0.05f);
    EXPECT_FLOAT_EQ (step (2).chance.load(), 1.0f);
    EXPECT_FALSE (step (0).on.load()) << "chance leaves the step's switch alone";
}

TEST_F (ArpStepGridTest, RatchetFollowsTheQuarterOfTheCellAndStaysOnItsStep)
{
    // Column 5 from x 312: cell edge 318, segments of (48 - 12) / 4 = 9 pixels.
    struct Case
    {
        float offset;
        int ratchet;
    };
    const Case cases[] = { { 0.0f, 1 },  { 14.9f, 1 }, { 15.0f, 2 }, { 23.9f, 2 },
                           { 24.0f, 3 }, { 32.9f, 3 }, { 33.0f, 4 }, { 47.9f, 4 } };
    for (const auto& c : cases)
    {
        step (5).ratchet.store (c.ratchet == 4 ? 1 : 4);
        down (col (5) + c.offset, ratchetY);
        EXPECT_EQ (step (5).ratchet.load(), c.ratchet) << "offset " << c.offset;
    }

    // A drag keeps editing the step it started on, wherever the mouse goes.
    step (6).ratchet.store (2);
    down (col (5) + 1.0f, ratchetY);
    EXPECT_EQ (step (5).ratchet.load(), 1);
    drag (col (6) + 20.0f, ratchetY);
    EXPECT_EQ (step (5).ratchet.load(), 4);
    drag (col (5) + 16.0f, 20.0f);
    EXPECT_EQ (step (5).ratchet.load(), 2);
    drag (-100.0f, 400.0f);
    EXPECT_EQ (step (5).ratchet.load(), 1);
    EXPECT_EQ (step (6).ratchet.load(), 2);
    for (int s = 0; s < 16; ++s)
        EXPECT_TRUE (step (s).on.load()) << "a ratchet gesture touches nothing else, step " << s;
}

TEST_F (ArpStepGridTest, DeadZonesWriteNothing)
{
    struct Case
    {
        juce::Point<float> at;
        bool writes;
    };
    const auto x = mid (3);
    // clang-format off
    const Case cases[] = {
        { { 71.9f, stepY }, false },  { { 30.0f, 80.0f }, false },   // the label column
        { { x, 16.9f }, false },      { { x, 0.0f }, false },        // step numbers
        { { x, 141.0f }, false },     { { x, 142.9f }, false },      // between the bands
        { { x, 169.0f }, false },     { { x, 170.9f }, false },
        { { x, 197.0f }, false },     { { x, 198.9f }, false },
        { { x, 251.0f }, false },     { { x, 257.0f }, false },      // below the lanes
        { { 840.0f, stepY }, false }, { { 900.0f, stepY }, false },  // right of the grid
        { { x, 17.0f }, true },       { { x, 140.9f }, true },       // the bands' own edges
        { { x, 143.0f }, true },      { { x, 171.0f }, true },
        { { x, 199.0f }, true },      { { x, 250.9f }, true },
        { { 72.0f, stepY }, true },   { { 839.9f, stepY }, true },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        setMixedPattern();
        const auto before = pattern();

        down (c.at.x, c.at.y);
        if (! c.writes)
        {
            // Nor does the drag that follows, even through the lanes.
            drag (mid (4), stepY);
            drag (mid (5), 80.0f);
            drag (mid (6), ratchetY);
        }
        EXPECT_EQ (pattern() != before, c.writes);
    }
}

TEST_F (ArpStepGridTest, TooNarrowForItsColumnsItIgnoresTheMouse)
{
    // At 72 pixels or less the column width is 0 or negative: nothing may be computed from it.
    const juce::Point<float> points[] = { { 0.0f, stepY },     { 72.0f, stepY },   { 100.0f, 80.0f },
                                          { 50.0f, ratchetY }, { 900.0f, 225.0f }, { -50.0f, stepY } };

    // A gesture begun at full width does not go on once the grid is too narrow. It paints
    // "on"; the steps that a column width of 0 would point at (0 and 15) are off.
    setMixedPattern();
    down (mid (3), stepY);
    EXPECT_TRUE (step (3).on.load());
    const auto before = pattern();
    ASSERT_FALSE (before[0].on || before[15].on);

    for (int w : { 72, 60, 1, 0 })
    {
        SCOPED_TRACE ("width " + juce::String (w));
        grid->setSize (w, height);
        drag (mid (5), stepY);
        for (auto p : points)
        {
            down (p.x, p.y);
            drag (p.x + 30.0f, p.y);
            drag (-p.x, p.y);
        }
        EXPECT_TRUE (pattern() == before);

        // It still paints its labels, nothing right of them.
        const auto image = editortest::paintImage (80, height, 1.0f,
                                                   [&] (juce::Graphics& g) { grid->paintEntireComponent (g, true); });
        EXPECT_EQ (editortest::countVisiblePixels (image, { 64, 0, 16, height }), 0);
    }

    // One pixel more is a usable (if tiny) grid again.
    grid->setSize (73, height);
    down (72.01f, stepY);
    EXPECT_NE (step (0).on.load(), before[0].on);
}

TEST_F (ArpStepGridTest, LaneColoursInEveryTheme)
{
    for (int theme : Theme::all)
    {
        SCOPED_TRACE ("theme " + juce::String (theme));
        useTheme (theme);
        setStep (0, { true, 0.5f, 1, 1.0f });
        setStep (1, { false, 0.5f, 3, 0.5f });
        const auto image = renderComponent (*grid);

        const auto track = shown().track.withAlpha (0.35f);
        const auto x0 = px (col (0)), x1 = px (col (1));

        // STEP: on in the playback colour at 0.85, off in the control colour a little brighter.
        EXPECT_TRUE (pixelIs (image, px (mid (0)), 156, shown().playback.withAlpha (0.85f)));
        EXPECT_TRUE (pixelIs (image, px (mid (1)), 156, shown().control.brighter (0.04f)));

        // VELOCITY at 0.5: the bar from y 79 of an on step over the lane's background; an off
        // step shows only its outline, whose top edge lies on row 79.
        EXPECT_TRUE (pixelIs (image, px (mid (0)), 120, composite ({ track, shown().playback.withAlpha (0.8f) })));
        EXPECT_TRUE (pixelIs (image, px (mid (0)), 60, track));
        EXPECT_TRUE (pixelIs (image, px (mid (1)), 120, track));
        EXPECT_TRUE (pixelIs (image, px (mid (1)), 79, composite ({ track, shown().textDim })));

        // RATCHET: segments 7 wide every 9 from x0 + 7, rows 181..186.
        const auto dark = composite ({ shown().control, withAlphaByte (shown().track, 0x66) });
        EXPECT_TRUE (pixelIs (image, x0 + 10, 184, shown().textSecondary)) << "ratchet 1, segment 0";
        EXPECT_TRUE (pixelIs (image, x0 + 19, 184, dark)) << "ratchet 1, segment 1";
        EXPECT_TRUE (pixelIs (image, x0 + 15, 184, shown().control)) << "between segments";
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (pixelIs (image, x1 + 10 + 9 * i, 184, i < 3 ? shown().playback : dark))
                << "ratchet 3, segment " << i;

        // CHANCE: full in the secondary text colour without a figure; 0.5 in the playback
        // colour from y 225 with "50%" at the top.
        const auto full = composite ({ track, withAlphaByte (shown().textSecondary, 115) });
        EXPECT_TRUE (pixelIs (image, px (mid (0)), 230, full));
        int other = 0;
        for (int y = 203; y < 214; ++y)
            for (int x = x0 + 6; x < x0 + 42; ++x)
                other += pixelIs (image, x, y, full) ? 0 : 1;
        EXPECT_EQ (other, 0) << "no percentage at chance 1";

        EXPECT_TRUE (pixelIs (image, px (mid (1)), 240, composite ({ track, withAlphaByte (shown().playback, 140) })));
        EXPECT_TRUE (pixelIs (image, px (mid (1)), 220, track));
        other = 0;
        for (int y = 202; y < 214; ++y)
            for (int x = x1 + 6; x < x1 + 42; ++x)
                other += pixelIs (image, x, y, track) ? 0 : 1;
        EXPECT_GT (other, 10) << "the percentage";

        // No playhead while the arpeggiator is off: nothing behind the step numbers.
        EXPECT_EQ (editortest::rawPixel (image, x0 + 2, 8).getAlpha(), 0);
    }
}

TEST_F (ArpStepGridTest, StepsBeyondALanesLengthAreDimmed)
{
    struct Case
    {
        int length, lenVel, lenRatchet, lenChance;
        int s;
        bool fullStep, fullVelocity, fullRatchet, fullChance;
    };
    // clang-format off
    const Case cases[] = {
        { 8, 0, 0, 0,     7, true, true, true, true },
        { 8, 0, 0, 0,     8, false, false, false, false },   // lanes of length 0 follow "arpLength"
        { 16, 12, 4, 0,   3, true, true, true, true },
        { 16, 12, 4, 0,   4, true, true, false, true },
        { 16, 12, 4, 0,  12, true, false, false, true },
        { 8, 16, 0, 12,  10, false, true, false, true },
        { 1, 0, 0, 16,    1, false, false, false, true },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("lengths " + juce::String (c.length) + " " + juce::String (c.lenVel) + " "
                      + juce::String (c.lenRatchet) + " " + juce::String (c.lenChance) + ", step "
                      + juce::String (c.s));
        setParam (*processor, ParamId::arpLength, (float) c.length);
        setParam (*processor, ParamId::arpLenVel, (float) c.lenVel);
        setParam (*processor, ParamId::arpLenRatchet, (float) c.lenRatchet);
        setParam (*processor, ParamId::arpLenChance, (float) c.lenChance);
        setStep (c.s, { true, 1.0f, 1, 1.0f });
        const auto image = renderComponent (*grid);

        const auto f = [] (bool full) { return full ? 1.0f : 0.3f; };
        const auto x = px (mid (c.s));
        const auto fS = f (c.fullStep), fV = f (c.fullVelocity), fR = f (c.fullRatchet), fC = f (c.fullChance);

        EXPECT_TRUE (pixelIs (image, x, 156, shown().playback.withAlpha (0.85f * fS))) << "step";
        EXPECT_TRUE (
            pixelIs (image, x, 100,
                     composite ({ shown().track.withAlpha (0.35f * fV), shown().playback.withAlpha (0.8f * fV) })))
            << "velocity";
        EXPECT_TRUE (pixelIs (image, px (col (c.s)) + 10, 184,
                              composite ({ shown().control, shown().textSecondary.withMultipliedAlpha (fR) })))
            << "ratchet";
        EXPECT_TRUE (pixelIs (image, x, 230,
                              composite ({ shown().track.withAlpha (0.35f * fC),
                                           withAlphaByte (shown().textSecondary, juce::roundToInt (115.0f * fC)) })))
            << "chance";
    }
}

TEST_F (ArpStepGridTest, PlayheadsOnlyWhileTheArpeggiatorPlays)
{
    const auto baseline = renderComponent (*grid);
    const int heads[4] = { 3, 5, 7, 9 }; // STEP, VELOCITY, RATCHET, CHANCE
    for (int i = 0; i < 4; ++i)
        processor->arp.lanePos[(size_t) i].store (heads[i]);

    struct Case
    {
        bool on;
        int heldNotes;
        bool shown;
    };
    for (const auto& c : { Case { false, 2, false }, Case { true, 0, false }, Case { true, 2, true } })
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + ", held " + juce::String (c.heldNotes));
        setParam (*processor, ParamId::arpOn, c.on ? 1.0f : 0.0f);
        processor->arp.displayNoteCount.store (c.heldNotes);
        const auto image = renderComponent (*grid);

        if (! c.shown)
        {
            EXPECT_TRUE (editortest::differingArea (image, baseline).isEmpty());
            continue;
        }

        const auto column = withAlphaByte (shown().playback, 0x1F);
        EXPECT_TRUE (pixelIs (image, px (col (3)) + 2, 8, column)) << "STEP column";
        EXPECT_TRUE (pixelIs (image, px (col (3)) + 2, 250, column)) << "STEP column's foot";
        EXPECT_TRUE (pixelIs (image, px (col (5)) + 1, 60, shown().playback)) << "VELOCITY frame";
        EXPECT_TRUE (pixelIs (image, px (col (7)) + 1, 185, shown().playback)) << "RATCHET frame";
        EXPECT_TRUE (pixelIs (image, px (col (9)) + 1, 225, shown().playback)) << "CHANCE frame";

        // The VELOCITY playhead's bar is opaque, the others' at 0.8.
        const auto track = shown().track.withAlpha (0.35f);
        EXPECT_TRUE (pixelIs (image, px (mid (5)), 130, shown().playback));
        EXPECT_TRUE (pixelIs (image, px (mid (4)), 130, composite ({ track, shown().playback.withAlpha (0.8f) })));

        // Nothing else changed: the frames and the column stay inside their own columns.
        const auto changed = editortest::differingArea (image, baseline);
        EXPECT_GE (changed.getX(), px (col (3)));
        EXPECT_LE (changed.getRight(), px (col (10)));
    }
}

TEST_F (ArpStepGridTest, PlayheadsFollowARunningArpeggiator)
{
    processor->prepareToPlay (48000.0, 512);
    renderBlock (*processor, 512);
    const auto stopped = renderComponent (*grid);

    setParam (*processor, ParamId::arpOn, 1.0f);
    setParam (*processor, ParamId::arpLength, 5.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    renderBlock (*processor, 512, midi);
    for (int block = 0; block < 40; ++block)
        renderBlock (*processor, 512);

    const auto head = processor->arp.lanePos[0].load();
    ASSERT_GE (head, 0);
    ASSERT_LT (head, 5);
    const auto image = renderComponent (*grid);
    EXPECT_TRUE (pixelIs (image, px (col (head)) + 2, 8, withAlphaByte (shown().playback, 0x1F)));
    EXPECT_TRUE (pixelIs (image, px (col (processor->arp.lanePos[1].load())) + 1, 60, shown().playback));

    // Switched off, it shows no playhead even though the other lanes keep their last positions.
    setParam (*processor, ParamId::arpOn, 0.0f);
    setParam (*processor, ParamId::arpLength, 16.0f);
    renderBlock (*processor, 512);
    EXPECT_GE (processor->arp.lanePos[1].load(), 0);
    EXPECT_TRUE (editortest::differingArea (renderComponent (*grid), stopped).isEmpty());
}

TEST_F (ArpStepGridTest, ResizeCursorOverTheRatchetLane)
{
    struct Case
    {
        juce::Point<float> at;
        bool resize;
    };
    const Case cases[] = { { { mid (3), ratchetY }, true }, { { 72.0f, 171.0f }, true },
                           { { 839.0f, 196.9f }, true },    { { 71.0f, ratchetY }, false },
                           { { 840.0f, ratchetY }, false }, { { mid (3), 170.0f }, false },
                           { { mid (3), 197.0f }, false },  { { mid (3), stepY }, false } };

    for (const auto& c : cases)
    {
        grid->mouseMove (editortest::mouseEventAt (*grid, c.at));
        const auto expected = c.resize ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor;
        EXPECT_TRUE (grid->getMouseCursor() == juce::MouseCursor (expected)) << c.at.toString();
    }
}

TEST_F (ArpStepGridTest, ATickRepaintsOnlyTheColumnsThatChanged)
{
    // The page lies over the editor without hiding it: a repaint of the grid paints the panels
    // beneath it too. A tick that finds the pattern, the lengths and the playheads as they were
    // repaints nothing.
    editortest::RepaintRecorder recorder (*grid);
    const auto tick = [&] { editortest::timerOf (*grid).timerCallback(); };
    const auto columns = [] (int first, int end)
    {
        return juce::Rectangle<float> (col (first), 0.0f, (float) (end - first) * cw, (float) height)
            .getSmallestIntegerContainer();
    };
    setMixedPattern();
    processor->arp.displayNoteCount.store (2);
    tick();

    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<juce::Rectangle<int>> repainted;
    };
    const Case cases[] = {
        { "nothing changed", [] {}, {} },
        { "a step's velocity", [&] { step (3).velocity.store (0.9f); }, { columns (3, 4) } },
        { "a step's ratchet and the next one's chance",
          [&]
          {
              step (6).ratchet.store (4);
              step (7).chance.store (0.25f);
          },
          { columns (6, 8) } },
        { "the pattern's length", [&] { setParam (*processor, ParamId::arpLength, 12.0f); }, { columns (12, 16) } },
        { "the arpeggiator starts: its playheads show",
          [&]
          {
              for (int lane = 0; lane < 4; ++lane)
                  processor->arp.lanePos[(size_t) lane].store (lane == 0 ? 2 : 9);
              setParam (*processor, ParamId::arpOn, 1.0f);
          },
          { columns (2, 3), columns (9, 10) } },
        { "the STEP playhead moves on", [&] { processor->arp.lanePos[0].store (3); }, { columns (2, 4) } },
        { "all at rest again", [] {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        recorder.clear();
        tick();
        juce::RectangleList<int> expected;
        for (const auto& r : c.repainted)
            expected.add (r);
        auto extra = recorder.regions();
        extra.subtract (expected);
        auto missed = expected;
        missed.subtract (recorder.regions());
        EXPECT_TRUE (extra.isEmpty()) << "repainted beyond the changed columns: " << extra.getBounds().toString();
        EXPECT_TRUE (missed.isEmpty()) << "left out: " << missed.getBounds().toString();
    }
}
