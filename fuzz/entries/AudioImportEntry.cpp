// An audio file from the input, imported over a file the processor already holds.
#include "FuzzSupport.h"
#include "fuzz/FuzzEntries.h"

#include <cmath>

using namespace FuzzSupport;

namespace
{
const char* const extensions[] { ".wav", ".aiff", ".flac", ".ogg", "" };

/** The most frames per channel a file of `bytes` bytes can encode, whatever its header claims,
    in the format its first four bytes name: the import reads a file by what it holds, not by
    its name. WAV and AIFF store every sample in at least one byte. A Vorbis packet takes at
    least a byte and adds at most 4096 frames. Anything else can only be FLAC (alone or after a
    tag): a FLAC frame takes at least eight bytes and holds at most 65535 samples per channel. */
juce::int64 mostFramesIn (const std::string& head, juce::int64 bytes, int channels)
{
    for (const char* uncompressed : { "RIFF", "RF64", "BW64", "FORM" })
        if (head == uncompressed)
            return bytes / juce::jmax (1, channels);

    if (head == "OggS")
        return bytes * 4096;

    return (bytes / 8 + 1) * 65535;
}

/** The file held before the import: a short stereo 16-bit WAV, written once per process. */
juce::File currentFile()
{
    static const juce::File file = []
    {
        const juce::File f (scratchFolder() + "/current.wav");
        juce::AudioBuffer<float> samples (2, 300);

        for (int i = 0; i < samples.getNumSamples(); ++i)
        {
            samples.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
            samples.setSample (1, i, -0.25f * std::sin (0.03f * (float) i));
        }

        f.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (f.createOutputStream());

        if (stream != nullptr)
            if (std::unique_ptr<juce::AudioFormatWriter> writer {
                    wav.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0) })
            {
                stream.release(); // the writer owns it now
                writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
            }

        return f;
    }();

    return file;
}

/** What a refused import must leave as it was. */
struct Held
{
    explicit Held (BrimvatAudioProcessor& p)
        : buffer (p.wavBuffer.get())
        , channels (buffer != nullptr ? buffer->getNumChannels() : 0)
        , frames (buffer != nullptr ? buffer->getNumSamples() : 0)
        , rate (p.wavSampleRate)
        , name (p.wavName.get())
        , path (p.wavPath.get())
        , loaded (p.wavLoaded.load())
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                sum += (double) buffer->getSample (ch, i) * (double) (i + 1 + ch * frames);
    }

    bool operator== (const Held& o) const
    {
        return buffer == o.buffer && channels == o.channels && frames == o.frames && juce::exactlyEqual (rate, o.rate)
               && name == o.name && path == o.path && loaded == o.loaded && juce::exactlyEqual (sum, o.sum);
    }

    const juce::AudioBuffer<float>* buffer;
    int channels, frames;
    double rate;
    juce::String name, path;
    bool loaded;
    double sum = 0.0;
};

FuzzEntries::Verdict checkLoaded (BrimvatAudioProcessor& p, const juce::File& file, const std::string& head)
{
    const auto* buffer = p.wavBuffer.get();

    if (buffer == nullptr || ! p.wavLoaded.load())
        return "an import reported as loaded left no file";

    const auto channels = buffer->getNumChannels();
    const auto frames = (juce::int64) buffer->getNumSamples();

    if (channels < 1 || frames < 1)
        return "an import reported as loaded holds no audio";

    if (channels > BrimvatAudioProcessor::maxImportChannels
        || frames * channels > BrimvatAudioProcessor::maxImportSamples)
        return "the loaded file is larger than an import may be: " + std::to_string (channels) + " channels of "
               + std::to_string (frames) + " frames";

    if (frames > mostFramesIn (head, file.getSize(), channels))
        return "the loaded file holds " + std::to_string (frames) + " frames of " + std::to_string (channels)
               + " channels, more than its " + std::to_string (file.getSize()) + " bytes can encode in a file "
               + "beginning \"" + head + "\"";

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < (int) frames; ++i)
            if (! std::isfinite (buffer->getSample (ch, i)))
                return "the loaded file holds a sample that is not finite";

    if (! std::isfinite (p.wavSampleRate) || p.wavSampleRate <= 0.0)
        return "the loaded file's rate cannot be played: " + std::to_string (p.wavSampleRate);

    if (p.wavName.get() != file.getFileName() || p.wavPath.get() != file.getFullPathName())
        return "the loaded file is not named as the file imported";

    return {};
}
} // namespace

FuzzEntries::Verdict FuzzEntries::importAudioFile (const std::uint8_t* data, std::size_t size)
{
    ByteReader in (data, size);
    const juce::String extension = extensions[in.byte() % 5];

    // A new name per import: the processor's thumbnail may still be reading the last file.
    static int count = 0;
    const juce::File file (scratchFolder() + "/import-" + std::to_string (++count) + extension.toStdString());

    const auto contents = in.bytes (in.remaining());
    if (! writeFile (file.getFullPathName().toStdString(), contents))
        return {};

    Verdict verdict;
    {
        BrimvatAudioProcessor p;

        if (! p.loadWavFile (currentFile()))
            return "the file held before the import could not be loaded";

        const Held before (p);
        const auto result = p.tryLoadWavFile (file);

        if (result.loaded())
            verdict = checkLoaded (p, file, contents.substr (0, 4));
        else if (! (Held (p) == before))
            verdict = "a refused import changed the file held before it";
        else if (result.reason.isEmpty())
            verdict = "an import was refused without a reason";

        if (verdict.empty() && result.notice.isNotEmpty() && (! result.loaded() || ! result.notice.endsWith (".")))
            verdict = "a notice that is not one sentence about a loaded file: " + result.notice.toStdString();
    }

    file.deleteFile();
    return verdict;
}
