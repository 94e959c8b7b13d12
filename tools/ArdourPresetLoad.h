#pragma once

#include <juce_core/juce_core.h>

/** Loads a VST3 module through its own interfaces, with this program as the host, and
    restores a component state the way Ardour 7.3 loads a preset from its preset box: the host
    names itself after `hostName` (Ardour says "Ardour"), and it sets the component's state and
    then the controller's (setComponentState) while it holds its process lock. Its
    restartComponent takes that lock, as Ardour's does; Ardour 7.3 would wait there for ever
    when the plug-in asks for a restart from inside setComponentState, so this host only tries
    the lock, counts such a request and fails the run. The plug-in is created as Ardour does
    it, controller and component synchronised once before the preset loads. Afterwards the
    host reads back every parameter's value from the controller, as Ardour does after a load,
    and prints them.

    Linux only (the module's shared library inside the bundle); elsewhere it says so. */
namespace ArdourPresetLoad
{
/** Returns an empty string when the load went through without a restart under the lock;
    else why not. */
juce::String run (const juce::File& bundle, const juce::MemoryBlock& componentState, const juce::String& hostName,
                  juce::OutputStream& out);
} // namespace ArdourPresetLoad
