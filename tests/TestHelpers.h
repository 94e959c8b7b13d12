#pragma once

#include "processor/BrimvatAudioProcessor.h"

/** Sets a parameter by its plain value, the way a host or the editor would. */
inline void setParam (BrimvatAudioProcessor& p, const char* id, float plainValue)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (id));
    jassert (param != nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

inline float rawParam (BrimvatAudioProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

/** Renders one host block of `frames` stereo frames with the given MIDI. */
inline juce::AudioBuffer<float> renderBlock (BrimvatAudioProcessor& p, int frames, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, frames);
    buffer.clear();
    p.processBlock (buffer, midi);
    return buffer;
}
