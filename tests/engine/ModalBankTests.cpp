// The modal bank: spacing laws, amplitudes, mode coefficients, the frequency limit and the make-up gain.
#include <gtest/gtest.h>

#include "processor/dsp/ModalBank.h"
#include "tests/ResonatorTestHelpers.h"

#include <memory>

using namespace resonator_test;

namespace
{
// Values the tests store in bank->spacing and pass to the static table functions; the amplitude
// test also loops over them as plain integers 0 to 7.
enum Spacing
{
    Harmonic,
    Inharmonic,
    Random,
    Scale,
    Bell,
    Marimba,
    Beam,
    Membrane
};

// The fields are set before prepare so that prepare sees the requested spacing, mode count and
// root.
std::unique_ptr<ModalBank> makeBank (double fs, int spacing, int numModes, float root, float decay = 0.5f,
                                     float bright = 0.8f)
{
    auto bank = std::make_unique<ModalBank>();
    bank->spacing = spacing;
    bank->numModes = numModes;
    bank->targetRoot = root;
    bank->decay = decay;
    bank->bright = bright;
    bank->prepare (fs);
    return bank;
}

/** Lets the bank recompute its modes for the current settings. */
void recompute (ModalBank& bank)
{
    // A four-sample process call on silence, so the bank recomputes its modes for the current
    // settings without exciting them.
    float silence[4] {};
    bank.process (silence, 4);
}
} // namespace

//==============================================================================
TEST (ModalBankRatios, EveryLawGivesItsTable)
{
    const double halfPi = 1.5707964;
    const auto beam = [halfPi] (int m)
    {
        // Beam ratio from ((2(m + 1) - 1) * pi/2)^2 / 3.516; at m = 4, (9 pi/2)^2 is about 199.9,
        // giving about 56.8.
        const double x = (2.0 * (m + 1) - 1.0) * halfPi;
        return x * x / 3.516;
    };
    // Ratio of s equal-tempered semitones.
    const auto semis = [] (double s) { return std::exp2 (s / 12.0); };

    struct Case
    {
        int spacing;
        int m;
        double ratio;
    };
    // The Inharmonic cases follow ((2m + 3) / 3)^2: 25/9 at m = 1 and 121/9 at m = 4. The Bell,
    // Marimba and Membrane cases past their tables repeat the last entry.
    const Case cases[] = {
        { Harmonic, 0, 1.0 },
        { Harmonic, 5, 6.0 },
        { Harmonic, 31, 32.0 },
        { Inharmonic, 0, 1.0 },
        { Inharmonic, 1, 25.0 / 9.0 },
        { Inharmonic, 4, 121.0 / 9.0 },
        // The Random law's table comes from juce::Random seeded with 6221086: a fixed fixture.
        { Random, 0, 1.0 },
        { Random, 1, 2.73368716 },
        { Random, 2, 5.9455471 },
        { Random, 3, 6.30972862 },
        { Random, 4, 9.3692503 },
        { Random, 5, 15.3046818 },
        { Random, 31, 143.452515 },
        // 3.5 m semitones, ties to the even neighbour: 3.5 -> 4, 10.5 -> 10, 17.5 -> 18, 24.5 -> 24, 38.5 -> 38.
        { Scale, 0, 1.0 },
        { Scale, 1, semis (4) },
        { Scale, 2, semis (7) },
        { Scale, 3, semis (10) },
        { Scale, 4, semis (14) },
        { Scale, 5, semis (18) },
        { Scale, 6, semis (21) },
        { Scale, 7, semis (24) },
        { Scale, 9, semis (32) },
        { Scale, 11, semis (38) },
        { Bell, 0, 1.0 },
        { Bell, 2, 2.45 },
        { Bell, 8, 10.24 },
        { Bell, 11, 18.0 },
        { Bell, 15, 18.0 },
        { Marimba, 1, 3.0 },
        { Marimba, 3, 9.5 },
        { Marimba, 11, 68.3 },
        { Marimba, 20, 68.3 },
        { Beam, 0, 1.0 },
        { Beam, 1, 6.267 },
        { Beam, 3, 34.387 },
        { Beam, 4, beam (4) },
        { Beam, 31, beam (31) },
        { Membrane, 0, 1.0 },
        { Membrane, 1, 3.8317 / 2.4048 },
        { Membrane, 3, 5.5201 / 2.4048 },
        { Membrane, 27, 14.9309 / 2.4048 },
        { Membrane, 31, 14.9309 / 2.4048 },
    };

    auto bank = std::make_unique<ModalBank>();
    for (const auto& c : cases)
    {
        bank->spacing = c.spacing;
        // A relative tolerance of 2e-6 of each ratio, so tight and wide ratios are judged alike.
        EXPECT_NEAR (bank->modeRatio (c.m), c.ratio, c.ratio * 2.0e-6) << "spacing " << c.spacing << " mode " << c.m;
    }
}

