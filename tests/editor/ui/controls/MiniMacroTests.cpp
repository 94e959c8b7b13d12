/*
 * Tests the mini macro control bound to the chaos macro through ParameterBindings. Each test
 * writes the parameter on the processor, polls the bindings with followAll so the control shows
 * the value, and then either reads pixels from a render or calls the mouse handlers directly. A
 * GestureRecorder on the processor reports the writes as a sequence string and a list of values,
 * which the tests compare with the expected gesture. SetUp attaches the control to macroChaos
 * under the dark theme, so every test starts bound.
 */
#include "ControlTestHelpers.h"

#include "ui/controls/MiniMacro.h"

using editortest::shown;
using editortest::useTheme;

using controltest::GestureRecorder;

namespace
{
// A 150 × 22 macro: caption in x 0..44, LCD face from x 46 (102 wide, 10 segments of 10.2).
constexpr int width = 150;
constexpr int height = 22;

struct MiniMacroTest : editortest::EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        macro.setSize (width, height);
        macro.attach (bindings, ParamId::macroChaos);
    }

    // Presses at (80, 11), drags through each offset measured from that press, and releases back
    // at the press point. The values that stay after release are those of the last drag event, so
    // the release position does not move the value.
    void drag (std::initializer_list<juce::Point<float>> offsets, bool shift)
    {
        const juce::Point<float> start (80.0f, 11.0f);
        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                              | (shift ? juce::ModifierKeys::shiftModifier : 0));
        macro.mouseDown (editortest::mouseEventAt (macro, start, held));
        for (auto offset : offsets)
            macro.mouseDrag (editortest::mouseEventAt (macro, start + offset, held, 1, true, start));
        macro.mouseUp (editortest::mouseEventAt (macro, start, {}, 1, true, start));
    }

    /** How many segments are lit, read from the centre pixel of each. */
    int litSegments()
    {
        const auto image = editortest::renderComponent (macro);
        int lit = 0;
        for (int i = 0; i < 10; ++i)
        {
            // Samples the middle of segment i, 46 + 10.2 i + 5.1. For i = 9 that is 142.9, read at
            // x 142. Any pixel that is neither the lit text colour nor the track colour fails the
            // test.
            const auto pixel = image.getPixelAt ((int) (46.0f + (float) i * 10.2f + 5.1f), 10);
            if (pixel == shown().lcd.text)
                ++lit;
            else
                EXPECT_EQ (pixel, shown().lcd.track) << "segment " << i;
        }
        return lit;
    }

    // Reads the plain value straight from the processor, not from the control.
    float chaos() { return controltest::getPlain (processor, ParamId::macroChaos); }

    BrimvatAudioProcessor processor;
    ParameterBindings bindings { processor.apvts };
    MiniMacro macro { "Chaos" };
};
} // namespace

TEST_F (MiniMacroTest, LitSegmentsFollowTheParameter)
{
    // Halves go to the even neighbour: 0.25 → 2.5 → 2, 0.75 → 7.5 → 8.
    const std::pair<float, int> cases[] = { { 0.0f, 0 },   { 0.25f, 2 },  { 0.75f, 8 }, { 1.0f, 10 }, { 0.5f, 5 },
                                            { 0.125f, 1 }, { 0.375f, 4 }, { 0.04f, 0 }, { 0.96f, 10 } };
    for (int theme : Theme::all)
    {
        useTheme (theme);
        for (auto [value, lit] : cases)
        {
            setParam (processor, ParamId::macroChaos, value);
            // The bindings do not listen to the parameter, so the control shows the new value only
            // after this poll.
            bindings.followAll();
            EXPECT_EQ (litSegments(), lit) << "value " << value << ", theme " << theme;
        }
    }
    useTheme (Theme::dark);
}

// The cases imply 120 pixels per full range on either axis, with right and up counting as
// positive. So 60 right plus 60 up takes 0 to 1.0, and 30 left takes 0.5 to 0.25. With Shift, 120
// pixels move only 0.2, and 60 down from 0.5 gives 0.4. A drag that ends where it began records no
// value write.
TEST_F (MiniMacroTest, DragSensitivities)
{
    struct Case
    {
        float start;
        juce::Point<float> offset;
        bool shift;
        float expected;
        const char* sequence;
    };
    // clang-format off
    const Case cases[] = {
        { 0.0f,  { 60, -60 }, false, 1.0f,  "b:macroChaos v:macroChaos e:macroChaos" },  // right and up add
        { 0.5f,  { 60, 60 },  false, 0.5f,  "b:macroChaos e:macroChaos" },               // right and down cancel
        { 0.0f,  { 120, 0 },  false, 1.0f,  "b:macroChaos v:macroChaos e:macroChaos" },
        { 0.0f,  { 0, -60 },  false, 0.5f,  "b:macroChaos v:macroChaos e:macroChaos" },
        { 0.0f,  { 120, 0 },  true,  0.2f,  "b:macroChaos v:macroChaos e:macroChaos" },  // Shift: five times finer
        { 0.5f,  { 0, 60 },   true,  0.4f,  "b:macroChaos v:macroChaos e:macroChaos" },
        { 0.5f,  { -30, 0 },  false, 0.25f, "b:macroChaos v:macroChaos e:macroChaos" },
        { 0.5f,  { 0, 0 },    false, 0.5f,  "b:macroChaos e:macroChaos" },               // a click sends no value
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offset.toString() + (c.shift ? " with Shift" : ""));
        setParam (processor, ParamId::macroChaos, c.start);
        bindings.followAll();
        // Made after the start value is set and polled, so it records only the drag's events.
        GestureRecorder recorder (processor, { ParamId::macroChaos });
        drag ({ c.offset }, c.shift);
        EXPECT_EQ (recorder.sequence(), c.sequence);
        EXPECT_NEAR (chaos(), c.expected, 1.0e-6f);
    }
}

