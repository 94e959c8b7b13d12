#include "BufferVisualiserState.h"

#include "ui/look/BrimColours.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double markRemovalMs = 4100.0;

BrimvatAudioProcessor::VoiceReadInfo readInfoOf (const Voice& v) noexcept
{
    BrimvatAudioProcessor::VoiceReadInfo info;
    info.readPos = v.readPos.get();
    info.active = v.active.get();
    info.level = v.env.get() * v.gain.get();
    info.rate = v.rate.get();
    info.age = v.age.get();

    if (v.loopSize.get() > 0.0)
    {
        const double loopStart = v.loopStart.get();
        const double scrubRange = v.scrubRange.get();
        info.windowStart = loopStart + scrubOffset (v.scrubPhase.get(), scrubRange);
        info.loopLength = v.loopLength.get();
        info.loopStart = loopStart;
        info.scrubRange = scrubRange;
    }
    return info;
}
} // namespace

BufferVisualiserState::Tick BufferVisualiserState::read (BrimvatAudioProcessor& processor,
                                                         const std::atomic<float>* readReach,
                                                         const juce::AudioThumbnail* thumbnail, int width)
{
    const int cols = juce::jmax (width, 3) - 2;
    previousPeaks = peaks;
    Tick tick;
    tick.oldFilled = filledColumns;

    int length = 0;
    int writePos = 0;
    {
        // Held only for the peaks: it keeps preparation from resizing the samples away
        // meanwhile. The audio thread never takes it.
        auto& capture = processor.captureBuffer;
        const juce::ScopedLock sl (capture.lock);
        length = capture.length;
        writePos = length > 0 ? capture.writePosForDisplay() : 0;
        scanPeaks (capture, cols);
    }

    tick.oldReach = reachFraction;
    tick.oldWrite = writeFraction;
    tick.oldVoices = voiceInfo;
    const auto oldLength = captureLength;
    const auto oldRate = hostSampleRate;

    captureLength = length;
    hostSampleRate = processor.getSampleRate();
    writeFraction = length > 0 ? (float) writePos / (float) length : 0.0f;

    for (size_t k = 0; k < voiceInfo.size(); ++k)
        voiceInfo[k] = readInfoOf (processor.voices[k]);
    tick.oldLooks = headLooks;
    for (size_t k = 0; k < voiceInfo.size(); ++k)
        headLooks[k] = headLookOf (voiceInfo[k], width);

    const float reachSeconds = readReach != nullptr ? readReach->load (std::memory_order_relaxed) : bufferSeconds;
    reachFraction = std::isfinite (reachSeconds) ? juce::jlimit (0.0f, 1.0f, reachSeconds / bufferSeconds) : 1.0f;

    const auto oldSignature = thumbnailSignature;
    thumbnailSignature = thumbnail != nullptr
                             ? thumbnail->getNumSamplesFinished() + (juce::int64) (thumbnail->getTotalLength() * 1000.0)
                             : -1;

    // A new length or rate moves every head and mark.
    tick.wholeView = (size_t) cols != previousPeaks.size() || thumbnailSignature != oldSignature
                     || ! juce::exactlyEqual (reachFraction, tick.oldReach) || length != oldLength
                     || ! juce::exactlyEqual (hostSampleRate, oldRate);
    return tick;
}

void BufferVisualiserState::scanPeaks (const CircularAudioBuffer& capture, int cols)
{
    // The peaks change only where the recording wrote since the last scan: from the write head
    // the last scan saw to the one this one sees (read before the samples, so a frame written
    // while they are read is read again next time). A new size, length or preparation (the
    // count of frames starts again) scans every column. Each tick a few more columns are read
    // again in turn: between two ticks the recording could lap the ring, or start again after a
    // preparation and outgrow what it held before, unseen.
    const int length = capture.length;
    const int filled = length > 0 ? capture.filledForDisplay() : 0;
    const int writePos = length > 0 ? capture.writePosForDisplay() : 0;
    const bool everyColumn =
        (int) peaks.size() != cols || length != scannedLength || filled < scannedFilled || length < cols;
    peaks.resize ((size_t) cols, 0.0f);

    if (length <= 0)
    {
        std::fill (peaks.begin(), peaks.end(), 0.0f);
        filledColumns = 0;
    }
    else
    {
        const double framesPerColumn = (double) length / (double) cols;
        const auto columnOfFrame = [&] (int frame) { return (int) ((double) frame / framesPerColumn); };

        // The columns that hold frames below the count; the rest stay empty.
        int n = juce::jlimit (0, cols, columnOfFrame (filled));
        while (n > 0 && (int) ((double) (n - 1) * framesPerColumn) >= filled)
            --n;
        while (n < cols && (int) ((double) n * framesPerColumn) < filled)
            ++n;
        filledColumns = n;
        std::fill (peaks.begin() + n, peaks.end(), 0.0f);

        if (everyColumn)
        {
            scanColumns (capture, 0, n);
        }
        else if (writePos != scannedWritePos)
        {
            // A column more on each side: a frame at a column's edge may fall either way.
            const int from = columnOfFrame (scannedWritePos) - 1;
            const int to = columnOfFrame (writePos) + 2;
            if (writePos > scannedWritePos)
            {
                scanColumns (capture, juce::jmax (from, 0), juce::jmin (to, n));
            }
            else
            {
                scanColumns (capture, juce::jmax (from, 0), n);
                scanColumns (capture, 0, juce::jmin (to, n));
            }
        }

        constexpr int turnColumns = 8;
        if (! everyColumn && n > 0)
        {
            refreshColumn = refreshColumn < n ? refreshColumn : 0;
            const int to = juce::jmin (refreshColumn + turnColumns, n);
            scanColumns (capture, refreshColumn, to);
            refreshColumn = to;
        }
    }

    scannedLength = length;
    scannedFilled = filled;
    scannedWritePos = writePos;
}

