// The ASR stage: rate reduction and its anti-alias filter, bit depth, compressor and drive curves.
#include <gtest/gtest.h>

#include "processor/dsp/AsrStage.h"

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
AsrStage preparedAsr (double fs, int rateIndex = 0, float comp = 0.0f, float drive = 0.0f, float bits = 16.0f)
{
    AsrStage asr;
    asr.prepare (fs);
    asr.rateIndex = rateIndex;
    if (rateIndex != 0)
        asr.buildFilter();
    asr.comp = comp;
    asr.drive = drive;
    asr.bits = bits;
    return asr;
}

double magnitudeAt (const AsrStage::Biquad& s, double hz, double fs)
{
    const auto z1 = std::polar (1.0, -2.0 * 3.141592653589793 * hz / fs);
    const auto z2 = z1 * z1;
    return std::abs (((double) s.b0 + (double) s.b1 * z1 + (double) s.b2 * z2)
                     / (1.0 + (double) s.a1 * z1 + (double) s.a2 * z2));
}

/** Output of a steady input after the stage has settled, for curves that need no filter. */
float settledOutput (AsrStage& asr, float input, int numSamples)
{
    std::vector<float> l ((size_t) numSamples, input), r ((size_t) numSamples, input);
    asr.process (l.data(), r.data(), numSamples);
    EXPECT_EQ (l.back(), r.back());
    return l.back();
}
} // namespace

TEST (AsrStage, RateChoicesReduceBehindTheirLowPass)
{
    struct Case
    {
        double fs;
        int rateIndex;
        bool reduces;
        double cutoff; // of the filter built for the choice
    };

    // clang-format off
    const Case cases[] = {
        { 44100.0, 1, true, 13392.855 },  { 44100.0, 2, true, 9922.5 },  { 44100.0, 3, true, 6696.4275 },
        { 48000.0, 1, true, 13392.855 },  { 48000.0, 2, true, 9922.5 },  { 48000.0, 3, true, 6696.4275 },
        // 22050 is not below 0.98 x 22050; the filter of 29.76k stops at 0.49 fs.
        { 22050.0, 1, false, 10804.5 },   { 22050.0, 2, false, 9922.5 }, { 22050.0, 3, true, 6696.4275 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fs << " Hz, rate choice " << c.rateIndex);
        auto asr = preparedAsr (c.fs, c.rateIndex);

        // Four identical sections, each a 0.7071-quality low-pass: unity at DC, -3 dB at the cut-off.
        for (const auto& s : asr.filters)
        {
            EXPECT_EQ (s.b0, asr.filters[0].b0);
            EXPECT_EQ (s.a2, asr.filters[0].a2);
        }
        EXPECT_NEAR (magnitudeAt (asr.filters[0], 0.0, c.fs), 1.0, 1.0e-4);
        EXPECT_NEAR (magnitudeAt (asr.filters[0], c.cutoff, c.fs), std::sqrt (0.5), 1.0e-3);
        EXPECT_GT (magnitudeAt (asr.filters[0], 0.9 * c.cutoff, c.fs), std::sqrt (0.5) + 0.01);

        // A rising ramp: the output changes once per tick of the reduced clock.
        const int n = 30011;
        std::vector<float> l ((size_t) n), r ((size_t) n);
        for (int i = 0; i < n; ++i)
            l[(size_t) i] = r[(size_t) i] = 1.0e-6f * (float) i;
        const auto input = l;
        asr.process (l.data(), r.data(), n);

        if (! c.reduces)
        {
            EXPECT_EQ (l, input);
            continue;
        }

        int changes = 0;
        for (size_t i = 1; i < l.size(); ++i)
            changes += std::abs (l[i] - l[i - 1]) > 0.0f ? 1 : 0;
        const double step = asr.targetRates[(size_t) c.rateIndex] / c.fs;
        EXPECT_NEAR (changes, n * step, 1.0);
    }
}

