// A libFuzzer target around one fuzz entry (BRIMVATTER_FUZZ_ENTRY, set by fuzz/CMakeLists.txt):
// an input that breaks one of the entry's rules stops the run like a crash, so libFuzzer keeps
// it and names it.
#include "fuzz/FuzzEntries.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // JUCE's shutdown (the initialiser's destructor, at exit) empties its list of objects deleted
    // at shutdown, a static made when the first such object is: a timer makes one. Statics go
    // in the reverse order of their making, so the list must exist before the initialiser.
    {
        struct Idle final : juce::Timer
        {
            void timerCallback() override {}
        } idle;
    }

    // The thread that runs the inputs is the message thread, as a host's is for state, presets
    // and imports; JUCE's timers (the parameter tree's) then find the message manager they expect.
    static const juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto verdict = BRIMVATTER_FUZZ_ENTRY (data, size);

    if (! verdict.empty())
    {
        std::fprintf (stderr, "\n==== broken rule: %s\n", verdict.c_str());
        std::abort();
    }

    return 0;
}