TEST (ModalBankRatios, RandomLawKeepsModesApart)
{
    auto bank = std::make_unique<ModalBank>();
    bank->spacing = Random;
    // Each ratio must be at least 6% above the one before it, for every mode up to maxModes.
    for (int m = 1; m < ModalBank::maxModes; ++m)
        EXPECT_GE (bank->modeRatio (m), 1.06f * bank->modeRatio (m - 1)) << m;
}

//==============================================================================
TEST (ModalBankAmplitudes, ModesBeyondALawsTablesAreSilent)
{
    // Bell and Marimba provide 12 modes, Membrane 28: asking for more must never read past their tables.
    for (int spacing = 0; spacing < 8; ++spacing)
    {
        // The mode count for each law; amplitudes inside it must be positive and finite, and those
        // past it exactly zero.
        const int count = ModalBank::modeCountFor (spacing);
        for (int m = 0; m < 40; ++m)
        {
            const float a = ModalBank::amplitudeFor (spacing, m);
            EXPECT_TRUE (std::isfinite (a));
            if (m >= count)
                EXPECT_EQ (a, 0.0f) << "spacing " << spacing << " mode " << m;
            else
                EXPECT_GT (a, 0.0f) << "spacing " << spacing << " mode " << m;
        }

        // A full 32-mode bank at a 50 Hz root, so modes past each law's count get zero amplitude,
        // and the processed noise must stay finite.
        auto bank = makeBank (48000.0, spacing, 32, 50.0f);
        auto input = noise (2048);
        bank->process (input.data(), (int) input.size());
        for (int m = count; m < 32; ++m)
            EXPECT_EQ (bank->modes[(size_t) m].amp, 0.0f) << "spacing " << spacing << " mode " << m;
        for (auto x : input)
            ASSERT_TRUE (std::isfinite (x));
    }
}

TEST (ModalBankAmplitudes, BellNormalisesOverItsTwelveModesOnly)
{
    auto bank = makeBank (48000.0, Bell, 16, 100.0f, 0.7f);
    recompute (*bank);

    double sum = 0.0;
    // The make-up norm is 1 / sqrt of the sum of squared amplitudes over the twelve table entries;
    // modes 12 to 15 add nothing.
    for (auto a : ModalBank::kBellAmps)
        sum += (double) a * a;
    EXPECT_NEAR (bank->normGain, 1.0 / std::sqrt (sum), 1.0e-5);

    for (int m = 0; m < 16; ++m)
    {
        const auto& mode = bank->modes[(size_t) m];
        if (m < 12)
        {
            EXPECT_FLOAT_EQ (mode.amp, ModalBank::kBellAmps[(size_t) m]);
            // ratio^-1.2 at bright 0.8 (no brightness tilt).
            EXPECT_NEAR (mode.decay, 0.7 * std::pow ((double) ModalBank::kBellRatios[(size_t) m], -1.2), 1.0e-5) << m;
        }
        else
        {
            EXPECT_EQ (mode.amp, 0.0f) << m;
            // Modes past the table keep the base decay of 0.7.
            EXPECT_FLOAT_EQ (mode.decay, 0.7f) << m;
        }
    }
}

TEST (ModalBankAmplitudes, DullBrightnessTiltsAmplitudeAndDecay)
{
    // bright 0.55: amplitudes fall by 0.5 per mode and decays by 0.55 per mode.
    auto bank = makeBank (48000.0, Harmonic, 6, 100.0f, 2.0f, 0.55f);
    recompute (*bank);
    for (int m = 0; m < 6; ++m)
    {
        // For example m = 2 gives 0.25 / sqrt(3), about 0.144.
        EXPECT_NEAR (bank->modes[(size_t) m].amp, std::pow (0.5, m) / std::sqrt (m + 1.0), 1.0e-6) << m;
        // The decay is floored at 5 ms; at m = 5, 2 * 0.55^5 is about 0.101, still above it.
        EXPECT_NEAR (bank->modes[(size_t) m].decay, std::max (2.0 * std::pow (0.55, m), 0.005), 1.0e-5) << m;
    }
}

