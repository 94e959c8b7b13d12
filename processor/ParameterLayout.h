#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// ParameterIds::all is the ID list in host order (index = the framework's
// parameter index); the layout built here must follow it exactly.
#include "ParameterIds.h"

/** Builds the plug-in's complete host parameter set: 133 parameters in one flat
    list, in host order, every ID with version hint 1. The IDs, ranges, defaults
    and choice lists are what saved states and presets are stored against, so
    they must never change.
*/
juce::AudioProcessorValueTreeState::ParameterLayout createBrimvatParameterLayout();
