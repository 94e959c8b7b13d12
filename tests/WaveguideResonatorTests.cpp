// The waveguide loop: its length, its tuning, where it rings, how fast it dies away, and that it always does.
#include <gtest/gtest.h>

#include "ResonatorTestHelpers.h"
#include "processor/dsp/WaveguideResonator.h"

#include <complex>

using namespace resonator_test;

namespace
{
WaveguideResonator makeLoop (double fs, bool pipe, float hz, float bright, float decay)
{
    WaveguideResonator w;
    w.prepare (fs);
    w.pipe = pipe ? 1 : 0;
    w.targetFreq = w.freq = hz;
    w.bright = bright;
    w.decay = decay;
    w.dirty = true;
    return w;
}

/** Response to a unit impulse, with the make-up gain divided out sample by sample when asked. */
std::vector<float> impulseResponse (WaveguideResonator& w, int length, bool loopSignal)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        float x = i == 0 ? 1.0f : 0.0f;
        w.process (&x, 1);
        out[(size_t) i] = loopSignal ? x / w.makeupGain : x;
    }
    return out;
}

/** Gain per pass of the loop as tuned at a frequency: the feedback times the loss filter and the DC blocker. */
double loopGain (const WaveguideResonator& w, double omega)
{
    const std::complex<double> zInv = std::polar (1.0, -omega);
    const double c = w.lossCoef;
    auto h = (1.0 - c) / (1.0 - c * zInv);
    if (w.pipe != 1)
        h *= (1.0 - zInv) / (1.0 - (double) w.dcCoef * zInv);
    return (double) w.feedback * std::abs (h);
}

double loopGainPeak (const WaveguideResonator& w)
{
    double peak = 0.0;
    for (int i = 0; i <= 20000; ++i)
        peak = std::max (peak, loopGain (w, M_PI * i / 20000.0));
    return peak;
}

const double rates[] = { 44100.0, 48000.0, 96000.0 };
} // namespace

//==============================================================================
TEST (WaveguideLoop, LengthFollowsTheRate)
{
    struct Case { double fs; size_t length; };
    for (const auto& c : { Case { 44100.0, 2948 }, Case { 48000.0, 3208 }, Case { 96000.0, 6408 } })
    {
        WaveguideResonator w;
        w.prepare (c.fs);
        EXPECT_EQ (w.delay.size(), c.length) << c.fs;
        EXPECT_NEAR (w.dcCoef, 1.0 - 16.0 * M_PI / c.fs, 1.0e-7);
        EXPECT_TRUE (w.dirty);

        // The longest loop the parameter update asks for (a String at 20 Hz, which the DC
        // blocker's phase lead lengthens by about a twentieth) fits and stays in tune.
        auto low = makeLoop (c.fs, false, 20.0f, 1.0f, 1.0f);
        float x = 0.0f;
        low.process (&x, 1);
        EXPECT_LT (low.delaySamples, (int) c.length - 2);
        EXPECT_NEAR (low.loopPeakHz(), 20.0f, 0.01f);
    }
}

TEST (WaveguideLoop, ProcessBeforePrepareLeavesTheSignal)
{
    WaveguideResonator w;
    auto x = noise (256);
    const auto before = x;
    w.process (x.data(), (int) x.size());
    EXPECT_EQ (x, before);
}

TEST (WaveguideLoop, FractionBelowHalfMovesASampleIntoTheAllpass)
{
    // Pipe without loss: the whole loop delay is line plus allpass. D = 100.3 -> 99 + 1.3.
    WaveguideResonator w;
    w.prepare (48000.0);
    w.pipe = 1;
    w.lossCoef = 0.0f;
    const float hz = 0.5f * 48000.0f / 100.3f;
    w.tuneLoop (hz);
    EXPECT_EQ (w.delaySamples, 99);

    const double omega = 2.0 * M_PI * hz / 48000.0;
    const double eta = w.apCoef;
    const double phase = std::atan2 (-std::sin (omega), std::cos (omega) + eta)
                         - std::atan2 (-eta * std::sin (omega), 1.0 + eta * std::cos (omega));
    EXPECT_NEAR (-phase / omega, 1.3, 1.0e-3);
}

