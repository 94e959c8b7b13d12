// The audio callback's own work: chunking at MIDI events, preview requests, output stage.
#include <gtest/gtest.h>

#include "processor/ChunkSplitter.h"
#include "tests/TestHelpers.h"

#include <vector>

namespace
{
// One callback recorded from splitIntoChunks: an event with its frame and note, or a chunk with
// its start and length; the tests compare whole sequences of these in call order.
struct Step
{
    char kind; // 'e' event, 'c' chunk
    int a, b;  // event: frame, note; chunk: start, length
    // Compares all three fields, so EXPECT_EQ on two vectors checks both the order and the
    // contents of every callback.
    bool operator== (const Step& o) const { return kind == o.kind && a == o.a && b == o.b; }
};

// Lets gtest print a failing sequence readably, for example e(700,60) or c(0,512).
std::ostream& operator<< (std::ostream& os, const Step& s) { return os << s.kind << "(" << s.a << "," << s.b << ")"; }

// Adds one note-on per listed frame and records every event and chunk callback in the order
// splitIntoChunks makes them; the middle callback is passed as an empty lambda, so nothing is
// recorded for it.
std::vector<Step> split (std::initializer_list<int> eventFrames, int numFrames, int maxChunk)
{
    juce::MidiBuffer midi;
    // Notes count up from 60, so two events on the same frame can still be told apart: the second
    // one reads 61.
    int note = 60;
    for (int f : eventFrames)
        midi.addEvent (juce::MidiMessage::noteOn (1, note++, (juce::uint8) 100), f);

    std::vector<Step> steps;
    splitIntoChunks (
        midi, numFrames, maxChunk,
        [&] (const juce::MidiMessageMetadata& e) {
            // Byte 1 of a note-on message is its note number, so the recorded note shows which
            // event arrived.
            steps.push_back ({ 'e', e.samplePosition, e.data[1] });
        },
        [] {},
        [&] (int start, int length) {
            steps.push_back ({ 'c', start, length });
        });
    return steps;
}
} // namespace

TEST (ChunkSplitter, SplitsAtEventsAndAtTheScratchSize)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> events;
        int frames, maxChunk;
        std::vector<Step> expected;
    };

    // Tracing "block larger than announced": with an event at 700 in 2000 frames and chunks of at
    // most 512, the splitter gives 0+512, then 512+188 up to the event, the event, then 700+512,
    // 1212+512, and the remaining 2000-1724=276.
    const Case cases[] = {
        { "no events", {}, 512, 512, { { 'c', 0, 512 } } },
        { "event at 0 comes first", { 0 }, 100, 512, { { 'e', 0, 60 }, { 'c', 0, 100 } } },
        { "event inside splits the block", { 37 }, 100, 512, { { 'c', 0, 37 }, { 'e', 37, 60 }, { 'c', 37, 63 } } },
        { "two events on one frame, host order kept",
          { 10, 10 },
          20,
          512,
          { { 'c', 0, 10 }, { 'e', 10, 60 }, { 'e', 10, 61 }, { 'c', 10, 10 } } },
        { "block larger than announced",
          { 700 },
          2000,
          512,
          { { 'c', 0, 512 },
            { 'c', 512, 188 },
            { 'e', 700, 60 },
            { 'c', 700, 512 },
            { 'c', 1212, 512 },
            { 'c', 1724, 276 } } },
        { "event after the block end is handled after the last chunk",
          { 50, 130 },
          100,
          512,
          { { 'c', 0, 50 }, { 'e', 50, 60 }, { 'c', 50, 50 }, { 'e', 130, 61 } } },
        { "one-frame scratch buffers", { 2 }, 3, 1, { { 'c', 0, 1 }, { 'c', 1, 1 }, { 'e', 2, 60 }, { 'c', 2, 1 } } },
        { "empty block still hands over its events", { 0 }, 0, 512, { { 'e', 0, 60 } } },
    };

    // The case's description goes into the failure message, so a mismatch names the row it came
    // from.
    for (const auto& c : cases)
        EXPECT_EQ (split (c.events, c.frames, c.maxChunk), c.expected) << c.what;
}

// The processor is prepared for 512 frames but handed a 2000-frame block, with a note-on at 700
// and its note-off at 1900; every sample must still be finite and within ±1.
TEST (BlockProcessing, HostBlockLargerThanPreparedRendersFinite)
{
    BrimvatAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 700);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 1900);
    const auto out = renderBlock (p, 2000, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2000; ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (ch, i)) && std::abs (out.getSample (ch, i)) <= 1.0f);
}

