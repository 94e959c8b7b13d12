#include "ModalBank.h"

#include "DcBlocker.h"
#include "FastMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <type_traits>

#if MODAL_BANK_WIDE_LANES
#include <immintrin.h>
#endif

ModalBank::ModalBank()
{
    // A fixed seed keeps the Random spacing identical across instances, sessions and machines.
    juce::Random random (6221086);

    for (int k = 0; k < maxModes; ++k)
    {
        const auto r = random.nextFloat();
        randomRatios[(size_t) k] = std::pow ((float) (k + 1), 1.32f) * (0.7f + 0.9f * r);
    }

    std::sort (randomRatios.begin(), randomRatios.end());
    randomRatios[0] = 1.0f;

    // Keep neighbouring modes at least 6 % apart.
    for (size_t k = 1; k < randomRatios.size(); ++k)
        randomRatios[k] = std::max (randomRatios[k], 1.06f * randomRatios[k - 1]);
}

void ModalBank::reset() noexcept
{
    for (auto& mode : modes)
    {
        mode.gain = 0.0f;
        mode.level = 0.0f;
        mode.s1 = 0.0f;
        mode.s2 = 0.0f;
    }

    root = targetRoot;
    activeModes = numModes;
    dcIn = 0.0f;
    dcOut = 0.0f;
    inEnv = 0.0f;
    outEnv = 0.0f;
    makeupGain = 1.0f;
    dirty = true;
}

//==============================================================================
namespace
{
constexpr int kHarmonic = 0, kInharmonic = 1, kRandom = 2, kScale = 3, kBell = 4, kMarimba = 5, kBeam = 6,
              kMembrane = 7;

// The first four beam modes (free-free bar) are known exactly; the rest follow the asymptotic law.
constexpr std::array<float, 4> kBeamExact { 1.0f, 6.267f, 17.548f, 34.387f };

constexpr float kHalfPi = 1.5707964f;
} // namespace

float ModalBank::ratioFor (int spacing, int m, const std::array<float, 32>& randomRatios) noexcept
{
    m = std::max (m, 0);
    const auto fm = (float) m;

    switch (spacing)
    {
        case kInharmonic:
        {
            const float q = (2.0f * (fm + 1.0f) + 1.0f) / 3.0f;
            return q * q;
        }
        case kRandom: return randomRatios[(size_t) std::min (m, maxModes - 1)];
        case kScale:
            // Whole semitones of a 3.5-semitone stack; ties go to the even neighbour.
            return std::exp2 (std::nearbyint (3.5f * fm) / 12.0f);
        case kBell: return kBellRatios[(size_t) std::min (m, 11)];
        case kMarimba: return kMarimbaRatios[(size_t) std::min (m, 11)];
        case kBeam:
        {
            if (m < 4)
                return kBeamExact[(size_t) m];
            const float x = (2.0f * (fm + 1.0f) - 1.0f) * kHalfPi;
            return x * x / 3.516f;
        }
        case kMembrane: return kMembraneZeros[(size_t) std::min (m, 27)] / 2.4048f;
        case kHarmonic:
        default: return fm + 1.0f;
    }
}

int ModalBank::modeCountFor (int spacing) noexcept
{
    switch (spacing)
    {
        case kBell:
        case kMarimba: return 12;
        case kMembrane: return 28;
        default: return maxModes;
    }
}

float ModalBank::amplitudeFor (int spacing, int m) noexcept
{
    // The amplitude tables are shorter than the bank: a mode the law does not provide is silent.
    if (m < 0 || m >= modeCountFor (spacing))
        return 0.0f;

    const auto fm = (float) m;

    switch (spacing)
    {
        case kBell: return kBellAmps[(size_t) m];
        case kMarimba: return kMarimbaAmps[(size_t) m];
        case kBeam: return std::pow (fm + 1.0f, -1.5f);
        case kMembrane:
        {
            // The axisymmetric (J0) modes carry more of the strike.
            const bool axisymmetric = m == 0 || m == 3 || m == 8 || m == 16 || m == 27;
            return (axisymmetric ? 0.65f : 0.42f) / (1.0f + 0.35f * fm);
        }
        default: return 1.0f / std::sqrt (fm + 1.0f);
    }
}

