#include "DeviceClip.h"

namespace
{
/** The software renderer keeps its state in a protected stack; a pointer to that member, formed
    through a derived class, reaches the current state without copying the renderer. Its clip
    is held in target pixels. */
struct SoftwareRendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static juce::RenderingHelpers::SoftwareRendererSavedState* of (juce::Graphics& g)
    {
        // Graphics saves a state only when the first change after saveState() comes: moving
        // the origin by nothing makes a pending save happen, so that the change below is
        // undone by the matching restoreState() and no other.
        g.setOrigin ({});

        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        jassert (renderer != nullptr); // only for the contexts deviceTransformOf knows
        if (renderer == nullptr)
            return nullptr;
        return (renderer->*(&SoftwareRendererState::stack)).operator->();
    }
};
} // namespace

namespace deviceclip
{
bool reduceTo (juce::Graphics& g, const juce::RectangleList<int>& pixels)
{
    auto* state = SoftwareRendererState::of (g);
    if (state == nullptr || state->clip == nullptr)
        return false;

    state->cloneClipIfMultiplyReferenced();
    state->clip = state->clip->clipToRectangleList (pixels);
    return state->clip != nullptr;
}

bool intersects (juce::Graphics& g, juce::Rectangle<int> pixels)
{
    auto* state = SoftwareRendererState::of (g);
    return state != nullptr && state->clip != nullptr && state->clip->clipRegionIntersects (pixels);
}
} // namespace deviceclip
