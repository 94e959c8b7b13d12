#include "VoiceMeter.h"

#include "ui/look/BrimColours.h"

VoiceMeter::VoiceMeter (BrimvatAudioProcessor& p)
    : processor (p)
{
    setInterceptsMouseClicks (false, false);
    startTimer (33);
}

VoiceMeter::~VoiceMeter() { stopTimer(); }

void VoiceMeter::paint (juce::Graphics& g) { g.fillAll (Lcd::bg); }
