#include "FeedbackDelayNetwork.h"

#include <algorithm>
#include <cmath>

namespace
{
// Diffusion allpass delays at 29761 Hz (left row, right row) and their gains.
constexpr int kDiffuserLengths[2][4]{ { 142, 107, 379, 277 }, { 151, 113, 397, 293 } };
constexpr float kDiffuserGains[4]{ 0.75f, 0.75f, 0.625f, 0.625f };

inline float diffuse (std::array<FeedbackDelayNetwork::Allpass, 4>& chain, float x) noexcept
{
    for (auto& ap : chain)
    {
        auto& slot = ap.buffer[(size_t) ap.index];
        const float d = slot;
        const float v = x - ap.gain * d;
        slot = v;

        if (++ap.index >= (int) ap.buffer.size())
            ap.index = 0;

        x = ap.gain * v + d;
    }

    return x;
}

// In-place fast Hadamard transform in natural (Sylvester) order, scaled by 1 / sqrt (8).
inline void hadamard8 (float* m) noexcept
{
    for (int h = 1; h < 8; h *= 2)
        for (int i = 0; i < 8; i += 2 * h)
            for (int j = i; j < i + h; ++j)
            {
                const float a = m[j];
                const float b = m[j + h];
                m[j] = a + b;
                m[j + h] = a - b;
            }

    for (int i = 0; i < 8; ++i)
        m[i] *= 0.35355338f;
}
} // namespace

void FeedbackDelayNetwork::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    modDepth = (float) (0.00015 * sampleRate);

    for (size_t i = 0; i < 8; ++i)
    {
        baseDelays[i] = std::max (8, (int) std::round (kFDNLengths[i] * sampleRate / 48000.0));

        lines[i].setMaximumDelayInSamples (baseDelays[i] + (int) modDepth + 4);
        lines[i].setDelay ((float) baseDelays[i]);

        dampState[i] = 0.0f;
        dc[i].prepare (sampleRate);

        lfoIncrement[i] = (float) ((0.31 + 0.083 * (double) i) / sampleRate);
        lfoPhase[i] = 0.125f * (float) i;
    }

    for (size_t row = 0; row < 2; ++row)
        for (size_t k = 0; k < 4; ++k)
        {
            auto& ap = diffusers[row][k];
            const int length = std::max (1, (int) std::round (kDiffuserLengths[row][k] * sampleRate / 29761.0));
            ap.buffer.assign ((size_t) length, 0.0f);
            ap.index = 0;
            ap.gain = kDiffuserGains[k];
        }

    decaySeconds = 6.0f;
    damping = 0.3f;
    feedbackGain = 1.0f;
    updateLineGains();
}

void FeedbackDelayNetwork::setDecay (float seconds) noexcept
{
    decaySeconds = seconds;
    updateLineGains();
}

void FeedbackDelayNetwork::setFeedbackGain (float gain) noexcept
{
    feedbackGain = gain;
    updateLineGains();
}

void FeedbackDelayNetwork::updateLineGains() noexcept
{
    const auto fs = (float) sampleRate;
    // Written so that a NaN decay counts as the shortest one too.
    const float seconds = decaySeconds > 0.01f ? decaySeconds : 0.01f;

    for (size_t i = 0; i < 8; ++i)
        lineGains[i] = feedbackGain * std::pow (10.0f, -3.0f * (float) baseDelays[i] / (fs * seconds));
}

void FeedbackDelayNetwork::clearDiffusers() noexcept
{
    for (auto& row : diffusers)
        for (auto& ap : row)
        {
            std::fill (ap.buffer.begin(), ap.buffer.end(), 0.0f);
            ap.index = 0;
        }
}

void FeedbackDelayNetwork::reset() noexcept
{
    for (auto& line : lines)
        line.reset();

    clearDiffusers();
    dampState.fill (0.0f);

    for (auto& d : dc)
        d.reset();
}

