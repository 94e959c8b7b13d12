#include "DialogPresenter.h"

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
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
    window->addButton (buttonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    if (action)
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    host.addAndMakeVisible (*window);
    window->setCentrePosition (host.getWidth() / 2, host.getHeight() / 2);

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
                                  if (result == 1 && action)
                                      action();
                              }),
                          false);
}

std::vector<juce::AlertWindow*> AlertWindowPresenter::getOpenDialogs() const
{
    std::vector<juce::AlertWindow*> result;
    for (const auto& window : openWindows)
        result.push_back (window.get());
    return result;
}

void AlertWindowPresenter::finished (juce::AlertWindow* window)
{
    for (auto it = openWindows.begin(); it != openWindows.end(); ++it)
        if (it->get() == window)
        {
            openWindows.erase (it);
            return;
        }
}