float ModalBank::decayFactorFor (int spacing, int m, float ratio, float bright) noexcept
{
    const auto fm = (float) m;

    switch (spacing)
    {
        case kBell: return std::pow (ratio, -1.2f) * std::pow (bright / 0.8f, fm);
        case kMarimba: return std::pow (ratio, -0.9f) * std::pow (bright / 0.8f, fm);
        case kBeam: return std::pow (ratio, -1.2f) * std::pow (bright / 0.8f, fm);
        case kMembrane: return std::pow (ratio, -0.7f) * std::pow (bright / 0.8f, fm);
        default: return std::pow (bright, fm);
    }
}

void ModalBank::computeCoefficients (Mode& mode) noexcept
{
    const float fs = mode.sampleRate;

    if (mode.freq > 0.0f && mode.freq < 0.45f * fs && mode.decay > 0.0f)
    {
        const float w = juce::MathConstants<float>::twoPi * mode.freq / fs;
        const float r = std::exp (-6.907755f / (mode.decay * fs)); // 60 dB over the decay time
        mode.a1 = -2.0f * r * std::cos (w);
        mode.a2 = r * r;
        mode.b0 = (1.0f - r * r) * 0.5f;
        mode.b1 = 0.0f;
        mode.b2 = -mode.b0;
    }
    else
    {
        // Silenced rather than aliased.
        mode.a1 = mode.a2 = mode.b0 = mode.b1 = mode.b2 = 0.0f;
    }
}

void ModalBank::prepare (double newSampleRate) noexcept
{
    const auto fs = (float) newSampleRate;
    sampleRate = fs;

    for (auto& mode : modes)
    {
        mode.sampleRate = fs;
        mode.gainCoef = 1.0f - std::exp (-1.0f / (0.005f * fs));
        mode.levelRelease = std::exp (-1.0f / (0.1f * fs));
        computeCoefficients (mode);
        mode.gain = mode.level = mode.s1 = mode.s2 = 0.0f;
    }

    useWideLanes = hasWideLanes();
    envCoef = 1.0f - std::exp (-1.0f / (0.03f * fs));
    makeupCoef = 1.0f - std::exp (-1.0f / (0.25f * fs));

    reset();
}

void ModalBank::recomputeModes (int numSamples) noexcept
{
    if (root < targetRoot || root > targetRoot)
    {
        // A 20 ms one-pole glide per block, snapping within 0.1 %.
        const float a = 1.0f - std::exp (-(float) numSamples / (0.02f * sampleRate));
        root += (targetRoot - root) * a;
        if (std::abs (targetRoot - root) < 0.001f * targetRoot)
            root = targetRoot;
        dirty = true;
    }

    if (! dirty)
        return;

    const float limit = 0.45f * sampleRate;
    const int requested = std::clamp (numModes, 0, maxModes);
    const int count = modeCountFor (spacing);
    const int lawModes = std::min (requested, count);

    // Normalise by the law's own amplitudes, before the brightness tilt.
    float sum = 0.0f;
    for (int m = 0; m < lawModes; ++m)
    {
        if (modeRatio (m) * root < limit)
        {
            const float amp = amplitudeFor (spacing, m);
            sum += amp * amp;
        }
    }
    normGain = 1.0f / std::sqrt (std::max (sum, 1.0e-6f));

    const float tiltBase = bright < 0.8f ? 1.0f - 2.0f * (0.8f - bright) : 1.0f;

    for (int m = 0; m < requested; ++m)
    {
        auto& mode = modes[(size_t) m];
        const float ratio = modeRatio (m);
        const float hz = ratio * root;
        mode.freq = std::min (limit, hz);

        if (m >= count || hz >= limit)
        {
            mode.decay = decay;
            mode.amp = 0.0f;
        }
        else
        {
            mode.decay = std::max (decay * decayFactorFor (spacing, m, ratio, bright), 0.005f);
            mode.amp = amplitudeFor (spacing, m) * std::pow (tiltBase, (float) m);
        }

        computeCoefficients (mode);
    }

    // Removed modes keep ringing out on their old frequency while their gain fades.
    for (int m = requested; m < std::min (activeModes, maxModes); ++m)
    {
        auto& mode = modes[(size_t) m];
        mode.decay = decay;
        mode.amp = 0.0f;
        computeCoefficients (mode);
    }

    activeModes = std::clamp (std::max (activeModes, requested), 0, maxModes);
    dirty = false;
}

