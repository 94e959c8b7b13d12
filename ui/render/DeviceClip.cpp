#include "DeviceClip.h"

#include "SoftwareRendererState.h"

#if BRIMVATTER_RENDERER_INTERNALS
namespace
{
/** The current state of the software renderer behind g. */
juce::RenderingHelpers::SoftwareRendererSavedState* stateOf (juce::Graphics& g)
{
    // Graphics saves a state only when the first change after saveState() comes: moving the
    // origin by nothing makes a pending save happen, so that the change below is undone by the
    // matching restoreState() and no other.
    g.setOrigin ({});

    auto* renderer = SoftwareRendererState::rendererOf (g);
    jassert (renderer != nullptr); // only for the contexts deviceTransformOf knows
    return renderer != nullptr ? &SoftwareRendererState::of (*renderer) : nullptr;
}
} // namespace

namespace deviceclip
{
bool reduceTo (juce::Graphics& g, const juce::RectangleList<int>& pixels)
{
    auto* state = stateOf (g);
    if (state == nullptr || state->clip == nullptr)
        return false;

    state->cloneClipIfMultiplyReferenced();
    state->clip = state->clip->clipToRectangleList (pixels);
    return state->clip != nullptr;
}

bool intersects (juce::Graphics& g, juce::Rectangle<int> pixels)
{
    auto* state = stateOf (g);
    return state != nullptr && state->clip != nullptr && state->clip->clipRegionIntersects (pixels);
}
} // namespace deviceclip
#else
namespace deviceclip
{
// Never called: no context is the renderer here, so no caller knows its device transform.
bool reduceTo (juce::Graphics&, const juce::RectangleList<int>&)
{
    jassertfalse;
    return false;
}

bool intersects (juce::Graphics&, juce::Rectangle<int>)
{
    jassertfalse;
    return false;
}
} // namespace deviceclip
#endif
