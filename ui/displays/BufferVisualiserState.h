#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"

#include <array>
#include <atomic>
#include <vector>

/** What the capture buffer view shows, as plain data: the recording's peak per inner column and
    how many columns it fills, the write head, the read reach, the voices' read positions with
    the look of their heads, and the start marks. The component's timer reads the processor
    into it (read); the repaint plan and the painter only read it, so a paint reads no processor
    state. Message thread only. */
struct BufferVisualiserState
{
    /** Where and when a voice began reading. */
    struct StartMark
    {
        float position = 0.0f; // fraction 0..1 of the buffer
        double timeMs = 0.0;   // clock() when it was made
    };

    using VoiceInfos = std::array<BrimvatAudioProcessor::VoiceReadInfo, 16>;

    /** Everything a voice's read head's pixels depend on, in the view's units. */
    struct HeadLook
    {
        bool shown = false;
        float x = 0.0f;                     // the head's place; its line covers x - 0.5 .. x + 1
        float dir = 1.0f;                   // -1 reading backwards: the trail lies right of x, the marker points left
        float trail = 0.0f;                 // the trail's length behind the head, 0 without motion
        std::array<float, 5> bandAlphas {}; // the trail's bands' alphas, nearest the head first
        float lineAlpha = 0.0f;             // the head line's alpha (the colours are the palette's)
        float top = 0.0f, middle = 0.0f;    // the markers' sizes (half the top one's width)
        float ring = -1.0f;                 // the ring's age 0 .. 1, or -1 without one

        /** The span of x the head's pixels lie in (its edges' pixels included). */
        juce::Range<float> reach() const noexcept;

        /** Exactly the same pixels: every number compared as it is. */
        bool operator== (const HeadLook& other) const noexcept;
    };
    using HeadLooks = std::array<HeadLook, 16>;

    /** What one tick replaced, for the repaint plan to compare with. */
    struct Tick
    {
        bool wholeView = false; // a new size, file, reach, length or rate: every head and mark moves
        float oldReach = 1.0f;
        float oldWrite = 0.0f;
        int oldFilled = 0;
        VoiceInfos oldVoices {};
        HeadLooks oldLooks {};
    };

    static constexpr size_t maxStartMarks = 48;
    static constexpr float bufferSeconds = CircularAudioBuffer::lengthSeconds;

    /** Reads the processor for a view of that width: the peaks (under the capture buffer's
        lock), the write head, the voices, the reach and the thumbnail's progress. */
    Tick read (BrimvatAudioProcessor& processor, const std::atomic<float>* readReach,
               const juce::AudioThumbnail* thumbnail, int width);
    /** Adds a mark for each voice that started, or whose slot restarted, since old. */
    void addStartMarks (const VoiceInfos& old, double now);
    /** Drops the marks past their life, and all but the newest 48. */
    void dropOldStartMarks (double now);

    /** Where frames lie in the buffer, as a fraction 0..1 (0 with nothing recorded). */
    float fractionOf (double frames) const noexcept;
    /** The view's pixel column of a fraction of the buffer, in a view of that width. */
    static int columnOf (float fraction, int width) noexcept;
    /** How a voice's head looks in a view of that width (hidden when it is not reading). */
    HeadLook headLookOf (const BrimvatAudioProcessor::VoiceReadInfo&, int width) const;

    float reachFraction = 1.0f;
    std::vector<float> peaks, previousPeaks;
    // The recording as the peaks last took it in, and the next column read again in turn.
    int scannedLength = -1, scannedFilled = 0, scannedWritePos = 0, refreshColumn = 0;
    juce::int64 thumbnailSignature = -1;
    int filledColumns = 0;
    float writeFraction = 0.0f;
    VoiceInfos voiceInfo {};
    HeadLooks headLooks {}; // the heads as the last tick found them
    std::vector<StartMark> startMarks;

    // The capture length and sample rate as of the last tick.
    int captureLength = 0;
    double hostSampleRate = 0.0;

private:
    /** Brings the peaks of the cols columns up to date with the recording; under its lock. */
    void scanPeaks (const CircularAudioBuffer& capture, int cols);
    void scanColumns (const CircularAudioBuffer& capture, int from, int to);
};
