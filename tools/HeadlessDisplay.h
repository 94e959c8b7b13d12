#pragma once

// A bare X server (a plain Xvfb, no window manager) that looks to JUCE like a desktop's, for the
// editor tests and benchmarks: the atoms a window manager makes when it starts. JUCE looks them
// up only if they exist when it opens the display; with them its windows carry what they carry
// on a desktop (their protocols, type and state) and it asks what it asks there (whether a
// window is minimised, a round trip each time), without them it leaves all that out (the view
// host's runs on a bare server: tests/host/EditorWindowTests.cpp). Call this before JUCE opens
// the display (before the first juce::ScopedJuceInitialiser_GUI): it makes the atoms on a
// connection of its own that stays open for the life of the process, so the server keeps them.

#include <dlfcn.h>

namespace headlessdisplay
{
/** Atoms a window manager makes when it starts on a display, JUCE's unchecked ones among them. */
inline constexpr const char* windowManagerAtoms[] = { "WM_PROTOCOLS",
                                                      "WM_TAKE_FOCUS",
                                                      "WM_DELETE_WINDOW",
                                                      "WM_CHANGE_STATE",
                                                      "WM_STATE",
                                                      "_NET_WM_PING",
                                                      "_NET_WM_STATE",
                                                      "_NET_WM_STATE_HIDDEN",
                                                      "_NET_WM_STATE_FULLSCREEN",
                                                      "_NET_WM_WINDOW_TYPE",
                                                      "_NET_WM_WINDOW_TYPE_NORMAL",
                                                      "_NET_WM_WINDOW_TYPE_COMBO",
                                                      "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                                                      "_NET_WM_ALLOWED_ACTIONS",
                                                      "_NET_WM_MOVERESIZE",
                                                      "_NET_FRAME_EXTENTS",
                                                      "_NET_WORKAREA",
                                                      "_MOTIF_WM_HINTS",
                                                      "KWM_WIN_DECORATION",
                                                      "_WIN_HINTS" };

inline void makeWindowStateAtoms()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    // libX11 is loaded the way JUCE loads it: at run time.
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (x11 == nullptr)
        return;
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return;
    // Never closed (the atoms live while it is open); held here so that it stays reachable.
    static void* display = nullptr;
    display = openDisplay (nullptr);
    if (display != nullptr)
        for (const char* name : windowManagerAtoms)
            internAtom (display, name, 0);
}
} // namespace headlessdisplay
