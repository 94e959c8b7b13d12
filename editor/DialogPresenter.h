#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** How the editor puts a question or a message in front of the user. The editor owns one and
    hands it on to the parts that report errors; tests replace it with one that records. */
class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;

    /** Shows a modal dialog and returns at once. Its first button reads buttonText; with an
        action a "Cancel" button follows. The action runs only when the dialog ends with the
        first button; without one the dialog is a message with that single button. */
    virtual void confirm (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                          std::function<void()> action) = 0;
};

/** A dialog window for host, not shown yet: title and message, no icon, and nothing else until
    the caller adds its fields and buttons. It is a hidden child of host from the start. An alert
    window lays out its text, and fixes the colour and font of that text and of its fields, each
    time something is added to it, from the look and feel it has at that moment; one filled
    before it had a parent would keep JUCE's default look (white text, whatever the theme)
    after it is put on host. Message thread only. */
std::unique_ptr<juce::AlertWindow> createDialogWindow (juce::Component& host, const juce::String& title,
                                                       const juce::String& message);

/** Dialogs as alert windows inside host (the editor's design surface, so they scale with it),
    centred on it, modal and asynchronous. A dialog still open when the presenter goes is
    closed without running its action. Message thread only. */
class AlertWindowPresenter final : public DialogPresenter
{
public:
    explicit AlertWindowPresenter (juce::Component& host);
    ~AlertWindowPresenter() override;

    void confirm (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                  std::function<void()> action) override;

    /** The dialogs that have not ended yet, oldest first. */
    std::vector<juce::AlertWindow*> getOpenDialogs() const;

private:
    void finished (juce::AlertWindow* window);

    juce::Component& host;
    std::vector<std::unique_ptr<juce::AlertWindow>> openWindows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AlertWindowPresenter)
    JUCE_DECLARE_NON_COPYABLE (AlertWindowPresenter)
};
