#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The editor's tooltip window: JUCE's, showing tips only once the pointer has moved in the
    window it serves. A window that opens under a resting pointer (the Standalone centred on the
    screen at its first start) showed the tip of the knob that happened to lie there at once,
    over its neighbours, and kept it until the pointer moved. Message thread only. */
class HoverTooltipWindow final : public juce::TooltipWindow
{
public:
    HoverTooltipWindow (juce::Component* parent, int delayMs);

    juce::String getTipFor (juce::Component&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;

private:
    void notePointer (const juce::MouseEvent&);

    std::optional<juce::Point<int>> firstSeenAt; // where the pointer was first seen in the window
    bool pointerMoved = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverTooltipWindow)
};
