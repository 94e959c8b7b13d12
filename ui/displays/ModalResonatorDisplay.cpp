#include "ModalResonatorDisplay.h"

#include "ui/look/BrimColours.h"

ModalResonatorDisplay::ModalResonatorDisplay (BrimvatAudioProcessor& p)
    : processor (p)
{
    setInterceptsMouseClicks (false, false);
    startTimer (33);
}

ModalResonatorDisplay::~ModalResonatorDisplay() { stopTimer(); }

void ModalResonatorDisplay::paint (juce::Graphics& g) { g.fillAll (Lcd::bg); }
