// Eight-line feedback delay network with diffusion allpasses (generation block 2, wet signal only); audio thread only.
#pragma once

#include "DcBlocker.h"
#include "SoftClip.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

class FeedbackDelayNetwork
{
public:
    // Nominal line lengths in samples at 48 kHz.
    static constexpr std::array<int, 8> kFDNLengths { 1789, 1999, 2243, 2503, 2777, 3067, 3347, 3613 };

    // Input sign of each line.
    static constexpr std::array<float, 8> kInSign { 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f };

    struct Allpass
    {
        std::vector<float> buffer; // its size is the allpass delay
        int index = 0;
        float gain = 0.7f;
    };

    /** One mono delay line with Thiran allpass interpolation: the arithmetic of
        juce::dsp::DelayLine<float, Thiran> sample for sample, with its ring positions
        stepped without divisions and everything inline, as the network reads and writes
        eight of them per frame. */
    class Line
    {
    public:
        /** Sizes the ring for delays up to maxDelayInSamples and clears it. Allocates. */
        void setMaximumDelayInSamples (int maxDelayInSamples)
        {
            totalSize = std::max (4, maxDelayInSamples + 2);
            buffer.assign ((size_t) totalSize, 0.0f);
            reset();
        }

        int getMaximumDelayInSamples() const noexcept { return totalSize - 2; }

        void reset() noexcept
        {
            writePos = readPos = 0;
            allpassState = 0.0f;
            std::fill (buffer.begin(), buffer.end(), 0.0f);
        }

        /** Limited to 0..the maximum; a fraction below 0.618 borrows a whole sample so the
            allpass stays stable. */
        void setDelay (float newDelayInSamples) noexcept
        {
            delay = juce::jlimit (0.0f, (float) getMaximumDelayInSamples(), newDelayInSamples);
            thiranSetup (delay, delayInt, delayFrac, alpha);
        }

        void pushSample (float sample) noexcept
        {
            buffer[(size_t) writePos] = sample;
            writePos = writePos > 0 ? writePos - 1 : totalSize - 1;
        }

        /** The set-up setDelay makes for a delay already limited to 0..the maximum. */
        static void thiranSetup (float limitedDelay, int& delayInt, float& delayFrac, float& alpha) noexcept
        {
            delayInt = static_cast<int> (std::floor (limitedDelay));
            delayFrac = limitedDelay - (float) delayInt;

            if (delayFrac < (float) 0.618 && delayInt >= 1)
            {
                delayFrac++;
                delayInt--;
            }

            alpha = (1 - delayFrac) / (1 + delayFrac);
        }

        /** Takes over a set-up made ahead with thiranSetup, as if setDelay had made it. */
        void adoptDelay (float limitedDelay, int newDelayInt, float newDelayFrac, float newAlpha) noexcept
        {
            delay = limitedDelay;
            delayInt = newDelayInt;
            delayFrac = newDelayFrac;
            alpha = newAlpha;
        }

        /** popSample for a set-up made ahead; the line's own set-up is left alone. */
        float popSample (int readDelayInt, float readDelayFrac, float readAlpha) noexcept
        {
            // Both indices stay below twice the ring: one subtraction folds them.
            int index1 = readPos + readDelayInt;
            int index2 = index1 + 1;

            if (index2 >= totalSize)
            {
                index1 = index1 >= totalSize ? index1 - totalSize : index1;
                index2 = index2 >= totalSize ? index2 - totalSize : index2;
            }

            const float value1 = buffer[(size_t) index1];
            const float value2 = buffer[(size_t) index2];

            const float output =
                juce::approximatelyEqual (readDelayFrac, 0.0f) ? value1 : value2 + readAlpha * (value1 - allpassState);
            allpassState = output;

            readPos = readPos > 0 ? readPos - 1 : totalSize - 1;
            return output;
        }

        /** Reads at the given delay (a negative one keeps the last) and steps the read position. */
        float popSample (float delayInSamples) noexcept
        {
            if (delayInSamples >= 0)
                setDelay (delayInSamples);

            return popSample (delayInt, delayFrac, alpha);
        }

