#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Everything the editor puts in front of the user besides its own window: questions and
    messages, questions with text fields, popup menus, the system's file chooser and file
    browser. All of it ends later, on the message thread; whoever asks checks in its handler
    that it still exists. The editor owns one and hands it to the parts that ask (the preset
    bar, the capture row, the signal path view); tests replace it with one that records and
    answers. The editor's own is WindowDialogPresenter (editor/WindowDialogPresenter.h). */
class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;

    /** A modal dialog whose first button reads buttonText; with an action a "Cancel" button
        follows, and the action runs only when the dialog ends with the first button. Without
        one it is a message with that single button. Returns at once. */
    virtual void confirm (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                          std::function<void()> action) = 0;

    /** A message that must reach the user: a dialog with the title, the message and a single
        "OK" button, which Return and Escape press too. onEnd gets true once the user has
        answered it, false when it ended unanswered (taken off the screen with the window it
        was in), so that its sender may show it again; nothing runs when the presenter goes with
        it still open. Returns at once. */
    virtual void tell (const juce::String& title, const juce::String& message,
                       std::function<void (bool answered)> onEnd) = 0;

    /** One text field of a question: the name it is known by, the text it starts with and the
        caption shown with it. */
    struct TextField
    {
        juce::String name, text, caption;
    };

    /** A modal dialog with text fields, then a button reading buttonText and "Cancel". It opens
        with the first field focused and its text selected, so that typing replaces it. onAnswer
        gets the fields' texts, in the order of fields, when it ends with the first button;
        nothing happens otherwise. Returns at once. */
    virtual void askForText (const juce::String& title, const juce::String& message, std::vector<TextField> fields,
                             const juce::String& buttonText,
                             std::function<void (const juce::StringArray& texts)> onAnswer) = 0;

    /** Shows menu at target; onResult gets the chosen id, 0 when it was dismissed. */
    virtual void showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult) = 0;

    /** The system's chooser titled title, starting at start and showing the files that match
        patterns ("*.wav;*.aif"); browserFlags are juce::FileBrowserComponent's flags. onChosen
        gets the choice, File() when it was cancelled. */
    virtual void chooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                             int browserFlags, std::function<void (const juce::File&)> onChosen) = 0;

    /** Opens folder in the system's file browser. */
    virtual void reveal (const juce::File& folder) = 0;
};
