#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>

//==============================================================================
/**
    The click-free on/off switch of a block: a switch change becomes a linear
    crossfade of rampLength samples between the block's input (dry) and its
    output (wet), and a block that sat fully bypassed is reported once, when it
    is switched on again, so that its stale state can be cleared first.

    A block runner uses it per chunk like this:

        if (bypass.skipWhileOff())      // off and settled: input passes unchanged
            return;

        if (! bypass.isFading())
            { runBlock (left, right, n); return; }

        copy left/right into the dry buffer;
        runBlock (left, right, n);
        bypass.applyCrossfade (dry, wet, n);

    Audio thread only, apart from prepare(); never allocates.
*/
struct BlockBypass
{
    static constexpr int numChannels = 2;

    const std::atomic<float>* onParam = nullptr; // null: the block is always on
    float gain = 0.0f;                           // 0 = input only, 1 = block output only
    float target = 0.0f;                         // exactly 0 or 1
    int rampRemaining = 0;                       // samples of crossfade still to run
    float step = 0.0f;                           // gain change per sample while fading
    int rampLength = 0;                          // crossfade length; < 1 switches at once
    bool needsReset = false;                     // the block sat fully bypassed

    /** Sets the record up for a sample rate (onParam already set): a 10 ms ramp, settled
        at the switch's current state; a block that starts off is cleared when first switched on.
    */
    void prepare (double sampleRate) noexcept
    {
        rampLength = (int) std::floor (0.01 * sampleRate);

        const bool on = onParam == nullptr || isOn (onParam->load());
        gain = target = on ? 1.0f : 0.0f;
        rampRemaining = 0;
        step = 0.0f;
        needsReset = ! on;
    }

    /** Called once per block before the block's settings are applied. Starts a crossfade
        when the switch changed, and returns true when the block comes back on after
        sitting bypassed: the caller must then clear the block's state. At most one true
        per re-enable.
    */
    bool update() noexcept
    {
        const bool on = onParam == nullptr || isOn (onParam->load());
        const float t = on ? 1.0f : 0.0f;

        if (! juce::approximatelyEqual (t, target))
        {
            if (rampLength >= 1)
            {
                // Starts from wherever the gain is, so a reversed switch fades back over a full ramp.
                target = t;
                rampRemaining = rampLength;
                step = (t - gain) / (float) rampLength;
            }
            else
            {
                gain = target = t;
                rampRemaining = 0;

                if (! on)
                    return false;
            }
        }

        if (on && needsReset)
        {
            needsReset = false;
            return true;
        }

        return false;
    }

    /** True while a crossfade is under way: the runner must keep a dry copy and call applyCrossfade. */
    bool isFading() const noexcept { return rampRemaining > 0; }

    /** For a chunk without a crossfade: true when the block is off and must not run (its input
        passes unchanged). Marks the block for a state reset when it is switched on again.
    */
    bool skipWhileOff() noexcept
    {
        if (rampRemaining <= 0 && target < 0.5f)
        {
            needsReset = true;
            return true;
        }

        return false;
    }

    /** Advances the crossfade over one chunk and mixes, per sample and channel,
        wet = dry + (wet - dry) * g. dry and wet each point to numChannels channels.
        The ramp lands exactly on target with its last sample.
    */
    void applyCrossfade (const float* const* dry, float* const* wet, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float g = target;

            if (rampRemaining > 1)
            {
                --rampRemaining;
                gain += step;
                g = gain;
            }
            else if (rampRemaining == 1)
            {
                rampRemaining = 0;
                gain = target;
            }

            for (int ch = 0; ch < numChannels; ++ch)
                wet[ch][i] = dry[ch][i] + (wet[ch][i] - dry[ch][i]) * g;
        }
    }

private:
    static bool isOn (float value) noexcept { return value > 0.5f; }
};