// A block of zero frames, a buffer with no channels, and a mono buffer: none of them may crash,
// and the mono output must stay finite.
TEST (BlockProcessing, DegenerateBuffersDoNotCrash)
{
    BrimvatAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> empty (2, 0);
    p.processBlock (empty, midi);

    juce::AudioBuffer<float> noChannels (0, 64);
    p.processBlock (noChannels, midi);

    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    p.processBlock (mono, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (std::isfinite (mono.getSample (0, i)));
}

// With master volume at 0, a loud 0.9 input must leave the buffer silent, and the peak read from
// scopes[11] must stay at 0 as well.
TEST (BlockProcessing, InputIsDiscarded)
{
    BrimvatAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    setParam (p, ParamId::masterVolume, 0.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.9f, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (p.scopes[11].peak.load(), 0.0f);
}

TEST (BlockProcessing, PreviewStartAndStopInOneBlock)
{
    BrimvatAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    // A write head at 1000 lies fewer than 2400 frames (50 ms at 48 kHz) from the start of the
    // buffer, so the preview start has to wrap to length + 1000 - 2400.
    p.captureBuffer.writePos = 1000;

    p.previewStartRequest = true;
    p.previewStopRequest = true;
    renderBlock (p, 64);

    EXPECT_FALSE (p.previewStartRequest.load());
    EXPECT_FALSE (p.previewStopRequest.load());
    // Started 50 ms behind the write head (wrapped into the buffer) and released in the same
    // block: its gain was still 0, so it ends at its first sample without a click or a step.
    EXPECT_EQ (p.previewPos, (double) (p.captureBuffer.length + 1000 - 2400));
    EXPECT_FALSE (p.previewActive.load());

    // A start alone keeps it running.
    p.previewStartRequest = true;
    renderBlock (p, 64);
    EXPECT_TRUE (p.previewActive.load());

    // A stop without a running preview does nothing.
    BrimvatAudioProcessor q;
    q.prepareToPlay (48000.0, 512);
    q.previewStopRequest = true;
    renderBlock (q, 64);
    EXPECT_FALSE (q.previewActive.load());
}

TEST (BlockProcessing, PreviewPlaysFiftyMillisecondsBehindTheWriteHead)
{
    // The preview starts trunc (0.05 fs) frames behind the write head of the block's start and
    // moves one frame per sample, so after a block of n samples it is n frames further on.
    struct Case
    {
        double fs;
        int writePos;
        int behind;
    };
    // The expected offsets are trunc(0.05 fs): 2205 at 44.1 kHz, 2400 at 48 kHz and 4800 at 96
    // kHz; the last row's write head at 1000 makes the start wrap.
    const Case cases[] = {
        { 44100.0, 100000, 2205 }, { 48000.0, 100000, 2400 }, { 96000.0, 100000, 4800 }, { 48000.0, 1000, 2400 }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fs);
        BrimvatAudioProcessor p;
        p.prepareToPlay (c.fs, 512);
        const int len = p.captureBuffer.length;
        p.captureBuffer.writePos = c.writePos;
        p.captureBuffer.filled = len;

        p.previewStartRequest = true;
        renderBlock (p, 100);
        ASSERT_TRUE (p.previewActive.load());
        // For example, at 48 kHz with the write head at 100000: 100000 - 2400 + 100 = 97700. The
        // added len keeps the modulo positive in the wrapping row.
        EXPECT_EQ (p.previewPos, (double) ((c.writePos - c.behind + 100 + len) % len)) << c.writePos;
    }
}

TEST (OutputStage, VolumeNonFiniteGuardDcBlockerAndClip)
{
    BrimvatAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 6);
    // NaN and infinity exercise the non-finite guard, and ±3 exercises the clip.
    const float in[] = { 0.5f,  std::numeric_limits<float>::quiet_NaN(), 3.0f,
                         -3.0f, std::numeric_limits<float>::infinity(),  0.25f };
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 6; ++i)
            buffer.setSample (ch, i, in[i]);

    setParam (p, ParamId::masterVolume, 1.0f);
    p.applyOutputStage (buffer);

    // Reference: y = 0.995 y' + x - x', clipped, non-finite x taken as 0.
    float prevIn = 0.0f, prevOut = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        const float x = std::isfinite (in[i]) ? in[i] : 0.0f;
        // Traced for the first three samples: 0.5 gives 0.5; NaN is taken as 0, giving 0.995·0.5 +
        // (0 − 0.5) = −0.0025; then 3 gives about 2.9975, which clips to 1.
        const float y = 0.995f * prevOut + (x - prevIn);
        prevIn = x;
        // The reference filter keeps the unclipped y as its state, so clipping only affects what
        // is written out.
        prevOut = y;
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_FLOAT_EQ (buffer.getSample (ch, i), juce::jlimit (-1.0f, 1.0f, y)) << i;
    }

    // Volume 0 silences whatever comes in.
    setParam (p, ParamId::masterVolume, 0.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 6; ++i)
            buffer.setSample (ch, i, 0.8f);
    p.prepareToPlay (48000.0, 512);
    p.applyOutputStage (buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 6), 0.0f);
}
