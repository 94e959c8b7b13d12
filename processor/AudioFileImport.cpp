// Import of an audio file as the WAV source: decoded whole on the calling thread, then
// swapped in under the lock that the audio thread only ever tries.
#include "AudioFileKind.h"
#include "AudioFileLayout.h"
#include "BrimvatAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD || JUCE_ANDROID || JUCE_IOS
#include <cerrno>
#include <sys/stat.h>
#endif

namespace
{
using Container = AudioFileLayout::Container;
using Replacement = AudioFileLayout::Replacement;

bool isChunk (const unsigned char* header, const char* name) { return std::memcmp (header, name, 4) == 0; }

bool isOneOf (const unsigned char* header, std::initializer_list<const char*> names)
{
    for (const auto* name : names)
        if (isChunk (header, name))
            return true;
    return false;
}

/** Whether a chunk's header names a chunk: four printable characters. Zeros there (a recorder's
    zero tail) end the chunks, for the walk and for JUCE's reader. */
bool namesAChunk (const unsigned char* header)
{
    for (int i = 0; i < 4; ++i)
        if (header[i] < 0x20 || header[i] > 0x7e)
            return false;
    return true;
}

/** The chunks JUCE's WAV reader parses for its metadata. Shown as "JUNK". */
bool wavReaderParsesMetadata (const unsigned char* header)
{
    return isOneOf (header, { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" });
}

/** The chunks JUCE's AIFF reader parses for its metadata; it passes over an empty "JUNK" too. */
bool aiffReaderParsesMetadata (const unsigned char* header)
{
    return isOneOf (header, { "MARK", "COMT", "INST", "basc", "cate" });
}

Replacement shownAsJunk (juce::int64 offset) { return { offset, 4, { 'J', 'U', 'N', 'K' } }; }

Replacement littleEndian32 (juce::int64 offset, juce::uint32 value)
{
    Replacement r { offset, 4, {} };
    for (int i = 0; i < 4; ++i)
        r.bytes[(size_t) i] = (char) ((value >> (8 * i)) & 0xff);
    return r;
}

Replacement littleEndian64 (juce::int64 offset, juce::uint64 value)
{
    Replacement r { offset, 8, {} };
    for (int i = 0; i < 8; ++i)
        r.bytes[(size_t) i] = (char) ((value >> (8 * i)) & 0xff);
    return r;
}

Replacement bigEndian32 (juce::int64 offset, juce::uint32 value)
{
    Replacement r { offset, 4, {} };
    for (int i = 0; i < 4; ++i)
        r.bytes[(size_t) i] = (char) ((value >> (24 - 8 * i)) & 0xff);
    return r;
}

/** The data size a WAV writer leaves when it cannot go back to fill it in: 0xffffffff
    (ffmpeg writing to a pipe), or sox's stand-in, the largest whole number of frames up to
    0x7ffff000 bytes. */
bool isWavStandInSize (juce::uint32 size, int blockAlign)
{
    constexpr juce::uint32 soxLimit = 0x7ffff000u;
    return size == 0xffffffffu || (blockAlign > 0 && size == soxLimit - soxLimit % (juce::uint32) blockAlign);
}

/** A rate stored as an 80-bit extended number (AIFF). */
double extendedToDouble (const unsigned char* bytes)
{
    const auto exponent = (int) (juce::ByteOrder::bigEndianShort (bytes) & 0x7fff);
    const auto mantissa = juce::ByteOrder::bigEndianInt64 (bytes + 2);
    return exponent == 0 || mantissa == 0 ? 0.0 : std::ldexp ((double) mantissa, exponent - 16383 - 63);
}
} // namespace

AudioFileLayout walkWavChunks (juce::InputStream& source)
{
    AudioFileLayout found;

    // Each step reads one chunk's header, often a few bytes past the last: through a buffer,
    // so that a file of many chunks costs reads of the file in large blocks, not two per chunk.
    if (! source.setPosition (0))
        return found;
    juce::BufferedInputStream in (&source, 1 << 13, false);

    unsigned char header[12];
    if (in.read (header, 12) != 12 || ! isChunk (header + 8, "WAVE"))
        return found;

    // BW64 lays its sizes out as RF64 does.
    const bool rf64 = isChunk (header, "RF64") || isChunk (header, "BW64");
    if (! rf64 && ! isChunk (header, "RIFF"))
        return found;

    found.container = Container::wav;
    const auto total = in.getTotalLength();
    juce::int64 pos = 12;
    juce::int64 end = 8 + (juce::int64) juce::ByteOrder::littleEndianInt (header + 4);
    juce::int64 rf64DataSize = 0;

    // A recorder that never finished its file leaves the RIFF size 0: the chunks run to the end
    // of the file. The reader, which would read no chunk, is shown the size after the walk.
    const bool riffSizeUnwritten = ! rf64 && end == 8;
    const auto riffEnd = end; // what the RIFF size claims
    if (riffSizeUnwritten)
        end = total;

    if (rf64)
    {
        // The reader takes the sizes from a "ds64" chunk right after "WAVE"; without one it
        // reads no chunk at all.
        unsigned char ds64[8 + 16];
        if (in.read (ds64, 24) != 24 || ! isChunk (ds64, "ds64") || juce::ByteOrder::littleEndianInt (ds64 + 4) < 28)
            return found;

        const auto size = (juce::int64) juce::ByteOrder::littleEndianInt (ds64 + 4);
        const auto riffSize = juce::ByteOrder::littleEndianInt64 (ds64 + 8);
        rf64DataSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 16);
        pos = 20 + size + (size & 1);

        if (riffSize == 0)
        {
            // Written to a pipe: the sizes were never filled in. The reader, which would read
            // no chunk, is shown the file's own size.
            end = total;
            found.replacements.push_back (littleEndian64 (20, (juce::uint64) (total - 8)));
        }
        else
        {
            end = riffSize > (juce::uint64) total ? total : 8 + (juce::int64) riffSize;
        }
    }

    int blockAlign = 0;
    bool hasData = false;

    for (int chunks = 0; pos < std::min (end, total); ++chunks)
    {
        if (chunks == AudioFileLayout::maxChunks)
        {
            found.tooManyChunks = true;
            break;
        }

        unsigned char chunk[8] {}; // a header cut off by the end reads as zeros, as the reader's does
        if (! in.setPosition (pos))
            break;
        in.read (chunk, 8);

        juce::int64 size = juce::ByteOrder::littleEndianInt (chunk + 4);

        if (isChunk (chunk, "fmt "))
        {
            // Tag, channels, rate, bytes per second, block align, bits; then, in an extensible
            // format, the sub-format's tag at 24. What is missing reads as 0.
            unsigned char fields[28] {};
            in.read (fields, 28);
            const int tag = juce::ByteOrder::littleEndianShort (fields);
            found.hasFormat = true;
            found.channels = juce::ByteOrder::littleEndianShort (fields + 2);
            found.sampleRate = (double) juce::ByteOrder::littleEndianInt (fields + 4);
            blockAlign = juce::ByteOrder::littleEndianShort (fields + 12);
            found.bitsPerSample = juce::ByteOrder::littleEndianShort (fields + 14);
            found.formatTag =
                tag != 0xfffe ? tag : (size >= 40 ? (int) juce::ByteOrder::littleEndianInt (fields + 24) : 0);
            found.largestChannelCount = std::max (found.largestChannelCount, (juce::int64) found.channels);
        }
        else if (isChunk (chunk, "data"))
        {
            hasData = true;
            found.dataStart = pos + 8;

            if (rf64)
            {
                // The reader takes the size in "ds64"; 0 there is a pipe's stand-in.
                found.sizesAreStandIns = rf64DataSize <= 0;
                if (! found.sizesAreStandIns)
                    size = std::min (rf64DataSize, total); // larger is past the end anyway
            }
            else
            {
                found.sizesAreStandIns = isWavStandInSize ((juce::uint32) size, blockAlign);

                // A data size of 0 with bytes after it that the RIFF size does not claim: the
                // sizes were never written, and the samples run to the end of the file.
                found.recordingUnfinished = size == 0 && riffEnd <= found.dataStart && total > found.dataStart;
                found.sizesAreStandIns = found.sizesAreStandIns || found.recordingUnfinished;
            }

            found.dataEnd = found.sizesAreStandIns ? total : found.dataStart + size;
        }
        else if (size == 0 && ! namesAChunk (chunk))
        {
            break;
        }
        else if (wavReaderParsesMetadata (chunk))
        {
            found.replacements.push_back (shownAsJunk (pos));
        }

        pos += 8 + size + (size & 1);

        // What follows the chunks the reader needs is not shown to it.
        if (found.hasFormat && hasData)
            break;
    }

    found.chunkRunsPastTheEnd = ! hasData && pos > total;
    found.viewEnd = std::min (std::max (pos, found.dataEnd), total); // stand-ins: to the end

    if (riffSizeUnwritten)
    {
        // The reader is shown the chunks up to the samples: with the size of an unfinished
        // recording's samples left at 0, it would go on to take them for chunks.
        const auto shownEnd = found.recordingUnfinished ? found.dataStart : found.viewEnd;
        found.replacements.insert (found.replacements.begin(),
                                   littleEndian32 (4, (juce::uint32) std::min<juce::int64> (shownEnd - 8, 0xffffffff)));
    }

    return found;
}

AudioFileLayout walkAiffChunks (juce::InputStream& source)
{
    AudioFileLayout found;

    if (! source.setPosition (0))
        return found;
    juce::BufferedInputStream in (&source, 1 << 13, false);

    unsigned char header[12];
    if (in.read (header, 12) != 12 || ! isChunk (header, "FORM")
        || ! (isChunk (header + 8, "AIFF") || isChunk (header + 8, "AIFC")))
        return found;

    found.container = Container::aiff;
    const auto total = in.getTotalLength();
    const auto formSize = juce::ByteOrder::bigEndianInt (header + 4);
    // The reader takes the size as a signed number: past 2^31 its walk ends before it starts.
    juce::int64 end = formSize < 0x80000000u ? 8 + (juce::int64) formSize : 0;

    // ffmpeg writing to a pipe leaves every size 0. The reader, which would read no chunk, is
    // shown the file's own size.
    const bool pipeSizes = formSize == 0;
    if (pipeSizes)
    {
        end = total;
        found.replacements.push_back (bigEndian32 (4, (juce::uint32) std::min<juce::int64> (total - 8, 0x7fffffff)));
    }

    juce::int64 pos = 12;
    juce::uint32 claimedFrames = 0;
    bool hasData = false;

    for (int chunks = 0; pos < std::min (end, total); ++chunks)
    {
        if (chunks == AudioFileLayout::maxChunks)
        {
            found.tooManyChunks = true;
            break;
        }

        unsigned char chunk[8] {};
        if (! in.setPosition (pos))
            break;
        in.read (chunk, 8);

        const auto length = (juce::int64) juce::ByteOrder::bigEndianInt (chunk + 4);
        const auto chunkEnd = pos + 8 + length;

        if (isChunk (chunk, "COMM"))
        {
            // Channels, frames, bits, the rate in 10 bytes, then (AIFF-C) the compression type.
            unsigned char fields[22] {};
            in.read (fields, 22);
            found.hasFormat = true;
            // As the reader takes it: a sign-extended short.
            found.channels = (int) (short) juce::ByteOrder::bigEndianShort (fields);
            found.largestChannelCount =
                std::max (found.largestChannelCount, (juce::int64) (unsigned int) (short) found.channels);
            claimedFrames = juce::ByteOrder::bigEndianInt (fields + 2);
            found.bitsPerSample = (short) juce::ByteOrder::bigEndianShort (fields + 6);
            found.sampleRate = extendedToDouble (fields + 8);
            found.compression = length > 18 ? juce::String::fromUTF8 ((const char*) fields + 18, 4) : juce::String();
        }
        else if (isChunk (chunk, "SSND"))
        {
            unsigned char offset[4] {};
            in.read (offset, 4);
            hasData = true;
            found.dataStart = pos + 16 + (juce::int64) juce::ByteOrder::bigEndianInt (offset);
            found.dataEnd = chunkEnd;

            if (pipeSizes && length == 0)
            {
                found.sizesAreStandIns = true;
                found.dataEnd = total;
                found.replacements.push_back (
                    bigEndian32 (pos + 4, (juce::uint32) std::min<juce::int64> (total - pos - 8, 0x7fffffff)));
            }
        }
        else if (aiffReaderParsesMetadata (chunk))
        {
            found.replacements.push_back (shownAsJunk (pos));
        }

        pos = chunkEnd + (chunkEnd & 1); // as the reader steps: to an even offset

        if (found.hasFormat && hasData)
            break;
    }

    // sox writing to a pipe claims as many frames as fit in 0x7f000000 bytes.
    const auto bytesPerFrame = (juce::int64) found.channels * ((found.bitsPerSample + 7) / 8);
    if (hasData && bytesPerFrame > 0 && claimedFrames == 0x7f000000 / bytesPerFrame)
        found.sizesAreStandIns = true;

    found.chunkRunsPastTheEnd = ! hasData && pos > total;
    found.viewEnd = std::min (std::max (pos, found.dataEnd), total); // stand-ins: to the end
    return found;
}

AudioFileLayout walkAudioFileChunks (juce::InputStream& in)
{
    auto layout = walkWavChunks (in);
    return layout.container != Container::none ? layout : walkAiffChunks (in);
}

namespace
{
using Result = BrimvatAudioProcessor::WavLoadResult;
using Status = Result::Status;

Result refused (Status status, const juce::String& reason) { return { status, reason, {} }; }

/** 268435456 as "268,435,456". */
juce::String withThousands (juce::int64 value)
{
    auto digits = juce::String (value);
    const int firstDigit = value < 0 ? 1 : 0;
    for (int i = digits.length() - 3; i > firstDigit; i -= 3)
        digits = digits.substring (0, i) + "," + digits.substring (i);
    return digits;
}

/** A length of audio as a person reads it: "0.25 s", "12.5 s", "4 min 12 s", "6 h 12 min". Under
    ten seconds, or beside a length under ten seconds (`besideFrames`), to a hundredth. Each step
    of `finer` (up to 3) shows more: seconds to a thousandth at most, and the seconds of a length
    in hours. Seconds are cut down where rounding would carry them into the next minute. */
juce::String durationText (juce::int64 frames, double rate, juce::int64 besideFrames = 0, int finer = 0)
{
    const auto seconds = (double) frames / rate;
    // `value` to `decimals` places, rounded unless that reaches `below` (0: always cut down).
    const auto fixed = [] (double value, int decimals, double below)
    {
        const auto scale = std::pow (10.0, decimals);
        auto units = std::round (value * scale);
        if (units >= below * scale)
            units = std::floor (value * scale + 1.0e-7); // a little above: an exact edge stays on it
        return decimals == 0 ? juce::String ((juce::int64) units) : juce::String (units / scale, decimals);
    };

    if (seconds < 60.0)
    {
        const int decimals = seconds < 10.0 || (double) besideFrames / rate < 10.0 ? 2 : 1;
        return fixed (seconds, std::min (3, decimals + finer), 60.0) + " s";
    }

    const auto whole = (juce::int64) seconds;
    const auto secondsOfMinute = [&] (int decimals)
    { return fixed (seconds - (double) (whole - whole % 60), decimals, 0.0) + " s"; };

    if (whole < 3600)
        return juce::String (whole / 60) + " min " + secondsOfMinute (finer == 0 ? 0 : std::min (3, finer + 1));

    const auto hours = withThousands (whole / 3600) + " h " + juce::String (whole % 3600 / 60) + " min";
    return finer == 0 ? hours : hours + " " + secondsOfMinute (std::min (3, 2 * (finer - 1)));
}

/** How much audio a file holds: its length, or its frames where the length would read as none. */
juce::String heldText (juce::int64 frames, double rate)
{
    const auto text = durationText (frames, rate);
    if (! text.containsOnly ("0. s"))
        return text;
    return withThousands (frames) + (frames == 1 ? " frame" : " frames");
}

/** What loaded of a file beside what its header claims, "X of the Y", so that X always reads as
    less than Y: where the two would read the same, both are shown finer, and where a thousandth
    of a second still cannot tell them apart, or the part would read as none, frames are counted
    instead. (Rounding keeps their order, and neither form carries seconds into the next
    minute.) */
juce::String partText (juce::int64 loaded, juce::int64 claimed, double rate)
{
    bool readsAsNone = true;
    for (int finer = 0; finer <= 3; ++finer)
    {
        const auto part = durationText (loaded, rate, claimed, finer);
        const auto whole = durationText (claimed, rate, claimed, finer);
        readsAsNone = part.containsOnly ("0. s");
        if (part != whole && ! readsAsNone)
            return part + " of the " + whole;
    }

    const auto frames = withThousands (loaded);
    if (readsAsNone && (double) claimed >= rate) // a second or more claimed: "10 frames of the 1 h 33 min"
        return frames + (loaded == 1 ? " frame" : " frames") + " of the " + durationText (claimed, rate, claimed);
    return frames + " of the " + withThousands (claimed) + " frames";
}

/** Refuses what is not a regular file, without opening it: opening a FIFO or a device
    could block the caller forever. */
Result checkPath (const juce::File& file)
{
    if (file == juce::File())
        return refused (Status::missing, "No file was given.");

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD || JUCE_ANDROID || JUCE_IOS
    struct stat info;
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
    {
        const auto error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return refused (Status::missing, "The file does not exist.");
        return refused (Status::unreadable,
                        "The file could not be reached: " + juce::String (std::strerror (error)) + ".");
    }
    if (S_ISDIR (info.st_mode))
        return refused (Status::folder, "This is a folder, not a file.");
    if (! S_ISREG (info.st_mode))
        return refused (Status::notAFile, "This is not a regular file (a pipe or a device, say).");
#else
    if (file.isDirectory())
        return refused (Status::folder, "This is a folder, not a file.");
    if (! file.existsAsFile())
        return refused (Status::missing, "The file does not exist.");
#endif

    return {};
}

// No real audio file has a rate outside this; the WAV source divides by the engine rate.
constexpr double maxFileSampleRate = 1.0e6;

juce::String tooManyChannels (juce::int64 channels)
{
    return "The file has " + juce::String (channels) + " channels; at most "
           + juce::String (BrimvatAudioProcessor::maxImportChannels) + " can be imported.";
}

juce::String tooLong (juce::int64 samples, const char* how)
{
    return "The file is too long: " + juce::String (how) + " " + withThousands (samples)
           + " samples over all its channels, and at most " + withThousands (BrimvatAudioProcessor::maxImportSamples)
           + " can be imported (about 93 minutes of mono or 46 minutes of stereo at 48 kHz).";
}

bool isFormat (const juce::AudioFormat& format, const juce::AudioFormat& kind)
{
    return format.getFormatName() == kind.getFormatName();
}

/** Whether `format` is the reader of files of `kind`. */
bool readsKind (const juce::AudioFormat& format, AudioFileKind::Format kind)
{
    using Format = AudioFileKind::Format;
    switch (kind)
    {
        case Format::wav: return isFormat (format, juce::WavAudioFormat());
        case Format::aiff: return isFormat (format, juce::AiffAudioFormat());
        case Format::flac: return isFormat (format, juce::FlacAudioFormat());
        case Format::oggVorbis: return isFormat (format, juce::OggVorbisAudioFormat());
        case Format::unknown:
        case Format::notRead: break;
    }
    return false;
}

/** Whether the import offers the file to `format`. A file is known by its first bytes and goes
    to the reader of what it holds, whatever its name; one that none of those readers reads is
    offered by its extension to the others (the platform's own reader, where there is one). */
bool formatTakes (juce::AudioFormat& format, const juce::File& file, const AudioFileKind& kind)
{
    using Format = AudioFileKind::Format;
    if (kind.isReadable())
        return readsKind (format, kind.format);

    for (const auto known : { Format::wav, Format::aiff, Format::flac, Format::oggVorbis })
        if (readsKind (format, known))
            return false;
    return format.canHandleFile (file);
}

/** A file as a reader is shown it: up to an end, with some of its bytes replaced (see
    AudioFileLayout). Positions past the end are taken as the end. */
class FileView final : public juce::InputStream
{
public:
    FileView (std::unique_ptr<juce::InputStream> s, const AudioFileLayout& layout)
        : source (std::move (s))
        , end (layout.viewEnd)
        , replacements (layout.replacements)
    {
    }

