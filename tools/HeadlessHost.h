#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <vector>

/** What one run of the headless host does. */
struct HostOptions
{
    // The accepted ranges; the command line refuses anything outside them.
    static constexpr double maxSeconds = 3600.0;
    static constexpr double minSampleRate = 8000.0, maxSampleRate = 768000.0;
    static constexpr int maxBlockSize = 65536;

    /** One host-side parameter change: the parameter the host shows as `name`, set to a
        normalised value 0..1 as automation would. */
    struct ParameterChange
    {
        juce::String name;
        float value = 0.0f;
    };

    juce::File plugin;
    std::optional<int> program; // unset: leave the plug-in's own program
    juce::File stateIn;         // restored before rendering when set
    // The program is selected just before the state is restored, both from a host thread that
    // is not the plug-in's message thread: the order in which Ardour 7 reopens a session. By
    // default the program is selected after the state, on the message thread.
    bool programFirst = false;
    // --state is loaded as Ardour 7.3's preset box loads a preset (tools/ArdourPresetLoad.h),
    // by a host that names itself hostName; nothing else is done.
    bool ardourPresetLoad = false;
    std::optional<juce::String> hostName; // "Ardour" when not given
    juce::File stateOut;                  // written after rendering when set
    juce::File midiFile;                  // the built-in phrase when not set
    juce::File wavOut;                    // no render when not set
    double seconds = 4.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<juce::uint32> seed;              // handed to the plug-in as BRIMVATTER_SEED when set
    std::vector<ParameterChange> parameterChanges; // made after the program, before rendering
    bool quiet = false;                            // no progress line
};

/** Loads a VST3 module the way a DAW does and drives it offline. Every failure is
    returned as a message; nothing throws. Call on the message thread. */
class HeadlessHost
{
public:
    /** Runs the whole job; returns an empty string on success, else the reason. */
    juce::String run (const HostOptions& options, juce::OutputStream& out, juce::OutputStream& progress);

    /** The phrase played when no MIDI file is given: a few overlapping notes. */
    static juce::MidiMessageSequence builtInPhrase();

    /** Reads every track of a standard MIDI file into one sequence timed in seconds. */
    static juce::String readMidiFile (const juce::File& file, juce::MidiMessageSequence& result);

    /** The most this host reads of a state or MIDI file. A saved state is about 8 KiB and a
        MIDI file for an hour's render rarely a MiB; the bound keeps a runaway file from
        taking the memory (JUCE's MIDI parser holds several times the file's size). */
    static constexpr juce::int64 maxInputBytes = juce::int64 (16) << 20;

    /** Reads the whole of a regular file of at most maxInputBytes; else returns why not. A
        FIFO or a device is never read: one may keep the run waiting, the other never end. */
    static juce::String readRegularFile (const juce::File& file, juce::MemoryBlock& result);

    /** Writes `target` (a regular file or a missing one; `what` names it in messages) with
        writeContents, which returns false when a write fails. Returns why it could not. */
    static juce::String writeReplacing (const juce::File& target, const juce::String& what,
                                        const std::function<bool (juce::OutputStream&)>& writeContents);

private:
    juce::String load (const HostOptions& options);
    /** Reads a state saved by --save-state; `componentState`, when given, receives the part of
        it that the plug-in's component wrote. */
    juce::String readState (const juce::File& file, juce::MemoryBlock& state,
                            juce::MemoryBlock* componentState = nullptr) const;
    juce::String restoreState (const juce::File& file);
    juce::String restoreStateAfterProgram (const juce::File& file, int program);
    juce::String setParameter (const HostOptions::ParameterChange& change);
    juce::String render (const HostOptions& options, const juce::MidiMessageSequence& midi,
                         juce::OutputStream& progress);

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
