#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/DialogPresenter.h"

#include <functional>
#include <optional>
#include <vector>

/** Messages that must reach the user whatever becomes of the editors that could show them (a
    session reopened with an audio file that could not be loaded, say). Their sources keep
    them; an editor asks on its poll and puts one up only while it is on the screen: a host may
    make and destroy editors it never shows, and a dialog put up in a window that is not on the
    screen yet is closed again unseen. A notice stays with its source until the user has
    answered it; one that ended unanswered (its window left the screen, or its editor closed)
    is shown again by the next editor on the screen. One at a time, in the order the sources
    were added. Message thread only. */
class HeldNotices
{
public:
    struct Notice
    {
        juce::String title, message;
        /** Runs once the user has answered it: the source lets it go. */
        std::function<void()> answered;
    };

    /** What a source holds now, if anything; asked on every poll. */
    using Source = std::function<std::optional<Notice>()>;

    void add (Source source);

    /** Puts up, through dialogs, the first notice a source holds, when host is on the screen and
        none of these notices is up already. */
    void showWhenOnScreen (const juce::Component& host, DialogPresenter& dialogs);

private:
    std::vector<Source> sources;
    bool up = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HeldNotices)
};
