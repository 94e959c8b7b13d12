#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "SignalPathPainter.h"
#include "SignalPathState.h"
#include "processor/BrimvatAudioProcessor.h"
#include "ui/DialogPresenter.h"

#include <atomic>
#include <functional>
#include <vector>

/** The block diagram of the whole audio path: thirteen tiles left to right (source, the five
    generation blocks in their order, limiter, capture buffer, voices, the two output blocks in
    their order, stutter, output) joined by arrows, each with a mini scope and a level read-out
    of its tap, the buffer tile with the seconds recorded. A click asks the owner to listen at a
    tile's monitor point, a drag re-orders a block within its chain, a right-click offers
    "Reset block order". A 33 ms timer polls the processor and drives the flow animation.
    Message thread only; it reads the processor through its atomics and display accessors.

    The component wires three parts together: what it shows (SignalPathState, read from the
    processor on each tick and written by the mouse), what a tick repaints
    (SignalPathRepaintPlan) and how it is drawn (SignalPathPainter). */
class SignalPathComponent : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    /** One tile of the diagram. */
    using Node = SignalPathState::Node;

    /** Fills the thirteen nodes, builds the display order from the processor's order codes and
        starts the timer. */
    explicit SignalPathComponent (BrimvatAudioProcessor& processor);
    ~SignalPathComponent() override;

    /** Called with a tile's monitor point when the tile is clicked. */
    std::function<void (int)> onListen;

    /** Where the right-click's "Reset block order" menu is shown: the owner's presenter, set
        once. Without one the view offers no menu. */
    DialogPresenter* dialogs = nullptr;

    /** Decodes the requested order codes (an invalid code shows the identity order), rebuilds
        the left-to-right sequence of tiles and lays them out again. */
    void rebuildDisplayOrder();

    const std::vector<Node>& getNodes() const noexcept { return state.nodes; }
    /** Node indices from left to right. */
    const std::vector<int>& getDisplayOrder() const noexcept { return state.displayOrder; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    friend struct SignalPathComponentTestAccess;

    /** The tick: reads the processor into the state and repaints what the plan says moved. */
    void timerCallback() override;

    void dropDraggedBlock (const Node& dragged);
    void showResetMenu();
    /** What the reset menu does with its result; the component may be gone by then. */
    static void resetMenuFinished (juce::Component::SafePointer<SignalPathComponent> view, int result);

    BrimvatAudioProcessor& processor;
    SignalPathState state;
    SignalPathPainter painter;

    const std::atomic<float>* monitorPointValue = nullptr;
    const std::atomic<float>* monitorSoloValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignalPathComponent)
};
