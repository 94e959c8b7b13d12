#pragma once

#include <juce_core/juce_core.h>

/** A string that host threads write and the editor reads: every access copies
    under a lock so a reader never sees a string half-replaced. Never used on the
    audio thread. */
class SharedString
{
public:
    SharedString() = default;

    juce::String get() const
    {
        const juce::ScopedLock sl (lock);
        return value;
    }

    void set (const juce::String& newValue)
    {
        const juce::ScopedLock sl (lock);
        value = newValue;
    }

    bool isEmpty() const { return get().isEmpty(); }

private:
    juce::CriticalSection lock;
    juce::String value;

    JUCE_DECLARE_NON_COPYABLE (SharedString)
};
