// Damage that JUCE's readers do not report: a FLAC decoder that gives up before the length its
// header claims (the reader makes the rest up as silence), and WAV files whose chunks must be
// walked before the reader opens them, without stepping through every byte of a long tail.
#include <gtest/gtest.h>

#include "processor/WavChunkWalk.h"
#include "tests/TestHelpers.h"

#include <cmath>
#include <optional>
#include <vector>

namespace
{
using Status = BrimvatAudioProcessor::WavLoadResult::Status;

float toneSample (int channel, int frame)
{
    return 0.5f * std::sin (0.03f * (float) (frame + 1) * (float) (channel + 1));
}

/** Silence for `silentFrames`, then a tone to the end. */
juce::AudioBuffer<float> tone (int channels, int frames, int silentFrames = 0)
{
    juce::AudioBuffer<float> samples (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            samples.setSample (ch, i, i < silentFrames ? 0.0f : toneSample (ch, i));
    return samples;
}

juce::MemoryBlock encodeFlac (const juce::AudioBuffer<float>& samples, double rate = 48000.0)
{
    juce::MemoryBlock block;
    juce::FlacAudioFormat flac;
    auto* stream = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (stream, rate, (unsigned) samples.getNumChannels(), 16, {}, 0));
    if (writer == nullptr)
    {
        delete stream;
        ADD_FAILURE() << "no FLAC writer";
        return {};
    }
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    writer.reset(); // writes the stream info
    return block;
}

// "fLaC", the stream info block's header and its 34 bytes; the writer puts a comment block after.
constexpr size_t endOfStreamInfo = 4 + 4 + 34;

/** Sets the frame count that the stream info claims (36 bits from byte 21). */
void claimFrames (juce::MemoryBlock& flac, juce::uint64 frames)
{
    flac[21] = (char) (((unsigned char) flac[21] & 0xf0) | (unsigned char) ((frames >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i)
        flac[(size_t) (22 + i)] = (char) ((frames >> (24 - 8 * i)) & 0xff);
}

juce::MemoryBlock withZeros (juce::MemoryBlock bytes, size_t zeros)
{
    const juce::HeapBlock<char> block (zeros, true);
    bytes.append (block.get(), zeros);
    return bytes;
}

class DamagedAudioFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("brimvat-damaged-" + juce::Uuid().toString());
        ASSERT_TRUE (dir.createDirectory());
        juce::WavAudioFormat wav;
        auto* stream = new juce::MemoryOutputStream (currentBytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (tone (1, 300), 0, 300);
        writer.reset();
        current = write ("current.wav", currentBytes);
    }

    void TearDown() override { dir.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = dir.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    /** Imports `file` over a short file; when refused, checks that the short file stays. */
    BrimvatAudioProcessor::WavLoadResult importOverCurrent (BrimvatAudioProcessor& p, const juce::File& file)
    {
        EXPECT_TRUE (p.loadWavFile (current));
        const auto* before = p.wavBuffer.get();
        const auto result = p.tryLoadWavFile (file);
        if (! result.loaded())
        {
            EXPECT_EQ (p.wavBuffer.get(), before) << file.getFileName();
            EXPECT_EQ (p.wavName.get(), "current.wav") << file.getFileName();
        }
        return result;
    }

    juce::File dir, current;
    juce::MemoryBlock currentBytes;
};
} // namespace

// JUCE's FLAC reader fills with silence whatever the decoder does not produce and reports
// success; a decoder that gives up before the end without reading to it (on metadata it cannot
// take) would import the whole claimed length as silence. Files that decode whole, silent
// minutes included, still arrive whole.
TEST_F (DamagedAudioFile, AFlacWhoseDecodingStopsShortIsRefusedAndAWholeOneLoads)
{
    const auto good = encodeFlac (tone (2, 200000));

    // Nine minutes of silence at 8 kHz, then a tone: the decoder reads little while it decodes
    // the silence, and must not be taken for one that has given up.
    constexpr int silentFrames = 4400000;
    const auto silentThenTone = encodeFlac (tone (1, silentFrames + 4000, silentFrames), 8000.0);

    auto cut = good;
    cut.setSize (good.getSize() / 2);

    // The stream info says more blocks follow; zeros follow instead, which the decoder reads as
    // empty stream info blocks it cannot take, one after the other, never reaching the end.
    juce::MemoryBlock metadataIntoZeros (good.getData(), endOfStreamInfo);
    metadataIntoZeros = withZeros (metadataIntoZeros, 40000);
    claimFrames (metadataIntoZeros, 8000000);

    // An application block too short for its own identifier: the decoder stops for good at once.
    auto brokenBlock = encodeFlac (tone (2, 24000));
    brokenBlock.insert ("\x02\x00\x00\x02"
                        "ab",
                        6, endOfStreamInfo);
    claimFrames (brokenBlock, 8000000);

    // Half the frames, then zeros where the rest should be.
    auto stopsMidway = withZeros (encodeFlac (tone (2, 100000)), good.getSize() / 2);
    claimFrames (stopsMidway, 200000);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int framesLoaded; // 0: refused as cut short
        int silentFrames = 0;
    };

    const Case cases[] = {
        { "good.flac", good, 200000 },
        { "silent-then-tone.flac", silentThenTone, silentFrames + 4000, silentFrames },
        { "cut.flac", cut, 0 },
        { "metadata-into-zeros.flac", metadataIntoZeros, 0 },
        { "broken-block.flac", brokenBlock, 0 },
        { "stops-midway.flac", stopsMidway, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrimvatAudioProcessor p;
        const auto result = importOverCurrent (p, write (c.name, c.bytes));

        if (c.framesLoaded == 0)
        {
            EXPECT_EQ (result.status, Status::truncated) << result.reason;
            EXPECT_TRUE (result.reason.startsWith ("The file is cut short: ")) << result.reason;
            continue;
        }

        ASSERT_TRUE (result.loaded()) << result.reason;
        ASSERT_EQ (p.wavBuffer->getNumSamples(), c.framesLoaded);
        for (const int i :
             { 0, std::max (0, c.silentFrames - 1), c.silentFrames, c.framesLoaded / 2, c.framesLoaded - 1 })
            for (int ch = 0; ch < p.wavBuffer->getNumChannels(); ++ch)
            {
                const auto expected = i < c.silentFrames ? 0.0f : toneSample (ch, i);
                EXPECT_NEAR (p.wavBuffer->getSample (ch, i), expected, 1.0e-4f) << "frame " << i;
            }
    }
}

//==============================================================================
namespace
{
struct Chunk
{
    const char* type;
    juce::MemoryBlock body;
    std::optional<juce::uint32> statedSize; // the size its header says, when not the body's
};

/** A PCM format chunk: 16-bit samples at 44.1 kHz. */
Chunk fmtChunk (int channels)
{
    juce::MemoryOutputStream out;
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt (44100);
    out.writeInt (44100 * 2 * channels);
    out.writeShort ((short) (2 * channels));
    out.writeShort (16);
    return { "fmt ", out.getMemoryBlock(), {} };
}

Chunk chunkOf (const char* type, size_t bytes, std::optional<juce::uint32> statedSize = {})
{
    juce::MemoryBlock body (bytes, true);
    for (size_t i = 0; i < bytes; ++i)
        body[i] = (char) (1 + i % 7);
    return { type, body, statedSize };
}

void writeChunks (juce::MemoryOutputStream& out, const std::vector<Chunk>& chunks)
{
    for (const auto& c : chunks)
    {
        out.write (c.type, 4);
        out.writeInt ((int) c.statedSize.value_or ((juce::uint32) c.body.getSize()));
        out << c.body;
        if (c.body.getSize() % 2 != 0)
            out.writeByte (0);
    }
}

/** "RIFF", its size (the real one unless given), "WAVE", the chunks, then `zeros` zero bytes. */
juce::MemoryBlock riffFile (const std::vector<Chunk>& chunks, std::optional<juce::uint32> riffSize = {},
                            size_t zeros = 0)
{
    juce::MemoryOutputStream body;
    writeChunks (body, chunks);

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) riffSize.value_or ((juce::uint32) (4 + body.getDataSize())));
    out.write ("WAVE", 4);
    out << body.getMemoryBlock();
    return withZeros (out.getMemoryBlock(), zeros);
}

/** "RF64" with its sizes in a "ds64" chunk (or with no such chunk). */
juce::MemoryBlock rf64File (const std::vector<Chunk>& chunks, bool withDs64)
{
    juce::MemoryOutputStream body;
    writeChunks (body, chunks);

    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVE", 4);
    if (withDs64)
    {
        out.write ("ds64", 4);
        out.writeInt (28);
        out.writeInt64 (4 + 36 + (juce::int64) body.getDataSize()); // RIFF size
        out.writeInt64 (0);                                         // the data chunk's own size
        out.writeInt64 (0);                                         // frames
        out.writeInt (0);                                           // table entries
    }
    out << body.getMemoryBlock();
    return out.getMemoryBlock();
}

/** A file's bytes, counting how often they are read. */
class CountingStream final : public juce::InputStream
{
public:
    explicit CountingStream (const juce::MemoryBlock& bytes)
        : inner (bytes, false)
    {
    }

