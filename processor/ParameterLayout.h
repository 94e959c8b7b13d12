#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterIds.h"

/** Builds the plug-in's complete host parameter set from ParameterIds::declarations: one
    flat list in host order, every ID with version hint 1. The IDs, ranges, defaults and
    choice lists are what saved states and presets are stored against, so they must never
    change.
*/
juce::AudioProcessorValueTreeState::ParameterLayout createBrimvatParameterLayout();
