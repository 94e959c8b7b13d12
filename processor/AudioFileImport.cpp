// Import of an audio file as the WAV source: decoded whole on the calling thread, then
// swapped in under the lock that the audio thread only ever tries.
#include "BrimvatAudioProcessor.h"
#include "WavChunkWalk.h"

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
using Result = BrimvatAudioProcessor::WavLoadResult;
using Status = Result::Status;

Result refused (Status status, const juce::String& reason) { return { status, reason }; }

/** 268435456 as "268,435,456". */
juce::String withThousands (juce::int64 value)
{
    auto digits = juce::String (value);
    const int firstDigit = value < 0 ? 1 : 0;
    for (int i = digits.length() - 3; i > firstDigit; i -= 3)
        digits = digits.substring (0, i) + "," + digits.substring (i);
    return digits;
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

const juce::String truncatedReason ("The file is cut short: it holds less audio than its header claims. It may "
                                    "have been cut off while it was copied or written, or be damaged.");

const juce::String& flacFormatName()
{
    static const juce::String name = juce::FlacAudioFormat().getFormatName();
    return name;
}

/** The most bytes a FLAC decoder is given per read. Asked for a frame, it reads only when the
    bytes it holds run out, so with small reads it holds few bytes it has not decoded, and a
    decoder that goes on producing frames goes on reading. */
constexpr int flacBytesPerRead = 64;

/** The most frames a FLAC decoder that works can return without reading a byte. It holds at
    most one read and two words of the read before; a frame takes at least 8 bytes and holds at
    most 65,535 frames, before which the decoder may put up to 5 s (at most 50 blocks) of silence
    in place of frames that are missing; and JUCE's reader keeps the last frame it decoded. */
juce::int64 mostFlacFramesWithoutARead (double fileRate)
{
    constexpr juce::int64 framesPerBlock = 65535;
    constexpr juce::int64 bytesHeld = flacBytesPerRead + 16;
    const auto silenceForMissing = std::min ((juce::int64) (5.0 * fileRate), 50 * framesPerBlock);
    return (bytesHeld / 8 + 1) * (framesPerBlock + silenceForMissing) + framesPerBlock;
}

bool isChunk (const unsigned char* header, const char* name) { return std::memcmp (header, name, 4) == 0; }

/** The chunks JUCE's WAV reader reads; past a chunk of size 0 of any other kind it stops. */
bool readerKnowsChunk (const unsigned char* header)
{
    for (const auto* name :
         { "fmt ", "data", "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
        if (isChunk (header, name))
            return true;
    return false;
}

/** The chunks JUCE's WAV reader copies whole into a block of the size their header states. */
bool readerCopiesChunkWhole (const unsigned char* header)
{
    for (const auto* name : { "bext", "smpl", "inst", "INST", "cue " })
        if (isChunk (header, name))
            return true;
    return false;
}

/** How a reader's reads show that the file ends before the length its header claims. */
enum class EndShows
{
    // WAV, AIFF: each frame's bytes are read from the file, no more than needed, so any
    // read that comes back short. The file's size also bounds the length before reading.
    shortRead,
    // FLAC: the decoder asks for bytes only to decode frames that were asked for, so any
    // read (or check for the end) after the end. A decoder that gives up before the end
    // (on metadata it cannot take, say) produces nothing more, and JUCE's reader makes up the
    // rest as silence; EndWatchingStream sees that too.
    readPastTheEnd,
    // Ogg Vorbis takes its length from the last page it decodes, not from a header, and its
    // decoder reads past the end of a whole file too.
    notByReading
};

EndShows howTheEndShows (const juce::AudioFormatReader& reader)
{
    static const juce::String wav = juce::WavAudioFormat().getFormatName();
    static const juce::String aiff = juce::AiffAudioFormat().getFormatName();

    const auto name = reader.getFormatName();
    if (name == wav || name == aiff)
        return EndShows::shortRead;
    return name == flacFormatName() ? EndShows::readPastTheEnd : EndShows::notByReading;
}

/** The file's bytes as a format reader reads them, noting when the reader wants bytes the
    file does not have. JUCE's readers make up what is missing as silence and still report
    success, so this is how a file that is shorter than its header claims shows. */
class EndWatchingStream final : public juce::InputStream
{
public:
    /** `maxBytesPerRead` (when above 0) caps what each read hands over. */
    explicit EndWatchingStream (std::unique_ptr<juce::InputStream> s, int maxBytesPerRead = 0)
        : source (std::move (s))
        , readCap (maxBytesPerRead)
    {
    }

    /** Only the reads of samples count: while a reader opens a file it may look past the end. */
    void watch (EndShows how) noexcept
    {
        watching = how;
        endedEarly = false;
        decoderSought = false;
    }

    /** True once the reads of samples went past the end of the file. */
    bool hasEndedEarly() const noexcept { return endedEarly; }

    /** True once, while samples are read in order, a FLAC decoder was asked to seek: JUCE's
        reader asks that only where the frames it asked for did not come, and has made them up
        as silence. (The decoder asks the file's length first thing in a seek, and at no other
        time.) A decoder that has given up for good is asked nothing; it reads nothing either. */
    bool wasDecoderSought() const noexcept { return decoderSought; }

    /** Every byte the reads have handed over. */
    juce::int64 getBytesRead() const noexcept { return bytesRead; }

    /** True when, before the reads of samples, the reader last found the file at its end and
        did not go back: a FLAC decoder that does so while it opens the file ran out of it
        inside the metadata, before any frame. (One that scans a file whose header names no
        length decodes to the end, then starts again from the top.) */
    bool endedWhileOpening() const noexcept { return endWhileOpening; }

    juce::int64 getTotalLength() override
    {
        decoderSought = decoderSought || watching == EndShows::readPastTheEnd;
        return source->getTotalLength();
    }

    juce::int64 getPosition() override { return source->getPosition(); }

    bool setPosition (juce::int64 newPosition) override
    {
        endWhileOpening = false;
        return source->setPosition (newPosition);
    }

    bool isExhausted() override
    {
        // FLAC's decoder asks this before it reads, and at the end stops without reading.
        const bool exhausted = source->isExhausted();
        endedEarly = endedEarly || (exhausted && watching == EndShows::readPastTheEnd);
        endWhileOpening = endWhileOpening || (exhausted && watching == EndShows::notByReading);
        return exhausted;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const int asked = readCap > 0 ? std::min (maxBytesToRead, readCap) : maxBytesToRead;
        const int got = source->read (destBuffer, asked);
        bytesRead += std::max (got, 0);
        if (asked > 0)
            endedEarly = endedEarly || (watching == EndShows::shortRead && got < asked)
                         || (watching == EndShows::readPastTheEnd && got <= 0);
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    const int readCap;
    EndShows watching = EndShows::notByReading;
    bool endedEarly = false;
    bool endWhileOpening = false;
    bool decoderSought = false;
    juce::int64 bytesRead = 0;
};
} // namespace

namespace
{
/** True when the cue list between `from` and `listEnd` and every entry of it lie inside the
    file and each entry is long enough for the fields JUCE's reader takes from it. A list of more
    entries than a file has chunks is not believed either, which bounds the steps. */
bool cueListHolds (juce::InputStream& in, juce::int64 from, juce::int64 listEnd, juce::int64 total)
{
    if (listEnd > total)
        return false;

    int entries = 0;

    for (auto pos = from; pos < listEnd; ++entries)
    {
        unsigned char entry[8] {};
        if (entries == WavChunkWalk::maxChunks)
            return false;

        if (! in.setPosition (pos) || in.read (entry, 8) != 8)
            return false;

        const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (entry + 4);
        const auto shortest =
            isChunk (entry, "ltxt") ? 20 : (isChunk (entry, "labl") || isChunk (entry, "note") ? 4 : 0);

        // An entry may reach past its list (the reader then leaves the list), not past the file.
        pos += 8 + length + (length & 1);
        if (length < shortest || pos > total)
            return false;
    }

    return true;
}
} // namespace

WavChunkWalk walkWavChunks (juce::InputStream& source)
{
    WavChunkWalk found;

    // Each step reads one chunk's header, often a few bytes past the last: through a buffer,
    // so that a file of many chunks costs reads of the file in large blocks, not two per chunk.
    if (! source.setPosition (0))
        return found;
    juce::BufferedInputStream in (&source, 1 << 13, false);

    unsigned char header[12];
    if (in.read (header, 12) != 12 || ! isChunk (header + 8, "WAVE"))
        return found;

    const bool rf64 = isChunk (header, "RF64");
    if (! rf64 && ! isChunk (header, "RIFF"))
        return found;

    const auto total = in.getTotalLength();
    juce::int64 pos = 12;
    juce::int64 end = 8 + (juce::int64) juce::ByteOrder::littleEndianInt (header + 4);
    juce::int64 rf64DataSize = 0;

    if (rf64)
    {
        // The reader takes the sizes from a "ds64" chunk right after "WAVE"; without one it
        // reads no chunk at all.
        unsigned char ds64[8 + 16];
        if (in.read (ds64, 24) != 24 || ! isChunk (ds64, "ds64") || juce::ByteOrder::littleEndianInt (ds64 + 4) < 28)
            return found;

        const auto size = (juce::int64) juce::ByteOrder::littleEndianInt (ds64 + 4);
        const auto riffSize = juce::ByteOrder::littleEndianInt64 (ds64 + 8);
        end = riffSize > (juce::uint64) total ? total : 8 + (juce::int64) riffSize;
        rf64DataSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 16);
        pos = 20 + size + (size & 1);
    }

    for (int chunks = 0; pos < std::min (end, total); ++chunks)
    {
        if (chunks == WavChunkWalk::maxChunks)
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
            unsigned char fields[4] {}; // format tag, channel count; what is missing reads as 0
            in.read (fields, 4);
            found.largestChannelCount =
                std::max (found.largestChannelCount, (juce::int64) juce::ByteOrder::littleEndianShort (fields + 2));
        }
        else if (rf64 && isChunk (chunk, "data") && rf64DataSize > 0)
        {
            size = std::min (rf64DataSize, total); // larger is past the end anyway
        }
        else if (isChunk (chunk, "LIST"))
        {
            unsigned char type[4] {};
            if (in.read (type, 4) == 4 && isChunk (type, "adtl")
                && ! cueListHolds (in, pos + 12, pos + 8 + size, total))
            {
                found.badCueList = true;
                break;
            }
        }
        else if (size == 0 && ! readerKnowsChunk (chunk))
        {
            break;
        }
        else if (readerCopiesChunkWhole (chunk) && pos + 8 + size > total)
        {
            found.copiedChunkPastTheEnd = true;
            break;
        }

        pos += 8 + size + (size & 1);
    }

    return found;
}

bool BrimvatAudioProcessor::loadWavFile (const juce::File& file) { return tryLoadWavFile (file).loaded(); }

BrimvatAudioProcessor::WavLoadResult BrimvatAudioProcessor::tryLoadWavFile (const juce::File& file)
{
    if (auto checked = checkPath (file); ! checked.loaded())
        return checked;

    if (file.getSize() <= 0)
        return refused (Status::empty, "The file is empty.");

    // One import at a time: the memory an import needs at its peak is the current file and
    // the new one, never a second new one besides.
    const juce::ScopedLock oneImport (importReadLock);

    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    double fileRate = 0.0;

    // The sizes come from the file's header: they are checked before anything is allocated,
    // and a failed allocation (here or inside a reader) leaves the current file in place.
    try
    {
        {
            juce::FileInputStream stream (file);
            if (stream.failedToOpen())
            {
                const auto error = stream.getStatus().getErrorMessage();
                return refused (Status::unreadable, error.isEmpty() ? juce::String ("The file could not be opened.")
                                                                    : "The file could not be opened: " + error + ".");
            }

            const auto chunks = walkWavChunks (stream);
            if (chunks.tooManyChunks)
                return refused (Status::damaged, "The file is damaged: it is divided into more than "
                                                     + withThousands (WavChunkWalk::maxChunks)
                                                     + " chunks, where a WAV file holds a few.");

            if (chunks.badCueList)
                return refused (Status::damaged, "The file is damaged: its list of cue labels runs past its "
                                                 "end or holds entries too short for their contents.");

            if (chunks.copiedChunkPastTheEnd)
                return refused (Status::damaged, "The file is damaged: one of its chunks claims more bytes "
                                                 "than the file holds.");

            if (chunks.largestChannelCount > maxImportChannels)
                return refused (Status::tooManyChannels, tooManyChannels (chunks.largestChannelCount));
        }

        // The first registered format that claims the extension and reads the contents.
        std::unique_ptr<juce::AudioFormatReader> reader;
        EndWatchingStream* watched = nullptr; // owned by the reader

        for (int i = 0; i < formatManager.getNumKnownFormats() && reader == nullptr; ++i)
        {
            auto* format = formatManager.getKnownFormat (i);
            if (! format->canHandleFile (file))
                continue;

            std::unique_ptr<juce::InputStream> source = file.createInputStream();
            if (source == nullptr)
                continue;

            // A FLAC decoder gets its bytes a few at a time (see flacBytesPerRead), from a buffer.
            const bool flac = format->getFormatName() == flacFormatName();
            if (flac)
                source = std::make_unique<juce::BufferedInputStream> (source.release(), 1 << 16, true);

            auto stream = std::make_unique<EndWatchingStream> (std::move (source), flac ? flacBytesPerRead : 0);
            watched = stream.get();
            reader.reset (format->createReaderFor (stream.release(), true)); // deleted if it fails
        }

        if (reader == nullptr)
            return refused (Status::notAudio,
                            "The file is not in an audio format that can be read, such as WAV, AIFF or FLAC.");

        const auto length = reader->lengthInSamples;
        const auto channels = (int) reader->numChannels;
        fileRate = reader->sampleRate;

        if (length < 1 || channels < 1)
            return refused (Status::noSamples, "The file holds no audio.");

        if (channels > maxImportChannels)
            return refused (Status::tooManyChannels, tooManyChannels (channels));

        // The channel count is bounded above, so the product cannot overflow.
        if (length > std::numeric_limits<int>::max() || length * channels > maxImportSamples)
            return refused (Status::tooLarge, "The file is too long: it holds " + withThousands (length * channels)
                                                  + " samples over all its channels, and at most "
                                                  + withThousands (maxImportSamples)
                                                  + " can be imported (about 93 minutes of mono or 46 minutes "
                                                    "of stereo at 48 kHz).");

        if (! std::isfinite (fileRate) || fileRate < 1.0 || fileRate > maxFileSampleRate)
        {
            const bool printable = std::isfinite (fileRate) && std::abs (fileRate) < 1.0e15;
            return refused (Status::badSampleRate,
                            "The file's sample rate ("
                                + (printable ? withThousands ((juce::int64) std::llround (fileRate)) + " Hz"
                                             : juce::String ("not a number"))
                                + ") cannot be played.");
        }

        const auto endShows = howTheEndShows (*reader);
        const auto bits = reader->bitsPerSample;

        if (endShows == EndShows::shortRead)
        {
            // These readers convert only these widths and leave the samples of any other
            // unwritten; a frame of more than 5,760 bytes they never finish reading.
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
                return refused (Status::unsupportedSampleSize,
                                "The file's samples are " + juce::String (bits)
                                    + " bits wide; only 8, 16, 24 and 32-bit samples can be read.");

            // Checked before anything is allocated: a small file must not claim a large buffer.
            if (length * channels * (juce::int64) (bits / 8) > watched->getTotalLength())
                return refused (Status::truncated, truncatedReason);
        }
        else if (endShows == EndShows::readPastTheEnd)
        {
            // No frame follows: the decoder, stopped at the end, would make up every sample.
            if (watched->endedWhileOpening())
                return refused (Status::truncated, truncatedReason);

            // A FLAC frame takes at least eight bytes and holds at most 65,535 frames. A decoder
            // that gives up on a damaged frame without reaching the end leaves the rest of the
            // claimed length to be made up as silence, so the claim is bounded before anything
            // is allocated.
            if (length > (watched->getTotalLength() / 8 + 1) * 65535)
                return refused (Status::truncated, truncatedReason);
        }

        try
        {
            buffer = std::make_unique<juce::AudioBuffer<float>> (channels, (int) length);
        }
        catch (const std::bad_alloc&)
        {
            const auto mebibytes = (length * channels * (juce::int64) sizeof (float) + (1 << 20) - 1) >> 20;
            return refused (Status::outOfMemory, "There is not enough free memory to hold the file ("
                                                     + withThousands (mebibytes) + " MiB).");
        }

        // Read straight into the buffer that will be swapped in (the reader converts in place),
        // a slice at a time, so that a file that ends early is refused as soon as it does,
        // before the rest of a length it only claims is made up.
        constexpr int framesPerRead = 1 << 16;
        std::array<float*, maxImportChannels> slice {};
        const bool flac = endShows == EndShows::readPastTheEnd;
        const auto mostFramesWithoutARead = mostFlacFramesWithoutARead (fileRate);
        juce::int64 framesWithoutARead = 0;
        watched->watch (endShows);

        // A FLAC decoder that has given up makes up the rest of the claimed length: it is either
        // sought (and fails) or reads nothing more while frames keep coming.
        const auto decoderGaveUp = [&]
        { return watched->wasDecoderSought() || framesWithoutARead > mostFramesWithoutARead; };

        for (int start = 0; start < (int) length; start += framesPerRead)
        {
            const int frames = std::min (framesPerRead, (int) length - start);
            for (int ch = 0; ch < channels; ++ch)
                slice[(size_t) ch] = buffer->getWritePointer (ch, start);

            const auto bytesBefore = watched->getBytesRead();
            if (! reader->read (slice.data(), channels, start, frames))
                return refused (Status::readFailed, "The file's audio could not be read to its end.");

            if (watched->hasEndedEarly())
                return refused (Status::truncated, truncatedReason);

            framesWithoutARead = watched->getBytesRead() == bytesBefore ? framesWithoutARead + frames : 0;
            if (flac && decoderGaveUp())
                return refused (Status::truncated, truncatedReason);
        }

        if (flac)
        {
            // The last frame again: JUCE's reader still holds it when the decoder produced it,
            // and seeks for it when it made it up.
            std::array<float, maxImportChannels> last {};
            for (int ch = 0; ch < channels; ++ch)
                slice[(size_t) ch] = &last[(size_t) ch];

            if (! reader->read (slice.data(), channels, length - 1, 1) || watched->hasEndedEarly() || decoderGaveUp())
                return refused (Status::truncated, truncatedReason);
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

    {
        const juce::ScopedLock importing (importLock);

        pendingThumbnailFile = file;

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
    return {};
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
    takePendingThumbnailFile();
}

void BrimvatAudioProcessor::takePendingThumbnailFile()
{
    // Under the import lock, the file is always the one whose samples were swapped in last.
    const juce::ScopedLock importing (importLock);

    if (pendingThumbnailFile == juce::File())
        return;

    thumbnail.setSource (new juce::FileInputSource (pendingThumbnailFile));
    pendingThumbnailFile = juce::File();
}
