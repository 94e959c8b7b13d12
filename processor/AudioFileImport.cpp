// Import of an audio file as the WAV source: decoded whole on the calling thread, then
// swapped in under the lock that the audio thread only ever tries.
#include "BrimvatAudioProcessor.h"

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
} // namespace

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
        }

        // The first registered format that claims the extension and reads the contents.
        std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

        if (reader == nullptr)
            return refused (Status::notAudio, "The file is not in an audio format that can be read, "
                                              "such as WAV, AIFF, FLAC or Ogg Vorbis.");

        const auto length = reader->lengthInSamples;
        const auto channels = (int) reader->numChannels;
        fileRate = reader->sampleRate;

        if (length < 1 || channels < 1)
            return refused (Status::noSamples, "The file holds no audio.");

        if (channels > maxImportChannels)
            return refused (Status::tooManyChannels, "The file has " + juce::String (channels) + " channels; at most "
                                                         + juce::String (maxImportChannels) + " can be imported.");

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

        // Read straight into the buffer that will be swapped in: the reader converts in place.
        if (! reader->read (buffer->getArrayOfWritePointers(), channels, 0, (int) length))
            return refused (Status::readFailed, "The file's audio could not be read to its end.");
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
