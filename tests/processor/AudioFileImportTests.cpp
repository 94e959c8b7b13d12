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
    const auto liar = header ("liar.wav", wavHeader (2, 44100, 16, 0xFFFFFFF0u));
    const auto overCap = header ("over-cap.wav", wavHeader (1, 44100, 8, (juce::uint32) cap + 1));
    const auto stereoOverCap =
        header ("stereo-over-cap.wav", wavHeader (2, 48000, 16, (juce::uint32) (cap / 2 + 1) * 4));
    const auto manyChannels = header ("65-channels.wav", wavHeader (65, 48000, 16, 130 * 100), 130 * 100);
    const auto noRate = header ("no-rate.wav", wavHeader (1, 0, 16, 200), 200);
    const auto fastRate = header ("2-MHz.wav", wavHeader (1, 2000000, 16, 200), 200);

    // Files shorter than their headers claim: the readers would make up the rest as silence.
    const auto claimsTheCap = header ("claims-2^28.wav", wavHeader (1, 48000, 16, 1u << 29), 20);
    const auto claimsAMinute = header ("claims-60-s.wav", wavHeader (1, 48000, 16, 60 * 48000 * 2), 10 * 2);
    const auto fewFramesShort = header ("10-frames-short.wav", wavHeader (2, 44100, 16, 1000 * 4), 990 * 4);
    const auto blob = [this] (const char* name, const juce::MemoryBlock& block)
    {
        const auto file = dir.getChildFile (name);
        file.replaceWithData (block.getData(), block.getSize());
        return file;
    };
    const auto aiffClaimsAMinute = blob ("claims-60-s.aiff", aiffFile (2, 60 * 44100, 16, 60 * 44100 * 4, 10 * 4));
    const auto aiffFewFramesShort = blob ("10-frames-short.aif", aiffFile (1, 1000, 16, 1000 * 2, 990 * 2));

    // A FLAC file's length is a field of its first block; patched, it claims 50,331,392 frames.
    const auto flacFile = [this] (const char* name, int frames)
    {
        const auto file = dir.getChildFile (name);
        juce::FlacAudioFormat flac;
        writeAudioFile (file, flac, 2, 48000.0, frames, 16);
        return file;
    };
    const auto flacClaims = flacFile ("claims-50M.flac", 4000);
    {
        juce::MemoryBlock bytes;
        flacClaims.loadFileAsData (bytes);
        // "fLaC", a block header, then 10 bytes of block and frame sizes; the next 8 bytes are
        // the rate (20 bits), channels (3), bits (5) and the frame count (36).
        ASSERT_EQ (juce::ByteOrder::bigEndianInt (bytes.begin() + 22), 4000u);
        const juce::uint32 claimed = 50331392u;
        for (int i = 0; i < 4; ++i)
            bytes[(size_t) (22 + i)] = (char) (claimed >> (24 - 8 * i));
        flacClaims.replaceWithData (bytes.getData(), bytes.getSize());
    }
    // Cut off while it was copied: its header still names every frame.
    const auto flacCut = flacFile ("cut.flac", 48000);
    {
        juce::MemoryBlock bytes;
        flacCut.loadFileAsData (bytes);
        flacCut.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    }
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
        { liar, Status::tooLarge, "too long" },
        { overCap, Status::tooLarge, "268,435,457 samples" },
        { stereoOverCap, Status::tooLarge, "268,435,458 samples" },
        { manyChannels, Status::tooManyChannels, "65 channels" },
        { noRate, Status::notAudio, "not in an audio format" }, // the reader takes no rate of 0
        { fastRate, Status::badSampleRate, "(2,000,000 Hz)" },
        { claimsTheCap, Status::truncated, "is cut short: it holds less audio than its header claims" },
        { claimsAMinute, Status::truncated, "is cut short: it holds less audio than its header claims" },
        { fewFramesShort, Status::truncated, "is cut short: it holds less audio than its header claims" },
        { aiffClaimsAMinute, Status::truncated, "is cut short: it holds less audio than its header claims" },
        { aiffFewFramesShort, Status::truncated, "is cut short: it holds less audio than its header claims" },
        { flacClaims, Status::truncated, "is cut short: it holds less audio than its header claims" },
        { flacCut, Status::truncated, "is cut short: it holds less audio than its header claims" },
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
        BrimvatAudioProcessor p;
        if (! p.loadWavFile (good))
            std::_Exit (2);

        // The thumbnail reads the held file on a thread of its own. Its allocations (a new
        // thread's first one reserves an arena of many MiB) must be over before the cap, or one
        // of them fails inside JUCE, which goes on with a null block, instead of the import's.
        for (int i = 0; i < 30000 && ! p.thumbnail.isFullyLoaded(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        long pages = 0;
        std::ifstream ("/proc/self/statm") >> pages;
        const rlim_t cap = (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + (rlim_t) (128 << 20);
        const rlimit limit { cap, cap };
        if (setrlimit (RLIMIT_AS, &limit) != 0)
            std::_Exit (3);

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
    if (result.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the import blocked on a FIFO";
        close (open (pipe.getFullPathName().toRawUTF8(), O_WRONLY)); // let it go
    }
    EXPECT_EQ (result.get().status, BrimvatAudioProcessor::WavLoadResult::Status::notAFile);

    // The same through a restored state: the path is taken, nothing is opened.
    auto restored = std::async (std::launch::async, [&] { restoreWavPath (p, pipe.getFullPathName()); });
    if (restored.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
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
        bytes.append ("\1\2\3\4", 4);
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