namespace
{
constexpr int pieceLength = 64;

/** Calls run (settled, bandPass) with std::true_type / std::false_type for the shapes that every
    one of the group's `width` modes allows (see runModeVectors), so each runner is instantiated
    for the four shapes from one place. */
template <typename Run>
void withGroupShape (const ModalBank::Mode* group, std::size_t width, Run&& run) noexcept
{
    bool settled = true, bandPass = true;
    for (std::size_t j = 0; j < width; ++j)
    {
        const auto& m = group[j];
        settled = settled && juce::exactlyEqual (m.gain + (m.amp - m.gain) * m.gainCoef, m.gain);
        bandPass = bandPass && juce::exactlyEqual (m.b1, 0.0f) && juce::exactlyEqual (m.b2, -m.b0);
    }

    if (settled && bandPass)
        run (std::true_type {}, std::true_type {});
    else if (bandPass)
        run (std::false_type {}, std::true_type {});
    else if (settled)
        run (std::true_type {}, std::false_type {});
    else
        run (std::false_type {}, std::false_type {});
}

/** The modes' fields side by side, one row per field, so that a group's lanes load at once:
    gain, level, s1, s2 (the running state), then amp, gainCoef, levelRelease, a1, a2, b0, b1, b2. */
template <std::size_t width>
inline void gatherFields (const ModalBank::Mode* group, float (&fields)[12][width]) noexcept
{
    for (std::size_t j = 0; j < width; ++j)
    {
        const auto& mode = group[j];
        // clang-format off
        const float values[12] { mode.gain, mode.level, mode.s1, mode.s2, mode.amp, mode.gainCoef,
                                 mode.levelRelease, mode.a1, mode.a2, mode.b0, mode.b1, mode.b2 };
        // clang-format on
        for (std::size_t f = 0; f < 12; ++f)
            fields[f][j] = values[f];
    }
}

/** Writes the running state (the first four rows of gatherFields' layout) back to the modes. */
template <std::size_t width>
inline void scatterState (const float (&fields)[12][width], ModalBank::Mode* group) noexcept
{
    for (std::size_t j = 0; j < width; ++j)
    {
        auto& mode = group[j];
        mode.gain = fields[0][j], mode.level = fields[1][j], mode.s1 = fields[2][j], mode.s2 = fields[3][j];
    }
}

#if JUCE_USE_SIMD
using SimdOps = juce::dsp::SIMDNativeOps<float>;
using SimdVec = SimdOps::vSIMDType;

/** Runs 4 * `vectors` consecutive modes over a stretch, four modes to a SIMD register, and adds
    their outputs to `sum` one mode after the other in mode order, as a per-sample loop over the
    modes would. Each lane does exactly the scalar loop's arithmetic, so the results are the same;
    several registers in flight hide the latency of each mode's recursion.

    Two shapes are taken apart from the general one, with results identical to it:
    - `settledGain`: every mode's gain has reached the point where a smoothing step no longer
      moves it (gain + (amp - gain) * coef == gain), so it stays put for the whole stretch;
    - `bandPass`: every mode has b1 = 0 and b2 = -b0, the band-pass the coefficients are built
      as; then b1 * e - a1 * y + s2 is s2 - a1 * y, and b2 * e - a2 * y is -(b0 * e + a2 * y),
      both exactly (up to the sign of a zero), with b0 * e the product y already took. */
template <std::size_t vectors, bool settledGain, bool bandPass>
void runModeVectors (ModalBank::Mode* group, const float* excitation, float* sum, int n) noexcept
{
    using Ops = SimdOps;
    using Vec = SimdVec;
    static_assert (sizeof (Vec) == 4 * sizeof (float), "four modes to a register");
    constexpr std::size_t width = 4 * vectors;

    alignas (16) float fields[12][width];
    gatherFields (group, fields);

    Vec v[12][vectors];
    for (std::size_t f = 0; f < 12; ++f)
        for (std::size_t r = 0; r < vectors; ++r)
            v[f][r] = Ops::load (&fields[f][4 * r]);

    // clang-format off
    auto* gain = v[0]; auto* level = v[1]; auto* s1 = v[2]; auto* s2 = v[3];
    const auto* amp = v[4]; const auto* gainCoef = v[5]; const auto* release = v[6];
    const auto* a1 = v[7]; const auto* a2 = v[8]; const auto* b0 = v[9]; const auto* b1 = v[10]; const auto* b2 = v[11];
    // clang-format on

    alignas (16) const juce::uint32 magnitudeBits[4] { 0x7fffffffu, 0x7fffffffu, 0x7fffffffu, 0x7fffffffu };
    const Vec magnitudeMask = Ops::load (reinterpret_cast<const float*> (magnitudeBits));
    alignas (16) const juce::uint32 signBits[4] { 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u };
    const Vec signMask = Ops::load (reinterpret_cast<const float*> (signBits));

    alignas (16) float outputs[(std::size_t) pieceLength][width];

    for (int i = 0; i < n; ++i)
    {
        const Vec e = Ops::expand (excitation[i]);
        for (std::size_t r = 0; r < vectors; ++r)
        {
            if constexpr (! settledGain)
                gain[r] = Ops::add (gain[r], Ops::mul (Ops::sub (amp[r], gain[r]), gainCoef[r]));

            Vec y;
            if constexpr (bandPass)
            {
                const Vec b0e = Ops::mul (b0[r], e);
                y = Ops::add (b0e, s1[r]);
                s1[r] = Ops::sub (s2[r], Ops::mul (a1[r], y));
                s2[r] = Ops::bit_xor (Ops::add (b0e, Ops::mul (a2[r], y)), signMask);
            }
            else
            {
                y = Ops::add (Ops::mul (b0[r], e), s1[r]);
                s1[r] = Ops::add (Ops::sub (Ops::mul (b1[r], e), Ops::mul (a1[r], y)), s2[r]);
                s2[r] = Ops::sub (Ops::mul (b2[r], e), Ops::mul (a2[r], y));
            }

            const Vec o = Ops::mul (gain[r], y);
            Ops::store (o, &outputs[i][4 * r]);

            // level = |o| > level ? |o| : level * release
            const Vec ao = Ops::bit_and (o, magnitudeMask);
            const Vec rising = Ops::greaterThan (ao, level[r]);
            level[r] =
                Ops::bit_or (Ops::bit_and (rising, ao), Ops::bit_notand (rising, Ops::mul (level[r], release[r])));
        }
    }

    for (int i = 0; i < n; ++i)
    {
        float acc = sum[i];
        for (std::size_t j = 0; j < width; ++j)
            acc += outputs[i][j]; // mode order, as one at a time
        sum[i] = acc;
    }

    for (std::size_t f = 0; f < 4; ++f)
        for (std::size_t r = 0; r < vectors; ++r)
            Ops::store (v[f][r], &fields[f][4 * r]);

    scatterState (fields, group);
}

/** Picks the shape of runModeVectors that the group's modes allow. */
template <std::size_t vectors>
void runModeGroup (ModalBank::Mode* group, const float* excitation, float* sum, int n) noexcept
{
    withGroupShape (group, 4 * vectors,
                    [&] (auto settled, auto bandPass) {
                        runModeVectors<vectors, decltype (settled)::value, decltype (bandPass)::value> (
                            group, excitation, sum, n);
                    });
}
#endif

#if MODAL_BANK_WIDE_LANES
/** runModeVectors with eight modes to a register, for processors that have the wider registers
    (ModalBank::prepare asks): the same operations lane by lane (no fused multiply-add), the
    outputs added in mode order, so the same samples and the same mode states. */
template <std::size_t vectors, bool settledGain, bool bandPass>
__attribute__ ((target ("avx"))) void runModeVectorsWide (ModalBank::Mode* group, const float* excitation, float* sum,
                                                          int n) noexcept
{
    constexpr std::size_t width = 8 * vectors;

    alignas (32) float fields[12][width];
    gatherFields (group, fields);

    // Each field in an array of its own, none reached through a pointer: the stores of the
    // outputs below may alias any vector in memory, and the running state would be written
    // back at every sample were it addressed that way.
    __m256 gain[vectors], level[vectors], s1[vectors], s2[vectors], amp[vectors], gainCoef[vectors], release[vectors],
        a1[vectors], a2[vectors], b0[vectors], b1[vectors], b2[vectors];
    for (std::size_t r = 0; r < vectors; ++r)
    {
        // clang-format off
        gain[r] = _mm256_load_ps (&fields[0][8 * r]); level[r] = _mm256_load_ps (&fields[1][8 * r]);
        s1[r] = _mm256_load_ps (&fields[2][8 * r]); s2[r] = _mm256_load_ps (&fields[3][8 * r]);
        amp[r] = _mm256_load_ps (&fields[4][8 * r]); gainCoef[r] = _mm256_load_ps (&fields[5][8 * r]);
        release[r] = _mm256_load_ps (&fields[6][8 * r]); a1[r] = _mm256_load_ps (&fields[7][8 * r]);
        a2[r] = _mm256_load_ps (&fields[8][8 * r]); b0[r] = _mm256_load_ps (&fields[9][8 * r]);
        b1[r] = _mm256_load_ps (&fields[10][8 * r]); b2[r] = _mm256_load_ps (&fields[11][8 * r]);
        // clang-format on
    }

    const __m256 magnitudeMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const __m256 signMask = _mm256_set1_ps (-0.0f);

    alignas (32) float outputs[(std::size_t) pieceLength][width];

    for (int i = 0; i < n; ++i)
    {
        const __m256 e = _mm256_broadcast_ss (excitation + i);
        for (std::size_t r = 0; r < vectors; ++r)
        {
            if constexpr (! settledGain)
                gain[r] = _mm256_add_ps (gain[r], _mm256_mul_ps (_mm256_sub_ps (amp[r], gain[r]), gainCoef[r]));

            __m256 y;
            if constexpr (bandPass)
            {
                const __m256 b0e = _mm256_mul_ps (b0[r], e);
                y = _mm256_add_ps (b0e, s1[r]);
                s1[r] = _mm256_sub_ps (s2[r], _mm256_mul_ps (a1[r], y));
                s2[r] = _mm256_xor_ps (_mm256_add_ps (b0e, _mm256_mul_ps (a2[r], y)), signMask);
            }
            else
            {
                y = _mm256_add_ps (_mm256_mul_ps (b0[r], e), s1[r]);
                s1[r] = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (b1[r], e), _mm256_mul_ps (a1[r], y)), s2[r]);
                s2[r] = _mm256_sub_ps (_mm256_mul_ps (b2[r], e), _mm256_mul_ps (a2[r], y));
            }

            const __m256 o = _mm256_mul_ps (gain[r], y);
            _mm256_store_ps (&outputs[i][8 * r], o);

            // level = |o| > level ? |o| : level * release
            const __m256 ao = _mm256_and_ps (o, magnitudeMask);
            const __m256 rising = _mm256_cmp_ps (ao, level[r], _CMP_GT_OQ);
            level[r] = _mm256_or_ps (_mm256_and_ps (rising, ao),
                                     _mm256_andnot_ps (rising, _mm256_mul_ps (level[r], release[r])));
        }
    }

    // Four samples at a time: each block of four samples by four modes is turned so that a
    // register holds one mode's four samples, and the modes are added in their order.
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 acc = _mm_loadu_ps (sum + i);
        for (std::size_t j = 0; j < width; j += 4)
        {
            __m128 m0 = _mm_load_ps (&outputs[i][j]), m1 = _mm_load_ps (&outputs[i + 1][j]);
            __m128 m2 = _mm_load_ps (&outputs[i + 2][j]), m3 = _mm_load_ps (&outputs[i + 3][j]);
            _MM_TRANSPOSE4_PS (m0, m1, m2, m3);
            acc = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_add_ps (acc, m0), m1), m2), m3);
        }
        _mm_storeu_ps (sum + i, acc);
    }

    for (; i < n; ++i)
    {
        float acc = sum[i];
        for (std::size_t j = 0; j < width; ++j)
            acc += outputs[i][j]; // mode order, as one at a time
        sum[i] = acc;
    }

    for (std::size_t r = 0; r < vectors; ++r)
    {
        _mm256_store_ps (&fields[0][8 * r], gain[r]);
        _mm256_store_ps (&fields[1][8 * r], level[r]);
        _mm256_store_ps (&fields[2][8 * r], s1[r]);
        _mm256_store_ps (&fields[3][8 * r], s2[r]);
    }

    scatterState (fields, group);
}