    juce::int64 getTotalLength() override { return end; }
    bool isExhausted() override { return position >= end; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, end, newPosition);
        return source->setPosition (position);
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const auto wanted = (int) std::min ((juce::int64) maxBytesToRead, end - position);
        if (wanted <= 0)
            return 0;

        const auto got = source->read (destBuffer, wanted);
        if (got <= 0)
            return got;

        // The replacements lie in the chunk headers before the samples: a read of samples
        // meets none after the search.
        const auto readEnd = position + got;
        auto r = std::lower_bound (replacements.begin(), replacements.end(), position - 8,
                                   [] (const Replacement& a, juce::int64 offset) { return a.offset < offset; });
        for (; r != replacements.end() && r->offset < readEnd; ++r)
            for (int i = 0; i < r->length; ++i)
                if (const auto at = r->offset + i; at >= position && at < readEnd)
                    static_cast<char*> (destBuffer)[at - position] = r->bytes[(size_t) i];

        position = readEnd;
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    const juce::int64 end;
    const std::vector<Replacement> replacements;
    juce::int64 position = 0;
};

} // namespace

std::unique_ptr<juce::InputStream> AudioFileLayout::showToReader (std::unique_ptr<juce::InputStream> file) const
{
    return std::make_unique<FileView> (std::move (file), *this);
}

namespace
{
/** 64-bit floating-point samples (WAV format 3, AIFF-C "fl64"), which JUCE's readers do not
    read, as floats. */
class Float64Reader final : public juce::AudioFormatReader
{
public:
    Float64Reader (juce::InputStream* in, const juce::String& format, const AudioFileLayout& layout, bool isBigEndian)
        : AudioFormatReader (in, format)
        , dataStart (layout.dataStart)
        , bigEndian (isBigEndian)
    {
        sampleRate = layout.sampleRate;
        bitsPerSample = 64;
        numChannels = (unsigned int) juce::jmax (0, layout.channels);
        usesFloatingPointData = true;
        // The length the header states, as JUCE's readers take it.
        lengthInSamples = numChannels > 0 ? juce::jmax ((juce::int64) 0, layout.dataEnd - layout.dataStart)
                                                / (8 * (juce::int64) numChannels)
                                          : 0;
    }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                           numSamples, lengthInSamples);
        if (numSamples <= 0)
            return true;

