// Importing an audio file as the WAV source, directly and through a restored state.
#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <tuple>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
float testSample (int channel, int frame)
{
    return 0.5f * std::sin (0.05f * (float) (frame + 1) * (float) (channel + 1));
}

void writeAudioFile (const juce::File& file, juce::AudioFormat& format, int channels, double rate, int frames, int bits)
{
    juce::AudioBuffer<float> samples (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            samples.setSample (ch, i, testSample (ch, i));

    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));
    ASSERT_NE (writer, nullptr) << format.getFormatName();
    stream.release(); // the writer owns it now
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, frames));
}

/** A 44-byte WAV header with the given fields and no sample data. */
juce::MemoryBlock wavHeader (int channels, juce::uint32 rate, int bits, juce::uint32 dataBytes)
{
    juce::MemoryOutputStream out;
    const auto blockAlign = channels * bits / 8;
    out.write ("RIFF", 4);
    out.writeInt (36);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * (juce::uint32) blockAlign));
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    return out.getMemoryBlock();
}

/** An AIFF file: a COMM chunk with the given fields, then an SSND chunk that says it holds
    `ssndBytes` bytes of samples and holds `heldBytes`. */
juce::MemoryBlock aiffFile (int channels, juce::uint32 frames, int bits, juce::uint32 ssndBytes, int heldBytes)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian (4 + 8 + 18 + 8 + 8 + heldBytes);
    out.write ("AIFFCOMM", 8);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian ((int) frames);
    out.writeShortBigEndian ((short) bits);
    // 44100 Hz as an 80-bit extended number: exponent 15, then the mantissa 44100 << 48.
    const unsigned char rate[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    out.write (rate, 10);
    out.write ("SSND", 4);
    out.writeIntBigEndian ((int) ssndBytes + 8);
    out.writeIntBigEndian (0); // offset
    out.writeIntBigEndian (0); // block size
    juce::MemoryBlock samples ((size_t) heldBytes, true);
    for (size_t i = 0; i < samples.getSize(); ++i)
        samples[i] = (char) (i * 37);
    out.write (samples.getData(), samples.getSize());
    return out.getMemoryBlock();
}

/** A WAVE_FORMAT_EXTENSIBLE file of 16-bit samples, after a JUNK chunk, holding `frames`
    frames; PCM, or a sub-format no reader knows. */
juce::MemoryBlock extensibleWav (int channels, int frames, bool pcm = true)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = channels * 2 * frames;
    out.write ("RIFF", 4);
    out.writeInt (4 + 8 + 28 + 8 + 40 + 8 + dataBytes);
    out.write ("WAVEJUNK", 8);
    out.writeInt (28);
    out.writeRepeatedByte (0, 28);
    out.write ("fmt ", 4);
    out.writeInt (40);
    out.writeShort ((short) 0xfffe);
    out.writeShort ((short) channels);
    out.writeInt (44100);
    out.writeInt (44100 * channels * 2);
    out.writeShort ((short) (channels * 2));
    out.writeShort (16);
    out.writeShort (22); // the extension's size
    out.writeShort (16); // valid bits
    out.writeInt (0x3f); // channel mask: six speakers, the rest discrete
    const unsigned char subFormat[16] = {
        (unsigned char) (pcm ? 1 : 0x77), 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71
    };
    out.write (subFormat, 16);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    out.writeRepeatedByte (0, (size_t) dataBytes);
    return out.getMemoryBlock();
}

/** Makes `file` `bytes` long without writing the bytes past its end (a sparse file where the
    file system keeps them): they read as zeros, as recorded silence would. */
void extendTo (const juce::File& file, juce::int64 bytes)
{
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) bytes);
    ASSERT_EQ (file.getSize(), bytes);
}

/** The bytes JUCE's writer makes of the test signal. */
juce::MemoryBlock encoded (juce::AudioFormat& format, int channels, double rate, int frames, int bits,
                           const juce::StringPairArray& metadata = {})
{
    juce::AudioBuffer<float> samples (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            samples.setSample (ch, i, testSample (ch, i));

    juce::MemoryBlock block;
    auto* stream = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream, rate, (unsigned int) channels, bits, metadata, 0));
    if (writer == nullptr)
    {
        delete stream;
        ADD_FAILURE() << "no writer for " << format.getFormatName();
        return {};
    }
    writer->writeFromAudioSampleBuffer (samples, 0, frames);
    writer.reset(); // writes the sizes
    return block;
}

/** The offset of the first chunk of the given kind after the 12-byte file header. */
size_t chunkAt (const juce::MemoryBlock& bytes, const char* kind)
{
    for (size_t i = 12; i + 4 <= bytes.getSize(); ++i)
        if (std::memcmp (bytes.begin() + i, kind, 4) == 0)
            return i;
    ADD_FAILURE() << "no " << kind << " chunk";
    return 0;
}

void putLittleEndian (juce::MemoryBlock& bytes, size_t offset, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
}

void putBigEndian (juce::MemoryBlock& bytes, size_t offset, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t) i] = (char) ((value >> (24 - 8 * i)) & 0xff);
}

juce::MemoryBlock firstBytes (const juce::MemoryBlock& bytes, size_t count) { return { bytes.getData(), count }; }

/** A WAV of 64-bit floating-point samples: format 3, or WAVE_FORMAT_EXTENSIBLE with the float
    sub-format, as sox and ffmpeg write them. */
juce::MemoryBlock float64Wav (const std::vector<double>& samples, int channels, bool extensible)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = (int) samples.size() * 8;
    const int fmtBytes = extensible ? 40 : 18;
    out.write ("RIFF", 4);
    out.writeInt (4 + 8 + fmtBytes + 8 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (fmtBytes);
    out.writeShort ((short) (extensible ? 0xfffe : 3));
    out.writeShort ((short) channels);
    out.writeInt (48000);
    out.writeInt (48000 * 8 * channels);
    out.writeShort ((short) (8 * channels));
    out.writeShort (64);
    out.writeShort ((short) (fmtBytes - 18));
    if (extensible)
    {
        out.writeShort (64);
        out.writeInt (channels == 1 ? 4 : 3);
        const unsigned char floatGuid[16] = { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.write (floatGuid, 16);
    }
    out.write ("data", 4);
    out.writeInt (dataBytes);
    for (const auto v : samples)
        out.writeDouble (v);
    return out.getMemoryBlock();
}

/** An AIFF-C file: a version chunk, a common chunk naming the compression type, the samples. */
juce::MemoryBlock aifcFile (int channels, int bits, const char* compression, const juce::MemoryBlock& samples)
{
    juce::MemoryOutputStream out;
    const auto frames = (int) samples.getSize() / (channels * bits / 8);
    out.write ("FORM", 4);
    out.writeIntBigEndian (4 + 12 + 8 + 24 + 16 + (int) samples.getSize());
    out.write ("AIFCFVER", 8);
    out.writeIntBigEndian (4);
    out.writeIntBigEndian ((int) 0xa2805140);
    out.write ("COMM", 4);
    out.writeIntBigEndian (24);
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian ((short) bits);
    const unsigned char rate[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 }; // 48000 Hz
    out.write (rate, 10);
    out.write (compression, 4);
    out.writeShort (0); // an empty name, padded
    out.write ("SSND", 4);
    out.writeIntBigEndian (8 + (int) samples.getSize());
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out << samples;
    return out.getMemoryBlock();
}

class AudioFileImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A name of its own: test processes run side by side and each cleans up its folder.
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("brimvat-import-" + juce::Uuid().toString());
        ASSERT_TRUE (dir.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    juce::File wavFile (const juce::String& name, int channels = 1, double rate = 22050.0, int frames = 1000)
    {
        auto file = dir.getChildFile (name);
        juce::WavAudioFormat wav;
        writeAudioFile (file, wav, channels, rate, frames, 24);
        return file;
    }

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = dir.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    /** Imports `bytes` as a file of that name; the frames it loads, or none when refused. */
    std::unique_ptr<juce::AudioBuffer<float>> import (const juce::String& name, const juce::MemoryBlock& bytes,
                                                      BrimvatAudioProcessor::WavLoadResult& result)
    {
        BrimvatAudioProcessor p;
        result = p.tryLoadWavFile (write (name, bytes));
        return result.loaded() ? std::move (p.wavBuffer) : nullptr;
    }

    static void restoreWavPath (BrimvatAudioProcessor& p, const juce::String& path)
    {
        auto tree = p.createPresetState();
        if (path.isNotEmpty())
            tree.setProperty ("wavPath", path, nullptr);
        juce::MemoryBlock block;
        p.copyXmlToBinary (*tree.createXml(), block);
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    juce::File dir;
};
} // namespace

TEST_F (AudioFileImport, EachFormatImportsWithItsOwnRateAndChannels)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case
    {
        const char* name;
        juce::AudioFormat& format;
        int channels;
        double rate;
        int bits;
        float tolerance; // what the format's coding costs
    };

    const Case cases[] = {
        { "mono.wav", wav, 1, 22050.0, 24, 1.0e-6f },  { "stereo.aiff", aiff, 2, 32000.0, 16, 1.0e-4f },
        { "mono.aif", aiff, 1, 44100.0, 24, 1.0e-6f }, { "stereo.flac", flac, 2, 48000.0, 24, 1.0e-6f },
        { "stereo.ogg", ogg, 2, 44100.0, 32, 0.1f },   { "quad.wav", wav, 4, 96000.0, 32, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto file = dir.getChildFile (c.name);
        writeAudioFile (file, c.format, c.channels, c.rate, 4000, c.bits);

        BrimvatAudioProcessor p;
        ASSERT_TRUE (p.loadWavFile (file)) << c.name;
        ASSERT_NE (p.wavBuffer, nullptr);
        EXPECT_EQ (p.wavBuffer->getNumChannels(), c.channels) << c.name;
        if (&c.format == &ogg)
            EXPECT_GE (p.wavBuffer->getNumSamples(), 4000) << c.name; // may end on a whole coded frame
        else
            EXPECT_EQ (p.wavBuffer->getNumSamples(), 4000) << c.name;
        EXPECT_EQ (p.wavSampleRate, c.rate) << c.name;
        EXPECT_EQ (p.wavReadPos, 0.0);
        EXPECT_TRUE (p.wavLoaded.load());
        EXPECT_EQ (p.wavName.get(), juce::String (c.name));
        EXPECT_EQ (p.wavPath.get(), file.getFullPathName());

        float worst = 0.0f;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < 3000; ++i)
                worst = std::max (worst, std::abs (p.wavBuffer->getSample (ch, i) - testSample (ch, i)));
        EXPECT_LE (worst, c.tolerance) << c.name;
    }
}

