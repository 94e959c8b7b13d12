#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The round lamp that switches a block on and off: a 14-pixel green lamp in a dark socket,
    lit with a halo that fills the smaller side of the button when on. No text. The owner binds
    it with a ToggleBinding and sets its tooltip. */
class PowerButton : public juce::ToggleButton
{
public:
    PowerButton();
    ~PowerButton() override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerButton)
};