    int reads = 0;

    juce::int64 getTotalLength() override { return inner.getTotalLength(); }
    bool isExhausted() override { return inner.isExhausted(); }
    juce::int64 getPosition() override { return inner.getPosition(); }
    bool setPosition (juce::int64 position) override { return inner.setPosition (position); }

    int read (void* dest, int bytes) override
    {
        ++reads;
        return inner.read (dest, bytes);
    }

private:
    juce::MemoryInputStream inner;
};

/** The channel count JUCE's WAV reader takes from the bytes; 0 when it does not open them. */
juce::int64 readerChannels (const juce::MemoryBlock& bytes)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (bytes, true), true));
    return reader != nullptr ? (juce::int64) reader->numChannels : 0;
}
} // namespace

// The channel counts are read before JUCE's reader opens the file (past 127 channels it breaks),
// so the walk must pass every format chunk the reader passes; it stops where the reader stops,
// reads through a buffer and takes a bounded number of steps, so that a long tail of zeros (a
// recorder that died before writing its sizes) costs a read or two, not two per 8 bytes.
TEST_F (DamagedAudioFile, TheWavChunkWalkSeesWhatTheReaderReadsInAFewReads)
{
    const auto fmt3 = fmtChunk (3);
    const auto data = chunkOf ("data", 60);
    constexpr size_t fourMiB = 4 << 20;

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::int64 channels; // what the walk finds
    };

    const Case cases[] = {
        { "format, then data", riffFile ({ fmt3, data }), 3 },
        { "junk and a list before the format", riffFile ({ chunkOf ("JUNK", 28), chunkOf ("LIST", 12), fmt3, data }),
          3 },
        { "odd sizes and their pad bytes", riffFile ({ chunkOf ("odd ", 3), fmt3, chunkOf ("data", 61) }), 3 },
        { "data before the format", riffFile ({ data, fmt3 }), 3 },
        { "two formats, the larger first", riffFile ({ fmtChunk (5), fmtChunk (2), data }), 5 },
        { "RIFF size ending before the format", riffFile ({ chunkOf ("JUNK", 28), fmt3, data }, 4 + 8 + 28), 0 },
        { "RIFF size zero", riffFile ({ fmt3, data }, 0), 0 },
        { "sizes right, then MiBs of zeros", riffFile ({ fmt3, data }, {}, fourMiB), 3 },
        { "RIFF size never written, then MiBs of zeros", riffFile ({ fmt3, data }, 0xffffffffu, fourMiB), 3 },
        { "an unknown chunk of size 0 before the format", riffFile ({ chunkOf ("none", 0), fmt3, data }), 0 },
        { "a list of size 0 before the format", riffFile ({ chunkOf ("LIST", 0), fmt3, data }), 3 },
        { "RF64", rf64File ({ fmt3, data }, true), 3 },
        { "RF64 without its sizes", rf64File ({ fmt3, data }, false), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CountingStream stream (c.bytes);
        const auto walk = walkWavChunks (stream);
        EXPECT_EQ (walk.largestChannelCount, c.channels);
        EXPECT_FALSE (walk.tooManyChunks);
        EXPECT_LE (readerChannels (c.bytes), walk.largestChannelCount) << "the reader took a format the walk missed";
        EXPECT_LE (stream.reads, 3);
    }
}

