/*
 * Tests the pitch range slider, a vertical two-handle control bound to pitchRandMin and
 * pitchRandMax. These parameters hold frequency ratios, while the control and its read-outs work
 * in semitones. yOf gives the y position the tests expect for a semitone value, and ratioOf and
 * semitonesOf convert between the two units. setRange writes and polls both parameters, gesture
 * drives a press, drags and a release, and readoutShows compares one read-out band of a render
 * against text drawn alone. The GestureRecorder sequences show which handle's parameter each
 * action wrote and how many times.
 */
#include "ControlTestHelpers.h"

#include "ui/controls/PitchRangeSlider.h"
#include "ui/look/BrimFonts.h"

#include <cmath>

using editortest::shown;
using editortest::useTheme;

using controltest::GestureRecorder;

namespace
{
// A 70 × 200 control: track from y 24 (+48) to y 150 (-48), 0 on y 87, half-length 63.
constexpr int width = 70;
constexpr int height = 200;
constexpr float centreY = 87.0f;
constexpr float halfLength = 63.0f;

// Distance from the centre is (|st| / 48, capped at 1) raised to 0.6, times 63, above the centre
// for positive values. For 12 semitones, 0.25^0.6 ≈ 0.435, which gives y ≈ 87 − 27.4 = 59.6. For
// ±48 it gives y 24 and y 150.
float yOf (float semitones)
{
    const auto sign = semitones > 0.0f ? 1.0f : (semitones < 0.0f ? -1.0f : 0.0f);
    return centreY - sign * std::pow (std::min (1.0f, std::abs (semitones) / 48.0f), 0.6f) * halfLength;
}

// For example, 12 semitones is ratio 2 and ±48 semitones is 16 or 1/16.
float ratioOf (float semitones) { return std::exp2 (semitones / 12.0f); }
float semitonesOf (float ratio) { return 12.0f * std::log2 (ratio); }

struct PitchRangeTest : editortest::EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        slider.setSize (width, height);
        slider.attach (bindings, ParamId::pitchRandMin, ParamId::pitchRandMax);
    }

    // Each write is polled at once, so the slider holds both new values before the next step.
    void setRange (float low, float high)
    {
        setParam (processor, ParamId::pitchRandMin, ratioOf (low));
        bindings.followAll();
        setParam (processor, ParamId::pitchRandMax, ratioOf (high));
        bindings.followAll();
    }

    float low() { return semitonesOf (controltest::getPlain (processor, ParamId::pitchRandMin)); }
    float high() { return semitonesOf (controltest::getPlain (processor, ParamId::pitchRandMax)); }

    /** Press at y, drag through each of ys, release at the last one. */
    void gesture (float pressY, const std::vector<float>& ys, juce::ModifierKeys mods = {})
    {
        const juce::Point<float> press (45.0f, pressY);
        const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        slider.mouseDown (editortest::mouseEventAt (slider, press, held));
        auto last = press;
        for (auto y : ys)
        {
            last = { 45.0f, y };
            slider.mouseDrag (editortest::mouseEventAt (slider, last, held, 1, true, press));
        }
        // With no drag points, the release comes at the press point.
        slider.mouseUp (editortest::mouseEventAt (slider, last, mods, 1, ys.size() > 0, press));
    }

    /** Whether the upper (or lower) read-out shows text in its resting colour. */
    ::testing::AssertionResult readoutShows (bool upper, const juce::String& text)
    {
        // The upper band is y 0..17 and the lower one is y 156..169. Only pixels inside the chosen
        // band are compared, against 12-point regular text in the resting colour.
        const juce::Rectangle<int> area =
            upper ? juce::Rectangle<int> (0, 0, width, 18) : juce::Rectangle<int> (0, height - 44, width, 14);
        const auto expected =
            controltest::fittedTextImage (width, height, BrimFonts::regular (12.0f), shown().textPrimary, text, area);
        return controltest::sameIn (editortest::renderComponent (slider), expected, area);
    }

    BrimvatAudioProcessor processor;
    ParameterBindings bindings { processor.apvts };
    PitchRangeSlider slider;
};
} // namespace