        const auto frameBytes = 8 * (int) numChannels;
        input->setPosition (dataStart + startSampleInFile * frameBytes);

        while (numSamples > 0)
        {
            const auto frames = std::min (numSamples, (int) block.size() / frameBytes);
            const auto bytes = frames * frameBytes;
            const auto got = std::max (0, input->read (block.data(), bytes));
            std::fill (block.begin() + got, block.begin() + bytes, (char) 0); // a file that ends early: silence

            for (int ch = 0; ch < numDestChannels; ++ch)
                if (auto* dest = reinterpret_cast<float*> (destSamples[ch]))
                    for (int i = 0; i < frames; ++i)
                        dest[startOffsetInDestBuffer + i] = sampleAt (i * frameBytes + ch * 8);

            startOffsetInDestBuffer += frames;
            numSamples -= frames;
        }

        return true;
    }

private:
    float sampleAt (int offset) const noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (block.data() + offset);
        const auto bits =
            bigEndian ? juce::ByteOrder::bigEndianInt64 (bytes) : juce::ByteOrder::littleEndianInt64 (bytes);
        double value;
        std::memcpy (&value, &bits, sizeof (value));
        // A double outside the float range has no float to become; the import silences
        // non-finite samples anyway.
        return std::abs (value) <= (double) std::numeric_limits<float>::max() ? (float) value : 0.0f;
    }

    const juce::int64 dataStart;
    const bool bigEndian;
    std::array<char, 8192> block {};
};