// Files are read a slice at a time (watching for a file that ends early); a file of several
// slices, or one frame past a slice, arrives whole.
TEST_F (AudioFileImport, FilesOfSeveralReadsArriveWhole)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    const std::pair<const char*, juce::AudioFormat*> formats[] = {
        { "wav", &wav }, { "aiff", &aiff }, { "flac", &flac }, { "ogg", &ogg }
    };

    for (const auto& [extension, format] : formats)
        for (const int frames : { 65535, 65536, 65537, 200001 })
        {
            const auto name = juce::String (frames) + "." + extension;
            const auto file = dir.getChildFile (name);
            const bool lossy = format == &ogg;
            writeAudioFile (file, *format, 2, 44100.0, frames, lossy ? 32 : 16);

            BrimvatAudioProcessor p;
            const auto result = p.tryLoadWavFile (file);
            ASSERT_TRUE (result.loaded()) << name << ": " << result.reason;
            if (lossy)
            {
                EXPECT_GE (p.wavBuffer->getNumSamples(), frames) << name;
                continue;
            }

            ASSERT_EQ (p.wavBuffer->getNumSamples(), frames) << name;
            for (const int i : { 0, 65535, frames - 1 })
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_NEAR (p.wavBuffer->getSample (ch, std::min (i, frames - 1)),
                                 testSample (ch, std::min (i, frames - 1)), 1.0e-4f)
                        << name << " frame " << i;
        }
}

TEST_F (AudioFileImport, MonoPlaysOnBothSidesStereoOnItsOwn)
{
    for (int channels : { 1, 2 })
    {
        BrimvatAudioProcessor p;
        ASSERT_TRUE (p.loadWavFile (wavFile ("source.wav", channels, 44100.0, 20000)));
        p.prepareToPlay (44100.0, 512);
        setParam (p, ParamId::inputMode, 2.0f); // WAV
        renderBlock (p, 512);

        float level = 0.0f, difference = 0.0f;
        for (size_t i = 0; i < 512; ++i)
        {
            level = std::max (level, std::abs (p.xyRingL[i]));
            difference = std::max (difference, std::abs (p.xyRingL[i] - p.xyRingR[i]));
        }
        EXPECT_GT (level, 0.01f) << channels;
        if (channels == 1)
            EXPECT_EQ (difference, 0.0f);
        else
            EXPECT_GT (difference, 0.01f);
    }
}

TEST_F (AudioFileImport, ImportingAgainRestartsFromTheFirstFrame)
{
    BrimvatAudioProcessor p;
    const auto file = wavFile ("loop.wav");
    ASSERT_TRUE (p.loadWavFile (file));
    p.wavReadPos = 321.0;
    ASSERT_TRUE (p.loadWavFile (file));
    EXPECT_EQ (p.wavReadPos, 0.0);
}

