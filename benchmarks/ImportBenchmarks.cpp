// What an audio-file import costs the thread that imports (the message thread, or the host's
// during a session restore): a minute of stereo 16-bit audio at 48 kHz as FLAC and as WAV,
// decoded whole into the processor. The figure to compare between builds is callgrind's count
// of instructions inside tryLoadWavFile per call (docs/performance.md, "Import").
#include "processor/BrimvatAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** A minute of a stereo signal that compresses as music does (tones with a little noise),
    written once per process. */
juce::File minuteFile (juce::AudioFormat& format, const char* name)
{
    const auto file =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("brimvat-import-bench-" + juce::String (juce::Time::currentTimeMillis()) + name);
    constexpr int rate = 48000, frames = 60 * rate;
    juce::AudioBuffer<float> samples (2, frames);
    juce::Random noise (1234);
    for (int i = 0; i < frames; ++i)
    {
        const auto t = (double) i / rate;
        samples.setSample (0, i,
                           (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                                    + 0.02 * (noise.nextFloat() - 0.5f)));
        samples.setSample (1, i,
                           (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.5 * t)
                                    + 0.02 * (noise.nextFloat() - 0.5f)));
    }

    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, 2, 16, {}, 0));
    if (writer != nullptr)
    {
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (samples, 0, frames);
    }
    return file;
}

void importMinute (benchmark::State& state, juce::AudioFormat& format, const char* name)
{
    const auto file = minuteFile (format, name);
    BrimvatAudioProcessor p;
    bool loaded = false;

    for (auto _ : state)
        loaded = p.tryLoadWavFile (file).loaded();

    state.counters["loaded"] = loaded ? 1.0 : 0.0;
    state.counters["file_mib"] = (double) file.getSize() / (1 << 20);
    file.deleteFile();
}

void importFlacMinute (benchmark::State& state)
{
    juce::FlacAudioFormat flac;
    importMinute (state, flac, ".flac");
}

void importWavMinute (benchmark::State& state)
{
    juce::WavAudioFormat wav;
    importMinute (state, wav, ".wav");
}
} // namespace

BENCHMARK (importFlacMinute)->Name ("Import/FlacMinute")->Unit (benchmark::kMillisecond);
BENCHMARK (importWavMinute)->Name ("Import/WavMinute")->Unit (benchmark::kMillisecond);
