#include "XYScopeComponent.h"

#include "ui/look/BrimColours.h"

XYScopeComponent::XYScopeComponent (BrimvatAudioProcessor& p)
    : processor (p)
{
    setInterceptsMouseClicks (false, false);
}

XYScopeComponent::~XYScopeComponent() { stopTimer(); }

void XYScopeComponent::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

void XYScopeComponent::paint (juce::Graphics& g) { g.fillAll (Lcd::bg); }