//==============================================================================
TEST (ModalBankModes, TwoPoleCoefficientsRingForTheDecay)
{
    struct Case
    {
        double fs;
        float root;
        float decay;
    };
    const Case cases[] = { { 44100.0, 440.0f, 0.25f }, { 48000.0, 440.0f, 0.5f }, { 96000.0, 1000.0f, 0.3f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fs);
        auto bank = makeBank (c.fs, Harmonic, 2, c.root, c.decay, 0.9f);
        recompute (*bank);

        for (int m = 0; m < 2; ++m)
        {
            const auto& mode = bank->modes[(size_t) m];
            const double decay = c.decay * std::pow (0.9, m);
            // 6.907755 is ln(1000), so the pole radius makes the amplitude fall 1000 times (60 dB)
            // over the decay; for 0.5 s at 48 kHz, r is about 0.99971. Mode 1's decay is scaled by
            // 0.9.
            const double r = std::exp (-6.907755 / (decay * c.fs));
            const double w = 2.0 * M_PI * (m + 1) * c.root / c.fs;
            EXPECT_NEAR (mode.a1, -2.0 * r * std::cos (w), 2.0e-6) << m;
            EXPECT_NEAR (mode.a2, r * r, 2.0e-6) << m;
            // A gain of (1 - r^2) / 2 with b1 = 0 and b2 = -b0 puts zeros at DC and Nyquist, a
            // band-pass shape.
            EXPECT_NEAR (mode.b0, (1.0 - r * r) * 0.5, 2.0e-7) << m;
            EXPECT_EQ (mode.b1, 0.0f);
            EXPECT_EQ (mode.b2, -mode.b0);
        }

        // A single mode's ring falls by 60 dB per decay time: 30 dB over half of it.
        auto one = makeBank (c.fs, Harmonic, 1, c.root, c.decay);
        // Long enough for a 10 ms window starting at 0.1 + decay / 2 seconds.
        const int total = (int) (c.fs * (0.2 + c.decay));
        std::vector<float> ring ((size_t) total);
        for (int i = 0; i < total; ++i)
        {
            float x = i == 0 ? 1.0f : 0.0f;
            one->process (&x, 1);
            ring[(size_t) i] = x / one->makeupGain; // the make-up gain still moves; take it out
        }
        // The largest magnitude over a 10 ms window starting at t seconds, in dB.
        const auto peakFrom = [&] (double t)
        {
            float p = 0.0f;
            const auto start = (size_t) (t * c.fs);
            for (size_t i = start; i < start + (size_t) (0.01 * c.fs); ++i)
                p = std::max (p, std::abs (ring[i]));
            return toDb (p);
        };
        EXPECT_NEAR (peakFrom (0.1) - peakFrom (0.1 + 0.5 * c.decay), 30.0, 0.5);
    }
}

TEST (ModalBankModes, ModesAtOrAboveFortyFivePercentOfTheRateAreSilent)
{
    struct Case
    {
        double fs;
        float root;
        int numModes;
        int firstSilent;
    };
    // The limit is 0.45 fs: 19845 Hz at 44.1 kHz, 21600 Hz at 48 kHz and 43200 Hz at 96 kHz. In
    // the second case the root is 10800 Hz, so mode 1 lands exactly on 21600 Hz and counts as
    // silent.
    const Case cases[] = {
        { 44100.0, 10000.0f, 4, 1 },                // 2 x 10000 is above 19845 Hz
        { 48000.0, 0.5f * 0.45f * 48000.0f, 3, 1 }, // mode 1 sits exactly on the limit
        { 96000.0, 12000.0f, 6, 3 },                // 4 x 12000 = 48000 > 43200; 3 x 12000 sounds
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fs);
        auto bank = makeBank (c.fs, Harmonic, c.numModes, c.root);
        recompute (*bank);

        double sum = 0.0;
        for (int m = 0; m < c.numModes; ++m)
        {
            const auto& mode = bank->modes[(size_t) m];
            const bool silent = m >= c.firstSilent;
            // A silent mode has every coefficient zero, so it cannot ring from leftover state.
            const float coefficients =
                std::abs (mode.a1) + std::abs (mode.a2) + std::abs (mode.b0) + std::abs (mode.b2);
            EXPECT_EQ (mode.amp > 0.0f, ! silent) << m;
            EXPECT_EQ (coefficients > 0.0f, ! silent) << m;
            // Even silent modes store a frequency no higher than the limit.
            EXPECT_LE (mode.freq, 0.45f * (float) c.fs);
            if (! silent)
                sum += 1.0 / (m + 1.0);
        }
        // Harmonic amplitudes squared give 1 / (m + 1), and only sounding modes count; the third
        // case sums 1 + 1/2 + 1/3 = 1.833, giving about 0.739.
        EXPECT_NEAR (bank->normGain, 1.0 / std::sqrt (sum), 1.0e-5);
    }

    // After a rate change a mode left above the new limit is silent at once, before any recompute.
    auto bank = makeBank (96000.0, Harmonic, 2, 15000.0f);
    recompute (*bank);
    ASSERT_NE (bank->modes[1].a2, 0.0f);
    bank->prepare (44100.0);
    EXPECT_EQ (bank->modes[1].a1, 0.0f);
    EXPECT_EQ (bank->modes[1].a2, 0.0f);
    EXPECT_EQ (bank->modes[1].b0, 0.0f);
    EXPECT_NE (bank->modes[0].a2, 0.0f);
}

