#include "ControlTestHelpers.h"

#include "ui/controls/ListenButton.h"

#include <cmath>

using editortest::shown;
using editortest::useTheme;

using editortest::rawPixel;

namespace
{
// A 56 × 20 pill; drawn at ×2 for the lip. The glow shows alone at (1, 10), left of the face.
struct ListenButtonTest : editortest::EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        BrimColours::motion = true;
        button.setSize (56, 20);
        button.setVisible (true);
    }

    void TearDown() override
    {
        BrimColours::motion = true;
        editortest::EditorTest::TearDown();
    }

    int glowAlpha() { return rawPixel (editortest::renderComponent (button), 1, 10).getAlpha(); }
    juce::Timer& timer() { return controltest::privateTimer (button); }

    // A button's mouse and key handlers are protected; the component's are public.
    juce::Component& mouse() { return button; }

    ListenButton button;
};

int alphaByte (float alpha) { return juce::roundToInt (alpha * 255.0f); }
} // namespace

TEST_F (ListenButtonTest, NameAndClickWithoutToggling)
{
    EXPECT_EQ (button.getName(), "Listen");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    mouse().mouseDown (editortest::mouseEventAt (button, { 20, 10 }, juce::ModifierKeys::leftButtonModifier));
    mouse().mouseUp (editortest::mouseEventAt (button, { 20, 10 }));
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (button.getToggleState()) << "the owner decides the state";
}

TEST_F (ListenButtonTest, OffFaceShowsAKeyEdgeLip)
{
    // At ×2 the face ends at device row 35 (two-pixel lip), or 37 while held down (one pixel).
    struct Case
    {
        juce::Button::ButtonState state;
        int lastFaceRow;
        bool darker;
    };
    const Case cases[] = { { juce::Button::buttonNormal, 34, false },
                           { juce::Button::buttonOver, 34, true },
                           { juce::Button::buttonDown, 36, true } };
    for (int theme : Theme::all)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (theme) + ", state " + juce::String ((int) c.state));
            useTheme (theme);
            button.setState (c.state);
            const auto image = editortest::renderComponent (button, 2.0f);
            const auto face = c.darker ? shown().control.darker (0.06f) : shown().control;
            EXPECT_TRUE (editortest::pixelIs (image, 100, c.lastFaceRow, face));
            EXPECT_TRUE (editortest::pixelIs (image, 100, c.lastFaceRow + 1, shown().keyEdge));
            EXPECT_TRUE (editortest::pixelIs (image, 100, 38, shown().keyEdge));
        }
    useTheme (Theme::dark);
}

TEST_F (ListenButtonTest, SteadyGlowWithoutMotion)
{
    BrimColours::motion = false;
    button.setToggleState (true, juce::dontSendNotification);
    for (int theme : Theme::all)
    {
        useTheme (theme);
        const auto image = editortest::renderComponent (button);
        const auto base = shown().isConstructivist ? BrimColours::posterRed : BrimColours::accent.brighter (0.25f);
        EXPECT_TRUE (editortest::pixelIs (image, 1, 10, base.withAlpha ((juce::uint8) 135))) << theme;
    }
    EXPECT_FALSE (timer().isTimerRunning());
    useTheme (Theme::dark);
}

TEST_F (ListenButtonTest, PulseWithMotion)
{
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_FALSE (timer().isTimerRunning()) << "started by the first lit paint";
    EXPECT_EQ (glowAlpha(), alphaByte (0.35f * 0.5f + 0.25f));
    ASSERT_TRUE (timer().isTimerRunning());
    EXPECT_EQ (timer().getTimerInterval(), 33);

    // One pulse per 30 ticks: the glow's alpha follows 0.35 p + 0.25 with p = 0.5 sin (2π phase) + 0.5.
    float phase = 0.0f;
    int lowest = 255, highest = 0;
    for (int tick = 1; tick <= 30; ++tick)
    {
        editortest::fireTimer (timer());
        phase = std::fmod (phase + 1.0f / 30.0f, 1.0f);
        const auto p = 0.5f * std::sin (juce::MathConstants<float>::twoPi * phase) + 0.5f;
        const auto alpha = glowAlpha();
        EXPECT_NEAR (alpha, alphaByte (0.35f * p + 0.25f), 1) << "tick " << tick;
        lowest = std::min (lowest, alpha);
        highest = std::max (highest, alpha);
    }
    EXPECT_NEAR (lowest, 64, 1);   // 0.25
    EXPECT_NEAR (highest, 153, 1); // 0.6
    EXPECT_NEAR (glowAlpha(), 108, 1) << "back at the start of the pulse";

    // Motion switched off while lit: the timer runs on, the paint shows the steady glow.
    editortest::fireTimer (timer());
    BrimColours::motion = false;
    EXPECT_EQ (glowAlpha(), 135);
    EXPECT_TRUE (timer().isTimerRunning());
    BrimColours::motion = true;

    // Off: the next tick stops the timer and rewinds the pulse, so it restarts at p = 0.5.
    button.setToggleState (false, juce::dontSendNotification);
    editortest::fireTimer (timer());
    EXPECT_FALSE (timer().isTimerRunning());
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (glowAlpha(), 108);
}

TEST_F (ListenButtonTest, TimerRunsOnTheMessageLoop)
{
    button.setToggleState (true, juce::dontSendNotification);
    const auto first = editortest::renderComponent (button);
    // A tick of its own 33 ms timer moves the pulse on.
    EXPECT_TRUE (editortest::runMessageLoopUntil (
        [&] { return ! editortest::differingArea (first, editortest::renderComponent (button)).isEmpty(); }));
}