TEST_F (AudioFileImport, RefusalsTellTheirReasonAndChangeNothing)
{
    using Status = BrimvatAudioProcessor::WavLoadResult::Status;
    constexpr auto cap = BrimvatAudioProcessor::maxImportSamples;

    const auto text = dir.getChildFile ("notes.txt");
    text.replaceWithText ("not audio");
    const auto garbage = dir.getChildFile ("junk.wav");
    garbage.replaceWithText ("RIFF but not really a wave file at all, just text");
    const auto empty = dir.getChildFile ("empty.wav");
    empty.create();
    const auto folder = dir.getChildFile ("folder.wav");
    folder.createDirectory();

    // Headers whose sizes or rate no import should trust; none holds the samples it claims.
    const auto header = [this] (const char* name, juce::MemoryBlock block, int extraBytes = 0)
    {
        block.append (juce::HeapBlock<char> ((size_t) extraBytes + 1, true).get(), (size_t) extraBytes);
        const auto file = dir.getChildFile (name);
        file.replaceWithData (block.getData(), block.getSize());
        return file;
    };
    const auto manyChannels = header ("65-channels.wav", wavHeader (65, 48000, 16, 130 * 100), 130 * 100);
    const auto noRate = header ("no-rate.wav", wavHeader (1, 0, 16, 200), 200);
    const auto fastRate = header ("2-MHz.wav", wavHeader (1, 2000000, 16, 200), 200);

    // Files that hold more than the import takes (sparse: the samples are never written).
    const auto sparse = [&] (const char* name, juce::MemoryBlock block, juce::int64 sampleBytes)
    {
        const auto file = header (name, std::move (block));
        extendTo (file, (juce::int64) file.getSize() + sampleBytes);
        return file;
    };
    const auto overCap = sparse ("over-cap.wav", wavHeader (1, 44100, 8, (juce::uint32) cap + 1), cap + 1);
    const auto stereoOverCap =
        sparse ("stereo-over-cap.wav", wavHeader (2, 48000, 16, (juce::uint32) (cap / 2 + 1) * 4), (cap / 2 + 1) * 4);

    // Files that hold not one whole frame of what their headers claim.
    const auto liar = header ("liar.wav", wavHeader (2, 44100, 16, 0xFFFFFFF0u), 3);
    const auto blob = [this] (const char* name, const juce::MemoryBlock& block)
    {
        const auto file = dir.getChildFile (name);
        file.replaceWithData (block.getData(), block.getSize());
        return file;
    };
    const auto aiffNoFrame = blob ("claims-60-s.aiff", aiffFile (2, 60 * 44100, 16, 60 * 44100 * 4, 2));
    const auto flacFile = [this] (const char* name, int frames)
    {
        const auto file = dir.getChildFile (name);
        juce::FlacAudioFormat flac;
        writeAudioFile (file, flac, 2, 48000.0, frames, 16);
        return file;
    };
    // Cut off before its metadata ends: the stream info block, then a few bytes of the next one.
    const auto flacCutInMetadata = flacFile ("cut-in-metadata.flac", 4000);
    {
        juce::MemoryBlock bytes;
        flacCutInMetadata.loadFileAsData (bytes);
        ASSERT_EQ (bytes[4] & 0x80, 0); // another metadata block follows the stream info
        flacCutInMetadata.replaceWithData (bytes.getData(), 4 + 4 + 34 + 10);
    }

    // JUCE's WAV reader turns a channel count from the header into channel types before our
    // limit is reached; past 127 discrete channels those types are out of range.
    const auto extensibleMany = blob ("1726-channels.wav", extensibleWav (1726, 1));
    const auto extensibleJustOver = blob ("65-channels-extensible.wav", extensibleWav (65, 10));
    // JUCE's reader would build the channel types and only then refuse the sub-format: the
    // count is read before it sees the file.
    const auto extensibleUnknown = blob ("1726-channels-unknown.wav", extensibleWav (1726, 1, false));

    // Sample widths the readers take but cannot convert.
    const auto twelveBits = header ("12-bit.wav", wavHeader (1, 44100, 12, 1000), 1000);
    const auto aiffWide = blob ("30000-bit.aiff", aiffFile (2, 1, 30000, 7500, 7500));

    struct Case
    {
        juce::File file;
        Status status;
        const char* reasonHas;
    };

    std::vector<Case> cases {
        { text, Status::notAudio, "not in an audio format" },
        { garbage, Status::notAudio, "not in an audio format" },
        { empty, Status::empty, "empty" },
        { folder, Status::folder, "folder" },
        { overCap, Status::tooLarge, "it holds 268,435,457 samples" },
        { stereoOverCap, Status::tooLarge, "it holds 268,435,458 samples" },
        { manyChannels, Status::tooManyChannels, "65 channels" },
        { noRate, Status::notAudio, "not in an audio format" }, // the reader takes no rate of 0
        { fastRate, Status::badSampleRate, "(2,000,000 Hz)" },
        { liar, Status::truncated,
          "is cut short: it holds less audio than its header claims, not one whole frame "
          "of the 6 h 45 min." },
        { aiffNoFrame, Status::truncated, "not one whole frame of the 1 min 0 s." },
        { flacCutInMetadata, Status::truncated, "is cut short: it holds less audio than its header claims" },
        { extensibleMany, Status::tooManyChannels, "1726 channels" },
        { extensibleJustOver, Status::tooManyChannels, "65 channels" },
        { extensibleUnknown, Status::tooManyChannels, "1726 channels" },
        { twelveBits, Status::unsupportedSampleSize, "12 bits" },
        { aiffWide, Status::unsupportedSampleSize, "30000 bits" },
        { dir.getChildFile ("missing.wav"), Status::missing, "does not exist" },
        { juce::File(), Status::missing, "No file" },
    };

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // The superuser reads every file, whatever its permissions.
    if (geteuid() != 0)
    {
        const auto locked = wavFile ("locked.wav");
        ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
        cases.push_back ({ locked, Status::unreadable, "could not be opened" });
    }
#endif

    BrimvatAudioProcessor p;
    const auto good = wavFile ("good.wav", 1, 22050.0, 1000);
    ASSERT_TRUE (p.tryLoadWavFile (good).loaded());
    const auto* buffer = p.wavBuffer.get();

    for (const auto& c : cases)
    {
        const auto name = c.file.getFileName();
        const auto result = p.tryLoadWavFile (c.file);
        EXPECT_EQ (result.status, c.status) << name << ": " << result.reason;
        EXPECT_TRUE (result.reason.contains (c.reasonHas)) << name << ": " << result.reason;
        EXPECT_TRUE (result.reason.endsWith (".")) << name << ": " << result.reason;
        EXPECT_FALSE (p.loadWavFile (c.file)) << name;

        EXPECT_EQ (p.wavBuffer.get(), buffer) << name;
        EXPECT_EQ (p.wavBuffer->getNumSamples(), 1000);
        EXPECT_EQ (p.wavSampleRate, 22050.0);
        EXPECT_TRUE (p.wavLoaded.load());
        EXPECT_EQ (p.wavName.get(), "good.wav");
        EXPECT_EQ (p.wavPath.get(), good.getFullPathName());
    }

    // Before any import, a failure leaves the source empty.
    BrimvatAudioProcessor fresh;
    EXPECT_FALSE (fresh.loadWavFile (garbage));
    EXPECT_EQ (fresh.wavBuffer, nullptr);
    EXPECT_FALSE (fresh.wavLoaded.load());
    EXPECT_TRUE (fresh.wavName.get().isEmpty());
}

// A file longer than the earlier limit of 2^26 samples (about 23 minutes of mono at 48 kHz)
// now loads: 128 MiB of silence after its header.
TEST_F (AudioFileImport, LongFilesWithinTheLimitLoad)
{
    constexpr juce::uint32 frames = (1u << 26) + 1;
    const auto file = dir.getChildFile ("long.wav");
    file.replaceWithData (wavHeader (1, 48000, 16, 2 * frames).getData(), 44);
    extendTo (file, 44 + 2 * (juce::int64) frames);

    BrimvatAudioProcessor p;
    const auto result = p.tryLoadWavFile (file);
    ASSERT_TRUE (result.loaded()) << result.reason;
    EXPECT_TRUE (result.reason.isEmpty());
    EXPECT_EQ (p.wavBuffer->getNumSamples(), (int) frames);
    EXPECT_EQ (p.wavBuffer->getSample (0, (int) frames - 1), 0.0f);
}

TEST_F (AudioFileImport, NonFiniteSamplesOfAFloatFileBecomeSilence)
{
    const auto file = dir.getChildFile ("float.wav");
    {
        juce::AudioBuffer<float> samples (1, 4);
        samples.setSample (0, 0, 0.25f);
        samples.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
        samples.setSample (0, 2, std::numeric_limits<float>::infinity());
        samples.setSample (0, 3, 1.5f); // a float file may go past full scale
        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), 48000.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (samples, 0, 4);
    }

    BrimvatAudioProcessor p;
    ASSERT_TRUE (p.loadWavFile (file));
    EXPECT_EQ (p.wavBuffer->getSample (0, 0), 0.25f);
    EXPECT_EQ (p.wavBuffer->getSample (0, 1), 0.0f);
    EXPECT_EQ (p.wavBuffer->getSample (0, 2), 0.0f);
    EXPECT_EQ (p.wavBuffer->getSample (0, 3), 1.5f);
}

#if JUCE_LINUX && ! defined(BRIMVATTER_SANITIZED)
/** Inside a death test's child: a processor holding good, then the process's address space
    capped at what it uses now plus headroomMiB. Exits 2 when good does not load, 3 when no cap
    can be set, 4 when the thumbnail never finishes (only a fault takes a minute). */
