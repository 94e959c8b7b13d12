#include "HoverTooltipWindow.h"

HoverTooltipWindow::HoverTooltipWindow (juce::Component* parent, int delayMs)
    : juce::TooltipWindow (parent, delayMs)
{
}

juce::String HoverTooltipWindow::getTipFor (juce::Component& c)
{
    return pointerMoved ? juce::TooltipWindow::getTipFor (c) : juce::String();
}

void HoverTooltipWindow::mouseEnter (const juce::MouseEvent& e)
{
    // As JUCE's own: the pointer over the tip hides it.
    if (e.eventComponent == this)
        hideTip();
    notePointer (e);
}

void HoverTooltipWindow::mouseMove (const juce::MouseEvent& e)
{
    juce::TooltipWindow::mouseMove (e);
    notePointer (e);
}

void HoverTooltipWindow::notePointer (const juce::MouseEvent& e)
{
    // Every window's pointer events reach it (it listens to the whole desktop): only this
    // window's count. JUCE repeats the pointer where it is when the window changes; only a
    // pointer somewhere else has moved.
    if (pointerMoved || e.eventComponent == nullptr || e.eventComponent->getPeer() != getPeer())
        return;

    const auto at = e.getScreenPosition();
    if (! firstSeenAt.has_value())
        firstSeenAt = at;
    else if (at != *firstSeenAt)
        pointerMoved = true;
}