void FeedbackDelayNetwork::processSampleStereo (float& left, float& right) noexcept
{
    // Nothing is sized before prepare.
    if (diffusers[0][0].buffer.empty())
    {
        left = right = 0.0f;
        return;
    }

    // 1. Diffusion. Only absurd inputs (near the float limit) can overflow the allpasses;
    //    then they start again from silence rather than feeding NaN into the lines.
    float dl = diffuse (diffusers[0], std::isfinite (left) ? left : 0.0f);
    float dr = diffuse (diffusers[1], std::isfinite (right) ? right : 0.0f);

    if (!(std::isfinite (dl) && std::isfinite (dr)))
    {
        clearDiffusers();
        dl = dr = 0.0f;
    }

    // 2. Modulated line outputs.
    float y[8];

    for (size_t i = 0; i < 8; ++i)
    {
        auto& phase = lfoPhase[i];
        phase += lfoIncrement[i];

        if (phase >= 1.0f)
            phase -= std::floor (phase);

        y[i] = lines[i].popSample ((float) baseDelays[i] + std::sin (6.2831855f * phase) * modDepth);
    }

    // 3. Mixing.
    float m[8];
    std::copy (std::begin (y), std::end (y), std::begin (m));
    hadamard8 (m);

    // 4. Damped, decayed, DC-blocked and clipped feedback plus the diffused input.
    for (size_t i = 0; i < 8; ++i)
    {
        const float d = damping * dampState[i] + (1.0f - damping) * m[i];
        dampState[i] = std::isfinite (d) ? d : 0.0f;

        const float f = dc[i].process (dampState[i] * lineGains[i]);
        const float s = f + ((i & 1) == 0 ? dl : dr) * kInSign[i];
        lines[i].pushSample (saturator.process (s));
    }

    // 5. Output taps.
    left = 0.147f * (y[0] - y[1] + y[2] - y[3] + y[4] - y[5] + y[6] - y[7]);
    right = 0.147f * (y[0] + y[1] - y[2] - y[3] + y[4] + y[5] - y[6] - y[7]);
}

int FeedbackDelayNetwork::maxPieceLength() const noexcept
{
    // A line reads samples at least delayInt >= floor (base - modDepth) - 1 frames old.
    const int shortest = *std::min_element (baseDelays.begin(), baseDelays.end());
    return std::clamp (shortest - (int) modDepth - 3, 1, maxPiece);
}

