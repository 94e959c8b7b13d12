/*
 * Runs a stereo peak limiter with 5 ms of lookahead. prepare sizes a two-channel ring of lookahead
 * + 4 slots and sets the defaults. process writes each input frame into the ring and sets the gain
 * from that frame's peak, then applies the gain to the frame written lookahead samples earlier.
 * Write position, hold count and gain are copied to locals for the loop and stored back at the
 * end.
 */
#include "LookaheadLimiter.h"

#include <cmath>

void LookaheadLimiter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // At 48 kHz this is 240 samples.
    lookahead = (int) (0.005 * sampleRate);
    if (lookahead < 2)
        lookahead = 1;

    delay.setSize (2, lookahead + 4, false, false, true);
    delay.clear(); // zeros whether or not the size changed
    writePos = 0;
    holdRemaining = 0;
    gain = 1.0f;
    threshold = 0.5011872f;
    release = (float) std::exp (-1.0 / juce::jmax (1.0, 0.08 * sampleRate));
}

void LookaheadLimiter::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const int size = lookahead + 4;

    if (lookahead < 1 || delay.getNumChannels() < 2 || delay.getNumSamples() < size)
    {
        // Not prepared: nothing to delay into, but nothing non-finite may pass either.
        for (int i = 0; i < numSamples; ++i)
        {
            if (! std::isfinite (left[i]))
                left[i] = 0.0f;
            if (! std::isfinite (right[i]))
                right[i] = 0.0f;
        }
        return;
    }

    float* dl = delay.getWritePointer (0);
    float* dr = delay.getWritePointer (1);
    int w = juce::jlimit (0, size - 1, writePos);
    // The ring holds lookahead + 4 slots, so the slot 4 ahead of the write position is lookahead
    // samples old; with lookahead 240, w = 0 reads slot 4.
    int r = w + 4 < size ? w + 4 : w + 4 - size; // slot written `lookahead` samples ago
    float g = gain;
    int hold = holdRemaining;
    const float thr = threshold;
    const float recovery = 1.0f - release;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];
        const bool finiteL = std::isfinite (inL);
        const bool finiteR = std::isfinite (inR);
        dl[w] = finiteL ? inL : 0.0f;
        dr[w] = finiteR ? inR : 0.0f;

        float out;
        if (! (finiteL && finiteR))
        {
            g = 0.0f;
            // Holding for lookahead samples keeps the output muted until the zero stored in place
            // of the bad input has left the ring.
            hold = lookahead;
            out = 0.0f;
        }
        else
        {
            const float p = juce::jmax (std::abs (inL), std::abs (inR));
            if (p > thr)
            {
                // The gain drops at once and never rises here; the hold keeps the reduced gain in
                // force until this frame leaves the delay.
                g = juce::jmin (thr / p, g);
                hold = lookahead;
            }
            else if (hold > 0)
            {
                --hold;
            }
            else
            {
                // One-pole recovery towards 1; each step closes the fraction 1 - release of the
                // remaining gap.
                g = juce::jmin (1.0f, g + (1.0f - g) * recovery);
            }
            out = g;
        }

        left[i] = out * dl[r];
        right[i] = out * dr[r];

        if (++w == size)
            w = 0;
        if (++r == size)
            r = 0;
    }

    writePos = w;
    holdRemaining = hold;
    gain = g;
}