// In the half-way cases, p = 0.5 maps to 48 × 0.5^(5/3) ≈ 15.12 semitones. A plain drag snaps this
// to 15, while Shift keeps tenths and gives 15.1. Dragging past y 24 or y 150 stops at ±48.
TEST_F (PitchRangeTest, DragsToTheEndsAndHalfWay)
{
    struct Case
    {
        const char* what;
        float low, high; // start values, semitones
        float pressY;
        std::vector<float> ys;
        bool shift;
        const char* sequence;
        float expectedLow, expectedHigh;
        const char* upperText;
        const char* lowerText;
    };
    // clang-format off
    const Case cases[] = {
        { "upper to the top", -12, 12, yOf (12), { 40, 24, 0 }, false,
          "b:pitchRandMax v:pitchRandMax v:pitchRandMax e:pitchRandMax", -12, 48, "+48 st", "-12 st" },
        { "lower to the bottom", -12, 12, yOf (-12), { 140, 150, 200 }, false,
          "b:pitchRandMin v:pitchRandMin v:pitchRandMin e:pitchRandMin", -48, 12, "+12 st", "-48 st" },
        { "upper half-way up", -12, 12, yOf (12), { centreY - halfLength / 2 }, false,
          "b:pitchRandMax v:pitchRandMax e:pitchRandMax", -12, 15, "+15 st", "-12 st" },
        { "upper half-way up, fine", -12, 12, yOf (12), { centreY - halfLength / 2 }, true,
          "b:pitchRandMax v:pitchRandMax e:pitchRandMax", -12, 15.1f, "+15.1 st", "-12 st" },
        { "lower half-way down", -12, 12, yOf (-12), { centreY + halfLength / 2 }, false,
          "b:pitchRandMin v:pitchRandMin e:pitchRandMin", -15, 12, "+12 st", "-15 st" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setRange (c.low, c.high);
        GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
        gesture (c.pressY, c.ys, c.shift ? juce::ModifierKeys::shiftModifier : 0);

        EXPECT_EQ (recorder.sequence(), c.sequence);
        EXPECT_NEAR (low(), c.expectedLow, 1.0e-3f);
        EXPECT_NEAR (high(), c.expectedHigh, 1.0e-3f);
        EXPECT_TRUE (readoutShows (true, c.upperText));
        EXPECT_TRUE (readoutShows (false, c.lowerText));
    }

    // The ends are exactly the parameters' ratios 16 and 1/16.
    setRange (0, 0);
    // Both handles start at 0. Pressing at the centre and moving 3 pixels picks a handle, and the
    // drag then runs past the end of the track.
    gesture (centreY, { centreY - 3, 0 });
    gesture (centreY, { centreY + 3, height });
    EXPECT_FLOAT_EQ (controltest::getPlain (processor, ParamId::pitchRandMax), 16.0f);
    EXPECT_FLOAT_EQ (controltest::getPlain (processor, ParamId::pitchRandMin), 1.0f / 16.0f);
}

TEST_F (PitchRangeTest, HandlesLyingTogetherArePickedByTheFirstMove)
{
    struct Case
    {
        const char* what;
        std::vector<float> ys;
        const char* sequence;
        float expectedLow, expectedHigh;
    };
    // Both handles at 0 on y 87. A move of less than 2 pixels picks nothing yet.
    const Case cases[] = {
        { "upwards", { centreY - 1, centreY - 3, 40 }, "b:pitchRandMax v:pitchRandMax e:pitchRandMax", 0, -1 },
        { "downwards", { centreY + 1, centreY + 3, 130 }, "b:pitchRandMin v:pitchRandMin e:pitchRandMin", -1, 0 },
        { "no move", {}, "", 0, 0 },
        { "less than 2 pixels", { centreY + 2.5f, centreY - 0.5f }, "", 0, 0 }, // the press is at centreY + 1
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setRange (0, 0);
        GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
        gesture (centreY + 1, c.ys);

        EXPECT_EQ (recorder.sequence(), c.sequence);
        // -1 stands for "moved away from 0 in the drag's direction".
        if (c.expectedHigh < 0)
            EXPECT_GT (high(), 20.0f);
        else
            EXPECT_NEAR (high(), 0.0f, 1.0e-4f);
        if (c.expectedLow < 0)
            EXPECT_LT (low(), -20.0f);
        else
            EXPECT_NEAR (low(), 0.0f, 1.0e-4f);
    }
}

TEST_F (PitchRangeTest, PressFarFromBothHandlesTakesTheNearerAtOnce)
{
    // y 40 maps to p = 47/63 and 48 p^(5/3) = 29.46 semitones, snapped to the whole semitone.
    const float at40 = std::round (48.0f * std::pow (47.0f / 63.0f, 5.0f / 3.0f));
    ASSERT_EQ (at40, 29.0f);

    {
        SCOPED_TRACE ("handles apart, press above both");
        setRange (-12, 12);
        GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
        slider.mouseDown (editortest::mouseEventAt (slider, { 45, 40 }, juce::ModifierKeys::leftButtonModifier));
        // A press above both handles, away from either, moves the upper handle at once, so begin
        // and value are recorded before the release.
        EXPECT_EQ (recorder.sequence(), "b:pitchRandMax v:pitchRandMax") << "moved on the press";
        EXPECT_NEAR (high(), at40, 1.0e-3f);
        slider.mouseUp (editortest::mouseEventAt (slider, { 45, 40 }));
        EXPECT_EQ (recorder.sequence(), "b:pitchRandMax v:pitchRandMax e:pitchRandMax");
    }
    {
        SCOPED_TRACE ("handles apart, press below both");
        setRange (-12, 12);
        GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
        // y 140 lies below the lower handle (at about y 114). It maps to 48 × (53/63)^(5/3) ≈ 36,
        // which gives about −36 semitones.
        gesture (140, {});
        EXPECT_EQ (recorder.sequence(), "b:pitchRandMin v:pitchRandMin e:pitchRandMin");
        EXPECT_LT (low(), -30.0f);
    }
    {
        SCOPED_TRACE ("a press on a handle does not move it");
        setRange (-12, 12);
        GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
        // 4 pixels below the handle still counts as a press on it. The gesture opens and closes
        // with no value write.
        gesture (yOf (12) + 4, {});
        EXPECT_EQ (recorder.sequence(), "b:pitchRandMax e:pitchRandMax");
        EXPECT_NEAR (high(), 12.0f, 1.0e-3f);
    }
    {
        // Coinciding handles: the upper one is taken, and it cannot pass below the lower one,
        // so nothing moves until the pointer goes above them.
        SCOPED_TRACE ("handles together, press far below");
        setRange (0, 0);
        GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
        slider.mouseDown (editortest::mouseEventAt (slider, { 45, 140 }, juce::ModifierKeys::leftButtonModifier));
        // The upper handle is taken, but the far-below press cannot move it under the lower handle
        // at 0, so no value is written yet.
        EXPECT_EQ (recorder.sequence(), "b:pitchRandMax");
        slider.mouseDrag (editortest::mouseEventAt (slider, { 45, 40 }, juce::ModifierKeys::leftButtonModifier, 1, true,
                                                    { 45, 140 }));
        slider.mouseUp (editortest::mouseEventAt (slider, { 45, 40 }, {}, 1, true, { 45, 140 }));
        EXPECT_EQ (recorder.sequence(), "b:pitchRandMax v:pitchRandMax e:pitchRandMax");
        // Once the drag goes above the handles, the upper one follows to 29 semitones while the
        // lower one stays at 0.
        EXPECT_NEAR (high(), at40, 1.0e-3f);
        EXPECT_NEAR (low(), 0.0f, 1.0e-4f);
    }
}

TEST_F (PitchRangeTest, HandlesNeverCross)
{
    {
        SCOPED_TRACE ("lower dragged to the top stops at the upper value");
        setRange (-12, 7.5f);
        GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
        gesture (yOf (-12), { 100, 60, 0 });
        // The upper value 7.5 is not a whole semitone, yet the snapped drag stops exactly there
        // rather than at 7 or 8.
        EXPECT_NEAR (low(), 7.5f, 1.0e-3f) << "the limit is the other handle's value, fractional or not";
        EXPECT_NEAR (high(), 7.5f, 1.0e-3f);
        // Every write during the drag must stay at or below the other handle, not just the final
        // value.
        for (auto v : recorder.values())
            EXPECT_LE (semitonesOf (v), 7.5f + 1.0e-3f);
    }
    {
        SCOPED_TRACE ("upper dragged to the bottom stops at the lower value");
        setRange (-5, 20);
        GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
        gesture (yOf (20), { 100, 150, 200 });
        EXPECT_NEAR (high(), -5.0f, 1.0e-3f);
        EXPECT_NEAR (low(), -5.0f, 1.0e-3f);
        for (auto v : recorder.values())
            EXPECT_GE (semitonesOf (v), -5.0f - 1.0e-3f);
    }
}

TEST_F (PitchRangeTest, DoubleClickResetsBothHandles)
{
    setRange (-12, 24);
    {
        GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
        slider.mouseDoubleClick (editortest::mouseEventAt (slider, { 45, 100 }, {}, 2));
        // The reset writes the lower handle first and then the upper, each as its own full
        // gesture, and sets both to ratio 1.
        EXPECT_EQ (recorder.sequence(),
                   "b:pitchRandMin v:pitchRandMin e:pitchRandMin b:pitchRandMax v:pitchRandMax e:pitchRandMax");
        EXPECT_FLOAT_EQ (controltest::getPlain (processor, ParamId::pitchRandMin), 1.0f);
        EXPECT_FLOAT_EQ (controltest::getPlain (processor, ParamId::pitchRandMax), 1.0f);
        EXPECT_TRUE (readoutShows (true, "0 st"));
        EXPECT_TRUE (readoutShows (false, "0 st"));
    }
    {
        SCOPED_TRACE ("already at 0: nothing is sent");
        GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
        slider.mouseDoubleClick (editortest::mouseEventAt (slider, { 45, 100 }, {}, 2));
        EXPECT_EQ (recorder.sequence(), "");
    }
    {
        SCOPED_TRACE ("disabled: presses and double-clicks are ignored");
        setRange (-12, 24);
        // A disabled slider ignores both the drag and the double-click, so the upper handle keeps
        // +24.
        slider.setEnabled (false);
        GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
        gesture (40, { 20 });
        slider.mouseDoubleClick (editortest::mouseEventAt (slider, { 45, 100 }, {}, 2));
        EXPECT_EQ (recorder.sequence(), "");
        EXPECT_NEAR (high(), 24.0f, 1.0e-3f);
    }
}

// Read from the cases: values round to one decimal and a trailing .0 is dropped. Positive values
// get a plus sign, and zero gets none, even when the input is −0.04.
TEST_F (PitchRangeTest, ReadoutTexts)
{
    // The upper read-out shows the high parameter as it comes from the host.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "0 st" },      { 0.04f, "0 st" },      { -0.04f, "0 st" },  { 11.97f, "+12 st" },
        { 12.0f, "+12 st" },   { -7.02f, "-7 st" },    { 3.5f, "+3.5 st" }, { -0.3f, "-0.3 st" },
        { -3.26f, "-3.3 st" }, { 15.12f, "+15.1 st" }, { 48.0f, "+48 st" }, { -48.0f, "-48 st" },
    };
    for (const auto& [semitones, text] : cases)
    {
        SCOPED_TRACE (text);
        setParam (processor, ParamId::pitchRandMax, ratioOf (semitones));
        bindings.followAll();
        EXPECT_TRUE (readoutShows (true, text));
    }
}

