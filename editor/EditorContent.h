#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/KeyboardFocus.h"

#include <functional>
#include <memory>

/** The editor's design surface: every child of the editor lives on it, laid out at 1200 × 800
    and scaled into the window as a whole. Its paint only calls onPaint (the backdrop).

    It holds the keyboard focus when no control does, and acts on no key: where JUCE would
    otherwise hand the focus to the first control (a dialog closing, the window getting the
    focus back, a click on a knob), Return and Space act on nothing. Tab walks the controls a
    user could click, and the one that has the focus wears a ring drawn over everything else
    (keyboardfocus). */
class EditorContent : public juce::Component
{
public:
    EditorContent();
    ~EditorContent() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    std::function<void (juce::Graphics&)> onPaint;

    const keyboardfocus::Ring& getFocusRing() const noexcept { return focusRing; }

private:
    keyboardfocus::Ring focusRing { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorContent)
};
