/*
 * Checks the helpers that later editor tests rely on: rendering a component and its children into
 * an image at a chosen scale and reading pixels back with a tolerance, running timers by hand or
 * through the message loop, delivering posted messages (including ones posted while delivering),
 * and sending synthesized mouse events straight to a component that is on no desktop. Three small
 * components report what they receive: one paints a single colour, one counts timer callbacks, and
 * one writes each mouse event into a string.
 */
#include "EditorTestHelpers.h"

// The bench itself: what later editor tests rely on.

namespace
{
// Paints its whole bounds in one colour, so any pixel it covers can be predicted from that colour
// alone.
struct Fill : juce::Component
{
    explicit Fill (juce::Colour c)
        : colour (c)
    {
    }
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

// Counts its timer callbacks, so a test can see whether a callback ran and how many times.
struct Ticker : juce::Component, juce::Timer
{
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

// Turns every mouse down, drag and up into text, so one string comparison checks the order,
// positions, click counts and shift state of a whole gesture.
struct MouseRecorder : juce::Component
{
    void mouseDown (const juce::MouseEvent& e) override { record ("down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { record ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { record ("up", e); }

    // Each event adds "<kind> <position> from <mouse-down position> x<clicks>", then " shift" if
    // shift is held, then "; ".
    void record (const char* what, const juce::MouseEvent& e)
    {
        events << what << " " << e.position.toString() << " from " << e.mouseDownPosition.toString() << " x"
               << e.getNumberOfClicks() << (e.mods.isShiftDown() ? " shift" : "") << "; ";
    }

    juce::String events;
};
} // namespace

TEST (EditorBench, ComponentsPaintWithTheirChildrenAtOneAndTwoTimes)
{
    Fill parent (juce::Colour (0xff204060));
    Fill child (juce::Colour (0x80ff0000)); // translucent over the parent: the result is opaque
    parent.setSize (40, 20);
    parent.addAndMakeVisible (child);
    child.setBounds (20, 0, 20, 20);

    // The expected child pixel is the translucent red blended over the opaque parent, so the child
    // area must come out opaque.
    const auto expectedChild = juce::Colour (0xff204060).overlaidWith (juce::Colour (0x80ff0000));
    // Pixel coordinates grow with the scale: at scale 2 the parent-only sample (5, 10) becomes
    // (10, 20) and the child sample (30, 10) becomes (60, 20).
    for (int scale : { 1, 2 })
    {
        const auto image = editortest::renderComponent (parent, (float) scale);
        EXPECT_EQ (image.getWidth(), 40 * scale);
        // x = 5 lies left of the child, which starts at x = 20, so only the parent colour shows
        // there.
        EXPECT_TRUE (editortest::pixelIs (image, 5 * scale, 10 * scale, juce::Colour (0xff204060)));
        // JUCE's blend and Colour::overlaidWith round differently: compare with a tolerance.
        const auto p = editortest::rawPixel (image, 30 * scale, 10 * scale);
        EXPECT_NEAR (p.getRed(), expectedChild.getRed(), 1);
        EXPECT_NEAR (p.getBlue(), expectedChild.getBlue(), 1);
    }

    // A translucent pixel may be off by one per premultiplied channel, an opaque one not at all.
    const auto translucent =
        editortest::paintImage (4, 4, 1.0f, [] (juce::Graphics& g) { g.fillAll (juce::Colour (0x29a6d87c)); });
    EXPECT_TRUE (editortest::pixelIs (translucent, 1, 1, juce::Colour (0x29a6d87c)));
    EXPECT_TRUE (editortest::pixelIs (translucent, 1, 1, juce::Colour (0x2aa6d87c)));
    EXPECT_FALSE (editortest::pixelIs (translucent, 1, 1, juce::Colour (0x2ca6d87c)));
    // An opaque pixel gets no tolerance: a blue channel one step off must fail.
    EXPECT_FALSE (editortest::pixelIs (editortest::renderComponent (parent), 5, 5, juce::Colour (0xff204061)));
    // x = 4 is one past the last column of a 4-pixel-wide image, so the lookup must report a
    // mismatch rather than read outside the image.
    EXPECT_FALSE (editortest::pixelIs (translucent, 4, 0, juce::Colour (0x29a6d87c))) << "outside the image";
}

TEST (EditorBench, TimersRunByHandOrFromTheMessageLoop)
{
    Ticker ticker;
    // The timer was never started, yet its callback runs exactly once when fired by hand.
    editortest::fireTimer (ticker);
    EXPECT_EQ (ticker.ticks, 1);

    ticker.startTimer (5);
    // At a 5 ms interval the loop should reach three ticks well before runMessageLoopUntil gives
    // up and returns false.
    EXPECT_TRUE (editortest::runMessageLoopUntil ([&] { return ticker.ticks >= 3; }));
    ticker.stopTimer();

    // Posted messages arrive, and so do those they post in turn (a click ending a modal dialog
    // posts the dialog's answer).
    bool ran = false, ranInTurn = false;
    juce::MessageManager::callAsync (
        [&]
        {
            ran = true;
            juce::MessageManager::callAsync ([&] { ranInTurn = true; });
        });
    // A single call must deliver both the first message and the one it posts while running.
    editortest::deliverPostedMessages();
    EXPECT_TRUE (ran);
    EXPECT_TRUE (ranInTurn);
}

TEST (EditorBench, MouseEventsReachAComponentOffTheDesktop)
{
    MouseRecorder c;
    c.setSize (100, 50);
    // The handlers are called directly, so no desktop peer or mouse source is needed to test them.
    c.mouseDown (editortest::mouseEventAt (c, { 12.0f, 7.0f }));
    c.mouseDrag (
        editortest::mouseEventAt (c, { 30.0f, 9.0f }, juce::ModifierKeys::shiftModifier, 1, true, { 12.0f, 7.0f }));
    c.mouseUp (editortest::mouseEventAt (c, { 31.0f, 9.0f }, {}, 2, true, { 12.0f, 7.0f }));
    EXPECT_EQ (c.events, "down 12, 7 from 12, 7 x1; drag 30, 9 from 12, 7 x1 shift; up 31, 9 from 12, 7 x2; ");
}
