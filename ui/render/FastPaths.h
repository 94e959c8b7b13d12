#pragma once

#include <atomic>

// Whether this build may reach into JUCE's software renderer (its protected state stack, its
// clip regions, its edge tables), which only the JUCE version the build checks for was tested
// with. CMake sets it from BRIMVATTER_RENDERER_FAST_PATHS (cmake/RendererFastPaths.cmake); at 0
// nothing reaches the renderer and the switch below stays off. Without CMake's definition it is
// 1, and SoftwareRendererState.h checks JUCE's version itself.
#ifndef BRIMVATTER_RENDERER_INTERNALS
#define BRIMVATTER_RENDERER_INTERNALS 1
#endif

/** The one switch for every path that only JUCE's software renderer allows: reading its
    transform and clip, reducing its clip to target pixels, copying rows into its target, filling
    its edge tables, and with those the kept images laid on its pixels, the rectangle fills and
    the trace rasterised on them. Every such path starts from SoftwareRendererState's rendererOf
    or exactly, the only readers of the switch; with it off they answer that no context is the
    renderer, and every view draws through plain juce::Graphics calls, as it does on CoreGraphics
    or Direct2D, where the software renderer is not used. On unless a test turns it off or the
    build leaves the fast paths out.

    One for the process, unlike a theme: no editor and no user choice turns it off, only the build
    and a test that paints a whole editor as on another renderer (every editor of the process
    then draws that way, as on such a platform). Every path reaches it from a juce::Graphics
    alone, where no editor is at hand. */
namespace fastpaths
{
/** Atomic because a test turns it off on one thread while views may paint on another. */
inline std::atomic<bool> wanted { true };

inline bool on() noexcept
{
#if BRIMVATTER_RENDERER_INTERNALS
    return wanted.load (std::memory_order_relaxed);
#else
    return false;
#endif
}

/** Turns the fast paths off while it lives, then puts back what was there. */
class ScopedOff
{
public:
    ScopedOff() noexcept
        : previous (wanted.exchange (false))
    {
    }
    ~ScopedOff() { wanted.store (previous); }

    ScopedOff (const ScopedOff&) = delete;
    ScopedOff& operator= (const ScopedOff&) = delete;

private:
    bool previous;
};
} // namespace fastpaths