TEST (ModalBankModes, RemovedModesFadeOutThenLeaveTheBank)
{
    const double fs = 48000.0;
    auto bank = makeBank (fs, Harmonic, 16, 100.0f);
    auto input = noise ((int) (0.2 * fs));
    bank->process (input.data(), (int) input.size());

    bank->numModes = 8;
    // The test sets dirty alongside numModes so that the next process call picks up the change.
    bank->dirty = true;
    std::vector<float> silence ((size_t) (0.02 * fs), 0.0f);
    bank->process (silence.data(), (int) silence.size());
    EXPECT_EQ (bank->activeModes, 16); // still fading after 20 ms
    EXPECT_GT (bank->modes[15].gain, 0.0f);

    silence.assign ((size_t) (0.08 * fs), 0.0f);
    bank->process (silence.data(), (int) silence.size());
    // After 100 ms in all, the eight removed modes have faded and left the active count.
    EXPECT_EQ (bank->activeModes, 8);
}

//==============================================================================
TEST (ModalBankMakeup, KeepsTheOutputNearTheExcitationWithinOneToTwelve)
{
    const double fs = 48000.0;
    struct Case
    {
        const char* name;
        double inputHz;
        float expectedGain;
    };
    // One mode at 1 kHz with a short decay (about 44 Hz wide).
    const Case cases[] = {
        { "far from the mode: lifted to the 12x ceiling", 100.0, 12.0f },
        { "on the mode: louder than the input, never lowered below 1", 1000.0, 1.0f },
        { "near the mode: levelled", 1100.0, -1.0f },
    };

    // An expectedGain of -1 marks the levelled case, which is checked through the output-to-input
    // ratio instead of a fixed gain.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bank = makeBank (fs, Harmonic, 1, 1000.0f, 0.05f);
        const float amplitude = 0.01f; // keeps the soft clipper linear
        auto x = sine ((int) (3.0 * fs), c.inputHz, fs, amplitude);
        const auto in = x;
        bank->process (x.data(), (int) x.size());

        if (c.expectedGain > 0.0f)
        {
            EXPECT_NEAR (bank->makeupGain, c.expectedGain, 0.01f * c.expectedGain);
        }
        else
        {
            // Over the last second the output's mean magnitude is 0.7 times the excitation's
            // (the input through the clipper's small-signal gain 1 / tanh (1)).
            double outSum = 0.0, inSum = 0.0;
            // Only the last second is measured, after the envelopes and make-up gain have settled.
            for (size_t i = (size_t) (2.0 * fs); i < x.size(); ++i)
            {
                outSum += std::abs (x[i]);
                inSum += std::abs (in[i]) / std::tanh (1.0);
            }
            // Near the mode the gain must land strictly between the on-mode and off-mode values.
            EXPECT_GT (bank->makeupGain, 1.5f);
            EXPECT_LT (bank->makeupGain, 11.0f);
            EXPECT_NEAR (outSum / inSum, 0.7, 0.02);
        }
    }

    // Silence: the envelopes die away and the gain relaxes to 1.
    auto bank = makeBank (fs, Harmonic, 4, 200.0f);
    // A raised gain and envelopes are forced in, so the test watches them relax instead of
    // starting at rest.
    bank->makeupGain = 6.0f;
    bank->inEnv = bank->outEnv = 0.3f;
    std::vector<float> silence ((size_t) (3.0 * fs), 0.0f);
    bank->process (silence.data(), (int) silence.size());
    EXPECT_NEAR (bank->makeupGain, 1.0f, 1.0e-3f);
    EXPECT_LT (bank->inEnv, 1.0e-6f);
}

