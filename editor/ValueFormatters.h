#pragma once

#include <juce_core/juce_core.h>

// The value texts of the knobs: each takes the parameter's value in its own units, narrowed to
// single precision, and returns the text the knob shows.
juce::String formatPercent (float value);
juce::String formatTime (float seconds);
juce::String formatHz (float hertz);
juce::String formatRatio (float value);
juce::String formatSemitoneAmount (float semitones);
juce::String formatPiMultiple (float value);
juce::String formatSigned (float value);
juce::String formatInteger (float value);
juce::String formatSignedHz (float hertz);
juce::String formatMs (float milliseconds);
juce::String formatLoopSize (float milliseconds);
juce::String formatDb (float decibels);
juce::String formatMultiplier (float value);
juce::String formatBits (float bits);
juce::String formatGainDb (float gain);
