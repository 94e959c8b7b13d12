#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"

#include <functional>
#include <vector>

/** Placeholder of the signal path view with its public interface; the live display replaces it. */
class SignalPathComponent : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    struct Node
    {
        juce::String name;
        int tap = -1;
        int monitorPoint = 0;
        juce::String onParamId;
        int zone = 0;
        int group = 0;
        int blockIndex = -1;
    };

    explicit SignalPathComponent (BrimvatAudioProcessor& processor);
    ~SignalPathComponent() override;

    std::function<void (int)> onListen;

    void rebuildDisplayOrder() {}

    const std::vector<Node>& getNodes() const noexcept { return nodes; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override {}

    BrimvatAudioProcessor& processor;
    std::vector<Node> nodes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignalPathComponent)
};
