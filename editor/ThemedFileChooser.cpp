#include "ThemedFileChooser.h"

namespace
{
/** The filter juce::FileChooser gives its own browser: files by the patterns when files may be
    chosen, every folder when folders may. */
juce::WildcardFileFilter filterFor (const juce::String& patterns, int browserFlags)
{
    const bool files = (browserFlags & juce::FileBrowserComponent::canSelectFiles) != 0;
    const bool folders = (browserFlags & juce::FileBrowserComponent::canSelectDirectories) != 0;
    return juce::WildcardFileFilter (files ? (patterns.containsNonWhitespaceChars() ? patterns : juce::String ("*"))
                                           : juce::String(),
                                     folders ? juce::String ("*") : juce::String(), {});
}
} // namespace

ThemedFileChooser::ThemedFileChooser (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                      int browserFlags, juce::LookAndFeel& look)
    : filter (filterFor (patterns, browserFlags))
    , browser (browserFlags, start, &filter, nullptr)
    , window (title, {}, browser, (browserFlags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
              look.findColour (juce::AlertWindow::backgroundColourId), nullptr)
{
    // Set on the window, the look and feel reaches the browser, its list, boxes and buttons.
    window.setLookAndFeel (&look);
}

ThemedFileChooser::~ThemedFileChooser()
{
    window.exitModalState (0);
    window.setLookAndFeel (nullptr);
}

juce::TextEditor* ThemedFileChooser::getFileNameBox() const noexcept
{
    for (auto* child : browser.getChildren())
        if (auto* box = dynamic_cast<juce::TextEditor*> (child))
            return box;
    return nullptr;
}

void ThemedFileChooser::launch (std::function<void (const juce::File&)> onEnd)
{
    window.centreWithDefaultSize (nullptr);
    window.enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [self = juce::WeakReference<ThemedFileChooser> (this), onEnd = std::move (onEnd)] (int result)
            {
                // A chooser destroyed while open ends with no answer.
                if (self == nullptr)
                    return;

                const auto chosen = result != 0 && self->browser.getNumSelectedFiles() > 0
                                        ? self->browser.getSelectedFile (0)
                                        : juce::File();

                // Leaving the modal state alone leaves the window on screen.
                self->window.setVisible (false);

                if (onEnd)
                    onEnd (chosen);
            }),
        false);

    // JUCE leaves the focus on the window itself, where a path typed at once went nowhere; the
    // file name box takes a name or a whole path. The box keeps Escape from the Cancel button's
    // shortcut, so there it cancels by itself.
    if (auto* box = getFileNameBox(); box != nullptr && ! box->isReadOnly() && box->isShowing())
    {
        box->onEscapeKey = [self = juce::WeakReference<ThemedFileChooser> (this)]
        {
            if (self != nullptr)
                self->window.exitModalState (0);
        };
        box->grabKeyboardFocus();
    }
}
