#include "PresetPresenter.h"

#include "editor/DialogPresenter.h"

#if JUCE_LINUX || JUCE_BSD
#include <sys/wait.h>
#include <unistd.h>
#endif

WindowPresetPresenter::WindowPresetPresenter (juce::Component& hostComponent)
    : host (hostComponent)
{
}

WindowPresetPresenter::~WindowPresetPresenter()
{
    // JUCE stops deleting a dismissed modal window once its parent has gone, so the open ones
    // are deleted here, while the host still exists; their handlers then find no presenter.
    chooser.reset();
    openDialogs.clear();

    // JUCE checks a menu's target only when the mouse moves: without this the menu would stay
    // on screen after the editor has gone. It is modal, so the open menu is this one.
    if (menuOpen)
    {
        menuOpen = false; // its answer, whenever it comes, finds the menu no longer open
        juce::PopupMenu::dismissAllActiveMenus();
    }
}

void WindowPresetPresenter::confirm (const juce::String& title, const juce::String& message,
                                     const juce::String& buttonText, std::function<void()> action)
{
    auto window = createDialogWindow (host, title, message);
    window->addButton (buttonText, 1, juce::KeyPress (juce::KeyPress::returnKey));

    if (action)
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    show (std::move (window),
          [action = std::move (action)] (juce::AlertWindow&, int result)
          {
              if (result == 1 && action)
                  action();
          });
}

void WindowPresetPresenter::askToSave (const juce::String& name, const juce::String& folder,
                                       std::function<void (const juce::String&, const juce::String&)> onSave)
{
    auto window = createDialogWindow (host, "Save Preset",
                                      "Name, and a folder inside the preset folder (optional, e.g. Pads/Dark):");
    window->addTextEditor ("name", name, "Name");
    window->addTextEditor ("folder", folder, "Folder");
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    show (std::move (window),
          [onSave = std::move (onSave)] (juce::AlertWindow& w, int result)
          {
              if (result == 1 && onSave)
                  onSave (w.getTextEditorContents ("name"), w.getTextEditorContents ("folder"));
          });
}

void WindowPresetPresenter::showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
{
    menuOpen = true;
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&target),
        [self = juce::WeakReference<WindowPresetPresenter> (this), onResult = std::move (onResult)] (int result)
        {
            if (self == nullptr || ! self->menuOpen)
                return;
            self->menuOpen = false;
            if (onResult)
                onResult (result);
        });
}

void WindowPresetPresenter::chooseFolder (const juce::File& start, std::function<void (const juce::File&)> onChosen)
{
    chooser = std::make_shared<juce::FileChooser> ("Choose the preset folder", start, "*.xml", true, false);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::canSelectDirectories,
                          [onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
                          {
                              if (onChosen)
                                  onChosen (fc.getResult());
                          });
}

void WindowPresetPresenter::reveal (const juce::File& folder)
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE opens it through "/bin/sh -c" with the path in plain double quotes, so a folder name
    // holding "$(...)" or a quote would run as a command. The path goes to xdg-open as its one
    // argument instead, from a grandchild so that no zombie is left behind.
    if (! folder.isDirectory())
        return;

    const auto path = folder.getFullPathName();
    const char* const argv[] = { "xdg-open", path.toRawUTF8(), nullptr };

    const auto child = ::fork();

    if (child == 0)
    {
        ::setsid();

        if (::fork() == 0)
        {
            ::execvp (argv[0], const_cast<char* const*> (argv));
            ::_exit (127);
        }

        ::_exit (0);
    }

    if (child > 0)
        ::waitpid (child, nullptr, 0);
#else
    folder.revealToUser();
#endif
}

std::vector<juce::AlertWindow*> WindowPresetPresenter::getOpenDialogs() const
{
    std::vector<juce::AlertWindow*> result;

    for (const auto& w : openDialogs)
        result.push_back (w.get());

    return result;
}

void WindowPresetPresenter::show (std::unique_ptr<juce::AlertWindow> window,
                                  std::function<void (juce::AlertWindow&, int)> onEnd)
{
    window->setVisible (true);
    window->setCentrePosition (host.getWidth() / 2, host.getHeight() / 2);

    auto* raw = window.get();
    openDialogs.push_back (std::move (window));

    raw->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [self = juce::WeakReference<WindowPresetPresenter> (this), raw, onEnd = std::move (onEnd)] (int result)
            {
                if (self == nullptr)
                    return;

                if (const auto ended = self->takeBack (raw))
                    onEnd (*ended, result);
            }),
        false);
}

std::unique_ptr<juce::AlertWindow> WindowPresetPresenter::takeBack (juce::AlertWindow* window)
{
    for (auto it = openDialogs.begin(); it != openDialogs.end(); ++it)
    {
        if (it->get() == window)
        {
            auto owned = std::move (*it);
            openDialogs.erase (it);
            return owned;
        }
    }

    return {};
}
