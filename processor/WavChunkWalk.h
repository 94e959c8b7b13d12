#pragma once

#include <juce_core/juce_core.h>

/** What a walk over the chunks of a RIFF or RF64 WAVE file finds before JUCE's WAV reader opens
    it. That reader turns the channel count of every format chunk it passes into channel types
    while it opens the file, before any limit of ours is reached, and past 127 discrete channels
    those types are out of their range; so the counts are read here first. The walk passes the
    chunks that reader passes: from the first chunk to where the RIFF size (in RF64 the size in
    "ds64") or the end of the file says the file ends, stopping at a chunk of size 0 of a kind the
    reader does not know, as the reader does. */
struct WavChunkWalk
{
    /** The largest channel count that a format chunk names; 0 for a file that is not WAVE. */
    juce::int64 largestChannelCount = 0;
    /** True when the file holds more chunks than any real WAV file does (the walk stops there). */
    bool tooManyChunks = false;
    /** True when a list of cue labels ("LIST" of type "adtl") or one of its entries reaches past
        the end of the file, or an entry is too short for what it must hold. The reader walks such a list
        until its position reaches the list's end: one past the end of the file is never
        reached, and an entry too short makes it read the rest of the file for every 8 bytes. */
    bool badCueList = false;
    /** True when a chunk that the reader copies whole into memory ("bext", "smpl", "inst", "cue ")
        claims more bytes than the file holds: the reader asks for a block of the claimed size
        (up to 4 GiB) before it reads, and goes on with a null block when it is not given one. */
    bool copiedChunkPastTheEnd = false;

    /** A WAV file holds a handful of chunks; a file of tiny chunks could hold hundreds of
        millions, each a step of the walk and of the reader's own. */
    static constexpr int maxChunks = 10000;
};

/** Walks `in` from its start, through a buffer of its own. */
WavChunkWalk walkWavChunks (juce::InputStream& in);
