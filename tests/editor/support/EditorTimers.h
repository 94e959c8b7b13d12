#pragma once

// The timers of an open editor and its views, reached by type (each view keeps its juce::Timer
// as a private base), so that a test or a benchmark can run their ticks by hand, without a
// clock, as the message loop would run them.

#include "editor/BrimvatAudioProcessorEditor.h"
#include "editor/overlays/ArpOverlay.h"
#include "editor/overlays/InfoOverlay.h"
#include "ui/controls/ListenButton.h"
#include "ui/controls/SectionPanel.h"
#include "ui/displays/ArpStepGrid.h"
#include "ui/displays/BufferVisualiserComponent.h"
#include "ui/displays/ModalResonatorDisplay.h"
#include "ui/displays/PitchKeyboard.h"
#include "ui/displays/SignalPathComponent.h"
#include "ui/displays/VoiceMeter.h"
#include "ui/displays/XYScopeComponent.h"

#include <functional>
#include <memory>
#include <vector>

namespace editortest
{
/** The timer of a component of ours, private bases included, or null: the one list of the
    views that keep a timer, which the golden pictures, the rest tests and benchmarks step. The
    tooltip window is left alone: it follows the real mouse. */
inline juce::Timer* timerOfComponent (juce::Component& c)
{
    if (dynamic_cast<juce::TooltipWindow*> (&c) != nullptr)
        return nullptr;
    if (auto* t = dynamic_cast<juce::Timer*> (&c))
        return t;

    // C-style casts reach the private juce::Timer bases.
    if (auto* x = dynamic_cast<BrimvatAudioProcessorEditor*> (&c))
        return &(juce::Timer&) *x;
    if (auto* x = dynamic_cast<SignalPathComponent*> (&c))
        return &(juce::Timer&) *x;
    if (auto* x = dynamic_cast<BufferVisualiserComponent*> (&c))
        return &(juce::Timer&) *x;
    if (auto* x = dynamic_cast<XYScopeComponent*> (&c))
        return &(juce::Timer&) *x;
    if (auto* x = dynamic_cast<VoiceMeter*> (&c))
        return &(juce::Timer&) *x;
    if (auto* x = dynamic_cast<ModalResonatorDisplay*> (&c))
        return &(juce::Timer&) *x;
    if (auto* x = dynamic_cast<PitchKeyboard*> (&c))
        return &(juce::Timer&) *x;
    if (auto* x = dynamic_cast<SectionPanel*> (&c))
        return &(juce::Timer&) *x;
    if (auto* x = dynamic_cast<ListenButton*> (&c))
        return &(juce::Timer&) *x;
    if (auto* x = dynamic_cast<InfoOverlay*> (&c))
        return &(juce::Timer&) *x;
    if (auto* x = dynamic_cast<ArpOverlay*> (&c))
        return &(juce::Timer&) *x;
    if (auto* x = dynamic_cast<ArpStepGrid*> (&c))
        return &(juce::Timer&) *x;
    return nullptr;
}

/** Every timer of root and the components below it whose type keeps one, running or not. */
inline std::vector<juce::Timer*> timersBelow (juce::Component& root)
{
    std::vector<juce::Timer*> timers;
    const std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* timer = timerOfComponent (c))
            timers.push_back (timer);
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (root);
    return timers;
}

/** The timers of root and its views run by hand, 33 ms per step, as the message loop runs them:
    each running timer whose interval falls due at a step is called, in the order of timersBelow.
    The capture views below root age their start marks by a clock of these steps, not the
    wall clock, so that what a step does never depends on the machine's speed. */
class TimerSteps
{
public:
    static constexpr int stepMs = 33;

    explicit TimerSteps (juce::Component& root)
        : timers (timersBelow (root))
    {
        const std::function<void (juce::Component&)> useClock = [&] (juce::Component& c)
        {
            if (auto* view = dynamic_cast<BufferVisualiserComponent*> (&c))
                view->clock = [ms = ms] { return *ms; };
            for (auto* child : c.getChildren())
                useClock (*child);
        };
        useClock (root);
    }

    void step()
    {
        *ms += stepMs;
        for (auto* timer : timers)
        {
            if (! timer->isTimerRunning())
                continue;
            const int every = juce::jmax (1, juce::roundToInt ((double) timer->getTimerInterval() / stepMs));
            if (steps % every == 0)
                timer->timerCallback();
        }
        ++steps;
    }

private:
    std::vector<juce::Timer*> timers;
    std::shared_ptr<double> ms = std::make_shared<double> (1.0e6);
    int steps = 0;
};
} // namespace editortest
