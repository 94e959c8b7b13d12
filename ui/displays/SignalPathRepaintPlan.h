#pragma once

#include "SignalPathState.h"

/** Which part of the signal path view a tick repaints, from the state after the tick and what
    the tick changed (the values it replaced): only the tiles' parts that moved. Pure functions
    of their arguments, message thread or not. */
namespace SignalPathRepaintPlan
{
/** The area the tick repaints within the view's bounds: all of them when the tick changed
    the whole view, otherwise one rectangle around each scope, level bar and read-out that
    moved, the comet strips and arrow gaps where the flow runs or ran, and the buffer tile when
    its seconds moved; empty when nothing moved.

    One rectangle around everything: the software renderer pays for every rectangle of a
    fragmented clip again in each rounded shape, path and image it draws, and so does
    everything else the window paints in the same pass. Each changed area on its own (sparing
    the read-outs whose text stayed) cost the open editor more, not less. */
juce::Rectangle<int> areaOf (const SignalPathState& state, const SignalPathTick& tick, juce::Rectangle<int> view);
} // namespace SignalPathRepaintPlan
