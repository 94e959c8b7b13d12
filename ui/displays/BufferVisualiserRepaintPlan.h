#pragma once

#include "BufferVisualiserState.h"

#include <optional>
#include <vector>

/** The areas one tick of the capture buffer view repaints, in the order it repaints them. Kept
    by the view from tick to tick so that a tick allocates nothing. */
struct BufferVisualiserRepaints
{
    std::vector<juce::Rectangle<int>> areas; // the strips, then the labels they cut
    juce::RectangleList<int> strips;         // the strips so far, within the view
    std::vector<juce::Range<int>> poolRuns;  // runs of peak columns whose peak or fill changed

    void clear()
    {
        areas.clear();
        strips.clear();
        poolRuns.clear();
    }
};

/** Which strips of the capture buffer view a tick repaints, from the state after the tick and
    what the tick replaced: only what moved, in narrow full-height strips around it. Pure
    functions of their arguments; view is the view's local bounds. */
namespace BufferVisualiserRepaintPlan
{
/** The pool's columns whose peak or fill changed, in runs (one pixel more on each side: the
    outline of the next column depends on this one). */
void addPool (BufferVisualiserRepaints&, const BufferVisualiserState&, int oldFilled, juce::Rectangle<int> view);
/** The write head and the reach's edge with its label, where they were and where they are. */
void addHeads (BufferVisualiserRepaints&, const BufferVisualiserState&, const BufferVisualiserState::Tick&,
               juce::Rectangle<int> view);
/** Every start mark, as it fades, where the last picture showed it (before the old ones go). */
void addStartMarks (BufferVisualiserRepaints&, const BufferVisualiserState&, juce::Rectangle<int> view);
/** Loop windows, and read heads with their trails and rings, where they were and where they are. */
void addVoices (BufferVisualiserRepaints&, const BufferVisualiserState&, const BufferVisualiserState::Tick&,
                juce::Rectangle<int> view);
/** The labels the strips reach but do not hold whole, repainted whole: the time axis's and the
    imported file's name (wavNameArea, when one is shown). */
void addCutLabels (BufferVisualiserRepaints&, juce::Rectangle<int> view,
                   std::optional<juce::Rectangle<float>> wavNameArea);

/** Where the time axis's label of that second stands. */
juce::Rectangle<float> timeLabelArea (int seconds, int innerW, int innerH);
} // namespace BufferVisualiserRepaintPlan