/** What the import makes of the file's header before it reads a sample. */
struct Opened
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool isFlac = false;
    bool isUncompressed = false;   // WAV or AIFF: every frame takes its bytes in the file
    juce::int64 claimedFrames = 0; // the length the header states
    bool claimIsStandIn = false;   // ... a stand-in a writer left (a pipe)
};

/** The reader for `file` from the first format that takes it and reads its contents. WAV and
    AIFF readers are shown the file as its layout says; 64-bit float samples are read by our own. */
Opened openReader (juce::AudioFormatManager& formats, const juce::File& file, const AudioFileKind& kind,
                   const AudioFileLayout& layout)
{
    Opened opened;

    for (int i = 0; i < formats.getNumKnownFormats() && opened.reader == nullptr; ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! formatTakes (*format, file, kind))
            continue;

        std::unique_ptr<juce::InputStream> stream = file.createInputStream();
        if (stream == nullptr)
            continue;

        const bool wav = isFormat (*format, juce::WavAudioFormat()) && layout.container == Container::wav;
        const bool aiff = isFormat (*format, juce::AiffAudioFormat()) && layout.container == Container::aiff;
        opened.isUncompressed = wav || aiff;
        opened.isFlac = isFormat (*format, juce::FlacAudioFormat());

        if (opened.isUncompressed)
        {
            stream = layout.showToReader (std::move (stream));
            if (layout.isFloat64())
            {
                opened.reader =
                    std::make_unique<Float64Reader> (stream.release(), format->getFormatName(), layout, aiff);
                continue;
            }
        }

        opened.reader.reset (format->createReaderFor (stream.release(), true)); // deleted if it fails
    }

    if (opened.reader != nullptr)
    {
        opened.claimedFrames = opened.reader->lengthInSamples;
        opened.claimIsStandIn = opened.isUncompressed && layout.sizesAreStandIns;
    }

    return opened;
}

