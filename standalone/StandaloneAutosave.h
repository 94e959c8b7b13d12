#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>

/** Keeps the Standalone's settings file up to date while it runs: the plug-in's state, the
    audio set-up and the window's place. JUCE's Standalone stores them only when it quits, so a
    kill, a crash or a power cut lost everything since the launch.

    A message-thread timer looks at the session a few times a second (the state is the text
    getStateInformation gives, compared as a whole: nothing on the audio thread takes part).
    After a change, once the session has stayed the same for a quiet time, or once changes have
    gone on for the longest wait, the changed values are stored and the file is written at once.
    JUCE writes the file whole into a temporary file beside it, flushes it to the disk and
    renames it over the old one, so that a kill at any moment leaves the old file or the new
    one. Without settings (a file that may not be read: standalonesettings::open) nothing is
    ever written. Message thread only. */
class StandaloneAutosave final : private juce::Timer
{
public:
    /** The session as the settings file keeps it: each key with the text JUCE stores for it. */
    using Session = std::map<juce::String, juce::String>;
    using Reader = std::function<Session()>;

    struct Timing
    {
        int pollMs = 250;         // how often the session is looked at; 0: only when poll is called
        int quietMs = 1000;       // written once unchanged this long after a change
        int longestWaitMs = 5000; // or once changes have gone on this long
    };

    /** Takes the session as it is now (restored from the file) as the one written, and starts
        looking at it; with no settings it does nothing. */
    StandaloneAutosave (juce::PropertiesFile* settings, Reader read, Timing timing);
    StandaloneAutosave (juce::PropertiesFile* settings, Reader read);
    ~StandaloneAutosave() override;

    /** One look at the session at nowMs (a millisecond counter): what the timer does. True when
        it wrote the file. */
    bool poll (juce::uint32 nowMs);

    /** Writes the session at once when it differs from the one last written (on quitting).
        False without settings or when writing failed. */
    bool saveNow();

private:
    void timerCallback() override;
    bool write (const Session& session);

    juce::PropertiesFile* settings;
    Reader read;
    Timing timing;
    Session written, seen;
    juce::uint32 lastChangeMs = 0;
    std::optional<juce::uint32> unsavedSinceMs;

    JUCE_DECLARE_NON_COPYABLE (StandaloneAutosave)
};

namespace standaloneautosave
{
/** The session of a running Standalone under the keys JUCE's Standalone stores it with:
    "filterState" (the processor's state), "audioSetup" and "shouldMuteInput" (the device
    manager's set-up and the input's mute switch), and with a window "windowX" and "windowY".
    No state without a processor. */
StandaloneAutosave::Session sessionOf (juce::AudioProcessor* processor, juce::AudioDeviceManager& devices,
                                       bool muteInput, const juce::Component* window);
} // namespace standaloneautosave
