#include "RingShiftUnit.h"

#include "DspHelpers.h"
#include "FastMath.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
/** The four allpass chains (left in-phase, left quadrature, right in-phase, right quadrature)
    side by side, lane by lane the arithmetic of runAllpassChain. */
struct ChainsSideBySide
{
    __m128 coef[4], x1[4], x2[4], y1[4], y2[4];

    static constexpr int lanes = 4;

    template <typename Visit>
    static void forEachStage (RingShiftUnit& unit, Visit&& visit) noexcept
    {
        std::array<RingShiftUnit::AllpassStage, 4>* chains[lanes] { &unit.left.inPhase, &unit.left.quadrature,
                                                                    &unit.right.inPhase, &unit.right.quadrature };
        for (size_t k = 0; k < 4; ++k)
        {
            RingShiftUnit::AllpassStage* stages[lanes];
            for (size_t c = 0; c < lanes; ++c)
                stages[c] = &(*chains[c])[k];
            visit (k, stages);
        }
    }

    explicit ChainsSideBySide (RingShiftUnit& unit) noexcept
    {
        forEachStage (unit,
                      [this] (size_t k, RingShiftUnit::AllpassStage** s)
                      {
                          coef[k] = _mm_setr_ps (s[0]->coef, s[1]->coef, s[2]->coef, s[3]->coef);
                          x1[k] = _mm_setr_ps (s[0]->x1, s[1]->x1, s[2]->x1, s[3]->x1);
                          x2[k] = _mm_setr_ps (s[0]->x2, s[1]->x2, s[2]->x2, s[3]->x2);
                          y1[k] = _mm_setr_ps (s[0]->y1, s[1]->y1, s[2]->y1, s[3]->y1);
                          y2[k] = _mm_setr_ps (s[0]->y2, s[1]->y2, s[2]->y2, s[3]->y2);
                      });
    }

    void storeInto (RingShiftUnit& unit) const noexcept
    {
        forEachStage (unit,
                      [this] (size_t k, RingShiftUnit::AllpassStage** s)
                      {
                          alignas (16) float v[5][lanes];
                          _mm_store_ps (v[0], x1[k]);
                          _mm_store_ps (v[1], x2[k]);
                          _mm_store_ps (v[2], y1[k]);
                          _mm_store_ps (v[3], y2[k]);
                          for (size_t c = 0; c < lanes; ++c)
                          {
                              s[c]->x1 = v[0][c];
                              s[c]->x2 = v[1][c];
                              s[c]->y1 = v[2][c];
                              s[c]->y2 = v[3][c];
                          }
                      });
    }

    /** One frame of every chain: x holds each chain's input, the result each chain's output. */
    __m128 run (__m128 x) noexcept
    {
        for (size_t k = 0; k < 4; ++k)
        {
            const __m128 y = _mm_sub_ps (_mm_mul_ps (coef[k], _mm_add_ps (x, y2[k])), x2[k]);
            x2[k] = x1[k];
            x1[k] = x;
            y2[k] = y1[k];
            y1[k] = y;
            x = y;
        }

        return x;
    }
};
#endif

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

void RingShiftUnit::process (float* leftData, float* rightData, int numSamples) noexcept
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

#if defined(__SSE2__)
    if (shifting)
    {
        ChainsSideBySide chains (*this);
        float delayL = left.inPhaseDelay, delayR = right.inPhaseDelay;

        for (int n = 0; n < numSamples; ++n)
        {
            const auto ringSine = (float) FastMath::sin (ringPhase);
            const auto s = (float) FastMath::sin (shiftPhase);
            const auto c = (float) FastMath::cos (shiftPhase);

            alignas (16) float out[4];
            _mm_store_ps (out, chains.run (_mm_setr_ps (leftData[n], leftData[n], rightData[n], rightData[n])));

            // shiftSample's combination, channel by channel.
            const float vL = out[1] * s + delayL * c;
            const float vR = out[3] * s + delayR * c;
            delayL = out[0];
            delayR = out[2];

            leftData[n] = ring (vL, ringSine, mix);
            rightData[n] = ring (vR, ringSine, mix);

            shiftPhase = wrapPhase (shiftPhase + shiftStep);
            ringPhase = wrapPhase (ringPhase + ringStep);
        }

        chains.storeInto (*this);
        left.inPhaseDelay = delayL;
        right.inPhaseDelay = delayR;

        Dsp::silenceIfNotFinite (leftData, rightData, numSamples, [this] { reset(); });
        return;
    }
#endif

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
