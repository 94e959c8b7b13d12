#pragma once

#include "processor/BrimvatAudioProcessor.h"

#include <cmath>
#include <functional>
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

/** A WAV file of `frames` frames at `rate` whose channel c holds sample (c, frame), deleted
    with the object; ok tells whether it was written whole. */
struct TempWavFile
{
    TempWavFile (int channels, int frames, double rate, int bitsPerSample,
                 const std::function<float (int channel, int frame)>& sample)
    {
        juce::AudioBuffer<float> samples (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                samples.setSample (c, i, sample (c, i));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (temp.getFile().createOutputStream());
        if (stream == nullptr)
            return;

        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned int) channels, bitsPerSample, {}, 0));
        if (writer == nullptr)
            return;

        stream.release(); // the writer owns it now
        ok = writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    juce::File file() const { return temp.getFile(); }

    juce::TemporaryFile temp { ".wav" };
    bool ok = false;
};

/** A tenth of a second of a stereo 220 Hz sine (right = -left) as a 16-bit WAV file, deleted
    with the object. */
struct TempSineWav : TempWavFile
{
    explicit TempSineWav (double rate = 48000.0)
        : TempWavFile (2, juce::roundToInt (0.1 * rate), rate, 16,
                       [rate] (int channel, int i)
                       {
                           const auto s =
                               0.5f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) i / (float) rate);
                           return channel == 0 ? s : -s;
                       })
    {
    }
};