// The value is the press value plus offset / 120, clamped to 0..1, and a write is sent only when
// the clamped value changes. Tracing the seven moves: +90 gives 1.0 (sent), +120 and +60 stay at
// 1.0, +30 gives 0.75, −90 gives 0, −60 stays at 0, and −30 gives 0.25. That makes four value
// writes.
TEST_F (MiniMacroTest, OvershootStopsAtTheLimitsUntilTheDragComesBack)
{
    setParam (processor, ParamId::macroChaos, 0.5f);
    bindings.followAll();
    GestureRecorder recorder (processor, { ParamId::macroChaos });
    // From 0.5: +90 px would be 1.25, +120 px 1.5; back at +60 px it is 1.0, at +30 px 0.75;
    // then -90 px would be -0.25 and -60 px exactly 0.
    drag ({ { 90, 0 }, { 120, 0 }, { 60, 0 }, { 30, 0 }, { -90, 0 }, { -60, 0 }, { -30, 0 } }, false);

    EXPECT_EQ (recorder.sequence(), "b:macroChaos v:macroChaos v:macroChaos v:macroChaos v:macroChaos e:macroChaos");
    const std::vector<float> expected { 1.0f, 0.75f, 0.0f, 0.25f };
    ASSERT_EQ (recorder.values().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (recorder.values()[i], expected[i], 1.0e-6f) << i;
}

TEST_F (MiniMacroTest, DoubleClickReturnsToZero)
{
    setParam (processor, ParamId::macroChaos, 0.6f);
    bindings.followAll();
    {
        GestureRecorder recorder (processor, { ParamId::macroChaos });
        macro.mouseDoubleClick (editortest::mouseEventAt (macro, { 80, 11 }, {}, 2));
        EXPECT_EQ (recorder.sequence(), "b:macroChaos v:macroChaos e:macroChaos");
        EXPECT_EQ (chaos(), 0.0f);
        // No followAll is needed here, because a write through the binding shows in the control at
        // once.
        EXPECT_EQ (litSegments(), 0);
    }
    {
        SCOPED_TRACE ("already at 0");
        GestureRecorder recorder (processor, { ParamId::macroChaos });
        macro.mouseDoubleClick (editortest::mouseEventAt (macro, { 80, 11 }, {}, 2));
        // A second double-click at 0 changes nothing, so no gesture is recorded at all.
        EXPECT_EQ (recorder.sequence(), "");
    }
}

// A control attached to an ID that does not exist must write nothing on a drag, a release or a
// double-click. The recorder watches two macro IDs, so a write to either one would show up.
TEST_F (MiniMacroTest, UnknownIdChangesNothing)
{
    MiniMacro ghost ("Ghost");
    ghost.setSize (width, height);
    ghost.attach (bindings, "noSuchMacro");

    // Bound first, then asked for a missing ID: the first binding stays.
    macro.attach (bindings, "noSuchMacro");

    GestureRecorder recorder (processor, { ParamId::macroChaos, ParamId::macroSpace });
    const juce::Point<float> start (80, 11);
    ghost.mouseDown (editortest::mouseEventAt (ghost, start, juce::ModifierKeys::leftButtonModifier));
    ghost.mouseDrag (editortest::mouseEventAt (ghost, start + juce::Point<float> (60, 0),
                                               juce::ModifierKeys::leftButtonModifier, 1, true, start));
    ghost.mouseUp (editortest::mouseEventAt (ghost, start + juce::Point<float> (60, 0), {}, 1, true, start));
    ghost.mouseDoubleClick (editortest::mouseEventAt (ghost, start, {}, 2));
    EXPECT_EQ (recorder.sequence(), "");

    // The 12-pixel drag still writes macroChaos (about 0.1), which shows the earlier binding
    // survived the failed re-attach.
    drag ({ { 12, 0 } }, false);
    EXPECT_EQ (recorder.sequence(), "b:macroChaos v:macroChaos e:macroChaos");
}

TEST_F (MiniMacroTest, CaptionAndSmallSizes)
{
    // The caption stays inside its 44 pixels.
    MiniMacro blank ("");
    blank.setSize (width, height);
    // The two controls differ only in their caption, so the pixels that differ are where the
    // caption is drawn.
    const auto area =
        editortest::differingArea (editortest::renderComponent (macro), editortest::renderComponent (blank));
    EXPECT_FALSE (area.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 44, height).contains (area)) << area.toString();

    // Narrower than 44: all caption, no LCD face; lower than 8: no bar at all.
    for (auto size : { juce::Point<int> (40, 22), juce::Point<int> (150, 7), juce::Point<int> (0, 0) })
    {
        SCOPED_TRACE (size.toString());
        // At 1.0 every segment would be lit if a bar were drawn. Finding neither the LCD
        // background colour nor the text colour anywhere therefore shows that no face and no bar
        // were painted.
        setParam (processor, ParamId::macroChaos, 1.0f);
        bindings.followAll();
        macro.setSize (size.x, size.y);
        // A 0 × 0 component cannot be rendered, so paint is called on a 10 × 10 image instead.
        if (size.x == 0)
        {
            // Nothing to look at: painting must merely stay finite.
            editortest::paintImage (10, 10, 1.0f, [&] (juce::Graphics& g) { macro.paint (g); });
            continue;
        }
        const auto image = editortest::renderComponent (macro);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                EXPECT_NE (pixel, shown().lcd.bg) << x << ", " << y;
                EXPECT_NE (pixel, shown().lcd.text) << x << ", " << y;
            }
    }
}
