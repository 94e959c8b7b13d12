#include "RingShiftUnit.h"

#include "DspHelpers.h"
#include "FastMath.h"

#include <cmath>

namespace
{
using Dsp::twoPi;

// Back into -2 pi..2 pi. In the usual case (one step past the edge) fmod subtracts exactly
// one turn, like a single subtraction; unlike it, steps longer than a turn (shifts or ring
// frequencies beyond the sample rate) cannot let the phase run away and lose precision.
inline double wrapPhase (double phase) noexcept
{
    if (phase > twoPi || phase < -twoPi)
        phase = std::isfinite (phase) ? std::fmod (phase, twoPi) : 0.0;

    return phase;
}

inline float runAllpassChain (std::array<RingShiftUnit::AllpassStage, 4>& chain, float x) noexcept
{
    for (auto& s : chain)
    {
        const float y = s.coef * (x + s.y2) - s.x2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        x = y;
    }

    return x;
}

inline float shiftSample (RingShiftUnit::Channel& ch, float x, float s, float c) noexcept
{
    const float i = runAllpassChain (ch.inPhase, x);
    const float q = runAllpassChain (ch.quadrature, x);
    const float v = q * s + ch.inPhaseDelay * c;
    ch.inPhaseDelay = i;
    return v;
}

// x * (1 - mix + mix * sine), written so that mix 0 returns x exactly.
inline float ring (float x, float sine, float mix) noexcept { return x + (x * sine - x) * mix; }
} // namespace

void RingShiftUnit::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void RingShiftUnit::reset() noexcept
{
    for (auto* ch : { &left, &right })
    {
        for (size_t i = 0; i < 4; ++i)
        {
            ch->inPhase[i] = { kInPhaseCoefs[i] };
            ch->quadrature[i] = { kQuadratureCoefs[i] };
        }

        ch->inPhaseDelay = 0.0f;
    }

    shiftPhase = 0.0;
    ringPhase = 0.0;
}

void RingShiftUnit::processStereo (float* leftData, float* rightData, int numSamples) noexcept
{
    const bool shifting = std::abs (shiftHz) > kMinShiftHz;

    if (numSamples < 1)
        return;

    if (! shifting && ! (ringMix > kMinRingMix))
    {
        // Untouched, but a non-finite input must not leave the unit either.
        Dsp::silenceIfNotFinite (leftData, rightData, numSamples, [this] { reset(); });
        return;
    }

    const double shiftStep = (double) shiftHz * twoPi / sampleRate;
    const double ringStep = (double) ringFreq * twoPi / sampleRate;
    const float mix = ringMix;

    for (int n = 0; n < numSamples; ++n)
    {
        // The polynomial sine (error below 1e-13) rounds to the library's float but for a
        // rare last bit.
        const auto ringSine = (float) FastMath::sin (ringPhase);

        if (shifting)
        {
            const auto s = (float) FastMath::sin (shiftPhase);
            const auto c = (float) FastMath::cos (shiftPhase);

            leftData[n] = ring (shiftSample (left, leftData[n], s, c), ringSine, mix);
            rightData[n] = ring (shiftSample (right, rightData[n], s, c), ringSine, mix);
        }
        else
        {
            leftData[n] = ring (leftData[n], ringSine, mix);
            rightData[n] = ring (rightData[n], ringSine, mix);
        }

        shiftPhase = wrapPhase (shiftPhase + shiftStep);
        ringPhase = wrapPhase (ringPhase + ringStep);
    }

    // A non-finite input or setting would otherwise stay in the histories for good.
    Dsp::silenceIfNotFinite (leftData, rightData, numSamples, [this] { reset(); });
}
