#include "SignalPathComponent.h"

#include "ui/look/BrimColours.h"

SignalPathComponent::SignalPathComponent (BrimvatAudioProcessor& p)
    : processor (p)
{
    // name, tap, monitor point, on-parameter, zone, group, block
    nodes = { { "Source", 0, 1, {}, 0, 0, -1 },           { "Shift/Ring", 1, 2, "ringOn", 0, 1, 0 },
              { "Echo", 2, 3, "echoOn", 0, 1, 1 },        { "Reverb", 3, 4, "reverbOn", 0, 1, 2 },
              { "Filter", 4, 5, "filterOn", 0, 1, 3 },    { "Resonator", 5, 6, "resonatorOn", 0, 1, 4 },
              { "Limiter", 6, 7, {}, 0, 0, -1 },          { "Buffer", -1, 7, {}, 1, 0, -1 },
              { "Voices", 7, 0, {}, 2, 0, -1 },           { "Bounce", 8, 0, "bounceOn", 2, 2, 0 },
              { "ASR", 9, 0, "asrOn", 2, 2, 1 },          { "Output", 11, 0, {}, 2, 0, -1 },
              { "Stutter", 10, 0, "stutterOn", 2, 0, -1 } };
    startTimer (33);
}

SignalPathComponent::~SignalPathComponent() { stopTimer(); }

void SignalPathComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown() || getWidth() <= 0)
        return;
    const auto index =
        juce::jlimit (0, (int) nodes.size() - 1, (int) (e.position.x * (float) nodes.size() / (float) getWidth()));
    if (onListen)
        onListen (nodes[(size_t) index].monitorPoint);
}

void SignalPathComponent::paint (juce::Graphics& g) { g.fillAll (BrimColours::display); }
