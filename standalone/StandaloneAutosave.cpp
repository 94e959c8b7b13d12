/*
 * Writes the session to the settings file once it has changed and then settled, or once changes
 * have gone on too long. The constructor records the session read at start as both written and
 * seen. Each poll, from the timer or a test, compares a fresh read with seen, notes when the last
 * change came and since when something has gone unsaved, and calls write once either deadline
 * passes. write stores every key and saves the file, and updates written only when that succeeds.
 * saveNow skips the deadlines, and sessionOf builds the map a reader returns.
 */
#include "StandaloneAutosave.h"

StandaloneAutosave::StandaloneAutosave (juce::PropertiesFile* settingsToUse, Reader reader, Timing timingToUse)
    : settings (settingsToUse)
    , read (std::move (reader))
    , timing (timingToUse)
{
    if (settings == nullptr)
        return;

    // Without this the first poll would see the restored session as a change and rewrite a file
    // that has not changed.
    written = seen = read();

    if (timing.pollMs > 0)
        startTimer (timing.pollMs);
}

StandaloneAutosave::StandaloneAutosave (juce::PropertiesFile* settingsToUse, Reader reader)
    : StandaloneAutosave (settingsToUse, std::move (reader), Timing {})
{
}

StandaloneAutosave::~StandaloneAutosave() { stopTimer(); }

void StandaloneAutosave::timerCallback() { poll (juce::Time::getMillisecondCounter()); }

bool StandaloneAutosave::poll (juce::uint32 nowMs)
{
    if (settings == nullptr)
        return false;

    if (auto now = read(); now != seen)
    {
        seen = std::move (now);
        lastChangeMs = nowMs;

        if (! unsavedSinceMs.has_value())
            unsavedSinceMs = nowMs;
    }

    if (seen == written)
    {
        unsavedSinceMs.reset(); // changed back: nothing to write
        return false;
    }

    // Unsigned differences, so that the counter wrapping round changes nothing.
    const auto quiet = nowMs - lastChangeMs >= (juce::uint32) timing.quietMs;
    // Example with the defaults: changes every 500 ms from 1000 keep quiet false throughout, yet
    // at 6000 the difference is 5000, so waitedLongest is true and the file is written.
    const auto waitedLongest = nowMs - unsavedSinceMs.value_or (nowMs) >= (juce::uint32) timing.longestWaitMs;

    if (! quiet && ! waitedLongest)
        return false;

    if (write (seen))
        return true;

    // Not written (a full disk, a folder taken away): tried again after another quiet time.
    lastChangeMs = nowMs;
    unsavedSinceMs = nowMs;
    return false;
}

bool StandaloneAutosave::saveNow()
{
    if (settings == nullptr)
        return false;

    seen = read();
    return seen == written || write (seen);
}

bool StandaloneAutosave::write (const Session& session)
{
    for (const auto& [key, value] : session)
        settings->setValue (key, value);

    if (! settings->saveIfNeeded())
        return false;

    // written moves only after a successful save, so a failed write leaves the change pending for
    // poll to retry.
    written = session;
    unsavedSinceMs.reset();
    return true;
}

StandaloneAutosave::Session standaloneautosave::sessionOf (juce::AudioProcessor* processor,
                                                           juce::AudioDeviceManager& devices, bool muteInput,
                                                           const juce::Component* window)
{
    StandaloneAutosave::Session session;

    // The texts JUCE's StandalonePluginHolder and StandaloneFilterWindow store, so that the file
    // reads back as theirs does.
    if (processor != nullptr)
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        session["filterState"] = state.toBase64Encoding();
    }

    const auto setup = devices.createStateXml();
    session["audioSetup"] = setup != nullptr
                                ? setup->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                : juce::String();
    session["shouldMuteInput"] = juce::var (muteInput).toString();

    if (window != nullptr)
    {
        session["windowX"] = juce::String (window->getX());
        session["windowY"] = juce::String (window->getY());
    }

    return session;
}
