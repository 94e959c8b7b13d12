// Import of an audio file as the WAV source: decoded whole on the calling thread, then
// swapped in under the lock that the audio thread only ever tries.
#include "BrimvatAudioProcessor.h"

#include <cmath>
#include <limits>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD || JUCE_ANDROID || JUCE_IOS
 #include <sys/stat.h>
#endif

namespace
{
/** Opening anything but a regular file (a FIFO, a device) could block the caller forever. */
bool isRegularFile (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD || JUCE_ANDROID || JUCE_IOS
    struct stat info;
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #else
    return file.existsAsFile();
   #endif
}

// No real audio file has a rate outside this; the WAV source divides by the engine rate.
constexpr double maxFileSampleRate = 1.0e6;
} // namespace

bool BrimvatAudioProcessor::loadWavFile (const juce::File& file)
{
    if (file == juce::File() || ! isRegularFile (file) || file.getSize() <= 0)
        return false;

    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    double fileRate = 0.0;

    // The sizes come from the file's header: they are checked before anything is allocated,
    // and a failed allocation (here or inside a reader) leaves the current file in place.
    try
    {
        // The first registered format that claims the extension and reads the contents.
        std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

        if (reader == nullptr)
            return false;

        const auto length = reader->lengthInSamples;
        const auto channels = (int) reader->numChannels;
        fileRate = reader->sampleRate;

        if (length < 1 || length > std::numeric_limits<int>::max() || channels < 1 || channels > maxImportChannels
            || length * channels > maxImportSamples)
            return false;

        if (! std::isfinite (fileRate) || fileRate < 1.0 || fileRate > maxFileSampleRate)
            return false;

        buffer = std::make_unique<juce::AudioBuffer<float>> (channels, (int) length);

        if (! reader->read (buffer->getArrayOfWritePointers(), channels, 0, (int) length))
            return false;
    }
    catch (const std::exception&)
    {
        return false;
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
    return true;
}

void BrimvatAudioProcessor::showImportInThumbnail()
{
    // Without a message manager nothing can draw the thumbnail, so any thread may set it.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && ! juce::MessageManager::existsAndIsCurrentThread())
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
