// The frequency shifter and ring modulator of generation block 0.
#include <gtest/gtest.h>

#include "processor/dsp/FastMath.h"
#include "processor/dsp/RingShiftUnit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr double kRates[] { 44100.0, 48000.0, 96000.0 };
constexpr double twoPi = 6.283185307179586;

// Amplitude of the component at hz over n samples from start (a whole number of cycles
// of every probed frequency, so neighbours do not leak).
double amplitudeAt (const std::vector<float>& x, size_t start, size_t n, double hz, double fs)
{
    double re = 0.0, im = 0.0;

    for (size_t i = 0; i < n; ++i)
    {
        const double w = twoPi * hz * (double) i / fs;
        re += x[start + i] * std::cos (w);
        im -= x[start + i] * std::sin (w);
    }

    return 2.0 * std::sqrt (re * re + im * im) / (double) n;
}

std::vector<float> sine (double hz, double fs, int n)
{
    std::vector<float> v ((size_t) n);

    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) std::sin (twoPi * hz * i / fs);

    return v;
}

/** Prepares the unit at 48 kHz and runs it a little, so its oscillators and histories are
    away from zero. */
void prepareAwayFromZero (RingShiftUnit& u)
{
    u.prepare (48000.0);
    u.shiftHz = 37.0f;
    u.ringMix = 0.5f;
    std::vector<float> warmL (300, 0.25f), warmR (300, -0.25f);
    u.process (warmL.data(), warmR.data(), 300);
}
} // namespace

TEST (RingShiftUnit, BelowThresholdsBuffersAndPhasesAreUntouched)
{
    struct Case
    {
        float shiftHz, ringMix;
    };

    const Case cases[] { { 0.0f, 0.0f }, { 0.5f, 0.0f }, { -0.5f, 0.0f }, { 0.5f, 0.0001f }, { 0.0f, 0.0001f } };

    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "shift " << c.shiftHz << " mix " << c.ringMix);

        RingShiftUnit u;
        prepareAwayFromZero (u);
        const double shiftPhase = u.shiftPhase, ringPhase = u.ringPhase;
        const float delayL = u.left.inPhaseDelay;

        u.shiftHz = c.shiftHz;
        u.ringMix = c.ringMix;

        std::vector<float> l (512), r (512);
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = noise (rng);
            r[i] = noise (rng);
        }

        const auto l0 = l, r0 = r;
        u.process (l.data(), r.data(), (int) l.size());

        EXPECT_EQ (std::memcmp (l.data(), l0.data(), l.size() * sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (r.data(), r0.data(), r.size() * sizeof (float)), 0);
        EXPECT_EQ (u.shiftPhase, shiftPhase);
        EXPECT_EQ (u.ringPhase, ringPhase);
        EXPECT_EQ (u.left.inPhaseDelay, delayL);
    }
}

TEST (RingShiftUnit, ShiftMovesASineByTheShiftWithTheImageFarBelow)
{
    for (const double fs : kRates)
    {
        for (const float shift : { 100.0f, -100.0f })
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, shift " << shift);

            RingShiftUnit u;
            u.prepare (fs);
            u.shiftHz = shift;

            const int n = (int) fs;
            auto l = sine (1000.0, fs, n);
            auto r = sine (1000.0, fs, n);
            u.process (l.data(), r.data(), n);

            // The last half second: whole cycles of 900, 1000 and 1100 Hz.
            const auto window = (size_t) (fs / 2.0);
            const auto start = (size_t) n - window;

            for (const auto* out : { &l, &r })
            {
                EXPECT_NEAR (amplitudeAt (*out, start, window, 1000.0 + shift, fs), 1.0, 0.01);
                EXPECT_LT (amplitudeAt (*out, start, window, 1000.0 - shift, fs), 0.01); // image 40 dB down
                EXPECT_LT (amplitudeAt (*out, start, window, 1000.0, fs), 1.0e-4);       // no dry part left
            }
        }
    }
}