/** A WAV file's encoding by its format tag: "A-law WAV", or "WAV format 4660" for a tag without
    a name known here. */
juce::String wavEncodingName (int tag)
{
    static const std::pair<int, const char*> names[] = {
        { 0x0002, "MS ADPCM" },  { 0x0006, "A-law" },    { 0x0007, "\xc2\xb5-law" },
        { 0x0011, "IMA ADPCM" }, { 0x0031, "GSM 6.10" }, { 0x0055, "MP3" },
    };
    for (const auto& [known, name] : names)
        if (tag == known)
            return juce::String::fromUTF8 (name) + " WAV";
    return "WAV format " + juce::String (tag);
}

/** Why no reader took the file: the format its first bytes name, or what the layout of a WAV or
    AIFF file tells; otherwise that it is not audio that can be read. */
juce::String whyNotRead (const AudioFileKind& kind, const AudioFileLayout& layout)
{
    if (kind.format == AudioFileKind::Format::notRead)
        return "The file's format, " + kind.name + ", cannot be read; WAV, AIFF and FLAC files can.";

    if (layout.container == Container::wav && layout.formatTag > 1 && layout.formatTag != 3)
        return "The file's audio is stored in a compressed form (" + wavEncodingName (layout.formatTag)
               + ") that cannot be read: only uncompressed (PCM or floating-point) WAV files can.";

    if (layout.container == Container::aiff && layout.hasFormat && layout.compression.isNotEmpty()
        && ! juce::StringArray ({ "NONE", "twos", "sowt", "fl32", "FL32" }).contains (layout.compression))
        return "The file's audio is compressed ('" + layout.compression.trimEnd()
               + "') and cannot be read: only uncompressed AIFF files can.";

    return "The file is not in an audio format that can be read, such as WAV, AIFF or FLAC.";
}

