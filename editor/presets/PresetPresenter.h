#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** Everything the preset bar puts in front of the user besides itself: questions and messages,
    the "Save Preset" dialog, the preset menu, the folder chooser and the file browser. All of it
    ends later, on the message thread; the bar checks that it still exists in every handler.
    Tests replace the presenter with one that records and answers. */
class PresetPresenter
{
public:
    virtual ~PresetPresenter() = default;

    /** A modal dialog whose first button reads buttonText; with an action a "Cancel" button
        follows, and the action runs only when the dialog ends with the first button. Without
        one it is a message with that single button. Returns at once. */
    virtual void confirm (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                          std::function<void()> action) = 0;

    /** The "Save Preset" dialog with a name and a folder field filled in; onSave gets the texts
        of both when it ends with "Save", and nothing happens otherwise. Returns at once. */
    virtual void askToSave (const juce::String& name, const juce::String& folder,
                            std::function<void (const juce::String& name, const juce::String& folder)> onSave) = 0;

    /** Shows menu at target; onResult gets the chosen id, 0 when it was dismissed. */
    virtual void showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult) = 0;

    /** The system's chooser for a folder or a file, starting at start; onChosen gets the choice,
        File() when it was cancelled. */
    virtual void chooseFolder (const juce::File& start, std::function<void (const juce::File&)> onChosen) = 0;

    /** Opens folder in the system's file browser. */
    virtual void reveal (const juce::File& folder) = 0;
};

/** The presenter of the editor: alert windows inside host (the editor's design surface, so they
    scale with it) centred on it, JUCE's popup menu, the system's file chooser. The windows and
    the chooser belong to it: when it goes, an open dialog, the menu and the chooser are closed
    and none of their handlers runs. Message thread only. */
class WindowPresetPresenter final : public PresetPresenter
{
public:
    explicit WindowPresetPresenter (juce::Component& host);
    ~WindowPresetPresenter() override;

    void confirm (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                  std::function<void()> action) override;
    void askToSave (const juce::String& name, const juce::String& folder,
                    std::function<void (const juce::String&, const juce::String&)> onSave) override;
    void showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult) override;
    void chooseFolder (const juce::File& start, std::function<void (const juce::File&)> onChosen) override;
    void reveal (const juce::File& folder) override;

    /** The dialogs that have not ended yet, oldest first. */
    std::vector<juce::AlertWindow*> getOpenDialogs() const;

private:
    void show (std::unique_ptr<juce::AlertWindow> window, std::function<void (juce::AlertWindow&, int)> onEnd);
    std::unique_ptr<juce::AlertWindow> takeBack (juce::AlertWindow* window);

    juce::Component& host;
    std::vector<std::unique_ptr<juce::AlertWindow>> openDialogs;
    // Kept while its dialog is open; a new chooser replaces the old one.
    std::shared_ptr<juce::FileChooser> chooser;
    bool menuOpen = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowPresetPresenter)
    JUCE_DECLARE_NON_COPYABLE (WindowPresetPresenter)
};