TEST (AsrStage, PreparationSetsTheRatesAndKeepsTheFilter)
{
    auto asr = preparedAsr (44100.0, 2, 0.5f);
    std::vector<float> l (100, 0.5f), r (100, 0.5f);
    asr.process (l.data(), r.data(), 100);
    const float z1 = asr.filters[0].z1, held = asr.heldL;
    ASSERT_NE (z1, 0.0f);

    asr.prepare (48000.0);
    EXPECT_EQ (asr.targetRates[0], 0.0);
    EXPECT_EQ (asr.targetRates[1], 29761.9);
    EXPECT_EQ (asr.targetRates[2], 22050.0);
    EXPECT_EQ (asr.targetRates[3], 14880.95);
    EXPECT_EQ (asr.rateIndex, 0); // so the next update rebuilds the filter
    EXPECT_EQ (asr.envelope, 0.0f);
    EXPECT_FLOAT_EQ (asr.attackCoef, (float) std::exp (-1.0 / 24.0));    // 0.5 ms
    EXPECT_FLOAT_EQ (asr.releaseCoef, (float) std::exp (-1.0 / 2880.0)); // 60 ms
    EXPECT_EQ (asr.filters[0].z1, z1);
    EXPECT_EQ (asr.heldL, held);
}

TEST (AsrStage, BitDepthQuantises)
{
    struct Case
    {
        float bits, input, expected;
    };

    // Steps of 2^-(bits - 1), halves away from zero; 15.99 bits and more pass untouched.
    // clang-format off
    const Case cases[] = {
        { 4.0f, 0.0625f, 0.125f },  { 4.0f, -0.0625f, -0.125f },  { 4.0f, 0.3f, 0.25f },
        { 4.0f, 0.99f, 1.0f },      { 4.0f, 0.05f, 0.0f },        { 8.0f, 0.3f, 0.296875f },
        { 15.0f, 0.3f, 0.29998779296875f },   { 15.99f, 0.3f, 0.3f },   { 16.0f, 0.3f, 0.3f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto asr = preparedAsr (48000.0, 0, 0.0f, 0.0f, c.bits);
        float l = c.input, r = -c.input;
        asr.process (&l, &r, 1);
        EXPECT_EQ (l, c.expected) << c.bits << " bits, " << c.input;
        EXPECT_EQ (r, -c.expected) << c.bits << " bits, " << -c.input;
    }
}

TEST (AsrStage, CompressorSettlesOnItsCurve)
{
    struct Case
    {
        float comp, level;
        double gainDb;
    };

    const Case cases[] = {
        { 1.0f, 1.0f, -13.125 }, // threshold -30 dB, 8:1, make-up 13.125 dB
        { 1.0f, 0.01f, 13.125 }, // below the threshold only the make-up acts
        { 0.5f, 1.0f, -5.833333 }, { 0.5f, 0.5f, -1.150645 }, { 0.0005f, 0.5f, 0.0 }, // off
    };

    for (const double fs : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, comp " << c.comp << ", level " << c.level);
            auto asr = preparedAsr (fs, 0, c.comp);
            const float out = settledOutput (asr, c.level, (int) fs); // 1 s, many release times
            EXPECT_NEAR (20.0 * std::log10 (out / c.level), c.gainDb, 1.0e-3);
        }
    }
}

TEST (AsrStage, DriveCurve)
{
    struct Case
    {
        float drive, input, expected;
    };

    const Case cases[] = {
        { 1.0f, 1.0f, 1.0f },         { 1.0f, 0.1f, 0.6640369f }, // tanh (0.8) / tanh (8)
        { 1.0f, -0.1f, -0.6640369f }, { 0.5f, 0.1f, 0.4220032f }, // tanh (0.45) / tanh (4.5)
        { 0.0005f, 0.3f, 0.3f },                                  // off
    };

    for (const auto& c : cases)
    {
        auto asr = preparedAsr (48000.0, 0, 0.0f, c.drive);
        float l = c.input, r = c.input;
        asr.process (&l, &r, 1);
        EXPECT_NEAR (l, c.expected, 1.0e-6f) << "drive " << c.drive << ", input " << c.input;
        EXPECT_EQ (l, r);
    }
}

TEST (AsrStage, NonFiniteInputNeverLeaves)
{
    auto asr = preparedAsr (44100.0, 1, 0.6f, 0.3f, 8.0f);
    const std::vector<float> bad { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(), 3.0e38f, -3.0e38f };
    std::vector<float> l (4000), r (4000);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = i < 1000 && i % 7 == 0 ? bad[(i / 7) % bad.size()] : 0.5f * std::sin (0.03f * (float) i);
        r[i] = i < 1000 && i % 5 == 0 ? bad[(i / 5) % bad.size()] : l[i];
    }

    asr.process (l.data(), r.data(), (int) l.size());
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;

    // It recovers: the sine comes through again.
    float peak = 0.0f;
    for (size_t i = 3000; i < l.size(); ++i)
        peak = std::max (peak, std::abs (l[i]));
    EXPECT_GT (peak, 0.1f);
}
