/*
 * Tests LabelledKnob: its slider settings while unbound, where the face, caption and value rows
 * fall at several heights, how a drag maps onto the parameter range inside one host gesture, reset
 * by double-click or Alt-click, tooltip and value texts with and without a formatter, attaching to
 * an unknown id, and drawing while disabled. Each test builds its own knob against the fixture's
 * processor and bindings. A host-side value reaches the slider only after setParam followed by
 * bindings.followAll(). Picture checks compare only a band of the rendering, either against
 * expectedValueRow or against a second rendering through differingArea, so they test where pixels
 * change rather than exact glyph shapes.
 */
#include "ControlTestHelpers.h"

#include "ui/controls/LabelledKnob.h"
#include "ui/look/BrimFonts.h"

using editortest::shown;
using editortest::useTheme;

using controltest::GestureRecorder;
using controltest::sameIn;

namespace
{
// Each test starts in the dark theme, so the expected colours taken from shown() are the dark
// ones.
struct LabelledKnobTest : editortest::EditorTest
{
    void SetUp() override { useTheme (Theme::dark); }

    /** Presses the knob face at its centre, drags by (dx, dy) in steps and releases. */
    static void drag (LabelledKnob& knob, float dx, float dy, juce::ModifierKeys mods = {})
    {
        // The events go straight to the slider rather than through a window, so hit-testing plays
        // no part.
        auto& slider = knob.slider;
        const auto start = slider.getLocalBounds().getCentre().toFloat();
        // Adds the left button to whatever modifiers were asked for, such as Alt.
        const auto buttons = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        slider.mouseDown (editortest::mouseEventAt (slider, start, buttons));
        for (int step = 1; step <= 4; ++step)
        {
            // Four even steps towards the end point: a dy of −220 passes −55, −110, −165 and then
            // −220.
            const auto pos = start + juce::Point<float> (dx, dy) * ((float) step / 4.0f);
            slider.mouseDrag (editortest::mouseEventAt (slider, pos, buttons, 1, true, start));
        }
        // The release carries the modifiers without the button, as a real release does.
        slider.mouseUp (editortest::mouseEventAt (slider, start + juce::Point<float> (dx, dy), mods, 1, true, start));
    }

    // Declared before bindings because members are built in declaration order and bindings needs
    // processor.apvts to exist already.
    BrimvatAudioProcessor processor;
    ParameterBindings bindings { processor.apvts };
};

/** The value row as the knob should show it: text in the regular font, centred in its row. */
juce::Image expectedValueRow (int width, int height, const juce::String& text, juce::Colour colour)
{
    return editortest::paintImage (width, height, 1.0f,
                                   [&] (juce::Graphics& g)
                                   {
                                       g.setFont (BrimFonts::regular (12.5f));
                                       g.setColour (colour);
                                       // The row's top is max(0, height − 30) + 14. At height 60
                                       // that is 44, so the text fills rows 44 to 58, which lie
                                       // inside the band {0, 44, 80, 16} that the tests compare.
                                       g.drawFittedText (text, 0, juce::jmax (0, height - 30) + 14, width, 15,
                                                         juce::Justification::centred, 1);
                                   });
}
} // namespace