TEST (WaveguideLoop, TunedPeakLandsOnTheFrequencyWhateverTheBrightness)
{
    for (double fs : rates)
        for (bool pipe : { false, true })
            for (float bright : { 0.0f, 0.3f, 0.7f, 1.0f })
                for (float hz : { 55.0f, 220.0f, 1760.0f })
                {
                    auto w = makeLoop (fs, pipe, hz, bright, 2.0f);
                    float x = 0.0f;
                    w.process (&x, 1);
                    EXPECT_NEAR (w.loopPeakHz(), hz, 0.01f * hz / 220.0f)
                        << fs << (pipe ? " pipe " : " string ") << bright << " " << hz;
                }
}

//==============================================================================
TEST (WaveguideRing, StringAndPipeRingAtTheirRoot)
{
    for (double fs : rates)
        for (bool pipe : { false, true })
            for (float bright : { 0.2f, 1.0f })
                for (float hz : { 110.0f, 220.0f, 440.0f })
                {
                    SCOPED_TRACE (testing::Message() << fs << (pipe ? " pipe " : " string ") << bright << " " << hz);
                    auto w = makeLoop (fs, pipe, hz, bright, 3.0f);
                    const auto out = impulseResponse (w, (int) (1.3 * fs), false);
                    const auto start = (size_t) (0.3 * fs), length = (size_t) fs;

                    const double peak = peakHz (out, start, length, fs, 0.95 * hz, 1.05 * hz);
                    EXPECT_NEAR (cents (peak, hz), 0.0, 1.0);

                    // The Pipe rings on odd harmonics only; the String on all of them.
                    const auto strength = [&] (int h)
                    {
                        double m = 0.0;
                        for (int i = 0; i <= 32; ++i)
                            m = std::max (m, magnitudeAt (out, start, length, h * hz * (0.98 + 0.04 * i / 32.0), fs));
                        return toDb (m);
                    };
                    if (bright > 0.999f)
                    {
                        if (pipe)
                        {
                            EXPECT_LT (strength (2), strength (1) - 20.0);
                            EXPECT_LT (strength (2), strength (3) - 20.0);
                            EXPECT_LT (strength (4), strength (3) - 20.0);
                        }
                        else
                        {
                            EXPECT_GT (strength (2), strength (1) - 6.0);
                        }
                    }
                }
}

TEST (WaveguideRing, FundamentalDecaysAtTheSetting)
{
    // Settings the loop can reach: where the loss filter is so strong that the feedback would have
    // to exceed its 0.9995 ceiling, the ring is shorter by design, and below a few hundred hertz
    // the String's DC blocker takes a little from the fundamental (2 dB/s at 110 Hz). Above, its
    // lift is made up for: left in, it gave back 4 dB/s at 880 Hz and 9 dB/s at 2 kHz.
    struct Case { bool pipe; float hz; float bright; float decay; };
    const Case cases[] = {
        { false, 220.0f, 1.0f, 1.0f }, { false, 440.0f, 0.6f, 1.0f }, { false, 880.0f, 0.8f, 2.0f },
        { false, 330.0f, 0.5f, 2.0f }, { false, 2000.0f, 1.0f, 2.0f },
        { true, 220.0f, 1.0f, 1.0f }, { true, 330.0f, 0.6f, 2.0f }, { true, 110.0f, 0.5f, 0.5f },
    };

    for (double fs : rates)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << fs << (c.pipe ? " pipe " : " string ") << c.hz << " decay " << c.decay);
            auto w = makeLoop (fs, c.pipe, c.hz, c.bright, c.decay);
            const double t1 = 0.2, t2 = t1 + 0.5 * c.decay;
            const auto loop = impulseResponse (w, (int) ((t2 + 0.15) * fs), true);

            // The fundamental alone, over 0.1 s windows: 60 dB per decay time.
            const auto window = (size_t) (0.1 * fs);
            const double drop = toDb (magnitudeAt (loop, (size_t) (t1 * fs), window, c.hz, fs))
                                - toDb (magnitudeAt (loop, (size_t) (t2 * fs), window, c.hz, fs));
            EXPECT_NEAR (drop, 30.0, 1.0);
        }
}

