#pragma once

#include <juce_core/juce_core.h>

/** What an audio file holds, told by its first bytes rather than by its name: files are copied,
    renamed and saved under whatever name a tool or a person gives them, and a FLAC named ".wav"
    is still a FLAC. The import chooses its reader by this, and the editor's drop takes the
    first dropped file that holds audio the import reads. */
struct AudioFileKind
{
    enum class Format
    {
        unknown,   // bytes no format here begins with
        wav,       // "RIFF", "RF64" or "BW64", then "WAVE"
        aiff,      // "FORM", then "AIFF" or "AIFC"
        flac,      // "fLaC", alone or after an ID3v2 tag
        oggVorbis, // an Ogg stream whose first packet is a Vorbis header
        notRead    // a format known by its bytes that no reader here reads: `name` says which
    };

    Format format = Format::unknown;
    /** For notRead: the format as people know it ("Wave64", "CAF", "Ogg FLAC", ...). */
    juce::String name;

    bool isReadable() const noexcept { return format != Format::unknown && format != Format::notRead; }
};

/** What the bytes from the start of `in` say it holds. Reads a few hundred bytes at most (and
    four after an ID3v2 tag, wherever it ends); leaves the stream's position anywhere. */
AudioFileKind audioFileKindOf (juce::InputStream& in);

/** The same for a file. Anything but a regular file that opens is unknown; a pipe or a device is
    never opened (opening one could block the caller). */
AudioFileKind audioFileKindOf (const juce::File& file);
