/*
 * Runs onPress as soon as the base class has handled the press, before any onClick on release.
 */
#include "MomentaryButton.h"

MomentaryButton::MomentaryButton (const juce::String& name)
    : juce::TextButton (name)
{
}

MomentaryButton::~MomentaryButton() = default;

void MomentaryButton::mouseDown (const juce::MouseEvent& e)
{
    juce::Button::mouseDown (e);

    if (onPress)
        onPress();
}