void FeedbackDelayNetwork::processPiece (float* left, float* right, int numSamples, float mix, float dryGain) noexcept
{
    // processSampleStereo frame by frame, in three passes: the modulated read set-ups of the
    // whole piece first, then the frames, then the clipper over what the frames pushed. The
    // clipper's results are only read once the piece is over, and every value goes through
    // the same operations in the same order, so the output is the same.
    int delayInts[8][maxPiece];
    float delayFracs[8][maxPiece];
    float alphas[8][maxPiece];

    for (size_t i = 0; i < 8; ++i)
    {
        float phase = lfoPhase[i];
        const float increment = lfoIncrement[i];
        float* delays = alphas[i]; // the requested delays, until the set-up replaces them

        for (int k = 0; k < numSamples; ++k)
        {
            phase += increment;

            if (phase >= 1.0f)
                phase -= std::floor (phase);

            delays[k] = (float) baseDelays[i] + std::sin (6.2831855f * phase) * modDepth;
        }

        lfoPhase[i] = phase;

        auto& line = lines[i];
        const float upper = (float) line.getMaximumDelayInSamples();
        float lastDelay = 0.0f;
        int lastInt = 0;
        float lastFrac = 0.0f, lastAlpha = 0.0f;
        bool adopted = false;

        for (int k = 0; k < numSamples; ++k)
        {
            // A negative request keeps the set-up in force, as popSample does.
            if (! (delays[k] >= 0))
            {
                if (adopted)
                    line.adoptDelay (lastDelay, lastInt, lastFrac, lastAlpha);
                adopted = false;
                line.currentSetup (delayInts[i][k], delayFracs[i][k], alphas[i][k]);
                continue;
            }

            lastDelay = juce::jlimit (0.0f, upper, delays[k]);
            Line::thiranSetup (lastDelay, lastInt, lastFrac, lastAlpha);
            delayInts[i][k] = lastInt;
            delayFracs[i][k] = lastFrac;
            alphas[i][k] = lastAlpha;
            adopted = true;
        }

        if (adopted)
            line.adoptDelay (lastDelay, lastInt, lastFrac, lastAlpha);
    }

    for (int k = 0; k < numSamples; ++k)
    {
        const float dryL = left[k];
        const float dryR = right[k];

        float dl = diffuse (diffusers[0], std::isfinite (dryL) ? dryL : 0.0f);
        float dr = diffuse (diffusers[1], std::isfinite (dryR) ? dryR : 0.0f);

        if (!(std::isfinite (dl) && std::isfinite (dr)))
        {
            clearDiffusers();
            dl = dr = 0.0f;
        }

        float y[8];

        for (size_t i = 0; i < 8; ++i)
            y[i] = lines[i].popSample (delayInts[i][k], delayFracs[i][k], alphas[i][k]);

        float m[8];
        std::copy (std::begin (y), std::end (y), std::begin (m));
        hadamard8 (m);

        for (size_t i = 0; i < 8; ++i)
        {
            const float d = damping * dampState[i] + (1.0f - damping) * m[i];
            dampState[i] = std::isfinite (d) ? d : 0.0f;

            const float f = dc[i].process (dampState[i] * lineGains[i]);
            lines[i].pushSample (f + ((i & 1) == 0 ? dl : dr) * kInSign[i]); // clipped below
        }

        const float wetL = 0.147f * (y[0] - y[1] + y[2] - y[3] + y[4] - y[5] + y[6] - y[7]);
        const float wetR = 0.147f * (y[0] + y[1] - y[2] - y[3] + y[4] + y[5] - y[6] - y[7]);
        left[k] = wetL * mix + dryL * dryGain;
        right[k] = wetR * mix + dryR * dryGain;
    }

    for (auto& line : lines)
        line.processLastPushed (numSamples, [this] (float s) noexcept { return saturator.process (s); });
}

void FeedbackDelayNetwork::processStereoBlock (float* left, float* right, int numSamples, float mix) noexcept
{
    mix = mix > 0.0f ? std::min (mix, 1.0f) : 0.0f;
    const float dryGain = 1.0f - mix;

    if (diffusers[0][0].buffer.empty())
    {
        // Nothing is sized before prepare: the wet part is silence.
        for (int n = 0; n < numSamples; ++n)
        {
            const float dryL = left[n];
            const float dryR = right[n];
            float wetL = dryL;
            float wetR = dryR;
            processSampleStereo (wetL, wetR);
            left[n] = wetL * mix + dryL * dryGain;
            right[n] = wetR * mix + dryR * dryGain;
        }
    }
    else
    {
        const int piece = maxPieceLength();

        for (int start = 0; start < numSamples; start += piece)
            processPiece (left + start, right + start, std::min (piece, numSamples - start), mix, dryGain);
    }

    // The wet part is always finite; a non-finite dry input is not, and is dropped with
    // the network's memory, as a non-finite block output always is.
    for (int n = 0; n < numSamples; ++n)
    {
        if (!(std::isfinite (left[n]) && std::isfinite (right[n])))
        {
            reset();

            for (int k = 0; k < numSamples; ++k)
                left[k] = right[k] = 0.0f;

            return;
        }
    }
}

float FeedbackDelayNetwork::mixFor (float reverbWet, float spaceAmount) noexcept
{
    return reverbWet + (0.9f - reverbWet) * std::clamp (0.8f * spaceAmount, 0.0f, 1.0f);
}
