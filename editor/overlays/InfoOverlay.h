#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"

#include <functional>
#include <map>

/** The help overlay laid over the whole editor. For now it only darkens the editor and closes
    on a click or Escape; its pages come later. The editor opens it, resets its animation clock
    and starts its 33 ms timer. Message thread only. */
class InfoOverlay : public juce::Component, private juce::Timer
{
public:
    explicit InfoOverlay (BrimvatAudioProcessor& processor);
    ~InfoOverlay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Stops the timer and hides the overlay. */
    void close();

    /** Called with a block key ("echo", "output", ...) when the user asks to see a block. */
    std::function<void (const juce::String&)> onShowBlock;

    BrimvatAudioProcessor& processor;
    int page = 0;
    float time = 0.0f; // animation clock, one unit per 30 ticks

private:
    friend class BrimvatAudioProcessorEditor; // opens it and starts its timer

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoOverlay)
};

/** The help pages' process-wide cache of laid-out texts; emptied by the editor's destructor. */
std::map<juce::String, juce::TextLayout>& infoTextCache();
