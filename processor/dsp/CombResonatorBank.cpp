#include "CombResonatorBank.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void CombResonatorBank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto& c : combs)
    {
        c.bufferL.assign ((size_t) kLineLength, 0.0f);
        c.bufferR.assign ((size_t) kLineLength, 0.0f);
    }

    reset();
}

#if defined(__SSE2__)
namespace
{
/** The sixteen lines side by side, for a chunk whose lines are all written at one position:
    combs 0-3 and 4-7 of the left channel, then of the right. The loop states stay in
    registers for the chunk. */
struct SideBySide
{
    float* lines[16];
    __m128 damp[4];
    __m128 levels[2];
    int write;
};

/** One frame of every comb, lane by lane the arithmetic of the frame loop in process, so the
    results are the same; the taps are added to the sums comb by comb in the same order. */
inline void runFrameSideBySide (SideBySide& st, const std::array<int, 8>& delayInts,
                                const std::array<float, 8>& delayFracs, float inL, float inR, float g, float bright,
                                float& sumL, float& sumR) noexcept
{
    constexpr int length = CombResonatorBank::kLineLength;
    const int w = st.write;
    alignas (16) float first[16], second[16];

    for (size_t k = 0; k < 8; ++k)
    {
        int idx0 = w - delayInts[k];
        if (idx0 < 0)
            idx0 += length;
        const int idx1 = idx0 == 0 ? length - 1 : idx0 - 1;

        first[k] = st.lines[k][idx0];
        second[k] = st.lines[k][idx1];
        first[8 + k] = st.lines[8 + k][idx0];
        second[8 + k] = st.lines[8 + k][idx1];
    }

    const __m128 brightV = _mm_set1_ps (bright);
    const __m128 passV = _mm_set1_ps (1.0f - bright);
    const __m128 gV = _mm_set1_ps (g);
    const __m128 largest = _mm_set1_ps (std::numeric_limits<float>::max());
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 fracs[2] { _mm_loadu_ps (delayFracs.data()), _mm_loadu_ps (delayFracs.data() + 4) };

    alignas (16) float taps[16], written[16];
    for (size_t v = 0; v < 4; ++v)
    {
        const __m128 a = _mm_load_ps (first + 4 * v);
        const __m128 t = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (_mm_load_ps (second + 4 * v), a), fracs[v & 1]));

        __m128 d = _mm_add_ps (_mm_mul_ps (brightV, st.damp[v]), _mm_mul_ps (passV, t));
        d = _mm_and_ps (_mm_cmple_ps (_mm_andnot_ps (signBit, d), largest), d); // not finite: 0
        st.damp[v] = d;

        _mm_store_ps (taps + 4 * v, t);
        _mm_store_ps (written + 4 * v, _mm_add_ps (_mm_mul_ps (d, gV), _mm_set1_ps (v < 2 ? inL : inR)));
    }

    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 fall = _mm_set1_ps (0.9998f);
    for (size_t v = 0; v < 2; ++v)
    {
        const __m128 tapL = _mm_load_ps (taps + 4 * v);
        const __m128 tapR = _mm_load_ps (taps + 8 + 4 * v);
        const __m128 a = _mm_mul_ps (_mm_add_ps (_mm_andnot_ps (signBit, tapL), _mm_andnot_ps (signBit, tapR)), half);
        const __m128 rising = _mm_cmplt_ps (st.levels[v], a);
        st.levels[v] = _mm_or_ps (_mm_and_ps (rising, a), _mm_andnot_ps (rising, _mm_mul_ps (st.levels[v], fall)));
    }

    for (size_t k = 0; k < 16; ++k)
        st.lines[k][w] = written[k];
    for (size_t k = 0; k < 8; ++k)
    {
        sumL += taps[k];
        sumR += taps[8 + k];
    }

    st.write = w + 1 == length ? 0 : w + 1;
}
} // namespace
#endif

