#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The strip the Standalone's window shows under its title bar while no audio output is open:
    no device could be opened (none there, or the stored one is gone) or the open one has every
    output channel switched off. The instrument then plays into nothing, and JUCE's window says
    nothing of it. The strip says so, names where a device is chosen (the title bar's "Options"
    button) and opens the audio settings from its own button. It follows the device manager:
    visible exactly while no output is open. It paints in the window's look and feel, as the
    title bar does. Message thread only. */
class NoAudioOutputNotice final : public juce::Component, private juce::ChangeListener
{
public:
    static constexpr int height = 30;
    static constexpr const char* text = "No audio output is open. Choose one under Options > Audio/MIDI Settings...";
    static constexpr const char* buttonText = "Settings...";

    /** showAudioSettings opens the audio settings (the button's action). */
    NoAudioOutputNotice (juce::AudioDeviceManager& devices, std::function<void()> showAudioSettings);
    ~NoAudioOutputNotice() override;

    /** True when the device manager has a device playing with at least one output channel on. */
    static bool outputIsOpen (juce::AudioDeviceManager& devices);

    /** Called after the strip came or went, for the window to make room for it or take it back. */
    std::function<void()> onShownOrHidden;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void update();

    juce::AudioDeviceManager& devices;
    juce::Label message;
    juce::TextButton settingsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoAudioOutputNotice)
};
