#pragma once

#include "processor/BrimvatAudioProcessor.h"

#include <cmath>
#include <memory>

/** Sets a parameter by its plain value, the way a host or the editor would. */
inline void setParam (BrimvatAudioProcessor& p, const char* id, float plainValue)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (id));
    jassert (param != nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

inline float rawParam (BrimvatAudioProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

/** Renders one host block of `frames` stereo frames with the given MIDI. */
inline juce::AudioBuffer<float> renderBlock (BrimvatAudioProcessor& p, int frames, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, frames);
    buffer.clear();
    p.processBlock (buffer, midi);
    return buffer;
}

/** A tenth of a second of a stereo 220 Hz sine (right = -left) as a 16-bit WAV file, deleted
    with the object. */
struct TempSineWav
{
    explicit TempSineWav (double rate = 48000.0)
    {
        juce::AudioBuffer<float> samples (2, juce::roundToInt (0.1 * rate));
        for (int i = 0; i < samples.getNumSamples(); ++i)
        {
            const auto s = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) i / (float) rate);
            samples.setSample (0, i, s);
            samples.setSample (1, i, -s);
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (temp.getFile().createOutputStream());
        if (stream == nullptr)
            return;

        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 16, {}, 0));
        if (writer == nullptr)
            return;

        stream.release(); // the writer owns it now
        ok = writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    juce::File file() const { return temp.getFile(); }

    juce::TemporaryFile temp { ".wav" };
    bool ok = false;
};
