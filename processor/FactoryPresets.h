// The factory programs the processor offers to the host.
#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** One factory program. `values` holds plain parameter values (choice index, 0/1, whole
    number or value in the parameter's unit) in the order they are applied; the orders are
    order text, the steps step text or empty to leave the arpeggiator pattern alone. */
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
    juce::String genOrder;
    juce::String outOrder;
    juce::String arpSteps;
};

/** The programs, built on the first call (thread-safe) and shared by every instance;
    the program index is the position in the table. Never called on the audio thread. */
const std::vector<FactoryPreset>& getFactoryPresets();
