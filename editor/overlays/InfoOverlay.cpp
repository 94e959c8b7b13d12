#include "InfoOverlay.h"

InfoOverlay::InfoOverlay (BrimvatAudioProcessor& p)
    : processor (p)
{
    setWantsKeyboardFocus (true);
    setVisible (false);
}

InfoOverlay::~InfoOverlay() { stopTimer(); }

void InfoOverlay::mouseDown (const juce::MouseEvent&) { close(); }

void InfoOverlay::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0x99000000)); }

bool InfoOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress (juce::KeyPress::escapeKey))
        return false;
    close();
    return true;
}

void InfoOverlay::close()
{
    stopTimer();
    setVisible (false);
}

void InfoOverlay::timerCallback() { time += 1.0f / 30.0f; }

std::map<juce::String, juce::TextLayout>& infoTextCache()
{
    static std::map<juce::String, juce::TextLayout> cache;
    return cache;
}
