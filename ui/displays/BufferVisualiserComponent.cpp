/*
 * Polls the processor every 33 ms through the state's read. When a tick reports a whole-view
 * change, it repaints everything. Otherwise it asks the repaint plan for the strips that moved and
 * repaints only those. paint hands the palette, size, state and flags to the painter.
 */
#include "BufferVisualiserComponent.h"

#include "processor/ParameterIds.h"

#include <optional>

namespace
{
constexpr int tickMs = 33;
} // namespace

BufferVisualiserComponent::BufferVisualiserComponent (BrimvatAudioProcessor& p)
    : processor (p)
{
    readReach = processor.apvts.getRawParameterValue (ParamId::readReach);
    // Reserved so that adding start marks on a tick does not usually reallocate.
    state.startMarks.reserve (BufferVisualiserState::maxStartMarks + 16);
    // Clicks and drags pass through to the components beneath.
    setInterceptsMouseClicks (false, false);
    startTimer (tickMs);
}

BufferVisualiserComponent::~BufferVisualiserComponent() { stopTimer(); }

void BufferVisualiserComponent::timerCallback()
{
    const auto tick = state.read (processor, readReach, thumbnail, getWidth());
    if (tick.wholeView)
    {
        painter.pool.noteChangedWhole ((int) state.peaks.size());
        repaint();
        return;
    }

    repaintChanges (tick);
}

void BufferVisualiserComponent::repaintChanges (const BufferVisualiserState::Tick& tick)
{
    namespace plan = BufferVisualiserRepaintPlan;
    const auto view = getLocalBounds();
    repaints.clear();

    plan::addPool (repaints, state, tick.oldFilled, view);
    // The pool is told which runs changed before the heads and marks are planned.
    painter.pool.noteChanged ((int) state.peaks.size(), repaints.poolRuns);
    plan::addHeads (repaints, state, tick, view);

    if (state.captureLength > 0)
    {
        const double now = clock();
        state.addStartMarks (tick.oldVoices, now);
        plan::addStartMarks (repaints, state, view);
        // Planned before old marks are dropped, so marks expiring on this tick are still in the
        // state the plan reads.
        state.dropOldStartMarks (now);
        plan::addVoices (repaints, state, tick, view);
    }

    // Only a non-empty name has an area, and its size is clamped at zero for tiny views.
    const auto wavNameArea = wavName.isNotEmpty() ? std::optional (painter.layers.wavNameArea (
                                 wavName, juce::jmax (getWidth() - 2, 0), juce::jmax (getHeight() - 2, 0)))
                                                  : std::nullopt;
    plan::addCutLabels (repaints, view, wavNameArea);

    for (const auto& area : repaints.areas)
        repaint (area);
}

void BufferVisualiserComponent::paint (juce::Graphics& g)
{
    painter.paint (g, { BrimPalette::of (*this), getWidth(), getHeight(), state, thumbnail, wavName, showWav, showPool,
                        dragHighlight, clock });
}