/** The notice of a file loaded in part, or the refusal of one of which nothing could be loaded. */
Result partly (juce::int64 loaded, juce::int64 claimed, double rate, bool damaged)
{
    const auto claim = durationText (claimed, rate, claimed);

    if (loaded < 1)
        return damaged ? refused (Status::damaged, "The file is damaged: none of its audio could be decoded.")
                       : refused (Status::truncated, "The file is cut short: it holds less audio than its header "
                                                     "claims, not one whole frame of the "
                                                         + claim + ".");

    Result result;
    const auto part = partText (loaded, claimed, rate) + " its header claims were loaded.";
    if (! damaged)
        result.notice = "The file is cut short: " + part;
    else if (loaded < claimed)
        result.notice = "The file is damaged: some of its audio could not be decoded. " + part;
    else
        result.notice = "The file is damaged: some of its audio could not be decoded and is silent.";
    return result;
}

/** The samples a FLAC file's frames decode to, without taking the claimed length as given:
    the buffer grows as frames come, up to the claim, from a first size the file's own size
    suggests (few files compress to less than a quarter). */
juce::int64 firstFlacCapacity (juce::int64 claimed, int channels, unsigned int bits, juce::int64 fileBytes)
{
    const auto bytesPerFrame = (juce::int64) channels * juce::jmax (1, (int) (bits + 7) / 8);
    return std::min (claimed, 4 * fileBytes / bytesPerFrame + 65536);
}
} // namespace

bool BrimvatAudioProcessor::loadWavFile (const juce::File& file) { return tryLoadWavFile (file).loaded(); }