// Each height is tried with handles together and apart, and with presses at the top, middle and
// bottom, all with Shift held.
TEST_F (PitchRangeTest, NoTrackNoValue)
{
    // At 74 pixels or less the track has no length: the position of a press has no value (it
    // would be a division by zero), so presses and drags are ignored.
    for (int h : { 74, 60, 20, 0 })
    {
        SCOPED_TRACE (h);
        for (auto [lowStart, highStart] : { std::pair { 0.0f, 0.0f }, { -12.0f, 12.0f } })
        {
            setRange (lowStart, highStart);
            slider.setSize (width, h);
            GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
            for (float y : { 0.0f, (float) h * 0.5f, (float) h })
                gesture (y, { y - 3.0f, (float) h * 0.5f, y + 3.0f }, juce::ModifierKeys::shiftModifier);

            EXPECT_EQ (recorder.sequence(), "");
            EXPECT_NEAR (low(), lowStart, 1.0e-3f);
            EXPECT_NEAR (high(), highStart, 1.0e-3f);
            // Rendering here only has to finish; its pixels are not checked.
            editortest::renderComponent (slider); // paints without a track
        }
    }

    // Made taller again, it works.
    slider.setSize (width, 75);
    GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
    // At height 75 a press at the top moves the upper handle to a finite value and records a full
    // gesture.
    gesture (0, {});
    EXPECT_EQ (recorder.sequence(), "b:pitchRandMax v:pitchRandMax e:pitchRandMax");
    EXPECT_TRUE (std::isfinite (high()));
}

