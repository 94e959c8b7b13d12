#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The "MON" pill that picks the point of the chain the user listens to. It does not toggle
    itself: the owner sets its toggle state, handles onClick and sets the tooltip. While on it
    glows in the accent colour and, with animations on, pulses once a second on its own 33 ms
    timer, which stops at the first tick after the button has gone off. */
class ListenButton : public juce::Button, private juce::Timer
{
public:
    ListenButton();
    ~ListenButton() override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void timerCallback() override;

    float pulsePhase = 0.0f; // 0..1, one pulse per 30 ticks

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListenButton)
};
