#include "WindowDialogPresenter.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace
{
std::optional<bool>& desktopChooserAnswerSet()
{
    static std::optional<bool> answer;
    return answer;
}

/** A dialog that holds back its own editor's window alone. JUCE keeps one modal state for the
    whole process, and a host runs every instance of the plug-in in one process: a dialog open in
    one editor held back every other editor's window, its dialogs included, so that the OK of a
    message in one window did nothing until the message in another was answered. */
class DialogWindow final : public juce::AlertWindow
{
public:
    explicit DialogWindow (const juce::String& title)
        : juce::AlertWindow (title, juce::String(), juce::MessageBoxIconType::NoIcon)
    {
        // Tab goes round its fields and buttons: the editor behind it is held back.
        setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    }

    // JUCE asks only the front modal component; it answers for every modal one behind it too.
    bool canModalEventBeSentToComponent (const juce::Component* target) override
    {
        if (target == nullptr)
            return false;

        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
        {
            auto* front = modal.getModalComponent (i);
            if (front == nullptr || front == target || front->isParentOf (target))
                return true;

            // JUCE's own (a menu, a file chooser) holds back everything outside it.
            auto* dialog = dynamic_cast<DialogWindow*> (front);
            if (dialog == nullptr || dialog->holdsBack (*target))
                return false;
        }
        return true;
    }

    // JUCE brings every modal window to the front and gives the front one the focus: with a
    // dialog open in another editor, a click in this one would raise that editor's window.
    void inputAttemptWhenModal() override {}

private:
    /** Its own editor's window is held back, apart from the other dialogs in it: each answers
        by itself. */
    bool holdsBack (const juce::Component& target) const
    {
        auto* window = getTopLevelComponent();
        if (window != &target && ! window->isParentOf (&target))
            return false;

        for (auto* c = &target; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<const DialogWindow*> (c) != nullptr)
                return false;
        return true;
    }
};
} // namespace

std::unique_ptr<juce::AlertWindow> createDialogWindow (juce::Component& host, const juce::String& title,
                                                       const juce::String& message)
{
    // Without text the window lays nothing out yet; the message goes in once the window takes
    // host's look and feel, and every button or field added afterwards lays it out again.
    auto window = std::make_unique<DialogWindow> (title);
    host.addChildComponent (*window);
    window->setMessage (message);
    return window;
}

WindowDialogPresenter::WindowDialogPresenter (juce::Component& hostComponent)
    : host (hostComponent)
{
}

WindowDialogPresenter::~WindowDialogPresenter()
{
    // JUCE stops deleting a dismissed modal window once its parent has gone, so the open ones
    // are deleted here, while the host still exists; their handlers then find no presenter.
    choosers.clear();
    openDialogs.clear();

    // JUCE checks a menu's target only when the mouse moves: without this the menu would stay
    // on screen after the editor has gone. It is modal, so the open menu is this one.
    if (menuOpen)
    {
        menuOpen = false; // its answer, whenever it comes, finds the menu no longer open
        juce::PopupMenu::dismissAllActiveMenus();
    }
}

void WindowDialogPresenter::confirm (const juce::String& title, const juce::String& message,
                                     const juce::String& buttonText, std::function<void()> action)
{
    keepFocusToGiveBack();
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

void WindowDialogPresenter::tell (const juce::String& title, const juce::String& message,
                                  std::function<void (bool)> onEnd)
{
    keepFocusToGiveBack();
    auto window = createDialogWindow (host, title, message);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

    // Escape answers it as OK does: JUCE ends a dialog with 0 both for Escape and when the
    // window it is in leaves the screen, and only the latter leaves the message unread.
    window->getButton (0)->addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));

    show (std::move (window),
          [onEnd = std::move (onEnd)] (juce::AlertWindow&, int result)
          {
              if (onEnd)
                  onEnd (result == 1);
          });
}

void WindowDialogPresenter::askForText (const juce::String& title, const juce::String& message,
                                        std::vector<TextField> fields, const juce::String& buttonText,
                                        std::function<void (const juce::StringArray&)> onAnswer)
{
    keepFocusToGiveBack();
    auto window = createDialogWindow (host, title, message);

    juce::StringArray names;
    for (const auto& field : fields)
    {
        window->addTextEditor (field.name, field.text, field.caption);
        names.add (field.name);
    }

    window->addButton (buttonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    auto* firstField = names.isEmpty() ? nullptr : window->getTextEditor (names[0]);

    show (std::move (window),
          [names, onAnswer = std::move (onAnswer)] (juce::AlertWindow& w, int result)
          {
              if (result != 1 || ! onAnswer)
                  return;

              juce::StringArray texts;
              for (const auto& name : names)
                  texts.add (w.getTextEditorContents (name));
              onAnswer (texts);
          });

    // An alert window gives the focus to its first button; the first field takes it instead, its
    // text selected (as the window's fields select theirs when focused), so that what is typed at
    // once replaces the proposal.
    if (firstField != nullptr)
        firstField->grabKeyboardFocus();
}

void WindowDialogPresenter::showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
{
    keepFocusToGiveBack();
    menuOpen = true;
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&target),
        [self = juce::WeakReference<WindowDialogPresenter> (this), onResult = std::move (onResult)] (int result)
        {
            if (self == nullptr || ! self->menuOpen)
                return;
            self->menuOpen = false;
            if (onResult)
                onResult (result);

            // JUCE deletes the menu's window only after this returns.
            juce::MessageManager::callAsync (
                [self]
                {
                    if (self != nullptr)
                        self->giveFocusBack();
                });
        });
}