TEST (RingShiftUnit, RingAloneOnAConstantGivesTheCarrier)
{
    for (const double fs : kRates)
    {
        for (const bool pure : { true, false })
        {
            const float mix = pure ? 1.0f : 0.5f;
            SCOPED_TRACE (testing::Message() << fs << " Hz, mix " << mix);

            RingShiftUnit u;
            u.prepare (fs);
            u.ringFreq = 440.0f;
            u.ringMix = mix;

            const int n = (int) fs;
            std::vector<float> l ((size_t) n, 1.0f), r ((size_t) n, 1.0f);
            u.process (l.data(), r.data(), n);

            for (int i = 0; i < n; i += 97)
            {
                const double carrier = std::sin (twoPi * 440.0 * i / fs);
                ASSERT_NEAR (l[(size_t) i], 1.0 - mix + mix * carrier, 1.0e-5) << "frame " << i;
                ASSERT_EQ (l[(size_t) i], r[(size_t) i]);
            }

            // Pure ring modulation has no carrier offset: the mean over whole cycles is 0.
            if (pure)
            {
                double sum = 0.0;
                const auto cycles = (size_t) (fs / 10.0); // 44 cycles of 440 Hz
                for (size_t i = 0; i < cycles; ++i)
                    sum += l[i];
                EXPECT_NEAR (sum / (double) cycles, 0.0, 1.0e-4);
            }
        }
    }
}

// A single subtraction per frame cannot keep up with a step longer than a turn: the phase
// ran away (losing the sine's precision) for shifts or ring frequencies beyond the rate.
TEST (RingShiftUnit, PhasesStayWithinATurnForAnyFrequency)
{
    const double fs = 48000.0;
    const float frequencies[] { -100.0f, -1500.0f, 3.0f * 48000.0f, -3.0f * 48000.0f, 1.0e7f };

    for (const float hz : frequencies)
    {
        SCOPED_TRACE (hz);

        RingShiftUnit u;
        u.prepare (fs);
        u.shiftHz = hz;
        u.ringFreq = hz;
        u.ringMix = 0.3f;

        std::vector<float> l (1000, 0.5f), r (1000, -0.5f);

        for (int chunk = 0; chunk < 20; ++chunk)
        {
            u.process (l.data(), r.data(), (int) l.size());
            ASSERT_LE (std::abs (u.shiftPhase), twoPi);
            ASSERT_LE (std::abs (u.ringPhase), twoPi);
        }

        // Still on the right oscillator: the phase equals the wrapped total step.
        const double total = std::fmod (20000.0 * (double) hz * twoPi / fs, twoPi);
        EXPECT_NEAR (std::sin (u.shiftPhase), std::sin (total), 1.0e-3);
        EXPECT_NEAR (std::cos (u.ringPhase), std::cos (total), 1.0e-3);
    }
}

TEST (RingShiftUnit, ResetRestoresCoefficientsAndKeepsRateAndSettings)
{
    RingShiftUnit u;
    u.prepare (96000.0);
    u.shiftHz = 120.0f;
    u.ringFreq = 300.0f;
    u.ringMix = 0.7f;

    std::vector<float> l (700, 0.3f), r (700, 0.2f);
    u.process (l.data(), r.data(), 700);
    u.left.inPhase[2].coef = 0.1f; // as if a stray write had hit the stage
    u.right.quadrature[0].coef = 5.0f;

    u.reset();

    for (const auto* ch : { &u.left, &u.right })
    {
        for (size_t i = 0; i < 4; ++i)
        {
            for (const auto* s : { &ch->inPhase[i], &ch->quadrature[i] })
            {
                EXPECT_EQ (s->x1, 0.0f);
                EXPECT_EQ (s->x2, 0.0f);
                EXPECT_EQ (s->y1, 0.0f);
                EXPECT_EQ (s->y2, 0.0f);
            }

            EXPECT_EQ (ch->inPhase[i].coef, RingShiftUnit::kInPhaseCoefs[i]);
            EXPECT_EQ (ch->quadrature[i].coef, RingShiftUnit::kQuadratureCoefs[i]);
        }

        EXPECT_EQ (ch->inPhaseDelay, 0.0f);
    }

    EXPECT_EQ (u.shiftPhase, 0.0);
    EXPECT_EQ (u.ringPhase, 0.0);
    EXPECT_EQ (u.sampleRate, 96000.0);
    EXPECT_EQ (u.shiftHz, 120.0f);
    EXPECT_EQ (u.ringFreq, 300.0f);
    EXPECT_EQ (u.ringMix, 0.7f);
}

