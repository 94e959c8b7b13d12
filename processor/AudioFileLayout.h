#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

/** Where the samples of an uncompressed WAV or AIFF file lie and what JUCE's reader is to be
    shown of the file, read from its chunks before that reader opens it.

    JUCE's readers parse every metadata chunk they pass (cue lists, comments, sampler and
    broadcast chunks, XML), for a dictionary the import never uses, and each kind has ways to
    hurt: a block allocated at the size a chunk claims, a list walked for ever, a count of
    comments read far past the chunk and the file. The reader is
    therefore shown the file only up to the end of the chunks it needs (the format and the
    sample chunk), with every chunk it would parse for metadata shown as "JUNK", which it passes
    over. Sizes that a writer leaves as stand-ins when it writes to a pipe, or never writes at
    all (a recorder that died), are recognised, and where the reader could not get past them,
    shown as the real ones.

    The walk passes the chunks that reader passes, as it passes them: from the first chunk to
    where the RIFF or FORM size (in RF64 and BW64 the size in "ds64") or the end of the file says
    the file ends, stopping (WAV) at an empty chunk whose name is not four printable characters
    (zeros: the chunks have ended). It reads through a buffer and takes a bounded number of
    steps. */
struct AudioFileLayout
{
    enum class Container
    {
        none, // neither a RIFF/RF64 WAVE file nor a FORM AIFF/AIFC file
        wav,
        aiff
    };

    Container container = Container::none;

    /** The largest channel count that a format chunk names. JUCE's WAV reader turns the count of
        every format chunk it passes into channel types while it opens the file, before any limit
        of ours is reached, and past 127 discrete channels those types are out of their range. */
    juce::int64 largestChannelCount = 0;

    // The sample format of the last format chunk ("fmt ", "COMM") the reader is shown.
    bool hasFormat = false;
    int channels = 0;
    int bitsPerSample = 0;
    double sampleRate = 0.0;
    /** WAV: the format tag (1 PCM, 3 floating point, others compressed), that of the sub-format
        for WAVE_FORMAT_EXTENSIBLE. AIFF: 0. */
    int formatTag = 0;
    /** AIFF-C: the compression type ("NONE", "sowt", "fl32", "fl64", "ulaw", ...); empty for AIFF. */
    juce::String compression;

    /** True for 64-bit floating-point samples, which JUCE's readers do not read. */
    bool isFloat64() const noexcept
    {
        return hasFormat && bitsPerSample == 64
               && (container == Container::wav ? formatTag == 3 : compression.equalsIgnoreCase ("fl64"));
    }

    /** Offset of the first sample of the sample chunk the reader takes; -1 when there is none. */
    juce::int64 dataStart = -1;
    /** Where the samples end: the end of the sample chunk as its header states it, or the end
        of the file when the size is a stand-in. May lie past the end of the file. */
    juce::int64 dataEnd = -1;
    /** True when the sizes are those a writer leaves when it cannot go back to fill them in (a
        pipe), or left unwritten: the samples run to the end of the file. */
    bool sizesAreStandIns = false;
    /** True when the sizes were never written (WAV): a data size of 0 with samples after it that
        the RIFF size does not claim, as a recorder leaves a file it never finished. The file may
        be cut short: the import says so. */
    bool recordingUnfinished = false;

    /** The bytes of samples the file holds: from dataStart to dataEnd or the end of the file. */
    juce::int64 bytesOfSamples() const noexcept
    {
        return dataStart < 0 ? 0 : juce::jmax ((juce::int64) 0, juce::jmin (dataEnd, viewEnd) - dataStart);
    }

    /** The reader is shown the file up to here. */
    juce::int64 viewEnd = 0;

    /** Bytes the reader is shown in place of the file's own. */
    struct Replacement
    {
        juce::int64 offset;
        int length; // at most 8
        std::array<char, 8> bytes;
    };
    std::vector<Replacement> replacements; // in ascending order of offset

    /** True when the file holds more chunks before its samples than any real file does (the walk
        stops there). */
    bool tooManyChunks = false;
    /** True when no sample chunk was found because a chunk before it claims more bytes than the
        file holds. */
    bool chunkRunsPastTheEnd = false;

    /** The file (opened at its start) as JUCE's reader is to be shown it: up to viewEnd, with
        the replacements. */
    std::unique_ptr<juce::InputStream> showToReader (std::unique_ptr<juce::InputStream> file) const;

    /** A WAV or AIFF file holds a handful of chunks; a file of tiny chunks could hold hundreds
        of millions, each a step of the walk and of the reader's own. */
    static constexpr int maxChunks = 10000;
};

/** Walks a RIFF, RF64 or BW64 WAVE file in `in` from its start, through a buffer of its own. */
AudioFileLayout walkWavChunks (juce::InputStream& in);

/** Walks a FORM AIFF or AIFC file in `in` from its start, through a buffer of its own. */
AudioFileLayout walkAiffChunks (juce::InputStream& in);

/** Either walk, by what the file's first bytes say it is. */
AudioFileLayout walkAudioFileChunks (juce::InputStream& in);