BrimvatAudioProcessor::WavLoadResult BrimvatAudioProcessor::tryLoadWavFile (const juce::File& file)
{
    // A report of an earlier restore no longer tells what the source holds.
    {
        const juce::ScopedLock reporting (restoredImportReportLock);
        restoredImportReport.reset();
    }

    if (auto checked = checkPath (file); ! checked.loaded())
        return checked;

    if (file.getSize() <= 0)
        return refused (Status::empty, "The file is empty.");

    // One import at a time: the memory an import needs at its peak is the current file and
    // the new one, never a second new one besides.
    const juce::ScopedLock oneImport (importReadLock);

    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    std::unique_ptr<juce::AudioFormatReader> reader;
    double fileRate = 0.0;
    Result result;

    // The sizes come from the file's header: they are checked before anything is allocated,
    // and a failed allocation (here or inside a reader) leaves the current file in place.
    try
    {
        AudioFileKind kind;
        AudioFileLayout layout;
        {
            juce::FileInputStream stream (file);
            if (stream.failedToOpen())
            {
                const auto error = stream.getStatus().getErrorMessage();
                return refused (Status::unreadable, error.isEmpty() ? juce::String ("The file could not be opened.")
                                                                    : "The file could not be opened: " + error + ".");
            }

            kind = audioFileKindOf (stream);
            layout = walkAudioFileChunks (stream);
        }

        if (layout.tooManyChunks)
            return refused (Status::damaged, "The file is damaged: it is divided into more than "
                                                 + withThousands (AudioFileLayout::maxChunks)
                                                 + " chunks before its audio, where a WAV or AIFF file holds a few.");

        if (layout.largestChannelCount > maxImportChannels)
            return refused (Status::tooManyChannels, tooManyChannels (layout.largestChannelCount));

        // Without a sample chunk JUCE's AIFF reader would read from an offset it never set.
        if (layout.container != Container::none && layout.dataStart < 0)
        {
            if (layout.chunkRunsPastTheEnd)
                return refused (Status::damaged, "The file is damaged: one of its chunks claims more bytes than the "
                                                 "file holds, and its audio cannot be found after it.");
            return layout.hasFormat ? refused (Status::noSamples, "The file holds no audio.")
                                    : refused (Status::notAudio, whyNotRead (kind, layout));
        }

        auto opened = openReader (formatManager, file, kind, layout);
        reader = std::move (opened.reader);

        if (reader == nullptr)
            return refused (Status::notAudio, whyNotRead (kind, layout));

        const auto channels = (int) reader->numChannels;
        fileRate = reader->sampleRate;

        if (opened.claimedFrames < 1 && ! opened.claimIsStandIn)
            return refused (Status::noSamples, "The file holds no audio.");

        if (channels < 1)
            return refused (Status::noSamples, "The file holds no audio.");

        if (channels > maxImportChannels)
            return refused (Status::tooManyChannels, tooManyChannels (channels));

        if (! std::isfinite (fileRate) || fileRate < 1.0 || fileRate > maxFileSampleRate)
        {
            const bool printable = std::isfinite (fileRate) && std::abs (fileRate) < 1.0e15;
            return refused (Status::badSampleRate,
                            "The file's sample rate ("
                                + (printable ? withThousands ((juce::int64) std::llround (fileRate)) + " Hz"
                                             : juce::String ("not a number"))
                                + ") cannot be played.");
        }

        const auto bits = reader->bitsPerSample;
        juce::int64 length = opened.claimedFrames;

        if (opened.isUncompressed)
        {
            // JUCE's readers convert only these widths and leave the samples of any other
            // unwritten; a frame of more than 5,760 bytes they never finish reading.
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && ! layout.isFloat64())
                return refused (Status::unsupportedSampleSize,
                                "The file's samples are " + juce::String (bits)
                                    + " bits wide; only 8, 16, 24 and 32-bit integer and 32 and 64-bit "
                                      "floating-point samples can be read.");

            // Every frame takes its bytes in the file, so the frames it holds follow from its
            // size, before anything is allocated: a small file claiming a large buffer gets
            // the frames it holds. A writer's stand-in means "up to the end of the file".
            const auto bytesPerFrame = (juce::int64) channels * (juce::int64) (bits / 8);
            const auto held = layout.bytesOfSamples() / bytesPerFrame;
            length = opened.claimIsStandIn ? held : std::min (opened.claimedFrames, held);

            if (length < opened.claimedFrames && ! opened.claimIsStandIn)
            {
                result = partly (length, opened.claimedFrames, fileRate, false);
                if (! result.loaded())
                    return result;
            }
            else if (length < 1)
            {
                return refused (Status::noSamples, "The file holds no audio.");
            }
            else if (layout.recordingUnfinished)
            {
                result.notice = "The file is cut short: its recording was never finished (its header gives no "
                                "length); the "
                                + heldText (length, fileRate) + " of audio it holds were loaded.";
            }

            reader->lengthInSamples = length;
        }

        // The channel count is bounded above, so the product cannot overflow.
        if (length > std::numeric_limits<int>::max() || length * channels > maxImportSamples)
            return refused (Status::tooLarge,
                            tooLong (length * channels, opened.isFlac ? "its header claims" : "it holds"));

        // A FLAC file's claim is not believed before its frames decode: the buffer grows as
        // they come.
        auto capacity = opened.isFlac ? firstFlacCapacity (length, channels, bits, file.getSize()) : length;

        try
        {
            buffer = std::make_unique<juce::AudioBuffer<float>> (channels, (int) capacity);
        }
        catch (const std::bad_alloc&)
        {
            const auto mebibytes = (capacity * channels * (juce::int64) sizeof (float) + (1 << 20) - 1) >> 20;
            return refused (Status::outOfMemory, "There is not enough free memory to hold the file ("
                                                     + withThousands (mebibytes) + " MiB).");
        }

        // Read straight into the buffer that will be swapped in (the reader converts in place),
        // a slice at a time: a FLAC file's reader ends its length where its frames end.
        constexpr int framesPerRead = 1 << 16;
        std::array<float*, maxImportChannels> slice {};
        juce::int64 loaded = length;

        for (juce::int64 start = 0; start < length; start += framesPerRead)
        {
            const int frames = (int) std::min ((juce::int64) framesPerRead, length - start);

            if (start + frames > capacity)
            {
                capacity = std::min (length, 2 * capacity);
                buffer->setSize (channels, (int) capacity, true, false, false);
            }

            for (int ch = 0; ch < channels; ++ch)
                slice[(size_t) ch] = buffer->getWritePointer (ch, (int) start);

            if (! reader->read (slice.data(), channels, start, frames))
                return refused (Status::readFailed, "The file's audio could not be read to its end.");

            if (opened.isFlac && reader->lengthInSamples < start + frames)
            {
                loaded = std::max (start, reader->lengthInSamples);
                break;
            }
        }

        if (opened.isFlac)
        {
            const bool damaged = juce::FlacAudioFormat::getNumDecodingErrors (*reader) > 0;
            if (loaded < length || damaged)
            {
                result = partly (loaded, length, fileRate, damaged);
                if (! result.loaded())
                    return result;
            }

            // A buffer much larger than the audio is given back; a little more is kept.
            buffer->setSize (channels, (int) loaded, true, false, capacity - loaded < loaded / 8);
        }
    }
    catch (const std::bad_alloc&)
    {
        return refused (Status::outOfMemory, "There is not enough free memory to read the file.");
    }
    catch (const std::exception&)
    {
        return refused (Status::readFailed, "The file's audio could not be read to its end.");
    }

    // Float files can hold NaN or infinities; they must not reach the sound.
    for (int ch = 0; ch < buffer->getNumChannels(); ++ch)
    {
        auto* samples = buffer->getWritePointer (ch);

        for (int i = 0; i < buffer->getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }

    // The overview shows what was loaded: its reader's length is the buffer's.
    reader->lengthInSamples = buffer->getNumSamples();

    {
        const juce::ScopedLock importing (importLock);

        pendingThumbnailReader = std::move (reader);
        pendingThumbnailHash =
            file.hashCode64() ^ file.getLastModificationTime().toMilliseconds() ^ (file.getSize() << 20);

        // Only pointers and two numbers change under the lock; the previous file's memory
        // is released after it, so the audio thread's try-lock is never busy for long.
        {
            const juce::ScopedLock swapping (wavLock);
            std::swap (wavBuffer, buffer);
            wavSampleRate = fileRate;
            wavReadPos = 0.0;
        }

        wavLoaded.store (true);
        wavName.set (file.getFileName());
        wavPath.set (file.getFullPathName());
    }

    buffer.reset();
    showImportInThumbnail();
    return result;
}

