#pragma once

// The file chooser a user meets where the desktop has no chooser of its own: the window on
// the desktop, the browser inside it, and the folder listing it shows once loaded.

#include "EditorTestHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace editortest
{
/** The newest file chooser window on the desktop, or nullptr. */
inline juce::FileChooserDialogBox* chooserWindowOnDesktop()
{
    juce::FileChooserDialogBox* found = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            found = box;
    return found;
}

/** The first descendant of parent of type T, or nullptr. */
template <typename T>
T* descendantOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child))
            return typed;
        if (auto* deeper = descendantOfType<T> (*child))
            return deeper;
    }
    return nullptr;
}

/** The window's button with this text ("Open", "Cancel"), or nullptr. */
inline juce::TextButton* chooserButton (juce::FileChooserDialogBox& window, const juce::String& text)
{
    for (auto* child : window.getContentComponent()->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

/** The listing of the folder the browser shows, once its background thread has read it all and
    the list has taken it. */
inline juce::DirectoryContentsList& loadedListing (juce::FileBrowserComponent& browser)
{
    auto& list = browser.getDisplayComponent()->directoryContentsList;
    EXPECT_TRUE (runMessageLoopUntil ([&list] { return ! list.isStillLoading(); })) << "the folder never loads";
    deliverPostedMessages(); // the list's change message reaches the rows
    return list;
}

/** The names of the listed entries, as the list holds them. */
inline juce::StringArray listedNames (const juce::DirectoryContentsList& list)
{
    juce::StringArray names;
    for (int i = 0; i < list.getNumFiles(); ++i)
        names.add (list.getFile (i).getFileName());
    names.sort (false);
    return names;
}

/** A folder that may hold names which are not UTF-8, made and removed without JUCE's own
    listing. */
struct RawNamedFolder
{
    explicit RawNamedFolder (const juce::File& where)
        : folder (where)
    {
        folder.createDirectory();
    }

    ~RawNamedFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (std::filesystem::path (folder.getFullPathName().toStdString()), ignored);
    }

    /** An empty file named by these bytes. */
    void file (const std::string& name) const
    {
        if (auto* f = std::fopen ((folder.getFullPathName().toStdString() + "/" + name).c_str(), "w"))
            std::fclose (f);
    }

    juce::File folder;
};
} // namespace editortest
