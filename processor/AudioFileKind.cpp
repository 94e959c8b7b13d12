#include "AudioFileKind.h"

#include <array>
#include <cstring>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD || JUCE_ANDROID || JUCE_IOS
#include <sys/stat.h>
#endif

namespace
{
bool bytesStartWith (const unsigned char* bytes, const char* text, size_t length)
{
    return std::memcmp (bytes, text, length) == 0;
}

AudioFileKind notReadHere (const char* name) { return { AudioFileKind::Format::notRead, name }; }

/** Where the bytes after an ID3v2 tag at the file's start begin; 0 when there is no such tag.
    Its size is stored in seven bits of each of four bytes; a tag of version 4 may carry a
    footer of ten bytes after it. */
juce::int64 endOfId3Tag (const unsigned char* header)
{
    if (! bytesStartWith (header, "ID3", 3) || header[3] < 2 || header[3] > 4 || header[4] == 0xff)
        return 0;

    juce::int64 size = 0;
    for (int i = 6; i < 10; ++i)
    {
        if (header[i] >= 0x80)
            return 0;
        size = (size << 7) | header[i];
    }

    const bool footer = header[3] == 4 && (header[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

/** The codec of an Ogg stream, by the first packet of its first page. */
AudioFileKind oggKind (juce::InputStream& in, const unsigned char* header)
{
    // 27 bytes of page header, then as many segment sizes as byte 26 says, then the packet.
    const auto packetStart = 27 + (juce::int64) header[26];
    std::array<unsigned char, 8> packet {};
    if (! in.setPosition (packetStart) || in.read (packet.data(), (int) packet.size()) != (int) packet.size())
        return {};

    if (bytesStartWith (packet.data(), "\x01vorbis", 7))
        return { AudioFileKind::Format::oggVorbis, {} };
    if (bytesStartWith (packet.data(), "\177FLAC", 5)) // 0x7f, then "FLAC"
        return notReadHere ("Ogg FLAC");
    if (bytesStartWith (packet.data(), "OpusHead", 8))
        return notReadHere ("Ogg Opus");
    return {};
}
} // namespace

AudioFileKind audioFileKindOf (juce::InputStream& in)
{
    std::array<unsigned char, 28> header {};
    if (! in.setPosition (0) || in.read (header.data(), (int) header.size()) < 12)
        return {};

    const auto* h = header.data();
    const auto wave = bytesStartWith (h + 8, "WAVE", 4);

    if (wave && (bytesStartWith (h, "RIFF", 4) || bytesStartWith (h, "RF64", 4) || bytesStartWith (h, "BW64", 4)))
        return { AudioFileKind::Format::wav, {} };
    if (bytesStartWith (h, "FORM", 4) && (bytesStartWith (h + 8, "AIFF", 4) || bytesStartWith (h + 8, "AIFC", 4)))
        return { AudioFileKind::Format::aiff, {} };
    if (bytesStartWith (h, "fLaC", 4))
        return { AudioFileKind::Format::flac, {} };
    if (bytesStartWith (h, "OggS", 4) && h[4] == 0)
        return oggKind (in, h);

    if (wave && bytesStartWith (h, "RIFX", 4))
        return notReadHere ("RIFX (big-endian WAV)");
    // "riff", then the rest of the GUID Wave64 names its outer chunk with.
    if (bytesStartWith (h, "riff\x2e\x91\xcf\x11\xa5\xd6\x28\xdb\x04\xc1\x00\x00", 16))
        return notReadHere ("Wave64");
    if (bytesStartWith (h, "caff", 4))
        return notReadHere ("CAF");

    // An ID3v2 tag comes before FLAC (the FLAC decoder passes over it) and before MPEG audio.
    if (const auto afterTag = endOfId3Tag (h); afterTag > 0)
    {
        std::array<unsigned char, 4> next {};
        if (! in.setPosition (afterTag) || in.read (next.data(), 4) != 4)
            return {};
        if (bytesStartWith (next.data(), "fLaC", 4))
            return { AudioFileKind::Format::flac, {} };

        // An MPEG audio frame's header: eleven set bits, a version that is not the reserved
        // one, and a layer (III is what people call MP3).
        const auto version = (next[1] >> 3) & 3, layer = (next[1] >> 1) & 3;
        if (next[0] == 0xff && (next[1] & 0xe0) == 0xe0 && version != 1 && layer != 0)
            return notReadHere (layer == 1 ? "MP3" : "MPEG audio");
    }

    return {};
}

AudioFileKind audioFileKindOf (const juce::File& file)
{
    if (file == juce::File())
        return {};

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD || JUCE_ANDROID || JUCE_IOS
    struct stat info;
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};
#else
    if (! file.existsAsFile())
        return {};
#endif

    juce::FileInputStream stream (file);
    return stream.openedOk() ? audioFileKindOf (stream) : AudioFileKind {};
}
