#pragma once

#include "editor/ThemedFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/DialogPresenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** A dialog window for host, not shown yet: title and message, no icon, and nothing else until
    the caller adds its fields and buttons. It is a hidden child of host from the start. An alert
    window lays out its text, and fixes the colour and font of that text and of its fields, each
    time something is added to it, from the look and feel it has at that moment; one filled
    before it had a parent would keep JUCE's default look (white text, whatever the theme)
    after it is put on host. Message thread only. */
std::unique_ptr<juce::AlertWindow> createDialogWindow (juce::Component& host, const juce::String& title,
                                                       const juce::String& message);

/** The presenter of the editor: alert windows inside host (the editor's design surface, so they
    scale with it) centred on it, modal and asynchronous; JUCE's popup menu; the desktop's own
    file chooser, or where the desktop has none a ThemedFileChooser in host's look and feel. The
    windows, the menu and the choosers belong to it: when it goes, whatever is still open is
    closed and none of their handlers runs. A dialog holds back its own editor's window alone,
    never another editor's; when the last of them ends, the keyboard focus goes back to what had
    it before the first opened (or to host). Message thread only. */
class WindowDialogPresenter final : public DialogPresenter
{
public:
    explicit WindowDialogPresenter (juce::Component& host);
    ~WindowDialogPresenter() override;

    void confirm (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                  std::function<void()> action) override;
    void tell (const juce::String& title, const juce::String& message, std::function<void (bool)> onEnd) override;
    void askForText (const juce::String& title, const juce::String& message, std::vector<TextField> fields,
                     const juce::String& buttonText, std::function<void (const juce::StringArray&)> onAnswer) override;
    void showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult) override;
    /** A new chooser replaces one of the same title that is still open. */
    void chooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns, int browserFlags,
                     std::function<void (const juce::File&)> onChosen) override;
    void reveal (const juce::File& folder) override;

    /** Whether chooseFile shows the desktop's own chooser: JUCE's answer (on Linux, whether
        zenity or kdialog is installed) unless one was set. */
    static bool showsDesktopChooser();
    /** Sets that answer for the whole process, so that a test decides which chooser it meets;
        an empty one gives JUCE's answer back. Message thread only. */
    static void setShowsDesktopChooser (std::optional<bool> answer);

private:
    void show (std::unique_ptr<juce::AlertWindow> window, std::function<void (juce::AlertWindow&, int)> onEnd);
    std::unique_ptr<juce::AlertWindow> takeBack (juce::AlertWindow* window);

    /** Whether a dialog, the menu or a chooser is open. */
    bool anythingOpen() const;
    /** Before the first of them opens: what has the keyboard focus, to give it back. */
    void keepFocusToGiveBack();
    /** Once the last of them has ended: the focus goes back to what had it, when it still takes
        it, or else to host. */
    void giveFocusBack();

    juce::Component& host;
    std::vector<std::unique_ptr<juce::AlertWindow>> openDialogs;
    // Each kept while its dialog may be open; a new one replaces the one of the same title.
    struct OpenChooser
    {
        juce::String title;
        std::unique_ptr<juce::FileChooser> chooser; // the desktop's own
        std::unique_ptr<ThemedFileChooser> themed;  // or, where it has none, one drawn here
        bool ended = false;                         // the desktop's, answered (kept until replaced)
    };
    std::vector<OpenChooser> choosers;
    bool menuOpen = false;
    juce::Component::SafePointer<juce::Component> focusBefore;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowDialogPresenter)
    JUCE_DECLARE_NON_COPYABLE (WindowDialogPresenter)
};