void WindowDialogPresenter::chooseFile (const juce::String& title, const juce::File& start,
                                        const juce::String& patterns, int browserFlags,
                                        std::function<void (const juce::File&)> onChosen)
{
    keepFocusToGiveBack();
    OpenChooser opened { title, nullptr, nullptr, false };

    // The desktop's own chooser where there is one; otherwise JUCE's file browser, which as
    // juce::FileChooser shows it keeps JUCE's default look whatever the theme. On Windows JUCE
    // shows its browser for a chooser of files and folders at once.
#if JUCE_WINDOWS
    constexpr int filesAndFolders =
        juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectDirectories;
    const bool browserOnly = (browserFlags & filesAndFolders) == filesAndFolders;
#else
    const bool browserOnly = false;
#endif

    if (showsDesktopChooser() && ! browserOnly)
        opened.chooser = std::make_unique<juce::FileChooser> (title, start, patterns, true, false);
    else
        opened.themed =
            std::make_unique<ThemedFileChooser> (title, start, patterns, browserFlags, host.getLookAndFeel());

    auto* chooser = opened.chooser.get();
    auto* themed = opened.themed.get();

    // The earlier chooser of this title (and a dialog it still shows) goes only once the new
    // one is in place.
    auto earlier = std::find_if (choosers.begin(), choosers.end(),
                                 [&title] (const OpenChooser& open) { return open.title == title; });
    if (earlier != choosers.end())
        std::swap (*earlier, opened);
    else
        choosers.push_back (std::move (opened));
    opened = {};

    if (themed != nullptr)
    {
        themed->launch (
            [self = juce::WeakReference<WindowDialogPresenter> (this), themed,
             onChosen = std::move (onChosen)] (const juce::File& chosen)
            {
                // As juce::FileChooser does with its own, the ended window goes, and with it
                // its browser's listing thread.
                if (self != nullptr)
                    self->choosers.erase (std::remove_if (self->choosers.begin(), self->choosers.end(),
                                                          [themed] (const OpenChooser& open)
                                                          { return open.themed.get() == themed; }),
                                          self->choosers.end());
                if (onChosen)
                    onChosen (chosen);
                if (self != nullptr)
                    self->giveFocusBack();
            });
        return;
    }

    chooser->launchAsync (browserFlags,
                          [self = juce::WeakReference<WindowDialogPresenter> (this), chooser,
                           onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
                          {
                              // Kept (JUCE is still inside it), no longer open.
                              if (self != nullptr)
                                  for (auto& open : self->choosers)
                                      if (open.chooser.get() == chooser)
                                          open.ended = true;
                              if (onChosen)
                                  onChosen (fc.getResult());
                              if (self != nullptr)
                                  self->giveFocusBack();
                          });
}

bool WindowDialogPresenter::showsDesktopChooser()
{
    if (const auto answer = desktopChooserAnswerSet())
        return *answer;
    return juce::FileChooser::isPlatformDialogAvailable();
}

void WindowDialogPresenter::setShowsDesktopChooser (std::optional<bool> answer) { desktopChooserAnswerSet() = answer; }

void WindowDialogPresenter::reveal (const juce::File& folder)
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

void WindowDialogPresenter::show (std::unique_ptr<juce::AlertWindow> window,
                                  std::function<void (juce::AlertWindow&, int)> onEnd)
{
    window->setVisible (true);
    window->setCentrePosition (host.getWidth() / 2, host.getHeight() / 2);

    auto* raw = window.get();
    openDialogs.push_back (std::move (window));

    raw->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [self = juce::WeakReference<WindowDialogPresenter> (this), raw, onEnd = std::move (onEnd)] (int result)
            {
                if (self == nullptr)
                    return;

                // The window is kept until its handler has read it, and goes before the focus
                // moves: JUCE hands its parent the focus as it goes.
                auto ended = self->takeBack (raw);
                if (ended == nullptr)
                    return;
                onEnd (*ended, result);
                ended.reset();

                if (self != nullptr)
                    self->giveFocusBack();
            }),
        false);
}

bool WindowDialogPresenter::anythingOpen() const
{
    return ! openDialogs.empty() || menuOpen
           || std::any_of (choosers.begin(), choosers.end(), [] (const OpenChooser& open) { return ! open.ended; });
}

void WindowDialogPresenter::keepFocusToGiveBack()
{
    if (! anythingOpen())
        focusBefore = juce::Component::getCurrentlyFocusedComponent();
}

void WindowDialogPresenter::giveFocusBack()
{
    if (anythingOpen())
        return;

    auto* before = focusBefore.getComponent();
    focusBefore = nullptr;

    // JUCE would hand the focus to the first control of the window (the preset bar's Save),
    // where one Return would act unseen: it goes back to what had it, or to the host, which
    // acts on no key. Never to another window (another editor's), which would take the
    // keyboard from the one the user answered in.
    if (before != nullptr && before->getTopLevelComponent() == host.getTopLevelComponent() && before->isShowing()
        && before->isEnabled() && before->getWantsKeyboardFocus())
        before->grabKeyboardFocus();
    else if (host.isShowing())
        host.grabKeyboardFocus();
}

std::unique_ptr<juce::AlertWindow> WindowDialogPresenter::takeBack (juce::AlertWindow* window)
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
