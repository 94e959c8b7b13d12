#include "BufferVisualiserComponent.h"

#include "ui/look/BrimColours.h"

BufferVisualiserComponent::BufferVisualiserComponent (BrimvatAudioProcessor& p)
    : processor (p)
{
    setInterceptsMouseClicks (false, false);
    startTimer (33);
}

BufferVisualiserComponent::~BufferVisualiserComponent() { stopTimer(); }

void BufferVisualiserComponent::paint (juce::Graphics& g)
{
    g.fillAll (BrimColours::display);
    if (wavName.isNotEmpty())
    {
        g.setColour (Lcd::text);
        g.drawText ("WAV " + wavName, getLocalBounds().reduced (6), juce::Justification::topRight);
    }
    if (dragHighlight)
    {
        g.setColour (Lcd::amber);
        g.drawRect (getLocalBounds(), 2);
    }
}
