#pragma once

// A processor with audio running through it, as the editor pictures, the editor benchmarks and
// the editor tests show it: prepared at 48 kHz, a factory program, a chord held and several
// seconds rendered, so that the capture buffer, the voices, the scopes and the pitch read-out
// all have something to show; for the arpeggiator's page, a chord held through the
// arpeggiator. Also: the user settings of a process pointed at a scratch home folder, so that
// a theme can be stored without touching the user's own settings.

#include "editor/presets/PresetBar.h"
#include "processor/BrimvatAudioProcessor.h"

#include <cstdlib>

namespace editorscene
{
constexpr double sampleRate = 48000.0;
constexpr int blockFrames = 480; // 10 ms

inline void renderFor (BrimvatAudioProcessor& processor, double seconds, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, blockFrames);
    const int blocks = juce::jmax (1, (int) (seconds * sampleRate / blockFrames));
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
    }
}

/** One block that starts a note (the voices of most programs fade out while a key is held). */
inline void strike (BrimvatAudioProcessor& processor, int key, int velocity = 100)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), 0);
    renderFor (processor, (double) blockFrames / sampleRate, midi);
}

/** Prepares the processor, selects program and holds a chord over the given seconds. */
inline void play (BrimvatAudioProcessor& processor, int program, double seconds)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockFrames);
    processor.prepareToPlay (sampleRate, blockFrames);
    processor.setCurrentProgram (program);

    juce::MidiBuffer chord;
    for (int key : { 55, 62, 67 })
        chord.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    renderFor (processor, seconds, chord);
}

/** Points the process's home folder (where JUCE keeps the user settings on Linux) at folder. */
inline void useHomeFolder (const juce::File& folder)
{
    folder.createDirectory();
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

/** Stores the panel theme (0 dark, 1 light, 2 constructivist) that the next editor opens in. */
inline void storeTheme (int theme)
{
    juce::PropertiesFile settings (PresetBar::settingsOptions());
    settings.setValue ("panelTheme", theme == 0 ? "dark" : theme == 1 ? "light" : "constructivist");
    settings.saveIfNeeded();
}

/** Switches the arpeggiator on and holds C4, E4 and G4 through it for the given seconds, so that
    its page has held notes to read out. */
inline void holdArpChord (BrimvatAudioProcessor& processor, double seconds)
{
    auto* arpOn = processor.apvts.getParameter (ParamId::arpOn);
    arpOn->setValueNotifyingHost (1.0f);

    juce::MidiBuffer chord;
    for (int key : { 60, 64, 67 })
        chord.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    renderFor (processor, seconds, chord);
}

inline const char* themeName (int theme) { return theme == 0 ? "dark" : theme == 1 ? "light" : "constructivist"; }
} // namespace editorscene