TEST_F (LabelledKnobTest, SliderSettingsAndUnboundState)
{
    LabelledKnob knob ("Time");
    const auto& s = knob.slider;

    EXPECT_EQ (s.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);
    // 220 px of drag covers the whole range; the drag test depends on this number.
    EXPECT_EQ (s.getMouseDragSensitivity(), 220);
    // With JUCE's angles measured clockwise from twelve o'clock, 1.25π to 2.75π is a 1.5π sweep
    // that leaves its gap at the bottom.
    EXPECT_FLOAT_EQ (s.getRotaryParameters().startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (s.getRotaryParameters().endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (s.getRotaryParameters().stopAtEnd);
    EXPECT_FALSE (s.getVelocityBasedMode());
    // The slider is the only child, so the caption and value texts in the renderings are painted
    // by the knob itself.
    EXPECT_EQ (knob.getNumChildComponents(), 1);
    EXPECT_EQ (knob.getChildComponent (0), &s);
    EXPECT_TRUE (s.isVisible());

    // Unbound: JUCE's default range and value, and the value row reads 0.00.
    EXPECT_EQ (s.getMinimum(), 0.0);
    EXPECT_EQ (s.getMaximum(), 10.0);
    EXPECT_EQ (s.getValue(), 0.0);
    knob.setSize (80, 60);
    // Only the value band is compared, so the face and the caption may look like anything.
    EXPECT_TRUE (sameIn (editortest::renderComponent (knob), expectedValueRow (80, 60, "0.00", shown().textPrimary),
                         { 0, 44, 80, 16 }));
}

TEST_F (LabelledKnobTest, LayoutOfFaceCaptionAndValueRows)
{
    // The caption row is where the pictures with and without a caption differ; the value row is
    // where two formatters' pictures differ.
    struct Case
    {
        int height;
        juce::Rectangle<int> face, captionRow, valueRow;
    };
    // The face is height − 30 tall, clamped at 0 (60 gives 30, 100 gives 70, 20 gives 0). The
    // caption takes the next 14 px and the value row the 15 px after that, cut short at height 20.
    const Case cases[] = {
        { 60, { 0, 0, 80, 30 }, { 0, 30, 80, 14 }, { 0, 44, 80, 15 } },
        { 20, { 0, 0, 80, 0 }, { 0, 0, 80, 14 }, { 0, 14, 80, 6 } }, // the value row runs past the bottom
        { 100, { 0, 0, 80, 70 }, { 0, 70, 80, 14 }, { 0, 84, 80, 15 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        LabelledKnob knob ("Feedback");
        // A fixed text, so the value row does not depend on the parameter's value.
        knob.attach (bindings, ParamId::echoFeedback, [] (float) { return juce::String ("88"); });
        knob.setSize (80, c.height);
        EXPECT_EQ (knob.slider.getBounds(), c.face);

        const auto withCaption = editortest::renderComponent (knob);
        // Only the caption changes between the two renderings, so every differing pixel belongs to
        // it.
        knob.setCaption ({});
        const auto withoutCaption = editortest::renderComponent (knob);
        const auto captionArea = editortest::differingArea (withCaption, withoutCaption);
        EXPECT_FALSE (captionArea.isEmpty());
        EXPECT_TRUE (c.captionRow.contains (captionArea)) << captionArea.toString();

        // The new formatter's text differs from "88", and the comparison is against the
        // captionless rendering, so the caption contributes nothing to the difference.
        knob.attach (bindings, ParamId::echoFeedback, [] (float) { return juce::String ("-8"); });
        const auto valueArea = editortest::differingArea (withoutCaption, editortest::renderComponent (knob));
        EXPECT_FALSE (valueArea.isEmpty());
        EXPECT_TRUE (c.valueRow.contains (valueArea)) << valueArea.toString();
    }
}

TEST_F (LabelledKnobTest, DragOf220PixelsSweepsTheRangeInOneGesture)
{
    // "echoFeedback" is linear from 0 to 1.5 with steps of 0.001: the drag's proportion of the
    // range is easy to read back. Up and right both increase; the two axes add.
    struct Case
    {
        float dx, dy, proportion;
    };
    // Horizontal and vertical movement add up: −50 (left) plus 160 (up) is 110 px, half of 220.
    // The last case's 330 px is clamped at the maximum.
    const Case cases[] = {
        { 0.0f, -220.0f, 1.0f },   { 220.0f, 0.0f, 1.0f },  { 110.0f, 0.0f, 0.5f },
        { -50.0f, -160.0f, 0.5f }, { 0.0f, -330.0f, 1.0f }, // past the end: stops at the maximum
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        // Each case starts from 0 with a new knob, so earlier drags leave nothing behind.
        setParam (processor, ParamId::echoFeedback, 0.0f);
        bindings.followAll();
        LabelledKnob knob ("Feedback");
        knob.attach (bindings, ParamId::echoFeedback, {});
        knob.setSize (80, 90);

        // Created after attach, so it records only what the drag does.
        GestureRecorder recorder (processor, { ParamId::echoFeedback });
        drag (knob, c.dx, c.dy);

        ASSERT_FALSE (recorder.events.empty());
        EXPECT_EQ (recorder.events.front().kind, 'b');
        EXPECT_EQ (recorder.events.back().kind, 'e');
        for (size_t i = 1; i + 1 < recorder.events.size(); ++i)
            EXPECT_EQ (recorder.events[i].kind, 'v') << "one gesture around the whole drag";
        // The tolerance is one step of the parameter.
        EXPECT_NEAR (recorder.values().back(), 1.5f * c.proportion, 0.001f);
        EXPECT_NEAR (controltest::getPlain (processor, ParamId::echoFeedback), 1.5f * c.proportion, 0.001f);
        EXPECT_NEAR (knob.slider.getValue(), 1.5 * c.proportion, 0.001);
    }
}

TEST_F (LabelledKnobTest, DoubleClickAndAltClickReturnToTheDefault)
{
    const auto formatter = [] (float v) { return juce::String (juce::roundToInt (v * 100.0f)) + " %"; };

    for (bool altClick : { false, true })
    {
        SCOPED_TRACE (altClick ? "Alt-click" : "double-click");
        // Starts at 0.2, well away from the default of 0.85, so the return is visible.
        setParam (processor, ParamId::echoFeedback, 0.2f);
        bindings.followAll();
        LabelledKnob knob ("Feedback");
        knob.attach (bindings, ParamId::echoFeedback, formatter);
        knob.setSize (80, 60);
        EXPECT_TRUE (knob.slider.isDoubleClickReturnEnabled());

        GestureRecorder recorder (processor, { ParamId::echoFeedback });
        auto& slider = knob.slider;
        // The middle of the face, which is {0, 0, 80, 30} at height 60.
        const juce::Point<float> centre (40.0f, 15.0f);
        if (altClick)
        {
            // Alt with the left button on the press; on the release only Alt is still held.
            const auto mods =
                juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
            slider.mouseDown (editortest::mouseEventAt (slider, centre, mods));
            slider.mouseUp (editortest::mouseEventAt (slider, centre, juce::ModifierKeys::altModifier));
        }
        else
        {
            slider.mouseDoubleClick (editortest::mouseEventAt (slider, centre, {}, 2));
        }

        // The return is exactly one value change inside one begin/end gesture.
        EXPECT_EQ (recorder.sequence(), "b:echoFeedback v:echoFeedback e:echoFeedback");
        // 0.85 through the formatter gives roundToInt(85) = 85, so the row reads "85 %".
        EXPECT_FLOAT_EQ (controltest::getPlain (processor, ParamId::echoFeedback), 0.85f);
        EXPECT_TRUE (sameIn (editortest::renderComponent (knob), expectedValueRow (80, 60, "85 %", shown().textPrimary),
                             { 0, 44, 80, 16 }));
    }
}

TEST_F (LabelledKnobTest, TooltipAndValueTexts)
{
    LabelledKnob knob ("Depth");
    knob.attach (bindings, ParamId::lfoDepth, {});
    // The tooltip names the parameter, not the knob's caption "Depth".
    EXPECT_EQ (knob.slider.getTooltip(), "LFO Depth (double-click to reset)");

    // Without a formatter: two decimals, in the row and in the slider's own texts.
    setParam (processor, ParamId::lfoDepth, 0.5f);
    bindings.followAll();
    knob.setSize (80, 60);
    // The slider's own text conversion uses the same two-decimal form as the painted row.
    EXPECT_EQ (knob.slider.getTextFromValue (knob.slider.getValue()), "0.50");
    EXPECT_TRUE (sameIn (editortest::renderComponent (knob), expectedValueRow (80, 60, "0.50", shown().textPrimary),
                         { 0, 44, 80, 16 }));

    // A formatter replaces the parameter's own text everywhere; a host change repaints the row.
    knob.attach (bindings, ParamId::lfoDepth, [] (float v) { return "d" + juce::String (v, 1); });
    setParam (processor, ParamId::lfoDepth, 0.7f);
    bindings.followAll();
    EXPECT_EQ (knob.slider.getTextFromValue (knob.slider.getValue()), "d0.7");
    EXPECT_TRUE (sameIn (editortest::renderComponent (knob), expectedValueRow (80, 60, "d0.7", shown().textPrimary),
                         { 0, 44, 80, 16 }));

    // The owner may replace the tooltip after attach.
    knob.slider.setTooltip ("Own text");
    EXPECT_EQ (knob.slider.getTooltip(), "Own text");
}

TEST_F (LabelledKnobTest, UnknownIdLeavesTheKnobUnbound)
{
    // Fresh knob: no binding, no default to return to, no tooltip; the formatter still shows.
    {
        LabelledKnob knob ("Ghost");
        // The formatter is kept even though no parameter is found.
        knob.attach (bindings, "noSuchParameter", [] (float v) { return "g" + juce::String (v, 0); });
        EXPECT_EQ (knob.slider.getMaximum(), 10.0);
        EXPECT_FALSE (knob.slider.isDoubleClickReturnEnabled());
        EXPECT_TRUE (knob.slider.getTooltip().isEmpty());
        // juce::String (0.0f, 0) has no decimals, so 0 is shown as "g0".
        EXPECT_EQ (knob.slider.getTextFromValue (0.0), "g0");
    }

    // Rebound from a real parameter to a missing one: the old binding is gone and the slider
    // keeps the range it had.
    LabelledKnob knob ("Feedback");
    knob.attach (bindings, ParamId::echoFeedback, {});
    knob.setSize (80, 90);
    // Rebinding to a missing id removes the old binding but does not reset the slider's range.
    knob.attach (bindings, "noSuchParameter", {});
    EXPECT_FALSE (knob.slider.isDoubleClickReturnEnabled());
    EXPECT_TRUE (knob.slider.getTooltip().isEmpty());
    EXPECT_DOUBLE_EQ (knob.slider.getMaximum(), 1.5);

    GestureRecorder recorder (processor, { ParamId::echoFeedback });
    const auto before = controltest::getPlain (processor, ParamId::echoFeedback);
    drag (knob, 0.0f, -100.0f);
    // (40, 30) is the middle of the 80 × 60 face of a knob that is 90 px tall. With double-click
    // return off, this changes nothing.
    knob.slider.mouseDoubleClick (editortest::mouseEventAt (knob.slider, { 40.0f, 30.0f }, {}, 2));
    EXPECT_TRUE (recorder.events.empty()) << recorder.sequence();
    EXPECT_EQ (controltest::getPlain (processor, ParamId::echoFeedback), before);
    EXPECT_GT (knob.slider.getValue(), before) << "the slider still moves, changing nothing";
}

TEST_F (LabelledKnobTest, DisabledKnobDrawsItsRowsDimAndIgnoresTheMouse)
{
    for (int theme : Theme::all)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        LabelledKnob knob ("Feedback");
        knob.attach (bindings, ParamId::echoFeedback, {});
        knob.setSize (80, 60);
        knob.setEnabled (false);

        const auto image = editortest::renderComponent (knob);
        int visible = 0;
        // Rows 30 to 59 hold the caption and value rows; the face takes rows 0 to 29.
        for (int y = 30; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
            {
                const auto p = editortest::rawPixel (image, x, y);
                // Only fully opaque pixels are checked, because antialiased edges blend with what
                // lies behind them.
                if (p.getAlpha() < 255)
                    continue; // antialiased edges
                EXPECT_EQ (juce::Colour (p.getUnpremultiplied()), shown().textDim) << x << ", " << y;
                ++visible;
            }
        // A minimum count, so the check cannot pass on rows that were left blank.
        EXPECT_GT (visible, 20);

        GestureRecorder recorder (processor, { ParamId::echoFeedback });
        // Delivered straight to the disabled slider; no gesture or value change may reach the
        // processor.
        drag (knob, 0.0f, -100.0f);
        EXPECT_TRUE (recorder.events.empty()) << recorder.sequence();
    }
    useTheme (Theme::dark);
}
