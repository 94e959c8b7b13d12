#pragma once

#include <juce_graphics/juce_graphics.h>

#include <typeinfo>

/** JUCE's software renderer keeps its transform and clip in a protected state stack; a pointer
    to that member, formed through a derived class, reaches the current state without copying
    the renderer. Its clip is held in the target's pixels. */
struct SoftwareRendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    using ListRegion = juce::RenderingHelpers::ClipRegions::RectangleListRegion<State>;

    static State& of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        return *(renderer.*(&SoftwareRendererState::stack)).operator->();
    }

    /** The context as the software renderer, one derived from it included; null for any other. */
    static juce::LowLevelGraphicsSoftwareRenderer* rendererOf (const juce::Graphics& g)
    {
        return dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    }

    /** The renderer itself only: one derived from it may watch what is drawn on it. */
    static juce::LowLevelGraphicsSoftwareRenderer* exactly (const juce::Graphics& g)
    {
        auto& context = g.getInternalContext();
        if (typeid (context) != typeid (juce::LowLevelGraphicsSoftwareRenderer))
            return nullptr;
        return static_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);
    }
};