TEST_F (PitchRangeTest, HoverAndDragColours)
{
    // The handle's centre pixel (x 48) lies right of the track.
    const int upperRow = (int) yOf (12);
    setRange (-12, 12);
    const auto handlePixel = [&] { return editortest::renderComponent (slider).getPixelAt (48, upperRow); };

    EXPECT_EQ (handlePixel(), shown().textPrimary);
    slider.mouseMove (editortest::mouseEventAt (slider, { 45, yOf (12) }));
    // Hovering over the handle draws it in the playback colour, and leaving the component restores
    // the resting colour.
    EXPECT_EQ (handlePixel(), shown().playback);
    slider.mouseExit (editortest::mouseEventAt (slider, { 45, -10 }));
    EXPECT_EQ (handlePixel(), shown().textPrimary);

    // While the lower handle is dragged, a hover over the upper one does not light it.
    slider.mouseMove (editortest::mouseEventAt (slider, { 45, yOf (12) }));
    // The pointer's last hover was over the upper handle, but pressing the lower one lights only
    // the lower one for the drag.
    slider.mouseDown (editortest::mouseEventAt (slider, { 45, yOf (-12) }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (handlePixel(), shown().textPrimary);
    EXPECT_EQ (editortest::renderComponent (slider).getPixelAt (48, (int) yOf (-12)), shown().playback);
    slider.mouseUp (editortest::mouseEventAt (slider, { 45, yOf (-12) }));
    EXPECT_EQ (handlePixel(), shown().playback) << "hovered again once the drag has ended";

    // A disabled slider draws its handles in the dim text colour.
    slider.setEnabled (false);
    EXPECT_EQ (handlePixel(), shown().textDim);
}

// A slider with only its upper handle bound still works on the display: the unbound lower handle
// can be moved but writes nothing.
TEST_F (PitchRangeTest, MissingIdsLeaveHandlesUnbound)
{
    PitchRangeSlider partly;
    partly.setSize (width, height);
    setParam (processor, ParamId::pitchRandMax, ratioOf (5));
    bindings.followAll();
    partly.attach (bindings, "noSuchLow", ParamId::pitchRandMax);

    GestureRecorder recorder (processor, { ParamId::pitchRandMin, ParamId::pitchRandMax });
    // The lower handle sits at 0, the upper one at +5: a press far below moves the lower one,
    // on the display only.
    partly.mouseDown (editortest::mouseEventAt (partly, { 45, 140 }, juce::ModifierKeys::leftButtonModifier));
    partly.mouseUp (editortest::mouseEventAt (partly, { 45, 140 }));
    // The double-click resets only the bound upper handle, from +5 to 0, as one gesture. The lower
    // handle sends no write.
    partly.mouseDoubleClick (editortest::mouseEventAt (partly, { 45, 140 }, {}, 2));
    EXPECT_EQ (recorder.sequence(), "b:pitchRandMax v:pitchRandMax e:pitchRandMax") << "only the bound handle resets";

    PitchRangeSlider unbound;
    unbound.setSize (width, height);
    unbound.attach (bindings, "noSuchLow", "noSuchHigh");
    recorder.clear();
    unbound.mouseDown (editortest::mouseEventAt (unbound, { 45, 30 }, juce::ModifierKeys::leftButtonModifier));
    unbound.mouseDrag (
        editortest::mouseEventAt (unbound, { 45, 20 }, juce::ModifierKeys::leftButtonModifier, 1, true, { 45, 30 }));
    unbound.mouseUp (editortest::mouseEventAt (unbound, { 45, 20 }));
    unbound.mouseDoubleClick (editortest::mouseEventAt (unbound, { 45, 20 }, {}, 2));
    // With both IDs unknown, neither a drag nor a double-click writes anything.
    EXPECT_EQ (recorder.sequence(), "");
}
