#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>

/** What one run of the headless host does. */
struct HostOptions
{
    juce::File plugin;
    int program = -1;            // -1: leave the plug-in's own program
    juce::File stateIn;          // restored before rendering when set
    juce::File stateOut;         // written after rendering when set
    juce::File midiFile;         // the built-in phrase when not set
    juce::File wavOut;           // no render when not set
    double seconds = 4.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool quiet = false;          // no progress line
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

private:
    juce::String load (const HostOptions& options);
    juce::String render (const HostOptions& options, const juce::MidiMessageSequence& midi, juce::OutputStream& progress);

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