/** Picks the shape of runModeVectorsWide that the group's modes allow. */
template <std::size_t vectors>
void runModeGroupWide (ModalBank::Mode* group, const float* excitation, float* sum, int n) noexcept
{
    withGroupShape (group, 8 * vectors,
                    [&] (auto settled, auto bandPass) {
                        runModeVectorsWide<vectors, decltype (settled)::value, decltype (bandPass)::value> (
                            group, excitation, sum, n);
                    });
}
#endif
} // namespace

bool ModalBank::hasWideLanes() noexcept
{
#if MODAL_BANK_WIDE_LANES
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
#else
    return false;
#endif
}

void ModalBank::process (float* buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    recomputeModes (numSamples);

    const int active = std::clamp (activeModes, 0, maxModes);

    // The modes run over short stretches of the chunk so their state stays in registers; the sum
    // per sample is accumulated in mode order, as a per-sample loop over the modes would.
    float excitation[pieceLength];
    float sum[pieceLength];

    for (int start = 0; start < numSamples; start += pieceLength)
    {
        const int n = std::min (pieceLength, numSamples - start);
        float* io = buffer + start;

        for (int i = 0; i < n; ++i)
        {
            // A non-finite sample would poison every mode until the next reset: take it as silence.
            const float x = std::isfinite (io[i]) ? io[i] : 0.0f;
            float d = DcBlocker::step (x, dcIn, dcOut, 0.995f);
            if (! std::isfinite (d)) // only reachable from inputs near the float range's end
                d = dcOut = 0.0f;
            excitation[i] = drive * d;
            sum[i] = 0.0f;
        }

        // Apart from the blocker's recursion, so that the compiler can take four at a time.
        for (int i = 0; i < n; ++i)
            excitation[i] = std::tanh (excitation[i]) * driveNorm;

        int k = 0;
#if MODAL_BANK_WIDE_LANES
        if (useWideLanes)
        {
            for (; k + 16 <= active; k += 16)
                runModeGroupWide<2> (modes.data() + k, excitation, sum, n);
            for (; k + 8 <= active; k += 8)
                runModeGroupWide<1> (modes.data() + k, excitation, sum, n);
        }
#endif
#if JUCE_USE_SIMD
        for (; k + 8 <= active; k += 8)
            runModeGroup<2> (modes.data() + k, excitation, sum, n);
        for (; k + 4 <= active; k += 4)
            runModeGroup<1> (modes.data() + k, excitation, sum, n);
#endif

        for (; k < active; ++k)
        {
            auto& mode = modes[(size_t) k];
            float gain = mode.gain, level = mode.level, s1 = mode.s1, s2 = mode.s2;
            const float amp = mode.amp, gainCoef = mode.gainCoef, release = mode.levelRelease;
            const float a1 = mode.a1, a2 = mode.a2, b0 = mode.b0, b1 = mode.b1, b2 = mode.b2;

            for (int i = 0; i < n; ++i)
            {
                const float e = excitation[i];
                gain += (amp - gain) * gainCoef;
                const float y = b0 * e + s1;
                s1 = b1 * e - a1 * y + s2;
                s2 = b2 * e - a2 * y;
                const float o = gain * y;
                const float ao = std::abs (o);
                level = ao > level ? ao : level * release;
                sum[i] += o;
            }

            mode.gain = gain;
            mode.level = level;
            mode.s1 = s1;
            mode.s2 = s2;
        }

        for (int i = 0; i < n; ++i)
        {
            const float s = sum[i] * normGain;
            inEnv += (std::abs (excitation[i]) - inEnv) * envCoef;
            outEnv += (std::abs (s) - outEnv) * envCoef;

            float g = 1.0f;
            if (outEnv > 1.0e-6f && inEnv > 1.0e-4f)
                g = std::clamp (0.7f * inEnv / outEnv, 1.0f, 12.0f);
            makeupGain += (g - makeupGain) * makeupCoef;

            io[i] = s * makeupGain;
        }
    }

    while (activeModes > numModes && activeModes > 0)
    {
        const auto& last = modes[(size_t) std::min (activeModes, maxModes) - 1];
        if (last.amp > 0.0f || last.gain >= 1.0e-5f)
            break;
        --activeModes;
    }
}