static std::unique_ptr<BrimvatAudioProcessor> holdingUnderAnAddressCap (const juce::File& good, int headroomMiB)
{
    auto p = std::make_unique<BrimvatAudioProcessor>();
    if (! p->loadWavFile (good))
        std::_Exit (2);

    // The thumbnail reads the held file on a thread of its own. Its allocations (a new
    // thread's first one reserves an arena of many MiB) must be over before the cap, or one
    // of them fails inside JUCE, which goes on with a null block, instead of the import's. The
    // cap is set only once it is over, however slow the machine.
    for (int i = 0; ! p->thumbnail.isFullyLoaded(); ++i)
    {
        if (i == 60000)
            std::_Exit (4);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    long pages = 0;
    std::ifstream ("/proc/self/statm") >> pages;
    const rlim_t cap = (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + ((rlim_t) headroomMiB << 20);
    const rlimit limit { cap, cap };
    if (setrlimit (RLIMIT_AS, &limit) != 0)
        std::_Exit (3);
    return p;
}
#endif

#if JUCE_LINUX && ! defined(BRIMVATTER_SANITIZED)
// Memory running out while the samples are allocated is a refusal like the others. The
// import runs in a child process whose address space is capped just above what it uses, so
// the 512 MiB the header claims cannot be had. (A sanitizer's allocator does not fail softly.)
TEST_F (AudioFileImport, NoMemoryIsARefusalThatKeepsTheCurrentFile)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const auto good = wavFile ("good.wav");
    const auto huge = dir.getChildFile ("huge.wav");
    huge.replaceWithData (wavHeader (2, 48000, 16, 1u << 28).getData(), 44); // 2^26 frames of 2 channels
    extendTo (huge, 44 + (1 << 28));

    const auto importUnderCap = [&]
    {
        const auto held = holdingUnderAnAddressCap (good, 128);
        auto& p = *held;
        const auto result = p.tryLoadWavFile (huge);
        const bool kept = p.wavName.get() == "good.wav" && p.wavBuffer->getNumSamples() == 1000;
        std::fprintf (stderr, "%s\n", result.reason.toRawUTF8());
        std::_Exit (result.status == BrimvatAudioProcessor::WavLoadResult::Status::outOfMemory && kept ? 0 : 1);
    };

    EXPECT_EXIT (importUnderCap(), ::testing::ExitedWithCode (0),
                 "not enough free memory to hold the file \\(512 MiB\\)");
}
#endif

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
TEST_F (AudioFileImport, APipeIsNeverOpened)
{
    // Opening a FIFO for reading waits for a writer; the import must not even try.
    const auto pipe = dir.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    BrimvatAudioProcessor p;
    auto result = std::async (std::launch::async, [&] { return p.tryLoadWavFile (pipe); });
    if (result.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the import blocked on a FIFO";
        close (open (pipe.getFullPathName().toRawUTF8(), O_WRONLY)); // let it go
    }
    EXPECT_EQ (result.get().status, BrimvatAudioProcessor::WavLoadResult::Status::notAFile);

    // The same through a restored state: the path is taken, nothing is opened.
    auto restored = std::async (std::launch::async, [&] { restoreWavPath (p, pipe.getFullPathName()); });
    if (restored.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the restore blocked on a FIFO";
        close (open (pipe.getFullPathName().toRawUTF8(), O_WRONLY));
    }
    restored.get();
    EXPECT_EQ (p.wavPath.get(), pipe.getFullPathName());
    EXPECT_EQ (p.wavBuffer, nullptr);
}
#endif

//==============================================================================
TEST_F (AudioFileImport, RestoredPathRules)
{
    const auto first = wavFile ("first.wav", 1, 22050.0, 1000);
    const auto second = wavFile ("second.wav", 2, 32000.0, 500);

    struct Case
    {
        const char* what;
        juce::String path; // empty: the state has no "wavPath"
        bool reloads;      // the second file becomes the source
        juce::String pathAfter;
    };

    const auto missing = dir.getChildFile ("gone.wav").getFullPathName();
    const auto folder = dir.getChildFile ("folder.wav");
    folder.createDirectory();
    // Refused at once rather than read as a minute of made-up silence on the host's thread.
    const auto liar = dir.getChildFile ("claims-a-minute.wav");
    {
        auto bytes = wavHeader (1, 48000, 16, 60 * 48000 * 2);
        bytes.append ("\1", 1); // not one whole frame
        liar.replaceWithData (bytes.getData(), bytes.getSize());
    }

    const Case cases[] = {
        { "another existing file", second.getFullPathName(), true, second.getFullPathName() },
        { "the same path", first.getFullPathName(), false, first.getFullPathName() },
        { "no path", {}, false, first.getFullPathName() },
        { "missing file", missing, false, missing },
        { "a directory", folder.getFullPathName(), false, folder.getFullPathName() },
        { "a file shorter than it claims", liar.getFullPathName(), false, liar.getFullPathName() },
        { "a relative path", "second.wav", false, "second.wav" },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        ASSERT_TRUE (p.loadWavFile (first));
        p.wavReadPos = 77.0;
        const auto* before = p.wavBuffer.get();

        restoreWavPath (p, c.path);

        EXPECT_EQ (p.wavPath.get(), c.pathAfter) << c.what;
        if (c.reloads)
        {
            EXPECT_NE (p.wavBuffer.get(), before) << c.what;
            EXPECT_EQ (p.wavSampleRate, 32000.0) << c.what;
            EXPECT_EQ (p.wavName.get(), "second.wav") << c.what;
            EXPECT_EQ (p.wavReadPos, 0.0) << c.what;
        }
        else
        {
            EXPECT_EQ (p.wavBuffer.get(), before) << c.what;
            EXPECT_EQ (p.wavSampleRate, 22050.0) << c.what;
            EXPECT_EQ (p.wavName.get(), "first.wav") << c.what;
            EXPECT_EQ (p.wavReadPos, 77.0) << c.what;
        }

        // The next save writes whatever path the restore took.
        juce::MemoryBlock block;
        p.getStateInformation (block);
        EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize())
                       ->getStringAttribute ("wavPath"),
                   c.pathAfter)
            << c.what;
    }
}

//==============================================================================
namespace
{
/** Every frame of `loaded` equals the same frame of `reference` (the file imported whole). */
void expectSameFrames (const juce::AudioBuffer<float>& loaded, const juce::AudioBuffer<float>& reference)
{
    ASSERT_EQ (loaded.getNumChannels(), reference.getNumChannels());
    ASSERT_LE (loaded.getNumSamples(), reference.getNumSamples());
    int differ = 0;
    for (int ch = 0; ch < loaded.getNumChannels(); ++ch)
        for (int i = 0; i < loaded.getNumSamples(); ++i)
            differ += loaded.getSample (ch, i) != reference.getSample (ch, i) ? 1 : 0;
    EXPECT_EQ (differ, 0) << "samples that differ from the whole file's";
}
} // namespace

// A WAV or AIFF written to a pipe keeps the sizes its writer put in before the samples, as no
// writer can go back to fill them in: ffmpeg leaves 0xffffffff (WAV) or 0 (RF64, AIFF), sox the
// largest whole number of frames up to 0x7ffff000 bytes (WAV) or 0x7f000000 (AIFF). They mean
// "up to the end of the file": every frame loads, and nothing is said.
TEST_F (AudioFileImport, SizesAWriterLeavesWhenWritingToAPipeMeanUpToTheEnd)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    constexpr int frames = 2400;

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::MemoryBlock whole; // the same samples with their sizes
    };
    std::vector<Case> cases;

    // ffmpeg: RIFF and data sizes 0xffffffff. sox: the data size is a whole number of frames.
    for (const auto& [channels, bits, riff, data] :
         std::vector<std::tuple<int, int, juce::uint32, juce::uint32>> { { 2, 16, 0xffffffffu, 0xffffffffu },
                                                                         { 2, 16, 0x7ffff024u, 0x7ffff000u },
                                                                         { 1, 24, 0x7ffff048u, 0x7fffefffu },
                                                                         { 2, 24, 0x7ffff044u, 0x7fffeffcu },
                                                                         { 5, 24, 0x7ffff042u, 0x7fffeff9u } })
    {
        const auto whole = encoded (wav, channels, 48000.0, frames, bits);
        auto piped = whole;
        putLittleEndian (piped, 4, riff);
        putLittleEndian (piped, chunkAt (piped, "data") + 4, data);
        cases.push_back ({ "WAV", piped, whole });
    }

    // ffmpeg's RF64: every size in "ds64" 0, the data chunk's 0xffffffff.
    {
        const auto whole = encoded (wav, 2, 48000.0, frames, 16);
        const auto fmt = chunkAt (whole, "fmt ");
        const auto data = chunkAt (whole, "data");
        juce::MemoryOutputStream rf64;
        rf64.write ("RF64", 4);
        rf64.writeInt (-1);
        rf64.write ("WAVEds64", 8);
        rf64.writeInt (28);
        rf64.writeRepeatedByte (0, 28);
        rf64.write (whole.begin() + fmt, data - fmt);
        rf64.write ("data", 4);
        rf64.writeInt (-1);
        rf64.write (whole.begin() + data + 8, whole.getSize() - data - 8);
        cases.push_back ({ "RF64", rf64.getMemoryBlock(), whole });
    }

    // sox's AIFF: frames for 0x7f000000 bytes; ffmpeg's: every size 0.
    {
        const auto whole = encoded (aiff, 2, 48000.0, frames, 16);
        const auto comm = chunkAt (whole, "COMM");
        const auto ssnd = chunkAt (whole, "SSND");
        auto sox = whole;
        putBigEndian (sox, 4, 0x7f000000u + (juce::uint32) ssnd);
        putBigEndian (sox, comm + 10, 0x7f000000u / 4);
        putBigEndian (sox, ssnd + 4, 0x7f000008u);
        cases.push_back ({ "sox AIFF", sox, whole });

        auto ffmpeg = whole;
        putBigEndian (ffmpeg, 4, 0);
        putBigEndian (ffmpeg, comm + 10, 0);
        putBigEndian (ffmpeg, ssnd + 4, 0);
        cases.push_back ({ "ffmpeg AIFF", ffmpeg, whole });
    }

    for (const auto& c : cases)
    {
        const auto extension = juce::String (c.name).contains ("AIFF") ? ".aiff" : ".wav";
        SCOPED_TRACE (juce::String (c.name) + ", " + juce::String (c.bytes.getSize()) + " bytes");
        BrimvatAudioProcessor::WavLoadResult whole, piped;
        const auto reference = import (juce::String ("whole") + extension, c.whole, whole);
        const auto loaded = import (juce::String ("piped") + extension, c.bytes, piped);
        ASSERT_NE (reference, nullptr) << whole.reason;
        ASSERT_NE (loaded, nullptr) << piped.reason;
        EXPECT_EQ (piped.notice, "");
        EXPECT_EQ (loaded->getNumSamples(), frames);
        expectSameFrames (*loaded, *reference);
    }
}

