#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Keyboard focus that shows and does no harm, on a surface the user works on (an editor's
    design surface, the window of the file chooser drawn here). The keyboard reaches only the
    controls a user could click where they are, never one hidden under a page laid over it; the
    control that has the focus wears a ring in its palette's focusRing colour, drawn over
    everything the surface shows (the washes over dimmed panels included); and a click gives a
    button or a chooser no focus, so that Return never acts on a control nobody chose with the
    keyboard. Message thread only. */
namespace keyboardfocus
{
/** Whether a user could click c where it is on surface: it shows, and a click in its middle
    would reach it or one of its children (nothing laid over it takes that click). */
bool reachable (const juce::Component& surface, const juce::Component& c);

/** Whether c wears the ring when it has the focus: the buttons, choosers and lists, which act
    on keys. A text field shows its focus itself, with its caret and outline. */
bool wearsRing (const juce::Component& c);

/** Makes every button and chooser below root keep away from the keyboard focus when clicked:
    the focus moves by the keyboard (Tab), or to what a dialog gives it. */
void keepClicksFromTakingFocus (juce::Component& root);

/** When the control that has the focus is on surface but can no longer be reached (a page was
    laid over it), surface takes the focus: no key acts on a control the user cannot see. */
void dropFocusIfUnreachable (juce::Component& surface);

/** The keyboard traverser of surface: the controls below it that take the keyboard focus and
    are reachable, in JUCE's order (top to bottom, then left to right), round at either end. */
std::unique_ptr<juce::ComponentTraverser> createTraverser (juce::Component& surface);

/** The ring round the control of surface that has the keyboard focus: outside the control, in
    its palette's focusRing colour, with a thin line of black or white inside it. It follows the
    focus: each change repaints the surface where the ring was and where it goes. */
class Ring final : private juce::FocusChangeListener, private juce::ComponentListener
{
public:
    explicit Ring (juce::Component& surface);
    ~Ring() override;

    /** Draws the ring when a control of the surface has the focus and can be reached; call it
        from the surface's paintOverChildren. */
    void paint (juce::Graphics&) const;

    /** The pixels of the surface the ring covers; empty when it shows none. */
    juce::Rectangle<int> area() const;

    /** The ring's line, and the line of black or white between it and the control's edge. */
    static constexpr float thickness = 2.0f, gap = 1.0f;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    /** The focused control the ring goes round, or null. */
    juce::Component* ringed() const;
    void follow (juce::Component* focused);
    void repaintWhereItWasAndIs();

    juce::Component& surface;
    juce::Component::SafePointer<juce::Component> followed;
    juce::Rectangle<int> lastArea;

    JUCE_DECLARE_NON_COPYABLE (Ring)
};
} // namespace keyboardfocus
