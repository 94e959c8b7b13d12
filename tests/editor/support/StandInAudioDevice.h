#pragma once

// An audio device type of the tests' own with one output device, "Stand-in Output" (two
// channels), that opens and starts without any sound hardware and runs no audio thread: a
// device manager given only this type has a device to open, or none, whatever the machine has.

#include <juce_audio_devices/juce_audio_devices.h>

namespace editortest
{
class StandInAudioDevice final : public juce::AudioIODevice
{
public:
    static constexpr const char* name = "Stand-in Output";

    StandInAudioDevice()
        : AudioIODevice (name, "Stand-in")
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double, int) override
    {
        outputs = outputChannels;
        outputs.setRange (2, outputs.getHighestBit() + 1, false);
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);

        callback = newCallback;
    }

    void stop() override
    {
        if (callback != nullptr)
            callback->audioDeviceStopped();

        callback = nullptr;
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger outputs;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class StandInAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    StandInAudioDeviceType()
        : AudioIODeviceType ("Stand-in")
    {
    }

    void scanForDevices() override {}

    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : juce::StringArray (StandInAudioDevice::name);
    }

    int getDefaultDeviceIndex (bool forInput) const override { return forInput ? -1 : 0; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr && ! asInput ? 0 : -1;
    }

    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String&) override
    {
        return outputDeviceName == StandInAudioDevice::name ? new StandInAudioDevice() : nullptr;
    }
};

/** Gives devices the stand-in type as its only one (JUCE then adds none of the machine's), with
    no device open, as when none could be opened. */
inline void useStandInDevices (juce::AudioDeviceManager& devices)
{
    devices.addAudioDeviceType (std::make_unique<StandInAudioDeviceType>());
    devices.setCurrentAudioDeviceType ("Stand-in", false); // which opens its default device
    devices.closeAudioDevice();
    devices.dispatchPendingMessages();
}

/** Opens the stand-in output with the given output channels on; the manager remembers it as
    chosen, as when a user picks it in the audio settings. Returns JUCE's error text. */
inline juce::String openStandInOutput (juce::AudioDeviceManager& devices, int outputChannelsOn = 2)
{
    auto setup = devices.getAudioDeviceSetup();
    setup.outputDeviceName = StandInAudioDevice::name;
    setup.inputDeviceName = {};
    setup.useDefaultOutputChannels = false;
    setup.outputChannels.clear();
    setup.outputChannels.setRange (0, outputChannelsOn, true);
    return devices.setAudioDeviceSetup (setup, true);
}
} // namespace editortest