TEST_F (DamagedAudioFile, AWavOfEndlessChunksIsRefusedAfterABoundedWalk)
{
    std::vector<Chunk> chunks (30000, chunkOf ("tiny", 2));
    chunks.push_back (fmtChunk (1726)); // never reached: the walk stops first, and so does the import
    chunks.push_back (chunkOf ("data", 20));
    const auto bytes = riffFile (chunks);

    CountingStream stream (bytes);
    const auto walk = walkWavChunks (stream);
    EXPECT_TRUE (walk.tooManyChunks);
    EXPECT_EQ (walk.largestChannelCount, 0);
    // The walk stops after its 10,000 steps of 10 bytes, read through its buffer.
    EXPECT_LE (stream.reads, 20);

    BrimvatAudioProcessor p;
    const auto result = importOverCurrent (p, write ("endless.wav", bytes));
    EXPECT_EQ (result.status, Status::damaged);
    EXPECT_EQ (result.reason, "The file is damaged: it is divided into more than 10,000 chunks, where a WAV file "
                              "holds a few.");
}

// The recorder's file: the frames it wrote, then zeros to where it stopped.
TEST_F (DamagedAudioFile, AWavWithAZeroTailImportsTheFramesBeforeIt)
{
    auto frames = chunkOf ("data", 2 * 48);
    const auto file = write ("recorder.wav", riffFile ({ fmtChunk (1), frames }, {}, 4 << 20));

    BrimvatAudioProcessor p;
    const auto result = importOverCurrent (p, file);
    ASSERT_TRUE (result.loaded()) << result.reason;
    EXPECT_EQ (p.wavBuffer->getNumChannels(), 1);
    EXPECT_EQ (p.wavBuffer->getNumSamples(), 48);
    EXPECT_EQ (p.wavBuffer->getSample (0, 0), (float) 0x0201 / 32768.0f);
}

