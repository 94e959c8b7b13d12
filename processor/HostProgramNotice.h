#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Lets a VST3 host's program display follow the programs the plug-in selects itself (the
    preset bar, which announces them with updateHostDisplay and programChanged).

    JUCE's VST3 wrapper answers such an announcement on its message thread by setting its
    program parameter to the new program, telling the host about that edit and that values
    changed; some hosts (Ardour 7) ignore both and read the program parameter only when the
    plug-in reports a change of its program list through the host's unit handler, which the
    wrapper never does. This does, right after the wrapper.

    Handed to the wrapper by getVST3ClientExtensions; outside a VST3 host nobody gives it a
    component handler and it does nothing. */
class HostProgramNotice final : public juce::VST3ClientExtensions, private juce::AudioProcessorListener
{
public:
    /** Starts listening to `processor`: construct it with the processor, before any wrapper
        listens, since listeners hear an announcement in the reverse order of registration. */
    explicit HostProgramNotice (juce::AudioProcessor& processor);
    ~HostProgramNotice() override;

    /** The wrapper's host-side component handler (a host thread, when the wrapper connects). */
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    /** JUCE's VST3 wrapper names its one program list after its program parameter ('prst'). */
    static constexpr juce::int32 programListId = 0x70727374;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    juce::AudioProcessor& processor;
    juce::CriticalSection handlerLock;      // never taken on the audio thread
    Steinberg::FUnknown* handler = nullptr; // holds one reference

    JUCE_DECLARE_NON_COPYABLE (HostProgramNotice)
};