void CombResonatorBank::process (float* left, float* right, int numSamples, float mix, Ramp& root, Ramp& loopGain,
                                 Ramp& brightness) noexcept
{
    if (numSamples <= 0)
        return;

    if (! isPrepared())
    {
        root.skip (numSamples);
        loopGain.skip (numSamples);
        brightness.skip (numSamples);
        return;
    }

    const auto fs = (float) sampleRate;
    const float dryGain = 1.0f - mix;
    constexpr float sumScale = 0.35355338f; // 1 / sqrt (8): eight combs at unit gain each

    // The read positions depend on the root alone, which rests most of the time: they are
    // only worked out again when it moves (NaN never compares equal, so it always does).
    std::array<int, kRatios.size()> delayInts {};
    std::array<float, kRatios.size()> delayFracs {};
    float positionsRoot = std::numeric_limits<float>::quiet_NaN();

    // Every line is written at the same position, as they all start at 0 and step together;
    // the lines then run side by side.
    bool writeInStep = true;
    for (const auto& w : write)
        for (const int position : w)
            writeInStep = writeInStep && position == write[0][0] && position >= 0 && position < kLineLength;

#if defined(__SSE2__)
    SideBySide sideBySide;
    if (writeInStep)
    {
        alignas (16) float dampIn[16];
        for (size_t k = 0; k < 8; ++k)
        {
            sideBySide.lines[k] = combs[k].bufferL.data();
            sideBySide.lines[8 + k] = combs[k].bufferR.data();
            dampIn[k] = damp[k][0];
            dampIn[8 + k] = damp[k][1];
        }
        for (size_t v = 0; v < 4; ++v)
            sideBySide.damp[v] = _mm_load_ps (dampIn + 4 * v);
        sideBySide.levels[0] = _mm_loadu_ps (levels.data());
        sideBySide.levels[1] = _mm_loadu_ps (levels.data() + 4);
        sideBySide.write = write[0][0];
    }
#endif

    for (int n = 0; n < numSamples; ++n)
    {
        const float rootHz = root.getNextValue();
        const float g = loopGain.getNextValue();
        const float bright = brightness.getNextValue();

        if (! juce::exactlyEqual (rootHz, positionsRoot))
        {
            positionsRoot = rootHz;

            for (size_t k = 0; k < combs.size(); ++k)
            {
                // Written so that a NaN root also lands on the 1 Hz floor and the read stays in the line.
                float f = kRatios[k] * rootHz;
                if (! (f >= 1.0f))
                    f = 1.0f;

                float d = fs / f;
                d = d < 2.0f ? 2.0f : std::min (d, (float) (kLineLength - 1));

                delayInts[k] = (int) d;
                delayFracs[k] = d - (float) delayInts[k];
            }
        }

        // A non-finite input must not enter the lines, where it would ring for ever.
        const float inL = std::isfinite (left[n]) ? left[n] : 0.0f;
        const float inR = std::isfinite (right[n]) ? right[n] : 0.0f;

        float sumL = 0.0f, sumR = 0.0f;

#if defined(__SSE2__)
        if (writeInStep)
        {
            runFrameSideBySide (sideBySide, delayInts, delayFracs, inL, inR, g, bright, sumL, sumR);
            left[n] = left[n] * dryGain + sumScale * sumL * mix;
            right[n] = right[n] * dryGain + sumScale * sumR * mix;
            continue;
        }
#endif

        for (size_t k = 0; k < combs.size(); ++k)
        {
            const int i = delayInts[k];
            const float frac = delayFracs[k];

            auto& comb = combs[k];
            float tap[2];
            std::vector<float>* lines[2] { &comb.bufferL, &comb.bufferR };
            const float in[2] { inL, inR };

            for (size_t ch = 0; ch < 2; ++ch)
            {
                float* line = lines[ch]->data();
                const int w = write[k][ch];

                int idx0 = w - i;
                if (idx0 < 0)
                    idx0 += kLineLength;
                const int idx1 = idx0 == 0 ? kLineLength - 1 : idx0 - 1;

                const float t = line[idx0] + (line[idx1] - line[idx0]) * frac;

                float dampState = bright * damp[k][ch] + (1.0f - bright) * t;
                if (! std::isfinite (dampState))
                    dampState = 0.0f;
                damp[k][ch] = dampState;

                line[w] = dampState * g + in[ch];
                write[k][ch] = w + 1 == kLineLength ? 0 : w + 1;
                tap[ch] = t;
            }

            const float a = (std::abs (tap[0]) + std::abs (tap[1])) * 0.5f;
            levels[k] = levels[k] < a ? a : levels[k] * 0.9998f;

            sumL += tap[0];
            sumR += tap[1];
        }

        left[n] = left[n] * dryGain + sumScale * sumL * mix;
        right[n] = right[n] * dryGain + sumScale * sumR * mix;
    }

#if defined(__SSE2__)
    if (writeInStep)
    {
        alignas (16) float dampOut[16];
        for (size_t v = 0; v < 4; ++v)
            _mm_store_ps (dampOut + 4 * v, sideBySide.damp[v]);
        for (size_t k = 0; k < 8; ++k)
        {
            damp[k][0] = dampOut[k];
            damp[k][1] = dampOut[8 + k];
            write[k].fill (sideBySide.write);
        }
        _mm_storeu_ps (levels.data(), sideBySide.levels[0]);
        _mm_storeu_ps (levels.data() + 4, sideBySide.levels[1]);
    }
#endif
}
