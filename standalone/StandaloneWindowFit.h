#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The geometry of the Standalone's window: how large its editor may be and where the window
    goes on a display, and the limits the window manager is told. Plain functions of sizes, so
    that tests check them without a window. The "frame" is what the window adds around the
    editor: its title bar and borders, and the notice strip when one shows. */
namespace standalonewindow
{
/** Where the window goes (frame included) and the editor size that gives it. */
struct Fit
{
    juce::Rectangle<int> window;
    int editorWidth = 0, editorHeight = 0;
};

/** The part of a display a window may use: displayArea less what the desktop's work area leaves
    out (its panels, docks and the window manager's margins). The desktop announces one work
    area for all its displays together; JUCE's displays ignore it on Linux and report every
    display as usable to its edges. Without a work area, or one that misses the display, the
    whole display. */
juce::Rectangle<int> usableArea (juce::Rectangle<int> displayArea, juce::Rectangle<int> workArea);

/** The desktop's work area in physical pixels, as the window manager announces it for the
    current desktop (X11's _NET_WORKAREA); empty where none is announced (no window manager
    that does, or not on X11). Message thread only. */
juce::Rectangle<int> desktopWorkArea();

/** The window's place and its editor's size inside userArea (a display's area less its panels).
    window is where the window would go with an editor of editorSize. The editor keeps its size
    when the window fits; otherwise it gets the largest size inside editorLimits (its minimum,
    maximum and fixed proportions) whose window fits, keeping the window's centre. The window
    is then moved wholly inside userArea. A display too small even for the editor's smallest
    size gets that size at its top-left corner, so that the title bar and its buttons show. */
Fit fitInside (juce::Rectangle<int> window, juce::Point<int> editorSize,
               const juce::ComponentBoundsConstrainer& editorLimits, juce::Rectangle<int> userArea);

/** What the window manager is told of the window's size (X11's WM_NORMAL_HINTS), frame
    included: its smallest and largest size, the frame as the base size, and the range of
    proportions of the part above the base (the editor's), widened by the rounding of the
    editor's height to whole pixels. Without fixed proportions the range is 0 .. 0. */
struct Hints
{
    juce::Point<int> minimum, maximum, base;
    double minAspect = 0.0, maxAspect = 0.0;
};

Hints hintsFor (juce::Point<int> frame, const juce::ComponentBoundsConstrainer& editorLimits);

/** From now on every size hint JUCE sends the window manager for the window of peer (X11's
    WM_NORMAL_HINTS: JUCE sends only the position and size, anew each time it places the
    window) carries these limits as well; they are sent at once. One window at a time: a call
    for another peer, or a new native window of the same one, replaces the window told. Does
    nothing off X11. Message thread only. */
void tellWindowManager (juce::ComponentPeer& peer, const Hints& hints);

/** Ends the above, before the window goes (its X11 id may be given to another window). */
void stopTellingWindowManager();
} // namespace standalonewindow
