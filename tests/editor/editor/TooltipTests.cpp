// The editor's tooltips on a window on the screen, the pointer driven through its peer: a window
// that opens under a resting pointer shows no tip until the pointer moves; then tips show as
// they always did.
#include "EditorWindowTestHelpers.h"
#include "PresetTestHelpers.h"
#include "WindowInput.h"

using namespace editortest;

namespace
{
/** Returns once JUCE's millisecond counter has moved on: the tooltip window compares it with
    the time the pointer came to rest, which the test sets to no delay at all. */
void letAMillisecondPass()
{
    const auto start = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() == start)
    {
    }
}

/** Ticks of the tooltip window's timer, a millisecond apart. */
void tick (juce::TooltipWindow& tips, int ticks = 3)
{
    for (int i = 0; i < ticks; ++i)
    {
        letAMillisecondPass();
        fireTimer ((juce::Timer&) tips);
    }
}

using Tooltips = EditorWindowTest;
} // namespace

TEST_F (Tooltips, NoTipUntilThePointerMovesInTheWindow)
{
    // On the screen and the active window, as a window the user just opened: JUCE shows tips
    // only while the process is the one in the foreground.
    auto& editor = openOnScreen();
    editor.toFront (true);
    deliverPostedMessages();

    auto tooltipWindows = childrenOfType<juce::TooltipWindow> (editor);
    ASSERT_EQ (tooltipWindows.size(), 1u);
    auto& tips = *tooltipWindows.front();
    tips.setMillisecondsBeforeTipAppears (0);

    auto* reach = knobNamed (editor, "Read Reach");
    ASSERT_NE (reach, nullptr);
    const auto at = editor.getLocalArea (&reach->slider, reach->slider.getLocalBounds()).getCentre();

    // The window opened under the pointer: it is seen there, and rests.
    WindowInput input { *editor.getPeer() };
    input.moveTo (at);
    tick (tips);
    EXPECT_FALSE (tips.isVisible()) << "a tip for a pointer that never moved";

    // Moved by a hair and resting: the knob's tip, beside the pointer.
    input.moveTo (at + juce::Point<int> (3, 0));
    tick (tips);
    ASSERT_TRUE (tips.isVisible());
    EXPECT_EQ (tips.getTipFor (reach->slider), "Read Reach (double-click to reset)");

    // Leaving the knob for the panel beside it hides it; resting over another knob shows that one's.
    auto* spread = knobNamed (editor, "Read Spread");
    ASSERT_NE (spread, nullptr);
    input.moveTo (editor.getLocalArea (&spread->slider, spread->slider.getLocalBounds()).getCentre());
    tick (tips);
    EXPECT_TRUE (tips.isVisible());
    EXPECT_EQ (tips.getTipFor (spread->slider), "Read Spread (double-click to reset)");
}
