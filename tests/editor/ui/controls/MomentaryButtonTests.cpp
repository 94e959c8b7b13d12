/*
 * Checks that the momentary button reports a press separately from the usual click. onPress runs
 * as soon as the mouse goes down, while onClick follows the normal button rules. So a press
 * released outside the button, or a keyboard trigger, produces one callback but not the other. The
 * fixture counts each callback in presses and clicks.
 */
#include "ControlTestHelpers.h"

#include "ui/controls/MomentaryButton.h"

namespace
{
struct MomentaryButtonTest : editortest::EditorTest
{
    MomentaryButtonTest()
    {
        button.setSize (90, 24);
        button.setVisible (true);
        button.onPress = [this] { ++presses; };
        button.onClick = [this] { ++clicks; };
    }

    // A button's key handler and most mouse handlers are protected; the component's are public.
    juce::Component& mouse() { return button; }

    MomentaryButton button { "Preview" };
    int presses = 0, clicks = 0;
};
} // namespace

TEST_F (MomentaryButtonTest, PressAndClickFromTheMouse)
{
    EXPECT_EQ (button.getButtonText(), "Preview");
    const auto held = juce::ModifierKeys::leftButtonModifier;

    // Released over the button: a press at once, then the click.
    mouse().mouseDown (editortest::mouseEventAt (button, { 45, 12 }, held));
    // The press has fired before the release, while the button still reports itself as down.
    EXPECT_EQ (presses, 1);
    EXPECT_EQ (clicks, 0);
    EXPECT_TRUE (button.isDown());
    mouse().mouseUp (editortest::mouseEventAt (button, { 45, 12 }));
    EXPECT_EQ (presses, 1);
    EXPECT_EQ (clicks, 1);

    // Dragged off and released outside: the press only.
    presses = clicks = 0;
    const juce::Point<float> inside (45, 12), outside (200, 80);
    mouse().mouseDown (editortest::mouseEventAt (button, inside, held));
    mouse().mouseDrag (editortest::mouseEventAt (button, outside, held, 1, true, inside));
    mouse().mouseUp (editortest::mouseEventAt (button, outside, {}, 1, true, inside));
    // Posted messages are delivered before counting, so a click that arrived late would still be
    // caught.
    editortest::deliverPostedMessages();
    EXPECT_EQ (presses, 1);
    EXPECT_EQ (clicks, 0);
}

TEST_F (MomentaryButtonTest, KeyboardRunsOnlyTheClick)
{
    // Return is handled by the key handler, and triggerClick adds a second click. Both are counted
    // only after posted messages are delivered, and neither runs onPress.
    EXPECT_TRUE (mouse().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    button.triggerClick();
    editortest::deliverPostedMessages();
    EXPECT_EQ (clicks, 2);
    EXPECT_EQ (presses, 0);
}

TEST_F (MomentaryButtonTest, WithoutAPressCallback)
{
    // With no press callback set, the mouse press must still go on to give its normal click.
    button.onPress = nullptr;
    mouse().mouseDown (editortest::mouseEventAt (button, { 45, 12 }, juce::ModifierKeys::leftButtonModifier));
    mouse().mouseUp (editortest::mouseEventAt (button, { 45, 12 }));
    EXPECT_EQ (clicks, 1);
}
