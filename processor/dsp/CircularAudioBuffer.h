// The 20-second stereo capture buffer with its key, pitch and clarity maps; the audio thread writes without locking, preparation resizes and the display copies under `lock`.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

struct CircularAudioBuffer
{
    juce::AudioBuffer<float> buffer; // numChannels x length frames, channel 0 left
    std::vector<float> keyMap;       // one entry per 64 frames; -1 = no key
    std::vector<float> pitchMap;     // one entry per 1024 frames; -1 = none yet
    std::vector<float> clarityMap;   // same count as pitchMap; 0 = none
    float recordKey = -1.0f;         // key written into keyMap; -1 = no key
    juce::CriticalSection lock;      // serialises resizing against the display's copy; the audio thread never takes it
    int writePos = 0;                // next frame to write
    int filled = 0;                  // frames written since the last sizing, at most length
    int length = 0;                  // frames per channel; 0 until prepared
    int numChannels = 2;

    /** How much the recording holds; the displays draw against it. */
    static constexpr float lengthSeconds = 20.0f;

    /** Sizes the recording to 20 s at the rate and empties it; holds `lock` so the display
        never copies a buffer being resized. Message or preparing thread only. */
    void prepare (double sampleRate)
    {
        const juce::ScopedLock sl (lock);
        const int frames = juce::jmax (0, (int) (lengthSeconds * juce::jmax (0.0, sampleRate)));
        numChannels = 2;
        buffer.setSize (numChannels, frames, false, false, true);
        buffer.clear();
        keyMap.assign ((size_t) (frames / 64 + 1), -1.0f);
        pitchMap.assign ((size_t) (frames / 1024 + 1), -1.0f);
        clarityMap.assign ((size_t) (frames / 1024 + 1), 0.0f);
        length = frames;
        writePos = 0;
        filled = 0;
    }

    /** Records one frame at the write head (non-finite samples as 0), stamps its 64-frame block
        with `recordKey`, clears the clarity of a 1024-frame block as its first frame is written,
        and advances the head. Does nothing before the first preparation. Audio thread only. */
    void writeFrame (float left, float right) noexcept
    {
        if (length <= 0)
            return;

        if (writePos < 0 || writePos >= length)
            storeRelaxed (writePos, wrap (writePos));

        // The samples and counters a display reads while recording goes on are stored as
        // relaxed atomics: plain moves, but free of data races for the reader.
        const float r = std::isfinite (right) ? right : 0.0f;
        const float l = std::isfinite (left) ? left : 0.0f;
        storeRelaxed (buffer.getWritePointer (0)[writePos], l);
        if (numChannels >= 2)
            storeRelaxed (buffer.getWritePointer (1)[writePos], r);

        keyMap[(size_t) (writePos / 64)] = recordKey;

        if (writePos % 1024 == 0)
            clarityMap[(size_t) (writePos / 1024)] = 0.0f; // a block starts without a valid pitch

        storeRelaxed (writePos, writePos + 1 < length ? writePos + 1 : 0);
        if (filled < length)
            storeRelaxed (filled, filled + 1);
    }

    /** writeFrame for each frame of a chunk in turn, with the same result: the samples, the
        key and clarity maps, the write head and the count. Audio thread only. */
    void writeFrames (const float* left, const float* right, int numFrames) noexcept
    {
        if (length <= 0 || numFrames <= 0)
            return;

        if (writePos < 0 || writePos >= length)
            storeRelaxed (writePos, wrap (writePos));

        float* outL = buffer.getWritePointer (0);
        float* outR = numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;
        int pos = writePos;

        for (int done = 0; done < numFrames;)
        {
            // Up to the end of the ring at most, then on from its start.
            const int run = std::min (numFrames - done, length - pos);

            for (int i = 0; i < run; ++i)
            {
                const float l = left[done + i];
                storeRelaxed (outL[pos + i], std::isfinite (l) ? l : 0.0f);
            }
            if (outR != nullptr)
                for (int i = 0; i < run; ++i)
                {
                    const float r = right[done + i];
                    storeRelaxed (outR[pos + i], std::isfinite (r) ? r : 0.0f);
                }

            // Every 64-frame block the run touches takes the key; every 1024-frame block that
            // starts in it loses its clarity.
            for (int block = pos / 64; block <= (pos + run - 1) / 64; ++block)
                keyMap[(size_t) block] = recordKey;
            for (int start = (pos + 1023) / 1024 * 1024; start < pos + run; start += 1024)
                clarityMap[(size_t) (start / 1024)] = 0.0f;

            done += run;
            pos = pos + run < length ? pos + run : 0;
        }

        storeRelaxed (writePos, pos);
        storeRelaxed (filled, (int) std::min ((juce::int64) length, (juce::int64) filled + numFrames));
    }

    /** For a display while the audio thread records: the write head, the frames recorded and
        one sample (channel 0 or 1, frame below length). Hold `lock` around the calls so the
        recording is not resized meanwhile; a sample may be one frame newer than the head. */
    int writePosForDisplay() const noexcept { return loadRelaxed (writePos); }
    int filledForDisplay() const noexcept { return loadRelaxed (filled); }
    float sampleForDisplay (int channel, int frame) const noexcept
    {
        return loadRelaxed (buffer.getReadPointer (channel)[frame]);
    }

    /** Stores an analysis result at the block of `frame`, the slot the newest frame was just
        written to (writePos before its writeFrame), and at the block 1100 frames before the
        write head (the analysis window reaches back that far). Audio thread only. */
    void storePitch (int frame, float note, float clarity) noexcept
    {
        if (length <= 0)
            return;

        for (const int back : { 0, 1099 })
        {
            // A true modulo: near the start of the ring frame - back is negative.
            const auto block = (size_t) (wrap (frame - back) / 1024);
            if (block < pitchMap.size() && block < clarityMap.size())
            {
                pitchMap[block] = note;
                clarityMap[block] = clarity;
            }
        }
    }

    /** Relaxed atomic access to an aligned float or int of plain memory. */
    template <typename T>
    static void storeRelaxed (T& target, T value) noexcept
    {
#if defined(__GNUC__)
        __atomic_store (&target, &value, __ATOMIC_RELAXED);
#else
        target = value; // an aligned 32-bit move is atomic on every target of this compiler
#endif
    }

    template <typename T>
    static T loadRelaxed (const T& source) noexcept
    {
#if defined(__GNUC__)
        T value;
        __atomic_load (&source, &value, __ATOMIC_RELAXED);
        return value;
#else
        return source;
#endif
    }

    /** Frame index i taken into 0 .. length - 1; length must be above 0. */
    int wrap (int i) const noexcept
    {
        const int m = i % length;
        return m < 0 ? m + length : m;
    }
};
