#include "SimplePage.h"

#include "ui/look/BrimColours.h"

SimplePage::SimplePage (BrimvatAudioProcessor& p, juce::ComboBox&, juce::ComboBox&, juce::ComboBox&)
    : processor (p)
{
    setOpaque (true);
}

SimplePage::~SimplePage() = default;

void SimplePage::paint (juce::Graphics& g) { g.fillAll (BrimColours::background); }