        /** The ring and its positions, for a caller that runs many frames on copies. */
        struct Cursor
        {
            float* data;
            int totalSize, readPos, writePos;
            float allpassState;
        };

        Cursor getCursor() noexcept { return { buffer.data(), totalSize, readPos, writePos, allpassState }; }

        void setCursor (const Cursor& cursor) noexcept
        {
            readPos = cursor.readPos;
            writePos = cursor.writePos;
            allpassState = cursor.allpassState;
        }

    private:
        std::vector<float> buffer;
        int totalSize = 4;
        int writePos = 0, readPos = 0;
        float delay = 0.0f, delayFrac = 0.0f, alpha = 0.0f;
        int delayInt = 0;
        float allpassState = 0.0f;
    };

    std::array<Line, 8> lines;
    std::array<float, 8> lineGains {};
    std::array<float, 8> dampState {};
    std::array<DcBlocker, 8> dc;
    SoftClip saturator; // fixed: exponent 8, threshold 0.316
    std::array<int, 8> baseDelays = kFDNLengths;
    std::array<float, 8> lfoPhase {}; // cycles
    std::array<float, 8> lfoIncrement {};
    std::array<std::array<Allpass, 4>, 2> diffusers; // row 0 left input chain, row 1 right
    float modDepth = 7.2f;                           // samples
    float damping = 0.3f;
    float feedbackGain = 1.0f;
    float decaySeconds = 6.0f;
    double sampleRate = 48000.0;

    /** Sizes and clears every line and diffuser for the rate, spreads the modulation
        phases and puts decay, damping and feedback back to their starting values.
        Message thread, while no audio runs (allocates).
    */
    void prepare (double newSampleRate);

    /** Stores the 60 dB decay time (at least 0.01 s counts) and recomputes the line gains. */
    void setDecay (float seconds) noexcept;

    /** Stores the common feedback factor and recomputes the line gains. */
    void setFeedbackGain (float gain) noexcept;

    /** The damping in the lines, limited to 0..0.98. */
    void setDamping (float newDamping) noexcept { damping = juce::jlimit (0.0f, 0.98f, newDamping); }

    /** Clears every line, diffuser and filter state; keeps the settings and the modulation phases. */
    void reset() noexcept;

    /** Replaces one stereo frame by the wet output. Requires a prior prepare. A non-finite
        input counts as silence, so the network never holds non-finite values.
    */
    void processSample (float& left, float& right) noexcept;

    /** The reverb block over a chunk in place: out = wet * mix + dry * (1 - mix), with mix
        limited to 0..1. A chunk whose result is not finite comes out silent and leaves the
        network reset.
    */
    void process (float* left, float* right, int numSamples, float mix) noexcept;

    /** The block's wet share: "reverbWet", pulled towards 0.9 by the Space macro. */
    static float mixFor (float reverbWet, float spaceAmount) noexcept;

private:
    static constexpr int maxPiece = 64;

    /** process frame by frame with processSample: the reference, and the way
        where the piece below does not apply. */
    void processFrames (float* left, float* right, int numSamples, float mix, float dryGain) noexcept;
    /** processFrames over a piece short enough that no line reads a sample pushed within it,
        with the eight lines side by side in SIMD registers and the same result; false, with
        nothing changed, where it does not apply (no SSE2, a negative delay request, or diffuser
        chains that cannot run over the piece at once). */
    bool processPieceVectorised (float* left, float* right, int numSamples, float mix, float dryGain) noexcept;
    /** The diffuser chains over a piece, into out; false, with nothing changed, where a chain
        is shorter than the piece or a result is not finite (the frame by frame path clears them). */
    bool diffusePiece (const float* left, const float* right, float (&out)[2][maxPiece], int numSamples) noexcept;
    /** The longest piece for the current line lengths. */
    int maxPieceLength() const noexcept;

    void updateLineGains() noexcept;
    void clearDiffusers() noexcept;
};
