#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "BufferVisualiserPainter.h"
#include "BufferVisualiserRepaintPlan.h"
#include "BufferVisualiserState.h"
#include "processor/BrimvatAudioProcessor.h"

#include <functional>
#include <vector>

/** The live view of the 20-second capture buffer: time axis, the recorded waveform (the pool),
    write head, read reach, the voices' read heads with trails, loop windows and start marks,
    the imported file's overview and name, and the drop hint. Polls the processor every 33 ms
    on the message thread and repaints only the strips that changed. Takes no mouse clicks.
    Message thread only.

    The component wires three parts together: what it shows (BufferVisualiserState, read from
    the processor on each tick), what a tick repaints (BufferVisualiserRepaintPlan) and how it
    is drawn (BufferVisualiserPainter). */
class BufferVisualiserComponent : public juce::Component, private juce::Timer
{
public:
    /** Where and when a voice began reading. */
    using StartMark = BufferVisualiserState::StartMark;

    explicit BufferVisualiserComponent (BrimvatAudioProcessor&);
    ~BufferVisualiserComponent() override;

    void paint (juce::Graphics&) override;

    BrimvatAudioProcessor& processor;

    // Written by the owner, which repaints the whole view after changing any of them.
    juce::AudioThumbnail* thumbnail = nullptr; // the processor's thumbnail, set once
    juce::String wavName;                      // shown after "WAV "
    bool showWav = true;                       // draw the imported file's overview
    bool showPool = true;                      // draw the recorded waveform (heads and marks stay)
    bool dragHighlight = false;                // a file is being dragged over the editor

    // The milliseconds that age the start marks: the high-resolution counter, or a clock a test
    // steps by hand. Read by the tick and by paint.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    // What the last tick saw (read-only for the owner).
    const std::vector<StartMark>& getStartMarks() const noexcept { return state.startMarks; }
    int getFilledColumns() const noexcept { return state.filledColumns; }
    /** The recording's peak per inner column (0 past the filled ones). */
    const std::vector<float>& getPeaks() const noexcept { return state.peaks; }
    float getReachFraction() const noexcept { return state.reachFraction; }

private:
    // The tick: it copies what the processor shows, then repaints the strips that changed.
    void timerCallback() override;
    /** Repaints what the plan says the tick moved. */
    void repaintChanges (const BufferVisualiserState::Tick&);

    BufferVisualiserState state;
    BufferVisualiserRepaints repaints; // the current tick's, kept for their storage
    BufferVisualiserPainter painter;
    const std::atomic<float>* readReach = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferVisualiserComponent)
};
