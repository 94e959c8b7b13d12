#include "processor/dsp/CircularAudioBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** A value that tells which frame wrote a slot. */
float stamp (int frame) { return (float) (frame % 9973) / 9973.0f; }
} // namespace

TEST (CircularAudioBuffer, RecordsTwentySecondsThenWrapsOverTheOldestFrames)
{
    CircularAudioBuffer capture;
    capture.prepare (48000.0);
    const int length = capture.length;
    ASSERT_EQ (length, 960000);

    const int total = length + 5000;
    for (int n = 0; n < total; ++n)
    {
        capture.writeFrame (stamp (n), -stamp (n));
        ASSERT_EQ (capture.writePos, (n + 1) % length) << n;
        ASSERT_EQ (capture.filled, std::min (n + 1, length)) << n;
    }

    EXPECT_EQ (capture.filled, length);
    EXPECT_EQ (capture.writePos, 5000);
    // The first 5000 slots hold the newest frames, the rest still the first pass.
    for (const int slot : { 0, 1, 4999, 5000, 123456, length - 1 })
    {
        const int writer = slot < 5000 ? length + slot : slot;
        EXPECT_EQ (capture.buffer.getSample (0, slot), stamp (writer)) << slot;
        EXPECT_EQ (capture.buffer.getSample (1, slot), -stamp (writer)) << slot;
    }
}

