#include "ArpOverlay.h"

ArpOverlay::ArpOverlay (BrimvatAudioProcessor& p)
    : processor (p)
{
    setWantsKeyboardFocus (true);
    setVisible (false);
}

ArpOverlay::~ArpOverlay() { stopTimer(); }

void ArpOverlay::mouseDown (const juce::MouseEvent&) { close(); }

void ArpOverlay::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0x99000000)); }

bool ArpOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress (juce::KeyPress::escapeKey))
        return false;
    close();
    return true;
}

void ArpOverlay::close()
{
    stopTimer();
    setVisible (false);
}
