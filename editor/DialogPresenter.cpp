/*
 * Shows alert windows as hidden-then-visible children of one host component, and owns each one
 * until its modal callback reports a result. confirm builds the window, adds an OK-style button
 * returning 1 (and a Cancel button returning 0 only when there is an action), centres it on the
 * host and stores it. It then makes the window modal. Its callback hands the window to finished,
 * which drops it from the list, and runs the action only for result 1. A weak reference makes a
 * callback that arrives after the presenter is gone do nothing.
 */
#include "DialogPresenter.h"

std::unique_ptr<juce::AlertWindow> createDialogWindow (juce::Component& host, const juce::String& title,
                                                       const juce::String& message)
{
    // Without text the window lays nothing out yet; the message goes in once the window takes
    // host's look and feel, and every button or field added afterwards lays it out again.
    auto window = std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon);
    host.addChildComponent (*window);
    window->setMessage (message);
    return window;
}

AlertWindowPresenter::AlertWindowPresenter (juce::Component& hostComponent)
    : host (hostComponent)
{
}

AlertWindowPresenter::~AlertWindowPresenter()
{
    // Deleting a modal window dismisses it with result 0; its callback then finds no presenter.
    openWindows.clear();
}

void AlertWindowPresenter::confirm (const juce::String& title, const juce::String& message,
                                    const juce::String& buttonText, std::function<void()> action)
{
    auto window = createDialogWindow (host, title, message);
    window->addButton (buttonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    // With no action the window has a single button, so Escape is bound to nothing.
    if (action)
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    window->setVisible (true);
    window->setCentrePosition (host.getWidth() / 2, host.getHeight() / 2);

    // Taken before the move: the list owns the window from here on, and the callback finds it
    // again by this pointer.
    auto* raw = window.get();
    openWindows.push_back (std::move (window));

    juce::WeakReference<AlertWindowPresenter> self (this);
    raw->enterModalState (true,
                          juce::ModalCallbackFunction::create (
                              [self, raw, action = std::move (action)] (int result)
                              {
                                  if (self == nullptr)
                                      return;
                                  self->finished (raw);
                                  // Only the first button returns 1, so Cancel, Escape or deletion
                                  // skip the action.
                                  if (result == 1 && action)
                                      action();
                              }),
                          false);
}

// The pointers stay valid until each window finishes or the presenter is destroyed.
std::vector<juce::AlertWindow*> AlertWindowPresenter::getOpenDialogs() const
{
    std::vector<juce::AlertWindow*> result;
    for (const auto& window : openWindows)
        result.push_back (window.get());
    return result;
}

void AlertWindowPresenter::finished (juce::AlertWindow* window)
{
    // A window that is not in the list is ignored.
    for (auto it = openWindows.begin(); it != openWindows.end(); ++it)
        if (it->get() == window)
        {
            openWindows.erase (it);
            return;
        }
}