// A recording cut short (a copy that stopped, a recorder that died) loads the whole frames it
// holds, and says what is missing; one that holds no whole frame is refused.
TEST_F (AudioFileImport, AFileCutShortLoadsTheWholeFramesItHolds)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    constexpr int frames = 48000; // 1 s

    juce::StringPairArray bwf;
    bwf.set (juce::WavAudioFormat::bwavDescription, "take 1");
    bwf.set (juce::WavAudioFormat::bwavOriginator, "recorder");

    struct Case
    {
        const char* name;
        juce::MemoryBlock whole;
        size_t keptBytes;
        int framesLoaded; // -1: those before the cut that decode (FLAC)
        const char* notice;
    };

    const auto wav16 = encoded (wav, 2, 48000.0, frames, 16);
    const auto wav24 = encoded (wav, 1, 48000.0, frames, 24);
    const auto wavFloat = encoded (wav, 2, 48000.0, frames, 32);
    const auto wavBwf = encoded (wav, 2, 48000.0, frames, 24, bwf);
    const auto aiff16 = encoded (aiff, 2, 48000.0, frames, 16);
    const auto flac16 = encoded (flac, 2, 48000.0, frames, 16);
    const auto flac24 = encoded (flac, 1, 48000.0, frames, 24);
    const auto dataOf = [] (const juce::MemoryBlock& b, const char* kind) { return chunkAt (b, kind) + 8; };

    const Case cases[] = {
        { "missing its last kilobyte.wav", wav16, wav16.getSize() - 1024, frames - 256,
          "The file is cut short: 0.99 s of the 1.00 s its header claims were loaded." },
        { "ending inside a frame.wav", wav24, wav24.getSize() - 1001, frames - 334, nullptr },
        { "float, cut in half.wav", wavFloat, dataOf (wavFloat, "data") + frames * 4, frames / 2,
          "The file is cut short: 0.50 s of the 1.00 s its header claims were loaded." },
        { "BWF cut in half.wav", wavBwf, dataOf (wavBwf, "data") + frames * 3 + 5, frames / 2, nullptr },
        { "missing its last kilobyte.aiff", aiff16, aiff16.getSize() - 1024, frames - 256, nullptr },
        { "missing its last kilobyte.flac", flac16, flac16.getSize() - 1024, -1, nullptr },
        { "cut in half.flac", flac24, flac24.getSize() / 2, -1, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrimvatAudioProcessor::WavLoadResult whole, cut;
        const auto reference = import (juce::String ("whole-") + c.name, c.whole, whole);
        const auto loaded = import (c.name, firstBytes (c.whole, c.keptBytes), cut);
        ASSERT_NE (reference, nullptr) << whole.reason;
        ASSERT_NE (loaded, nullptr) << cut.reason;

        if (c.framesLoaded >= 0)
            EXPECT_EQ (loaded->getNumSamples(), c.framesLoaded);
        else // the frames of the FLAC blocks that lie whole before the cut
            EXPECT_NEAR (loaded->getNumSamples(), (double) frames * (double) c.keptBytes / (double) c.whole.getSize(),
                         2 * 4096);
        EXPECT_LT (loaded->getNumSamples(), frames);
        expectSameFrames (*loaded, *reference);

        EXPECT_TRUE (cut.notice.startsWith ("The file is cut short: ")) << cut.notice;
        EXPECT_TRUE (cut.notice.endsWith (" of the 1.00 s its header claims were loaded.")) << cut.notice;
        if (c.notice != nullptr)
            EXPECT_EQ (cut.notice, c.notice);
    }
}

#if JUCE_LINUX && ! defined(BRIMVATTER_SANITIZED)
// A small file whose header claims a long recording gets the frames it holds, and nothing is
// allocated for its claim: the import runs in a child process whose address space is capped at
// 96 MiB above what it uses, far below the 1 GiB each file claims.
TEST_F (AudioFileImport, AClaimThatTheFileDoesNotHoldIsNeverAllocated)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // 64 bytes claiming 2^28 mono 16-bit samples.
    const auto wavClaim = dir.getChildFile ("claims-2^28.wav");
    {
        auto bytes = wavHeader (1, 48000, 16, 1u << 29);
        bytes.append ("\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20\21\22\23\24", 20);
        wavClaim.replaceWithData (bytes.getData(), bytes.getSize());
    }
    // An AIFF holding 10 stereo frames, claiming 2^27.
    const auto aiffClaim = dir.getChildFile ("claims-2^27.aiff");
    {
        const auto bytes = aiffFile (2, 1u << 27, 16, 1u << 29, 40);
        aiffClaim.replaceWithData (bytes.getData(), bytes.getSize());
    }
    // A FLAC holding 4000 stereo frames whose stream info claims 2^27 (the frame count is the
    // 36 bits that end at byte 26).
    const auto flacClaim = dir.getChildFile ("claims-2^27.flac");
    {
        juce::FlacAudioFormat flac;
        auto bytes = encoded (flac, 2, 48000.0, 4000, 16);
        ASSERT_EQ (juce::ByteOrder::bigEndianInt (bytes.begin() + 22), 4000u);
        putBigEndian (bytes, 22, 1u << 27);
        flacClaim.replaceWithData (bytes.getData(), bytes.getSize());
    }

    const auto good = wavFile ("good.wav");
    const auto importUnderCap = [&]
    {
        const auto held = holdingUnderAnAddressCap (good, 96);
        auto& p = *held;
        int code = 0;
        for (const auto& [file, framesHeld] : { std::pair { wavClaim, 10 }, { aiffClaim, 10 }, { flacClaim, 4000 } })
        {
            const auto result = p.tryLoadWavFile (file);
            std::fprintf (stderr, "%s: %s%s\n", file.getFileName().toRawUTF8(), result.reason.toRawUTF8(),
                          result.notice.toRawUTF8());
            if (! result.loaded() || p.wavBuffer->getNumSamples() != framesHeld
                || ! result.notice.startsWith ("The file is cut short: "))
                code = 1;
        }
        std::_Exit (code);
    };

    EXPECT_EXIT (importUnderCap(), ::testing::ExitedWithCode (0), "");
}
#endif

