#pragma once

#include "FastPaths.h"

#include <juce_graphics/juce_graphics.h>

#include <typeinfo>

#if BRIMVATTER_RENDERER_INTERNALS

// The renderer's state stack, clip region types and edge-table behaviour are JUCE's
// internals: they change between versions without notice. CMake stops on another version first
// (cmake/RendererFastPaths.cmake, which names the same one); this holds for any other build.
#if JUCE_MAJOR_VERSION != 8 || JUCE_MINOR_VERSION != 0 || JUCE_BUILDNUMBER != 6
#error \
    "ui/render reaches into JUCE's software renderer and was checked against JUCE 8.0.6 only: build with JUCE 8.0.6, or configure with -DBRIMVATTER_RENDERER_FAST_PATHS=OFF (BRIMVATTER_RENDERER_INTERNALS=0), which draws every view through plain juce::Graphics calls"
#endif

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

    /** The context as the software renderer, one derived from it included; null for any other,
        and for every context while the fast paths are off. */
    static juce::LowLevelGraphicsSoftwareRenderer* rendererOf (const juce::Graphics& g)
    {
        if (! fastpaths::on())
            return nullptr;
        return dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    }

    /** The renderer itself only: one derived from it may watch what is drawn on it. Null while
        the fast paths are off. */
    static juce::LowLevelGraphicsSoftwareRenderer* exactly (const juce::Graphics& g)
    {
        if (! fastpaths::on())
            return nullptr;
        auto& context = g.getInternalContext();
        if (typeid (context) != typeid (juce::LowLevelGraphicsSoftwareRenderer))
            return nullptr;
        return static_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);
    }
};

#else

/** A build that does not reach the renderer's internals: no context is the renderer, so every
    caller takes its plain path, and of() is never reached. */
struct SoftwareRendererState
{
    struct State
    {
        void fillEdgeTable (const juce::EdgeTable&, float, int) noexcept { jassertfalse; }
    };

    static State& of (juce::LowLevelGraphicsSoftwareRenderer&) noexcept
    {
        jassertfalse;
        static State none;
        return none;
    }

    static juce::LowLevelGraphicsSoftwareRenderer* rendererOf (const juce::Graphics&) noexcept { return nullptr; }
    static juce::LowLevelGraphicsSoftwareRenderer* exactly (const juce::Graphics&) noexcept { return nullptr; }
};

#endif