TEST (ModalBankFailure, NonFiniteInputLeavesTheModesClean)
{
    auto bank = makeBank (48000.0, Inharmonic, 8, 220.0f);
    auto x = noise (512);
    // A NaN and an infinity in the middle of otherwise finite noise.
    x[100] = std::numeric_limits<float>::quiet_NaN();
    x[200] = std::numeric_limits<float>::infinity();
    bank->process (x.data(), (int) x.size());

    // 4800 samples of silence (0.1 s at 48 kHz) afterward show that no NaN was left in the
    // resonator state to come out later.
    std::vector<float> tail (4800, 0.0f);
    bank->process (tail.data(), (int) tail.size());
    for (auto v : x)
        ASSERT_TRUE (std::isfinite (v));
    for (auto v : tail)
        ASSERT_TRUE (std::isfinite (v));
    // Every mode slot is checked, not only the active ones.
    for (const auto& mode : bank->modes)
        ASSERT_TRUE (std::isfinite (mode.s1) && std::isfinite (mode.s2) && std::isfinite (mode.level));
}

//==============================================================================
TEST (ModalBankLanes, EightWideRegistersGiveTheSameSamplesAndStates)
{
    // Without eight-wide registers there is no wide path to compare against.
    if (! ModalBank::hasWideLanes())
        GTEST_SKIP() << "this processor has no eight-wide registers";

    struct Case
    {
        const char* name;
        int spacing;
        int numModes;
        bool generalCoefficients; // not the band-pass shape: b1 and b2 set apart from b0
        bool settleFirst;         // gains settled before the compared stretch
        int removeTo;             // > 0: modes above this fade out during the compared stretch
    };
    const Case cases[] = {
        { "32 modes, gains rising", Harmonic, 32, false, false, 0 },
        { "32 modes, gains settled", Random, 32, false, true, 0 },
        { "28 modes: two, one and half a group", Membrane, 28, false, true, 0 },
        { "13 modes: a group, half a group and one", Inharmonic, 13, false, false, 0 },
        { "12 modes, general coefficients", Bell, 12, true, true, 0 },
        { "24 modes, general coefficients, gains rising", Beam, 24, true, false, 0 },
        { "32 modes fading out to 9", Scale, 32, false, true, 9 },
        { "5 modes: below a wide group", Marimba, 5, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto narrow = makeBank (48000.0, c.spacing, c.numModes, 110.0f, 0.8f);
        auto wide = makeBank (48000.0, c.spacing, c.numModes, 110.0f, 0.8f);
        narrow->useWideLanes = false;
        wide->useWideLanes = true;

        // 24000 samples (0.5 s) let the per-mode gains settle, while 100 leaves them still rising
        // when the compared stretch starts. Both banks process identical copies.
        const auto prime = noise (c.settleFirst ? 24000 : 100, 0.5f, 7u);
        for (auto* bank : { narrow.get(), wide.get() })
        {
            auto x = prime;
            bank->process (x.data(), (int) x.size());

            // Every third mode gets b1 and b2 not tied to b0, so the wide path has to use the full
            // numerator rather than the band-pass form.
            if (c.generalCoefficients)
                for (int m = 0; m < c.numModes; m += 3)
                {
                    auto& mode = bank->modes[(size_t) m];
                    mode.b1 = 0.25f * mode.b0;
                    mode.b2 = -0.5f * mode.b0;
                }

            if (c.removeTo > 0)
            {
                bank->numModes = c.removeTo;
                bank->dirty = true;
            }
        }

        auto a = noise (3003, 0.5f, 11u); // the last stretch ends three samples past a multiple of four
        auto b = a;
        narrow->process (a.data(), (int) a.size());
        wide->process (b.data(), (int) b.size());

        // The output must match bit for bit, sample by sample.
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ (a[i], b[i]) << "sample " << i;

        EXPECT_EQ (narrow->activeModes, wide->activeModes);
        // All maxModes slots are compared, including inactive ones, so the wide path must also
        // leave unused state untouched.
        for (size_t m = 0; m < ModalBank::maxModes; ++m)
        {
            const auto& p = narrow->modes[m];
            const auto& q = wide->modes[m];
            EXPECT_EQ (p.gain, q.gain) << "mode " << m;
            EXPECT_EQ (p.level, q.level) << "mode " << m;
            EXPECT_EQ (p.s1, q.s1) << "mode " << m;
            EXPECT_EQ (p.s2, q.s2) << "mode " << m;
        }
    }
}
