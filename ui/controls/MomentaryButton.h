#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A text button that reports the moment it is pressed through onPress, besides the usual
    onClick on release over the button. Keyboard activation runs only onClick. Drawn by the
    look and feel like every text button. */
class MomentaryButton : public juce::TextButton
{
public:
    explicit MomentaryButton (const juce::String& name);
    ~MomentaryButton() override;

    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onPress;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MomentaryButton)
};
