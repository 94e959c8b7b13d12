#pragma once

// Desktop windows on a bare X server (a plain Xvfb, no window manager), for the editor tests and
// benchmarks. JUCE 8.0.6 looks up the window manager's atoms only if they exist when it opens
// the display, and then uses some of them unchecked on every new window (its state, its
// protocols): with no window manager to have made them, the first desktop window (an alert
// window, a popup menu, any window) ends the process with an X error (BadAtom). Call this
// before JUCE opens the display (before the first juce::ScopedJuceInitialiser_GUI): it makes
// the atoms on a connection of its own that stays open for the life of the process, so the
// server keeps them.

#include <dlfcn.h>

namespace headlessdisplay
{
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
        for (const char* name : { "WM_PROTOCOLS",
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
                                  "_WIN_HINTS" })
            internAtom (display, name, 0);
}
} // namespace headlessdisplay