// JUCE's readers take no 64-bit samples; sox and ffmpeg write them (WAV format 3 or
// WAVE_FORMAT_EXTENSIBLE, AIFF-C "fl64"). They load as floats, full scale at ±1 as stored.
TEST_F (AudioFileImport, SixtyFourBitFloatingPointFilesLoad)
{
    const std::vector<double> stereo { 0.25,    -0.5,    1.0 / 3.0, -1.0,          1.5,  0.0,
                                       1.0e-40, 1.0e300, -0.125,    std::nan (""), 0.75, -0.75 };
    const std::vector<float> expected {
        0.25f, -0.5f, (float) (1.0 / 3.0), -1.0f, 1.5f, 0.0f, 1.0e-40f, 0.0f, -0.125f, 0.0f, 0.75f, -0.75f
    };

    juce::MemoryOutputStream bigEndian;
    for (const auto v : stereo)
        bigEndian.writeDoubleBigEndian (v);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "format-3.wav", float64Wav (stereo, 2, false) },
        { "extensible.wav", float64Wav (stereo, 2, true) },
        { "fl64.aifc", aifcFile (2, 64, "fl64", bigEndian.getMemoryBlock()) },
        { "fl64.aiff", aifcFile (2, 64, "fl64", bigEndian.getMemoryBlock()) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrimvatAudioProcessor::WavLoadResult result;
        const auto loaded = import (c.name, c.bytes, result);
        ASSERT_NE (loaded, nullptr) << result.reason;
        ASSERT_EQ (loaded->getNumChannels(), 2);
        ASSERT_EQ (loaded->getNumSamples(), 6);
        for (int i = 0; i < 6; ++i)
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (loaded->getSample (ch, i), expected[(size_t) (2 * i + ch)]) << "frame " << i << " ch " << ch;
    }

    // Cut short, they load the frames they hold, as other widths do.
    BrimvatAudioProcessor::WavLoadResult result;
    const auto whole = float64Wav (stereo, 2, false);
    const auto loaded = import ("cut.wav", firstBytes (whole, whole.getSize() - 17), result);
    ASSERT_NE (loaded, nullptr) << result.reason;
    EXPECT_EQ (loaded->getNumSamples(), 4);
    EXPECT_TRUE (result.notice.startsWith ("The file is cut short: ")) << result.notice;
}

// sox names AIFF-C files ".aifc"; the AIFF reader reads them when uncompressed. Compressed
// encodings that no reader decodes are named as what is wrong.
TEST_F (AudioFileImport, AifcFilesLoadAndCompressedOnesSayWhyNot)
{
    juce::MemoryOutputStream pcm;
    for (int i = 0; i < 100; ++i)
        pcm.writeShortBigEndian ((short) (i * 300 - 15000));

    BrimvatAudioProcessor::WavLoadResult result;
    const auto loaded = import ("take.aifc", aifcFile (1, 16, "NONE", pcm.getMemoryBlock()), result);
    ASSERT_NE (loaded, nullptr) << result.reason;
    ASSERT_EQ (loaded->getNumSamples(), 100);
    EXPECT_EQ (loaded->getSample (0, 99), (float) (99 * 300 - 15000) / 32768.0f);

    EXPECT_EQ (import ("ulaw.aifc", aifcFile (1, 16, "ulaw", pcm.getMemoryBlock()), result), nullptr);
    EXPECT_EQ (result.reason, "The file's audio is compressed ('ulaw') and cannot be read: only uncompressed AIFF "
                              "files can.");

    auto adpcm = wavHeader (1, 8000, 4, 200);
    adpcm[20] = 0x11; // IMA ADPCM
    adpcm.append (pcm.getData(), 200);
    EXPECT_EQ (import ("adpcm.wav", adpcm, result), nullptr);
    EXPECT_EQ (result.reason, "The file's audio is stored in a compressed form (IMA ADPCM WAV) that cannot be read: "
                              "only uncompressed (PCM or floating-point) WAV files can.");
}

// A state whose file was refused, or loaded in part, reopens with the reason kept for the
// editor until the user has answered it; the path is kept whatever came of it.
TEST_F (AudioFileImport, ARestoredImportThatFailsOrLoadsInPartIsReportedUntilAnswered)
{
    const auto missing = dir.getChildFile ("gone.wav");
    const auto garbage = write ("junk.wav", juce::MemoryBlock ("RIFF but not a wave file at all", 31));
    juce::WavAudioFormat wav;
    const auto second = encoded (wav, 1, 48000.0, 48000, 16);
    const auto cut = write ("cut.wav", firstBytes (second, chunkAt (second, "data") + 8 + 24000 * 2));
    const auto good = wavFile ("good.wav");

    struct Case
    {
        juce::String path;
        const char* fileName;
        bool loaded;
        const char* says; // the reason or the notice; none when loaded whole
    };
    const Case cases[] = {
        { missing.getFullPathName(), "gone.wav", false, "The file does not exist." },
        { "relative/gone.wav", "gone.wav", false, "The file does not exist." },
        { garbage.getFullPathName(), "junk.wav", false,
          "The file is not in an audio format that can be read, such as WAV, AIFF or FLAC." },
        { cut.getFullPathName(), "cut.wav", true,
          "The file is cut short: 0.50 s of the 1.00 s its header claims "
          "were loaded." },
        { good.getFullPathName(), "good.wav", true, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        BrimvatAudioProcessor p;
        restoreWavPath (p, c.path);
        EXPECT_EQ (p.wavPath.get(), c.path);
        EXPECT_EQ (p.wavLoaded.load(), c.loaded);

        const auto report = p.restoredImportReportToTell();
        if (c.says == nullptr)
        {
            EXPECT_FALSE (report.has_value());
            continue;
        }

        ASSERT_TRUE (report.has_value());
        EXPECT_EQ (report->fileName, c.fileName);
        EXPECT_EQ (report->result.loaded(), c.loaded);
        EXPECT_EQ (c.loaded ? report->result.notice : report->result.reason, c.says);
        EXPECT_TRUE (p.restoredImportReportToTell().has_value()) << "kept while nobody answered it";

        // Answered: gone, and a restore that tells the same again is dropped by that answer too.
        p.dropRestoredImportReport (*report);
        EXPECT_FALSE (p.restoredImportReportToTell().has_value()) << "told once";
        restoreWavPath (p, c.path);
        p.dropRestoredImportReport (*report);
        EXPECT_FALSE (p.restoredImportReportToTell().has_value());

        // An answer to an older report leaves one that tells of another file.
        restoreWavPath (p, missing.getFullPathName() + "-again");
        p.dropRestoredImportReport (*report);
        ASSERT_TRUE (p.restoredImportReportToTell().has_value());
        EXPECT_EQ (p.restoredImportReportToTell()->fileName, "gone.wav-again");

        // A later import tells of itself: the report it replaces is gone.
        ASSERT_TRUE (p.loadWavFile (good));
        EXPECT_FALSE (p.restoredImportReportToTell().has_value());
    }
}

#ifdef BRIMVATTER_FUZZ_INPUTS // the thread tests' build (BrimvatterThreadTests) names no fuzz folder
// Files as sox, ffmpeg and flac write them (fuzz/make-real-seeds.sh keeps them, as seeds of the
// import's fuzz target): 10 ms of a stereo tone at 48 kHz, written to pipes, with 64-bit and
// 8-bit samples, AIFF-C, BWF and FLAC without a length. Each loads every frame, each sample as
// those tools decode it: the checksum of their decoding (ffmpeg's; sox's for ffmpeg's AIFF
// written to a pipe, which ffmpeg does not read back).
TEST_F (AudioFileImport, FilesThatOtherToolsWriteLoadSampleExact)
{
    struct Case
    {
        const char* seed;
        double checksum; // sum of sample × (frame % 97 + 1 + 7 × channel)
    };

    const Case cases[] = {
        { "real-ffmpeg-aiff-f64", 2779.085658193 },     { "real-ffmpeg-aiff-sowt", 2778.303314209 },
        { "real-ffmpeg-bwf-s24", 2779.085658193 },      { "real-ffmpeg-pipe-aiff-s16", 2778.303314209 },
        { "real-ffmpeg-pipe-flac", 2778.303314209 },    { "real-ffmpeg-pipe-rf64-s16", 2778.303314209 },
        { "real-ffmpeg-pipe-wav-s16", 2778.303314209 }, { "real-ffmpeg-wav-f64", 2779.085658193 },
        { "real-flac-from-a-pipe", 2779.092163086 },    { "real-flac-l8", 2779.092163086 },
        { "real-sox-aifc-s16", 2779.073822021 },        { "real-sox-pipe-aiff-s16", 2779.141113281 },
        { "real-sox-pipe-wav-s24", 2779.122985840 },    { "real-sox-wav-f64", 2779.085658193 },
        { "real-sox-wav-u8", 2782.070312500 },
    };

    const auto seeds = juce::File (BRIMVATTER_FUZZ_INPUTS).getChildFile ("corpus/audio-import");
    const char* const extensions[] { ".wav", ".aiff", ".flac" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seed);
        juce::MemoryBlock seed;
        ASSERT_TRUE (seeds.getChildFile (c.seed).loadFileAsData (seed));
        ASSERT_LT ((unsigned char) seed[0], 3);

        BrimvatAudioProcessor::WavLoadResult result;
        const auto loaded = import (juce::String (c.seed) + extensions[(unsigned char) seed[0]],
                                    juce::MemoryBlock (seed.begin() + 1, seed.getSize() - 1), result);
        ASSERT_NE (loaded, nullptr) << result.reason;
        EXPECT_EQ (result.notice, "");
        ASSERT_EQ (loaded->getNumChannels(), 2);
        ASSERT_EQ (loaded->getNumSamples(), 480);

        double checksum = 0.0;
        for (int i = 0; i < 480; ++i)
            for (int ch = 0; ch < 2; ++ch)
                checksum += (double) loaded->getSample (ch, i) * (i % 97 + 1 + 7 * ch);
        EXPECT_NEAR (checksum, c.checksum, 1.0e-6);
    }
}
#endif