//==============================================================================
TEST (WaveguideStability, LoopNeverGainsAtAnyFrequency)
{
    // The String's DC blocker lifts the highs to 2 / (1 + p) > 1. Without a loss filter (brightness 1)
    // and with a long decay, a feedback of 0.9995 gave a loop gain above 1 up there.
    for (double fs : rates)
        for (bool pipe : { false, true })
            for (float bright : { 0.0f, 0.5f, 0.99f, 1.0f })
                for (float decay : { 0.02f, 1.0f, 10.0f })
                    for (float hz : { 20.0f, 220.0f, 2000.0f, 0.24f * (float) fs })
                    {
                        auto w = makeLoop (fs, pipe, hz, bright, decay);
                        float x = 0.0f;
                        w.process (&x, 1);
                        EXPECT_LE (loopGainPeak (w), 0.9995 + 1.0e-6)
                            << fs << (pipe ? " pipe " : " string ") << bright << " " << decay << " " << hz;
                    }

    // 220 Hz, brightness 1, 10 s: no loss filter, feedback 0.001^(P / (fs decay)) with P = 218.18.
    auto plain = makeLoop (48000.0, false, 220.0f, 1.0f, 10.0f);
    float x = 0.0f;
    plain.process (&x, 1);
    EXPECT_EQ (plain.lossCoef, 0.0f);
    EXPECT_NEAR (plain.feedback, 0.99687f, 1.0e-5f);
    EXPECT_NEAR (plain.inputGain, (1.0f - plain.feedback) * 1.6f, 1.0e-6f);

    auto dull = makeLoop (48000.0, false, 220.0f, 0.0f, 10.0f);
    dull.process (&x, 1);
    EXPECT_EQ (dull.feedback, 0.9995f);
}

TEST (WaveguideStability, BrightLongStringDiesAway)
{
    // Brightness 1, decay 10 s, 2 kHz: the ring used to hang at a constant level for ever.
    const double fs = 48000.0;
    for (float hz : { 1000.0f, 2000.0f, 0.24f * 48000.0f })
    {
        auto w = makeLoop (fs, false, hz, 1.0f, 10.0f);
        std::vector<float> block ((size_t) fs, 0.0f);
        block[0] = 1.0f;

        double first = 0.0, last = 0.0;
        for (int second = 0; second < 20; ++second)
        {
            w.process (block.data(), (int) block.size());
            double energy = 0.0;
            for (auto v : block)
                energy += (double) v * v;
            if (second == 1)
                first = energy;
            last = energy;
            std::fill (block.begin(), block.end(), 0.0f);
        }
        // 18 s later it has died away. With the DC blocker's lift left out of the loop gain it had
        // fallen by only 27 dB at 1 kHz and 9 dB at 2 kHz, and hung at a constant level at 11.5 kHz.
        EXPECT_LT (10.0 * std::log10 (last / first + 1.0e-300), -100.0) << hz; // the setting asks 108 dB
    }
}

TEST (WaveguideStability, NonFiniteLoopValueRestartsFromSilence)
{
    auto w = makeLoop (48000.0, false, 220.0f, 0.8f, 2.0f);
    auto x = noise (1024);
    x[500] = std::numeric_limits<float>::infinity();
    w.process (x.data(), (int) x.size());
    for (auto v : x)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_EQ (x[500], 0.0f);
    EXPECT_TRUE (std::isfinite (w.inEnv));
    EXPECT_TRUE (std::isfinite (w.makeupGain));
}