void BufferVisualiserState::scanColumns (const CircularAudioBuffer& capture, int from, int to)
{
    const int length = capture.length;
    const int cols = (int) peaks.size();
    const int channels = juce::jmin (capture.numChannels, capture.buffer.getNumChannels());
    const double framesPerColumn = (double) length / (double) cols;
    // About 64 frames per channel and column, whatever the sample rate.
    const int stride = juce::jmax (1, (int) (framesPerColumn / 64.0));

    for (int c = from; c < to; ++c)
    {
        const int start = (int) ((double) c * framesPerColumn);
        int end = (int) ((double) (c + 1) * framesPerColumn);
        end = start < end ? juce::jmin (end, length) : start + 1;

        float peak = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
            for (int f = start; f < end; f += stride)
            {
                const float a = std::abs (capture.sampleForDisplay (ch, f));
                if (a > peak) // NaN never compares greater: it does not enter the peak
                    peak = a;
            }
        peaks[(size_t) c] = peak;
    }
}

void BufferVisualiserState::addStartMarks (const VoiceInfos& old, double now)
{
    // A voice that started, or a slot restarted (its age went down), leaves a mark.
    for (size_t k = 0; k < voiceInfo.size(); ++k)
    {
        const auto& v = voiceInfo[k];
        if (v.active && (! old[k].active || v.age < old[k].age))
        {
            const float position = v.loopLength > 0.0 ? fractionOf (v.loopStart)
                                                      : fractionOf (v.readPos - (double) v.age * (double) v.rate);
            startMarks.push_back ({ position, now });
        }
    }
}

void BufferVisualiserState::dropOldStartMarks (double now)
{
    startMarks.erase (std::remove_if (startMarks.begin(), startMarks.end(),
                                      [now] (const StartMark& m) { return now - m.timeMs > markRemovalMs; }),
                      startMarks.end());
    if (startMarks.size() > maxStartMarks)
        startMarks.erase (startMarks.begin(), startMarks.end() - (std::ptrdiff_t) maxStartMarks);
}

float BufferVisualiserState::fractionOf (double frames) const noexcept
{
    const auto length = (double) captureLength;
    if (length <= 0.0 || ! std::isfinite (frames))
        return 0.0f;

    double q = std::fmod (frames, length);
    if (q < 0.0)
        q += length;
    return (float) (q / length);
}

int BufferVisualiserState::columnOf (float fraction, int width) noexcept
{
    const int innerW = juce::jmax (width - 2, 0);
    return 1 + (int) std::floor (fraction * (float) innerW);
}

juce::Range<float> BufferVisualiserState::HeadLook::reach() const noexcept
{
    float lo = x - juce::jmax (0.5f, top), hi = x + juce::jmax (1.0f, top);
    if (dir > 0.0f)
    {
        hi = juce::jmax (hi, x + 1.6f * middle);
        lo = juce::jmin (lo, x - trail);
    }
    else
    {
        lo = juce::jmin (lo, x - 1.6f * middle);
        hi = juce::jmax (hi, x + trail);
    }

    if (ring >= 0.0f)
    {
        // Its radius and half the stroke.
        const float r = 18.0f * ring + 4.0f + 1.0f;
        lo = juce::jmin (lo, x - r);
        hi = juce::jmax (hi, x + r);
    }
    return { lo, hi };
}

bool BufferVisualiserState::HeadLook::operator== (const HeadLook& other) const noexcept
{
    const auto same = [] (float a, float b) { return juce::exactlyEqual (a, b); };
    return shown == other.shown && same (x, other.x) && same (dir, other.dir) && same (trail, other.trail)
           && std::equal (bandAlphas.begin(), bandAlphas.end(), other.bandAlphas.begin(), same)
           && same (lineAlpha, other.lineAlpha) && same (top, other.top) && same (middle, other.middle)
           && same (ring, other.ring);
}

BufferVisualiserState::HeadLook BufferVisualiserState::headLookOf (const BrimvatAudioProcessor::VoiceReadInfo& v,
                                                                   int width) const
{
    HeadLook look;
    if (! v.active || captureLength <= 0)
        return look;

    const int innerW = juce::jmax (width - 2, 0);
    const float lv = juce::jlimit (0.0f, 1.0f, v.level);
    look.shown = true;
    look.x = 1.0f + fractionOf (v.readPos) * (float) innerW;
    look.dir = v.rate < 0.0f ? -1.0f : 1.0f;
    look.lineAlpha = 0.35f + 0.6f * lv;
    look.top = 5.0f * lv + 4.0f;
    look.middle = 3.0f * lv + 3.0f;

    if (BrimColours::motion)
    {
        // Five bands fading away behind the head, against its direction of travel.
        look.trail = juce::jlimit (10.0f, 60.0f, std::abs (v.rate) * 30.0f + 12.0f);
        const float a = lv * 0.3f + 0.08f;
        for (size_t i = 0; i < look.bandAlphas.size(); ++i)
            look.bandAlphas[i] = a * (1.0f - 0.2f * (float) i);

        // A ring growing from 8 to 44 px across while it fades over the voice's first 0.18 s.
        const double ringSamples = hostSampleRate > 0.0 ? 0.18 * hostSampleRate : 8640.0;
        const float f = (float) ((double) v.age / ringSamples);
        if (f >= 0.0f && f < 1.0f)
            look.ring = f;
    }
    return look;
}