TEST (CircularAudioBuffer, NonFiniteSamplesAreRecordedAsZeroAndNothingHappensBeforePreparation)
{
    CircularAudioBuffer unprepared;
    unprepared.writeFrame (0.5f, 0.5f);
    unprepared.storePitch (0, 69.0f, 1.0f);
    EXPECT_EQ (unprepared.writePos, 0);
    EXPECT_EQ (unprepared.filled, 0);

    CircularAudioBuffer capture;
    capture.prepare (44100.0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    capture.writeFrame (nan, 0.25f);
    capture.writeFrame (0.5f, -inf);
    capture.writeFrame (inf, nan);

    EXPECT_EQ (capture.buffer.getSample (0, 0), 0.0f);
    EXPECT_EQ (capture.buffer.getSample (1, 0), 0.25f);
    EXPECT_EQ (capture.buffer.getSample (0, 1), 0.5f);
    EXPECT_EQ (capture.buffer.getSample (1, 1), 0.0f);
    EXPECT_EQ (capture.buffer.getSample (0, 2), 0.0f);
    EXPECT_EQ (capture.buffer.getSample (1, 2), 0.0f);
}

TEST (CircularAudioBuffer, KeyMapHoldsTheKeyInForceWhenEachBlockOfSixtyFourWasLastWritten)
{
    CircularAudioBuffer capture;
    capture.prepare (48000.0);
    const int length = capture.length;

    capture.recordKey = 60.0f;
    for (int n = 0; n < 200; ++n)
        capture.writeFrame (0.1f, 0.1f);
    capture.recordKey = 62.0f; // changes inside block 3 (frames 192..255)
    for (int n = 200; n < 320; ++n)
        capture.writeFrame (0.1f, 0.1f);

    EXPECT_EQ (capture.keyMap[0], 60.0f);
    EXPECT_EQ (capture.keyMap[2], 60.0f);
    EXPECT_EQ (capture.keyMap[3], 62.0f);
    EXPECT_EQ (capture.keyMap[4], 62.0f);
    EXPECT_EQ (capture.keyMap[5], -1.0f); // not written yet
    EXPECT_EQ (capture.keyMap.back(), -1.0f);

    // Around the ring: the oldest blocks take the new key as they are overwritten.
    capture.recordKey = -1.0f;
    for (int n = 320; n < length; ++n)
        capture.writeFrame (0.1f, 0.1f);
    capture.recordKey = 65.0f;
    for (int n = 0; n < 70; ++n)
        capture.writeFrame (0.1f, 0.1f);

    EXPECT_EQ (capture.keyMap[0], 65.0f);
    EXPECT_EQ (capture.keyMap[1], 65.0f); // frames 64..69 rewritten
    EXPECT_EQ (capture.keyMap[2], 60.0f);
    EXPECT_EQ (capture.keyMap[(size_t) ((length - 1) / 64)], -1.0f);
}

TEST (CircularAudioBuffer, PitchResultsLandAtTheNewestBlockAndTheBlockElevenHundredFramesBack)
{
    // `frame` is the slot just written; the second block is that of the write head minus 1100.
    struct Case
    {
        double rate;
        int frame;
        int newest;
        int earlier;
    };
    // Blocks of 1024 frames; at 44.1 kHz the ring is 882000 frames (its last block, 861, is partial).
    const Case cases[] = {
        { 48000.0, 4999, 4, 3 },
        { 48000.0, 2047, 1, 0 },
        { 48000.0, 1100, 1, 0 },
        { 48000.0, 1099, 1, 0 },
        { 48000.0, 1098, 1, 937 }, // 1100 behind the head is frame -1: 959999
        { 48000.0, 0, 0, (960000 - 1099) / 1024 },
        { 48000.0, 959999, 937, (960000 - 1100) / 1024 }, // the head has just wrapped to 0
        { 44100.0, 881999, 861, (882000 - 1100) / 1024 },
        { 44100.0, 499, 0, (882000 - 600) / 1024 },
    };

    for (const auto& c : cases)
    {
        CircularAudioBuffer capture;
        capture.prepare (c.rate);
        const auto pitchBefore = capture.pitchMap;
        capture.storePitch (c.frame, 57.5f, 0.75f);

        for (size_t i = 0; i < capture.pitchMap.size(); ++i)
        {
            const bool written = (int) i == c.newest || (int) i == c.earlier;
            EXPECT_EQ (capture.pitchMap[i], written ? 57.5f : pitchBefore[i])
                << c.rate << " @" << c.frame << " block " << i;
            EXPECT_EQ (capture.clarityMap[i], written ? 0.75f : 0.0f) << c.rate << " @" << c.frame << " block " << i;
        }
        EXPECT_EQ (capture.pitchMap.size(), pitchBefore.size());
    }
}

TEST (CircularAudioBuffer, PitchResultsFollowTheFramesAsTheyAreRecorded)
{
    // The way the capture loop uses it: the slot of the frame just written, across the wrap.
    CircularAudioBuffer capture;
    capture.prepare (44100.0);
    const int length = capture.length;
    for (int n = 0; n < length + 3000; ++n)
    {
        const int slot = capture.writePos;
        capture.writeFrame (0.0f, 0.0f);
        if (n % 700 == 0)
        {
            capture.storePitch (slot, (float) n, 1.0f);
            ASSERT_EQ (capture.pitchMap[(size_t) (slot / 1024)], (float) n) << n;
            const int back = ((capture.writePos - 1100) % length + length) % length;
            ASSERT_EQ (capture.pitchMap[(size_t) (back / 1024)], (float) n) << n;
        }
    }
}

TEST (CircularAudioBuffer, EachBlockOfTenTwentyFourStartsWithoutAValidClarity)
{
    CircularAudioBuffer capture;
    capture.prepare (48000.0);
    capture.storePitch (2046, 69.0f, 0.9f); // blocks 1 and 0
    capture.storePitch (2999, 70.0f, 0.8f); // blocks 2 and 1
    ASSERT_EQ (capture.clarityMap[2], 0.8f);

    capture.writePos = 2047;
    capture.writeFrame (0.0f, 0.0f); // frame 2047: no block start
    EXPECT_EQ (capture.clarityMap[1], 0.8f);
    EXPECT_EQ (capture.clarityMap[2], 0.8f);

    capture.writeFrame (0.0f, 0.0f); // frame 2048 starts block 2
    EXPECT_EQ (capture.clarityMap[2], 0.0f);
    EXPECT_EQ (capture.pitchMap[2], 70.0f); // the old pitch stays until an analysis overwrites it
    EXPECT_EQ (capture.clarityMap[1], 0.8f);
}

// The render path records a chunk at a time: writeFrames must leave exactly what writeFrame
// frame by frame leaves, for chunks that cross the end of the ring, start 64- and 1024-frame
// blocks, carry non-finite samples and change the key between them.
TEST (CircularAudioBuffer, ChunksRecordAsFrameByFrame)
{
    CircularAudioBuffer frames, chunks;
    frames.prepare (3000.0); // 60000 frames: the chunks below wrap round the ring twice
    chunks.prepare (3000.0);
    for (auto* c : { &frames, &chunks })
    {
        std::fill (c->clarityMap.begin(), c->clarityMap.end(), 0.5f); // as an analysis left them
        std::fill (c->keyMap.begin(), c->keyMap.end(), 7.0f);
    }

    std::vector<float> left (1500), right (1500);
    int written = 0;
    for (int chunk = 0; written < 2 * frames.length + 777; ++chunk)
    {
        const int n = 1 + (chunk * 389) % 1499;
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = stamp (written + i);
            right[(size_t) i] =
                (written + i) % 1013 == 0 ? std::numeric_limits<float>::quiet_NaN() : -stamp (written + i);
        }
        if (chunk % 7 == 3)
            left[0] = std::numeric_limits<float>::infinity();

        const float key = chunk % 5 == 0 ? -1.0f : (float) (40 + chunk % 30);
        frames.recordKey = chunks.recordKey = key;
        for (int i = 0; i < n; ++i)
            frames.writeFrame (left[(size_t) i], right[(size_t) i]);
        chunks.writeFrames (left.data(), right.data(), n);
        written += n;

        ASSERT_EQ (chunks.writePos, frames.writePos) << chunk;
        ASSERT_EQ (chunks.filled, frames.filled) << chunk;
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < frames.length; ++i)
            ASSERT_EQ (chunks.buffer.getSample (ch, i), frames.buffer.getSample (ch, i)) << ch << " " << i;
    EXPECT_EQ (chunks.keyMap, frames.keyMap);
    EXPECT_EQ (chunks.clarityMap, frames.clarityMap);

    CircularAudioBuffer unprepared;
    unprepared.writeFrames (left.data(), right.data(), 100);
    EXPECT_EQ (unprepared.writePos, 0);
    EXPECT_EQ (unprepared.filled, 0);
}