TEST (RingShiftUnit, NonFiniteInputSilencesTheChunkAndRestartsClean)
{
    struct Case
    {
        float shiftHz, ringMix;
    };

    // Shifting, ring only, and idle (the input passes untouched, a NaN must not).
    const Case cases[] { { 100.0f, 0.0f }, { 0.0f, 0.5f }, { 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "shift " << c.shiftHz << " mix " << c.ringMix);

        RingShiftUnit u;
        prepareAwayFromZero (u); // so the reset shows

        u.shiftHz = c.shiftHz;
        u.ringMix = c.ringMix;

        auto l = sine (1000.0, 48000.0, 256);
        auto r = l;
        l[100] = std::numeric_limits<float>::quiet_NaN();
        u.process (l.data(), r.data(), 256);

        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ (l[i], 0.0f);
            ASSERT_EQ (r[i], 0.0f);
        }

        EXPECT_EQ (u.left.inPhase[0].x1, 0.0f);
        EXPECT_EQ (u.shiftPhase, 0.0);
        EXPECT_EQ (u.ringPhase, 0.0);

        // The histories hold no NaN: the next chunk is sound again.
        l = sine (1000.0, 48000.0, 256);
        r = l;
        u.process (l.data(), r.data(), 256);

        for (size_t i = 0; i < l.size(); ++i)
            ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i]));

        EXPECT_GT (std::abs (l[200]) + std::abs (l[201]), 0.0f);
    }
}

// The shifter runs its four allpass chains side by side; each chain must still see exactly
// the arithmetic of one chain on its own, its state carried from block to block, so the output
// is the one of the shifter written frame by frame (chains in turn, left then right).
TEST (RingShiftUnit, ShiftMatchesTheFrameByFrameChains)
{
    struct Stage
    {
        float coef, x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };
    struct Chain
    {
        std::vector<Stage> stages;
        float run (float x)
        {
            for (auto& s : stages)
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
    };

    struct Case
    {
        float shiftHz, ringMix;
        int blockSize;
    };
    const Case cases[] { { 37.0f, 0.0f, 512 }, { -250.0f, 0.6f, 37 }, { 3000.0f, 1.0f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.shiftHz << " Hz, ring " << c.ringMix << ", blocks of " << c.blockSize);
        RingShiftUnit unit;
        unit.prepare (48000.0);
        unit.shiftHz = c.shiftHz;
        unit.ringMix = c.ringMix;
        unit.ringFreq = 310.0f;

        const int frames = 6000;
        std::mt19937 rng (11);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> l ((size_t) frames), r ((size_t) frames);
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = noise (rng);
            r[i] = 0.5f * std::sin (0.01f * (float) i);
        }

        // The reference: the four chains one after another, frame by frame, with the unit's sines.
        auto makeChain = [] (const std::array<float, 4>& coefs)
        {
            Chain chain;
            for (const float k : coefs)
                chain.stages.push_back ({ k });
            return chain;
        };
        Chain chains[2][2] { { makeChain (RingShiftUnit::kInPhaseCoefs), makeChain (RingShiftUnit::kQuadratureCoefs) },
                             { makeChain (RingShiftUnit::kInPhaseCoefs),
                               makeChain (RingShiftUnit::kQuadratureCoefs) } };
        float delay[2] {};
        std::vector<float> expectedL ((size_t) frames), expectedR ((size_t) frames);
        double shiftPhase = 0.0, ringPhase = 0.0;
        const double shiftStep = (double) c.shiftHz * twoPi / 48000.0;
        const double ringStep = 310.0 * twoPi / 48000.0;
        for (size_t i = 0; i < l.size(); ++i)
        {
            const auto ringSine = (float) FastMath::sin (ringPhase);
            const auto s = (float) FastMath::sin (shiftPhase), co = (float) FastMath::cos (shiftPhase);
            const float in[2] { l[i], r[i] };
            float out[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const float inPhase = chains[ch][0].run (in[ch]);
                const float quadrature = chains[ch][1].run (in[ch]);
                const float v = quadrature * s + delay[ch] * co;
                delay[ch] = inPhase;
                out[ch] = v + (v * ringSine - v) * c.ringMix;
            }
            expectedL[i] = out[0];
            expectedR[i] = out[1];
            shiftPhase += shiftStep;
            ringPhase += ringStep;
            if (std::abs (shiftPhase) > twoPi)
                shiftPhase = std::fmod (shiftPhase, twoPi);
            if (std::abs (ringPhase) > twoPi)
                ringPhase = std::fmod (ringPhase, twoPi);
        }

        for (int start = 0; start < frames; start += c.blockSize)
        {
            const int n = std::min (c.blockSize, frames - start);
            unit.process (l.data() + start, r.data() + start, n);
        }

        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ (l[i], expectedL[i]) << i;
            ASSERT_EQ (r[i], expectedR[i]) << i;
        }
    }
}
