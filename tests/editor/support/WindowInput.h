#pragma once

// Clicks, pointer moves and keys delivered to a window on the screen through its peer, as
// JUCE's platform layer delivers what the X server sends: the component under the pointer, the
// focused component and the modal state decide where they go, as they do for a user.

#include <juce_gui_basics/juce_gui_basics.h>

namespace editortest
{
struct WindowInput
{
    juce::ComponentPeer& peer;
    /** Inside a host whose window manager gives the host's own window the focus at every click
        (Ardour's plug-in window under openbox), the window loses the focus just before each
        click and hears that it has it again just after. */
    bool hostTakesFocusAtEachClick = false;
    juce::int64 time = 0;

    /** A click at p, in the window's own coordinates. */
    void clickAt (juce::Point<int> p)
    {
        const auto pos = p.toFloat();
        if (hostTakesFocusAtEachClick)
            peer.handleFocusLoss();

        // A second apart: no two clicks make a double click.
        mouse (pos, juce::ModifierKeys::leftButtonModifier);
        mouse (pos, {});

        if (hostTakesFocusAtEachClick)
            peer.handleFocusGain();
    }

    /** A click in the middle of target, a component in this window. */
    void click (juce::Component& target)
    {
        clickAt (peer.getComponent().getLocalArea (&target, target.getLocalBounds()).getCentre());
    }

    /** The pointer at p without a button held: entering the window, or moving in it. */
    void moveTo (juce::Point<int> p) { mouse (p.toFloat(), {}); }

    void type (const juce::String& text)
    {
        for (const auto c : text)
            peer.handleKeyPress (juce::KeyPress ((int) c, {}, c));
    }

    void press (int keyCode, juce::ModifierKeys modifiers = {})
    {
        peer.handleKeyPress (juce::KeyPress (keyCode, modifiers, 0));
    }

private:
    void mouse (juce::Point<float> pos, juce::ModifierKeys buttons)
    {
        time += 1000;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, buttons,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time);
    }
};
} // namespace editortest
