/*
 * Polls the sources in the order they were added and puts the first notice found up through the
 * presenter; the up flag, cleared when that dialog ends, holds back every later poll meanwhile.
 */
#include "HeldNotices.h"

void HeldNotices::add (Source source) { sources.push_back (std::move (source)); }

void HeldNotices::showWhenOnScreen (const juce::Component& host, DialogPresenter& dialogs)
{
    if (up || ! host.isShowing())
        return;

    for (auto& source : sources)
    {
        auto notice = source ? source() : std::nullopt;
        if (! notice.has_value())
            continue;

        up = true;
        dialogs.tell (
            notice->title, notice->message,
            [self = juce::WeakReference<HeldNotices> (this), answered = std::move (notice->answered)] (bool wasAnswered)
            {
                if (wasAnswered && answered)
                    answered();
                // The handler can outlive this object; the user's answer still counts then.
                if (self != nullptr)
                    self->up = false;
            });
        return;
    }
}
