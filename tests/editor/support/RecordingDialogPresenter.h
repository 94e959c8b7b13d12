#pragma once

// A dialog presenter for tests: it records every question, message, menu and chooser the
// editor asks for instead of showing it, and a test answers them by hand.

#include "editor/WindowDialogPresenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace editortest
{
/** Everything asked for, in order; kept apart from the presenter so that a test can answer
    after the presenter (and whoever asked) has gone. */
struct DialogLog
{
    struct Dialog
    {
        juce::String title, message;
        juce::StringArray buttons;
        std::function<void()> action;
        /** A message that must reach the user (tell): how it ended, answered or not. */
        std::function<void (bool answered)> onEnd;
    };

    struct Question
    {
        juce::String title, message;
        std::vector<DialogPresenter::TextField> fields;
        juce::StringArray buttons;
        std::function<void (const juce::StringArray&)> onAnswer;

        /** The text the field of this name starts with. */
        juce::String textOf (const juce::String& fieldName) const
        {
            for (const auto& field : fields)
                if (field.name == fieldName)
                    return field.text;
            ADD_FAILURE() << "no field \"" << fieldName << "\"";
            return {};
        }
    };

    struct Menu
    {
        juce::PopupMenu menu;
        juce::Component* target = nullptr;
        std::function<void (int)> onResult;
    };

    struct Chooser
    {
        juce::String title;
        juce::File start;
        juce::String patterns;
        int browserFlags = 0;
        std::function<void (const juce::File&)> onChosen;
    };

    std::vector<Dialog> dialogs;
    std::vector<Question> questions;
    std::vector<Menu> menus;
    std::vector<Chooser> choosers;
    std::vector<juce::File> revealed;

    /** Ends the last dialog with its first button: runs its action, or tells a message's
        sender that it was answered. */
    void pressFirstButtonOfLastDialog()
    {
        ASSERT_FALSE (dialogs.empty());

        if (auto action = dialogs.back().action)
            action();
        if (auto onEnd = dialogs.back().onEnd)
            onEnd (true);
    }
};

class RecordingDialogPresenter final : public DialogPresenter
{
public:
    explicit RecordingDialogPresenter (std::shared_ptr<DialogLog> l)
        : log (std::move (l))
    {
    }

    void confirm (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                  std::function<void()> action) override
    {
        juce::StringArray buttons { buttonText };

        if (action)
            buttons.add ("Cancel");

        log->dialogs.push_back ({ title, message, buttons, std::move (action), {} });
    }

    void tell (const juce::String& title, const juce::String& message,
               std::function<void (bool answered)> onEnd) override
    {
        log->dialogs.push_back ({ title, message, juce::StringArray { "OK" }, {}, std::move (onEnd) });
    }

    void askForText (const juce::String& title, const juce::String& message, std::vector<TextField> fields,
                     const juce::String& buttonText, std::function<void (const juce::StringArray&)> onAnswer) override
    {
        log->questions.push_back (
            { title, message, std::move (fields), juce::StringArray { buttonText, "Cancel" }, std::move (onAnswer) });
    }

    void showMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult) override
    {
        log->menus.push_back ({ std::move (menu), &target, std::move (onResult) });
    }

    void chooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns, int browserFlags,
                     std::function<void (const juce::File&)> onChosen) override
    {
        log->choosers.push_back ({ title, start, patterns, browserFlags, std::move (onChosen) });
    }

    void reveal (const juce::File& folder) override { log->revealed.push_back (folder); }

private:
    std::shared_ptr<DialogLog> log;
};
} // namespace editortest
