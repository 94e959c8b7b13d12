#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/KeyboardFocus.h"

#include <functional>

/** The file chooser the editor draws itself where the desktop has none of its own (Linux
    without zenity or kdialog): JUCE's file browser in a window of its own on the desktop, as
    juce::FileChooser shows it there, but drawn with the editor's look and feel. JUCE's own
    window is a top-level one that never gets the editor's look and feel, so it kept JUCE's
    default colours in every theme. Message thread only. */
class ThemedFileChooser final
{
public:
    /** patterns as juce::WildcardFileFilter takes them ("*.wav;*.aif"); browserFlags are
        juce::FileBrowserComponent's. look must outlive the chooser. */
    ThemedFileChooser (const juce::String& title, const juce::File& start, const juce::String& patterns,
                       int browserFlags, juce::LookAndFeel& look);

    /** Closes the window if it is open; the handler given to launch then never runs. */
    ~ThemedFileChooser();

    /** Shows the window, modal, centred on the screen, with the keyboard focus in its file name
        box, and returns at once. onEnd gets the chosen file, or File() when the window was
        cancelled or closed. Once only. */
    void launch (std::function<void (const juce::File&)> onEnd);

    juce::FileChooserDialogBox& getWindow() noexcept { return window; }
    juce::FileBrowserComponent& getBrowser() noexcept { return browser; }
    /** The browser's file name box, where a typed name or path goes; null if it has none. */
    juce::TextEditor* getFileNameBox() const noexcept;

private:
    /** JUCE's window, with the ring round the control that has the keyboard focus. */
    struct Window final : juce::FileChooserDialogBox
    {
        using juce::FileChooserDialogBox::FileChooserDialogBox;
        void paintOverChildren (juce::Graphics& g) override { focusRing.paint (g); }
        keyboardfocus::Ring focusRing { *this };
    };

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    Window window;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ThemedFileChooser)
    JUCE_DECLARE_NON_COPYABLE (ThemedFileChooser)
};
