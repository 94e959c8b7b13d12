// Damage that JUCE's readers do not report: a FLAC decoder that gives up before the length its
// header claims (the reader makes the rest up as silence), and WAV files whose chunks must be
// walked before the reader opens them, without stepping through every byte of a long tail.
#include <gtest/gtest.h>

#include "processor/AudioFileLayout.h"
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

// JUCE's FLAC reader made up as silence whatever its decoder did not produce, up to the length
// the stream info claims, and reported success; its decoder's errors went unseen. A FLAC file
// loads the frames that decode, in order, and says what is missing and why: cut short (the file
// ends), or damaged (the decoder reported frames it could not decode). Nothing of the claim is
// believed before it decodes, and files that decode whole, silent minutes included, arrive whole.
TEST_F (DamagedAudioFile, AFlacLoadsWhatDecodesAndSaysWhyTheRestIsMissing)
{
    const auto good = encodeFlac (tone (2, 200000));

    // Nine minutes of silence at 8 kHz, then a tone: the decoder reads little while it decodes
    // the silence.
    constexpr int silentFrames = 4400000;
    const auto silentThenTone = encodeFlac (tone (1, silentFrames + 4000, silentFrames), 8000.0);

    auto cut = good;
    cut.setSize (good.getSize() / 2);

    // One byte in the middle flipped: that frame fails its check (its samples are lost), every
    // other frame decodes.
    auto oneDamagedFrame = encodeFlac (tone (2, 24000));
    oneDamagedFrame[oneDamagedFrame.getSize() / 2] ^= 0x55;

    // The stream info says more blocks follow; zeros follow instead, which the decoder reads as
    // empty stream info blocks it cannot take, one after the other.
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

    // 4000 frames whose stream info claims 50,331,392.
    auto claimsMillions = encodeFlac (tone (2, 4000));
    claimFrames (claimsMillions, 50331392);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int framesLoaded; // 0: refused; -1: about half of the claim
        const char* says; // how the notice (or the refusal) starts; none when whole
        int silentFrames = 0;
        int wholeFrames = 0; // the frames known to be those written; 0: all
    };

    const Case cases[] = {
        { "good.flac", good, 200000, nullptr },
        { "silent-then-tone.flac", silentThenTone, silentFrames + 4000, nullptr, silentFrames },
        { "cut.flac", cut, -1, "The file is cut short: 2.22 s of the 4.17 s its header claims were loaded." },
        { "one-damaged-frame.flac", oneDamagedFrame, 24000 - 4096,
          "The file is damaged: some of its audio could not "
          "be decoded. 0.41 s of the 0.50 s",
          0, 4096 },
        { "stops-midway.flac", stopsMidway, 100000, "The file is cut short: 2.08 s of the 4.17 s" },
        { "claims-millions.flac", claimsMillions, 4000, "The file is cut short: 0.08 s of the 17 min 28 s" },
        { "metadata-into-zeros.flac", metadataIntoZeros, 0,
          "The file is damaged: none of its audio could be decoded." },
        { "broken-block.flac", brokenBlock, 0, "The file is damaged: none of its audio could be decoded." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrimvatAudioProcessor p;
        const auto result = importOverCurrent (p, write (c.name, c.bytes));

        if (c.framesLoaded == 0)
        {
            EXPECT_FALSE (result.loaded());
            EXPECT_EQ (result.reason, c.says);
            continue;
        }

        ASSERT_TRUE (result.loaded()) << result.reason;
        if (c.says == nullptr)
            EXPECT_EQ (result.notice, "");
        else
            EXPECT_TRUE (result.notice.startsWith (c.says)) << result.notice;

        const auto frames = p.wavBuffer->getNumSamples();
        if (c.framesLoaded > 0)
            EXPECT_EQ (frames, c.framesLoaded);
        else // the frames of the blocks that lie whole in the half the file keeps
            EXPECT_NEAR (frames, 100000, 2 * 4096);

        // The frames before any damage are those written.
        const auto whole = c.wholeFrames > 0 ? c.wholeFrames : frames;
        for (const int i : { 0, std::max (0, c.silentFrames - 1), c.silentFrames, whole / 2, whole - 1 })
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
// so the walk must pass every format chunk the reader passes: empty chunks too, and a file whose
// RIFF size was never written to its end. It stops where zeros stand in a chunk's place, as the
// reader does, reads through a buffer and takes a bounded number of steps, so that a long tail
// of zeros (a recorder that died before writing its sizes) costs a read or two, not two per 8
// bytes.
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
        { "RIFF size never written", riffFile ({ fmt3, data }, 0), 3 },
        { "sizes right, then MiBs of zeros", riffFile ({ fmt3, data }, {}, fourMiB), 3 },
        { "RIFF size never written, then MiBs of zeros", riffFile ({ fmt3, data }, 0xffffffffu, fourMiB), 3 },
        { "an unknown chunk of size 0 before the format", riffFile ({ chunkOf ("none", 0), fmt3, data }), 3 },
        { "zeros where a chunk should be, then the format",
          riffFile ({ chunkOf ("\0\0\0\0", 0), fmt3, data }, 0xffffffffu), 0 },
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
    EXPECT_EQ (result.reason, "The file is damaged: it is divided into more than 10,000 chunks before its audio, "
                              "where a WAV or AIFF file holds a few.");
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

// JUCE's WAV reader parses every metadata chunk it passes, and each kind has ways to hurt: a
// cue list it walks until its position reaches the list's end (never, when the list ends past the
// file), entries too short for their fields, blocks allocated at the size a chunk claims. It is
// shown such chunks as "JUNK", and nothing after the audio: files whose
// audio is whole load, whatever their metadata; one whose audio lies past a chunk that claims
// more than the file holds is refused as damaged.
TEST_F (DamagedAudioFile, MetadataChunksAreNotShownToTheReader)
{
    const auto frames = chunkOf ("data", 2 * 48);
    const auto label = cueEntry ("labl", 10, 10);

    juce::MemoryOutputStream manyLabels;
    manyLabels.write ("adtl", 4);
    for (int i = 0; i < 10001; ++i)
        manyLabels << cueEntry ("labl", 10, 10);

    // Text ending in the lead byte of a three-byte UTF-8 sequence inside an element.
    const auto xmlEndingInALeadByte = [] (const char* type)
    {
        juce::MemoryBlock text ("<BWFXML><PROJECT>\xe6", 18);
        return Chunk { type, text, {} };
    };

    struct Case
    {
        const char* what;
        std::vector<Chunk> before, after; // around the format and data chunks
        std::optional<juce::uint32> riffSize = {};
        size_t cutBytes = 0; // taken off the end
    };

    const Case cases[] {
        { "labels, a region and a note",
          {},
          { cueList ({ label, cueEntry ("ltxt", 24, 24), cueEntry ("note", 6, 6) }) } },
        { "a cue list reaching past the file", {}, { cueList ({ label }, 4000) } },
        { "a label reaching past the file", {}, { cueList ({ label, cueEntry ("labl", 4000, 10) }) } },
        { "a label too short for its number", {}, { cueList ({ cueEntry ("labl", 2, 2) }) } },
        { "a region too short for its fields", {}, { cueList ({ cueEntry ("ltxt", 12, 12) }) } },
        { "a last odd label without its pad byte", {}, { cueList ({ label, cueEntry ("labl", 9, 9) }) }, {}, 1 },
        { "10,001 labels", {}, { Chunk { "LIST", manyLabels.getMemoryBlock(), {} } } },
        { "a sampler chunk cut by 4 bytes", {}, { chunkOf ("smpl", 60) }, {}, 4 },
        { "an instrument chunk claiming 1.5 GiB", {}, { chunkOf ("inst", 7, 0x60000000u) } },
        { "a broadcast chunk claiming past the end", {}, { chunkOf ("bext", 8, 1u << 20) } },
        { "iXML ending in a lead byte, before the audio", { xmlEndingInALeadByte ("iXML") }, {} },
        { "axml ending in a lead byte, before the audio", { xmlEndingInALeadByte ("axml") }, {} },
        { "a cue list too short for its entries, before the audio", { cueList ({ cueEntry ("labl", 2, 2) }) }, {} },
        { "a sampler chunk, a cue chunk and 10,001 labels before the audio",
          { chunkOf ("smpl", 60), chunkOf ("cue ", 28), Chunk { "LIST", manyLabels.getMemoryBlock(), {} } },
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto chunks = c.before;
        chunks.push_back (fmtChunk (1));
        chunks.push_back (frames);
        chunks.insert (chunks.end(), c.after.begin(), c.after.end());
        auto bytes = riffFile (chunks, c.riffSize);
        bytes.setSize (bytes.getSize() - c.cutBytes);

        BrimvatAudioProcessor p;
        const auto result = importOverCurrent (p, write ("metadata.wav", bytes));
        ASSERT_TRUE (result.loaded()) << result.reason;
        EXPECT_EQ (result.notice, "");
        EXPECT_EQ (p.wavBuffer->getNumSamples(), 48);
        EXPECT_EQ (p.wavBuffer->getSample (0, 0), (float) 0x0201 / 32768.0f);
    }

    // Chunks before the audio that claim more than the file holds: the audio is not there.
    for (const auto& chunk : { chunkOf ("smpl", 60, 0xfffffff0u), chunkOf ("JUNK", 60, 0x10000u) })
    {
        SCOPED_TRACE (chunk.type);
        BrimvatAudioProcessor p;
        const auto result =
            importOverCurrent (p, write ("lost.wav", riffFile ({ fmtChunk (1), chunk, frames }, 0xffffffffu)));
        EXPECT_EQ (result.status, Status::damaged);
        EXPECT_EQ (result.reason, "The file is damaged: one of its chunks claims more bytes than the file holds, and "
                                  "its audio cannot be found after it.");
    }
}

// What JUCE's reader is shown of a file: its metadata chunks as "JUNK" (so the reader's own
// dictionary of them stays empty), nothing past the chunks it needs.
TEST_F (DamagedAudioFile, TheReaderIsShownTheFormatAndTheSamplesOnly)
{
    const auto bytes = riffFile ({ chunkOf ("bext", 602), fmtChunk (2), cueList ({ cueEntry ("labl", 10, 10) }),
                                   chunkOf ("data", 4 * 30), chunkOf ("smpl", 60), chunkOf ("LIST", 30) });

    juce::MemoryInputStream file (bytes, false);
    const auto layout = walkWavChunks (file);
    EXPECT_EQ (layout.container, AudioFileLayout::Container::wav);
    EXPECT_EQ (layout.channels, 2);
    EXPECT_EQ (layout.dataStart, 12 + (8 + 602) + (8 + 16) + (8 + 4 + 18) + 8);
    EXPECT_EQ (layout.bytesOfSamples(), 4 * 30);
    EXPECT_EQ (layout.viewEnd, layout.dataStart + 4 * 30) << "the chunks after the samples are not shown";
    EXPECT_FALSE (layout.sizesAreStandIns);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
        layout.showToReader (std::make_unique<juce::MemoryInputStream> (bytes, true)).release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 30);
    EXPECT_EQ (reader->metadataValues.size(), 0) << reader->metadataValues.getDescription();
}

// JUCE's AIFF reader reads every comment (COMT) and marker (MARK) a chunk's count claims, past
// the chunk and the file: 16 chunks of 2 bytes each claiming 65,535 comments held the importing
// thread 90 s. They are shown to it as "JUNK", and the file loads.
TEST_F (DamagedAudioFile, AnAiffsCommentAndMarkerCountsAreNotReadPastTheirChunks)
{
    juce::MemoryOutputStream body;
    body.write ("AIFFCOMM", 8);
    body.writeIntBigEndian (18);
    body.writeShortBigEndian (1);
    body.writeIntBigEndian (100);
    body.writeShortBigEndian (16);
    const unsigned char rate[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 }; // 48 kHz
    body.write (rate, 10);
    for (const auto* kind : { "COMT", "MARK", "COMT", "MARK" })
    {
        body.write (kind, 4);
        body.writeIntBigEndian (2);
        body.writeShortBigEndian ((short) 0xffff);
    }
    body.write ("SSND", 4);
    body.writeIntBigEndian (8 + 200);
    body.writeRepeatedByte (0, 8);
    for (int i = 0; i < 100; ++i)
        body.writeShortBigEndian ((short) (i * 100));

    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian ((int) body.getDataSize());
    out << body.getMemoryBlock();
    const auto bytes = out.getMemoryBlock();

    juce::MemoryInputStream file (bytes, false);
    const auto layout = walkAiffChunks (file);
    EXPECT_EQ (layout.container, AudioFileLayout::Container::aiff);
    EXPECT_EQ (layout.replacements.size(), 4u) << "each comment and marker chunk is shown as JUNK";

    juce::AiffAudioFormat aiff;
    std::unique_ptr<juce::AudioFormatReader> reader (aiff.createReaderFor (
        layout.showToReader (std::make_unique<juce::MemoryInputStream> (bytes, true)).release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->metadataValues.size(), 0) << reader->metadataValues.getDescription();

    BrimvatAudioProcessor p;
    const auto result = importOverCurrent (p, write ("comments.aiff", bytes));
    ASSERT_TRUE (result.loaded()) << result.reason;
    ASSERT_EQ (p.wavBuffer->getNumSamples(), 100);
    EXPECT_EQ (p.wavBuffer->getSample (0, 99), 9900.0f / 32768.0f);
}