void BrimvatAudioProcessor::importRestoredFile (const juce::String& path)
{
    // Only an absolute path can name the same file on every host thread; the import itself
    // opens nothing but regular files.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    auto result = file != juce::File() ? tryLoadWavFile (file) : refused (Status::missing, "The file does not exist.");

    if (result.loaded() && result.notice.isEmpty())
        return;

    const juce::ScopedLock reporting (restoredImportReportLock);
    restoredImportReport =
        RestoredImportReport { juce::File::createFileWithoutCheckingPath (path).getFileName(), std::move (result) };
}

std::optional<BrimvatAudioProcessor::RestoredImportReport> BrimvatAudioProcessor::restoredImportReportToTell() const
{
    const juce::ScopedLock reporting (restoredImportReportLock);
    return restoredImportReport;
}

void BrimvatAudioProcessor::dropRestoredImportReport (const RestoredImportReport& told)
{
    const juce::ScopedLock reporting (restoredImportReportLock);
    if (restoredImportReport.has_value() && restoredImportReport->tellsTheSameAs (told))
        restoredImportReport.reset();
}

void BrimvatAudioProcessor::showImportInThumbnail()
{
    // Without a message manager nothing can draw the thumbnail, so any thread may set it.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && ! juce::MessageManager::existsAndIsCurrentThread())
    {
        thumbnailUpdater.triggerAsyncUpdate();
        return;
    }

    thumbnailUpdater.cancelPendingUpdate();
    takePendingThumbnailReader();
}

void BrimvatAudioProcessor::takePendingThumbnailReader()
{
    // Under the import lock, the reader is always that of the file whose samples were swapped in
    // last. The thumbnail reads the file through it, as the import read it.
    const juce::ScopedLock importing (importLock);

    if (pendingThumbnailReader == nullptr)
        return;

    thumbnail.setReader (pendingThumbnailReader.release(), pendingThumbnailHash);
}