namespace
{
/** One entry of a cue list: its type, the length its header states and the bytes that follow. */
juce::MemoryBlock cueEntry (const char* type, juce::uint32 statedLength, size_t bytes)
{
    juce::MemoryOutputStream out;
    out.write (type, 4);
    out.writeInt ((int) statedLength);
    for (size_t i = 0; i < bytes; ++i)
        out.writeByte ((char) ('a' + i % 26));
    return out.getMemoryBlock();
}

/** A "LIST" chunk of type "adtl" holding the entries, its size as stated or the real one. */
Chunk cueList (const std::vector<juce::MemoryBlock>& entries, std::optional<juce::uint32> statedSize = {})
{
    juce::MemoryOutputStream body;
    body.write ("adtl", 4);
    for (const auto& e : entries)
        body << e;
    return { "LIST", body.getMemoryBlock(), statedSize };
}
} // namespace

// JUCE's WAV reader walks a cue list until its position reaches the list's end, which it never
// does when the list ends past the file (the import would never return), and reads the rest of
// the file again for every entry too short for its fields. Such files are refused; a cue list
// that the reader can walk still imports.
TEST_F (DamagedAudioFile, ACueListTheReaderCannotWalkIsRefused)
{
    const auto frames = chunkOf ("data", 2 * 48);
    const auto label = cueEntry ("labl", 10, 10);

    struct Case
    {
        const char* what;
        Chunk list;
        bool loads;
        std::vector<Chunk> after {};
    };

    const Case cases[] {
        { "labels and a region", cueList ({ label, cueEntry ("ltxt", 24, 24), cueEntry ("note", 6, 6) }), true },
        { "an entry of another kind", cueList ({ cueEntry ("what", 3, 4), label }), true },
        { "an entry reaching past its list but not the file",
          cueList ({ cueEntry ("labl", 40, 10) }),
          true,
          { chunkOf ("JUNK", 64) } },
        { "the list reaching past the file", cueList ({ label }, 4000), false },
        { "an entry reaching past the file", cueList ({ label, cueEntry ("labl", 4000, 10) }), false },
        { "a label too short for its number", cueList ({ cueEntry ("labl", 2, 2) }), false },
        { "a region too short for its fields", cueList ({ cueEntry ("ltxt", 12, 12) }), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The list comes last, as recorders write it, so that one reaching past the file does.
        auto chunks = std::vector<Chunk> { fmtChunk (1), frames, c.list };
        chunks.insert (chunks.end(), c.after.begin(), c.after.end());
        const auto file = write ("cues.wav", riffFile (chunks));

        BrimvatAudioProcessor p;
        const auto result = importOverCurrent (p, file);
        EXPECT_EQ (result.loaded(), c.loads) << result.reason;

        if (c.loads)
            EXPECT_EQ (p.wavBuffer->getNumSamples(), 48);
        else
            EXPECT_EQ (result.reason, "The file is damaged: its list of cue labels runs past its end or holds "
                                      "entries too short for their contents.");
    }
}

// JUCE's WAV reader copies a few kinds of chunk whole into a block of the size their header
// states, asked for before it reads: a claim of gigabytes in a small file costs that much memory,
// and when the block is not given the reader writes through a null one. Such a chunk must lie
// inside the file; one that does still imports.
TEST_F (DamagedAudioFile, AChunkTheReaderCopiesWholeMustLieInsideTheFile)
{
    const auto frames = chunkOf ("data", 2 * 48);

    struct Case
    {
        const char* what;
        Chunk chunk;
        bool loads;
    };

    const Case cases[] {
        { "an instrument chunk inside the file", chunkOf ("inst", 7), true },
        { "a sampler chunk inside the file", chunkOf ("smpl", 60), true },
        { "an instrument chunk claiming 1.5 GiB", chunkOf ("inst", 7, 0x60000000u), false },
        { "a sampler chunk claiming 4 GiB", chunkOf ("smpl", 60, 0xfffffff0u), false },
        { "a cue chunk claiming past the end", chunkOf ("cue ", 4, 100), false },
        { "a broadcast chunk claiming past the end", chunkOf ("bext", 8, 1u << 20), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = write ("copied.wav", riffFile ({ fmtChunk (1), frames, c.chunk }));

        BrimvatAudioProcessor p;
        const auto result = importOverCurrent (p, file);
        EXPECT_EQ (result.loaded(), c.loads) << result.reason;

        if (c.loads)
            EXPECT_EQ (p.wavBuffer->getNumSamples(), 48);
        else
            EXPECT_EQ (result.reason, "The file is damaged: one of its chunks claims more bytes than the file holds.");
    }
}