//==============================================================================
namespace
{
/** A WAV's samples as RF64 (or BW64) with its sizes in "ds64", as libsndfile writes it. */
juce::MemoryBlock asRf64 (const juce::MemoryBlock& wav, const char* kind)
{
    const auto fmt = chunkAt (wav, "fmt ");
    const auto data = chunkAt (wav, "data");
    const auto dataBytes = (juce::int64) wav.getSize() - (juce::int64) data - 8;

    juce::MemoryOutputStream out;
    out.write (kind, 4);
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    out.writeInt (28);
    out.writeInt64 (4 + 36 + (juce::int64) (data - fmt) + 8 + dataBytes); // RIFF size
    out.writeInt64 (dataBytes);
    out.writeInt64 (0); // frames
    out.writeInt (0);   // table entries
    out.write (wav.begin() + fmt, data - fmt);
    out.write ("data", 4);
    out.writeInt (-1);
    out.write (wav.begin() + data + 8, (size_t) dataBytes);
    return out.getMemoryBlock();
}

/** An ID3v2.4 tag of `padding` bytes, its size in seven bits of each of four bytes. */
juce::MemoryBlock id3Tag (int padding)
{
    juce::MemoryOutputStream out;
    out.write ("ID3\x04\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7)
        out.writeByte ((char) ((padding >> shift) & 0x7f));
    out.writeRepeatedByte (0, (size_t) padding);
    return out.getMemoryBlock();
}

/** An empty chunk of the given kind inserted before the first chunk of kind `before`, the
    RIFF size grown to match. */
juce::MemoryBlock withEmptyChunk (juce::MemoryBlock wav, const char* kind, const char* before)
{
    const auto at = chunkAt (wav, before);
    juce::MemoryBlock empty (8, true);
    std::memcpy (empty.getData(), kind, 4);
    wav.insert (empty.getData(), 8, at);
    putLittleEndian (wav, 4, (juce::uint32) wav.getSize() - 8);
    return wav;
}

/** The first page of an Ogg stream whose first packet begins with `packet`. */
juce::MemoryBlock oggPage (const char* packet, size_t length)
{
    juce::MemoryOutputStream out;
    out.write ("OggS\x00\x02", 6); // version 0, the stream's first page
    out.writeRepeatedByte (0, 8);  // granule position
    out.writeInt (0x1234);         // serial number
    out.writeInt (0);              // page number
    out.writeInt (0);              // checksum
    out.writeByte (1);             // one segment
    out.writeByte ((char) 51);
    out.write (packet, length);
    out.writeRepeatedByte (0, 51 - length);
    return out.getMemoryBlock();
}
} // namespace

// A file is read by what its first bytes say it holds, whatever its name: a FLAC named ".wav",
// a WAV named ".aiff" or with no extension, an RF64 named ".rf64". Under every name it loads as
// under its own, and the variants other tools write (RF64 and BW64 with their sizes in "ds64",
// a FLAC after an ID3v2 tag, empty chunks a recorder leaves before the format or the samples)
// load as the plain file.
TEST_F (AudioFileImport, FilesKnownByWhatTheyHoldLoadWhateverTheirName)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    constexpr int frames = 2400;

    const auto wav16 = encoded (wav, 2, 48000.0, frames, 16);
    const auto aiff24 = encoded (aiff, 1, 44100.0, frames, 24);
    const auto flac16 = encoded (flac, 2, 48000.0, frames, 16);
    const auto vorbis = encoded (ogg, 2, 48000.0, frames, 32);

    auto id3Flac = id3Tag (300);
    id3Flac.append (flac16.getData(), flac16.getSize());

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::MemoryBlock plain; // the same audio as its own format's writer leaves it
        const char* plainName;
    };
    const Case cases[] = {
        { "WAV", wav16, wav16, "plain.wav" },
        { "AIFF", aiff24, aiff24, "plain.aiff" },
        { "FLAC", flac16, flac16, "plain.flac" },
        { "Ogg Vorbis", vorbis, vorbis, "plain.ogg" },
        { "RF64", asRf64 (wav16, "RF64"), wav16, "plain.wav" },
        { "BW64", asRf64 (wav16, "BW64"), wav16, "plain.wav" },
        { "FLAC after an ID3v2 tag", id3Flac, flac16, "plain.flac" },
        { "WAV with an empty chunk before its samples", withEmptyChunk (wav16, "FLLR", "data"), wav16, "plain.wav" },
        { "WAV with empty chunks before its format",
          withEmptyChunk (withEmptyChunk (wav16, "id3 ", "fmt "), "JUNK", "fmt "), wav16, "plain.wav" },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor::WavLoadResult plainResult;
        const auto reference = import (c.plainName, c.plain, plainResult);
        ASSERT_NE (reference, nullptr) << c.what << ": " << plainResult.reason;

        for (const auto* extension : { ".wav", ".aiff", ".flac", ".ogg", ".rf64", "" })
        {
            SCOPED_TRACE (juce::String (c.what) + " named \"take" + extension + "\"");
            BrimvatAudioProcessor::WavLoadResult result;
            const auto loaded = import (juce::String ("take") + extension, c.bytes, result);
            ASSERT_NE (loaded, nullptr) << result.reason;
            EXPECT_EQ (result.notice, "");
            EXPECT_EQ (loaded->getNumSamples(), reference->getNumSamples());
            expectSameFrames (*loaded, *reference);
        }
    }
}

// Formats known by their first bytes that no reader here reads are named, as are the compressed
// encodings of WAV files; bytes that no format begins with get the general reason.
TEST_F (AudioFileImport, FormatsKnownButNotReadAreNamed)
{
    const auto wavOfFormat = [] (int tag)
    {
        auto bytes = wavHeader (1, 8000, 8, 200);
        putLittleEndian (bytes, 20, (juce::uint32) tag | (1u << 16)); // the tag, then one channel
        bytes.append (juce::HeapBlock<char> (200, true).get(), 200);
        return bytes;
    };
    const auto startingWith = [] (const char* head, size_t length)
    {
        juce::MemoryBlock bytes (head, length);
        bytes.append (juce::HeapBlock<char> (400, true).get(), 400);
        return bytes;
    };

    auto mp3 = id3Tag (100);
    mp3.append ("\xff\xfb\x90\x64", 4); // an MPEG-1 layer III frame's header
    mp3.append (juce::HeapBlock<char> (400, true).get(), 400);
    auto textAfterATag = id3Tag (20);
    textAfterATag.append ("just some words", 15);
    auto rifx = wavHeader (1, 8000, 16, 200);
    std::memcpy (rifx.getData(), "RIFX", 4);

    const juce::String notRead = "cannot be read; WAV, AIFF and FLAC files can.";
    const juce::String compressed = "that cannot be read: only uncompressed (PCM or floating-point) WAV files can.";

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String reason;
    };
    const Case cases[] = {
        { "take.w64", startingWith ("riff\x2e\x91\xcf\x11\xa5\xd6\x28\xdb\x04\xc1\x00\x00", 16),
          "The file's format, Wave64, " + notRead },
        { "take.caf", startingWith ("caff\x00\x01\x00\x00", 8), "The file's format, CAF, " + notRead },
        { "take.flac", oggPage ("\177FLAC\1\0\0\1", 9), "The file's format, Ogg FLAC, " + notRead },
        { "take.ogg", oggPage ("OpusHead\x01\x02", 10), "The file's format, Ogg Opus, " + notRead },
        { "take.mp3", mp3, "The file's format, MP3, " + notRead },
        { "big-endian.wav", rifx, "The file's format, RIFX (big-endian WAV), " + notRead },
        { "a-law.wav", wavOfFormat (6), "The file's audio is stored in a compressed form (A-law WAV) " + compressed },
        { "mu-law.wav", wavOfFormat (7),
          juce::String::fromUTF8 ("The file's audio is stored in a compressed form (\xc2\xb5-law WAV) ") + compressed },
        { "gsm.wav", wavOfFormat (0x31),
          "The file's audio is stored in a compressed form (GSM 6.10 WAV) " + compressed },
        { "unheard-of.wav", wavOfFormat (0x1234),
          "The file's audio is stored in a compressed form (WAV format 4660) " + compressed },
        { "tagged-text.mp3", textAfterATag,
          "The file is not in an audio format that can be read, such as WAV, AIFF or FLAC." },
        { "vorbis-less.ogg", oggPage ("\x80theora", 7),
          "The file is not in an audio format that can be read, such as WAV, AIFF or FLAC." },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor::WavLoadResult result;
        EXPECT_EQ (import (c.name, c.bytes, result), nullptr) << c.name;
        EXPECT_EQ (result.status, BrimvatAudioProcessor::WavLoadResult::Status::notAudio) << c.name;
        EXPECT_EQ (result.reason, c.reason) << c.name;
    }
}

// A recorder writes a WAV's sizes when it stops: one that died, or a file still being
// recorded, leaves a data size of 0 with its audio after it, and a RIFF size of 0 or one that
// ends where the samples begin. The audio loads to the end of the file, and the notice says why
// the length is not known. An empty file that says so stays refused.
TEST_F (AudioFileImport, ARecordingWhoseSizesWereNeverWrittenLoadsToTheEndOfTheFile)
{
    juce::WavAudioFormat wav;
    constexpr int frames = 2400; // 0.05 s
    const auto whole = encoded (wav, 2, 48000.0, frames, 16);
    const auto data = chunkAt (whole, "data");

    const auto withSizes = [&] (juce::uint32 riff, juce::uint32 dataSize, size_t cut = 0)
    {
        auto bytes = firstBytes (whole, whole.getSize() - cut);
        putLittleEndian (bytes, 4, riff);
        putLittleEndian (bytes, data + 4, dataSize);
        return bytes;
    };
    const auto samples = (juce::uint32) (whole.getSize() - data - 8);

    const juce::String unfinished = "The file is cut short: its recording was never finished (its header gives no "
                                    "length); the 0.05 s of audio it holds were loaded.";
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        int framesLoaded;
        juce::String notice;
    };
    const Case cases[] = {
        { "both sizes 0", withSizes (0, 0), frames, unfinished },
        { "both sizes 0, ending inside a frame", withSizes (0, 0, 3), frames - 1, unfinished },
        { "the RIFF size ending where the samples begin", withSizes ((juce::uint32) data, 0), frames, unfinished },
        { "only the RIFF size 0", withSizes (0, samples), frames, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrimvatAudioProcessor::WavLoadResult reference, result;
        const auto expected = import ("whole.wav", whole, reference);
        const auto loaded = import ("recording.wav", c.bytes, result);
        ASSERT_NE (loaded, nullptr) << result.reason;
        EXPECT_EQ (loaded->getNumSamples(), c.framesLoaded);
        expectSameFrames (*loaded, *expected);
        EXPECT_EQ (result.notice, c.notice);
    }

    // Nothing after an empty sample chunk but what the RIFF size claims: no audio.
    auto emptyThenList = firstBytes (whole, data + 8);
    emptyThenList.append ("LIST\x04\x00\x00\x00INFO", 12);
    putLittleEndian (emptyThenList, 4, (juce::uint32) emptyThenList.getSize() - 8);
    putLittleEndian (emptyThenList, data + 4, 0);

    for (const auto& bytes : { withSizes ((juce::uint32) data, 0, samples), withSizes (0, 0, samples), emptyThenList })
    {
        BrimvatAudioProcessor::WavLoadResult result;
        EXPECT_EQ (import ("empty.wav", bytes, result), nullptr);
        EXPECT_EQ (result.reason, "The file holds no audio.");
    }
}

// The notice of a file cut short gives what loaded beside what its header claims so that the
// first always reads as less: with more digits where the two would read the same, and in frames
// where a thousandth of a second cannot tell them apart or the part would read as nothing.
TEST_F (AudioFileImport, TheNoticeOfAFileCutShortNeverReadsAsWhole)
{
    const auto cutWav = [] (int channels, juce::uint32 rate, int bits, juce::int64 claimedFrames, juce::int64 heldBytes)
    {
        const auto frameBytes = channels * bits / 8;
        auto bytes = wavHeader (channels, rate, bits, (juce::uint32) (claimedFrames * frameBytes));
        bytes.append (juce::HeapBlock<char> ((size_t) heldBytes, true).get(), (size_t) heldBytes);
        return bytes;
    };
    const auto float64 = float64Wav (std::vector<double> (24000, 0.25), 1, false); // 0.5 s

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* part;
    };
    const Case cases[] = {
        { "24-bit stereo, 2 s less a kilobyte", cutWav (2, 48000, 24, 96000, 96000 * 6 - 1024),
          "1.996 s of the 2.000 s" },
        { "64-bit float, 0.5 s less 3 bytes", firstBytes (float64, float64.getSize() - 3),
          "23,999 of the 24,000 frames" },
        { "10 frames of 1 h 33 min", cutWav (1, 48000, 16, 268000000, 20), "10 frames of the 1 h 33 min" },
        { "a frame of 1 h 33 min", cutWav (1, 48000, 16, 268000000, 2), "1 frame of the 1 h 33 min" },
        { "10 frames of 0.25 s", cutWav (1, 48000, 16, 12000, 20), "10 of the 12,000 frames" },
        { "half a millisecond short", cutWav (1, 48000, 16, 48048, 48020 * 2), "1.000 s of the 1.001 s" },
        { "a tenth of a millisecond short", cutWav (1, 48000, 16, 48010, 48005 * 2), "48,005 of the 48,010 frames" },
        { "4 min 12.2 s of 4 min 12.5 s", cutWav (1, 8000, 16, 2020000, 2017600 * 2),
          "4 min 12.20 s of the 4 min 12.50 s" },
        { "half of a second", cutWav (1, 48000, 16, 48000, 24000 * 2), "0.50 s of the 1.00 s" },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor::WavLoadResult result;
        ASSERT_NE (import ("cut.wav", c.bytes, result), nullptr) << c.what << ": " << result.reason;
        EXPECT_EQ (result.notice, juce::String ("The file is cut short: ") + c.part + " its header claims were loaded.")
            << c.what;
    }
}
