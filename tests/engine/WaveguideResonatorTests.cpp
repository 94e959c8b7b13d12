// The waveguide loop: its length, its tuning, where it rings, how fast it dies away, and that it always does.
#include <gtest/gtest.h>

#include "processor/dsp/WaveguideResonator.h"
#include "tests/ResonatorTestHelpers.h"

#include <complex>
#include <limits>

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

/** The largest loop gain at and above a frequency: where the String's and the Pipe's partials lie. */
double loopGainPeakFrom (const WaveguideResonator& w, double omega)
{
    double peak = 0.0;
    for (int i = 0; i <= 20000; ++i)
        peak = std::max (peak, loopGain (w, omega + (M_PI - omega) * i / 20000.0));
    return peak;
}

/** Seconds for the partial at hz to fall by 60 dB: a line fitted to its level in Hann windows of
    several root periods, from after the onset until it has fallen 50 dB or 0.6 of the setting has passed. */
double ringTime (const std::vector<float>& x, double hz, double root, double fs, double setting)
{
    const double windowSeconds = std::max (6.0 / root, 0.02);
    const auto window = (size_t) (windowSeconds * fs), hop = window / 4;
    const double start = std::max (0.02, 2.0 * windowSeconds);

    std::vector<double> t, db;
    for (auto i = (size_t) (start * fs); i + window < x.size(); i += hop)
    {
        const double level = toDb (magnitudeAt (x, i, window, hz, fs));
        if (! db.empty() && (level < db.front() - 50.0 || (double) i / fs > start + 0.6 * setting))
            break;
        t.push_back ((double) i / fs);
        db.push_back (level);
    }
    if (t.size() < 3)
        return 0.0;

    double mt = 0.0, md = 0.0;
    for (size_t i = 0; i < t.size(); ++i)
    {
        mt += t[i] / (double) t.size();
        md += db[i] / (double) t.size();
    }
    double num = 0.0, den = 0.0;
    for (size_t i = 0; i < t.size(); ++i)
    {
        num += (t[i] - mt) * (db[i] - md);
        den += (t[i] - mt) * (t[i] - mt);
    }
    return num < 0.0 ? -60.0 * den / num : std::numeric_limits<double>::infinity();
}

const double rates[] = { 44100.0, 48000.0, 96000.0 };
} // namespace

//==============================================================================
TEST (WaveguideLoop, LengthFollowsTheRate)
{
    struct Case
    {
        double fs;
        size_t length;
    };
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

TEST (WaveguideRing, DecayMatchesTheSettingWhereverTheLoopCanReachIt)
{
    // The fundamental of the loop's impulse response falls 60 dB in the decay time, within 10 %.
    // Where it cannot, the loop already sits at one of its ceilings: a gain of 0.99999 at some
    // frequency (any more would let the loop grow), or a partial above the fundamental ringing
    // twice the setting. The marked cases fell short by that much when the loop gain left out the
    // DC blocker's loss, kept a fixed margin of 0.9995 below one or timed a pass by the period.
    enum Limit
    {
        reaches,
        mayBeCapped,
        ringLimited
    };
    struct Case
    {
        bool pipe;
        float hz;
        float bright;
        float decay;
        Limit limit;
    };
    const Case cases[] = {
        { false, 20.0f, 0.9f, 2.0f, reaches },  // was +12 % with a pass timed by the period
        { false, 55.0f, 0.9f, 4.0f, reaches },  // was -20 %
        { false, 110.0f, 1.0f, 5.0f, reaches }, // was -12 %
        { false, 220.0f, 1.0f, 10.0f, reaches },
        { false, 1318.5f, 0.9f, 5.0f, reaches },  // was -15 % (-25 % at 44.1 kHz)
        { false, 2000.0f, 1.0f, 10.0f, reaches }, // was -32 %
        { false, 2000.0f, 0.5f, 0.5f, mayBeCapped },
        { false, 440.0f, 0.5f, 10.0f, mayBeCapped },
        { false, 1318.5f, 0.9f, 10.0f, mayBeCapped },
        { false, 55.0f, 1.0f, 10.0f, ringLimited },
        { true, 110.0f, 0.9f, 10.0f, reaches },
        { true, 880.0f, 0.9f, 5.0f, reaches },  // was -17 %
        { true, 2000.0f, 1.0f, 5.0f, reaches }, // was -31 %
        { true, 220.0f, 0.5f, 4.0f, mayBeCapped },
    };

    for (double fs : rates)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << fs << (c.pipe ? " pipe " : " string ") << c.hz << " Hz, brightness "
                                             << c.bright << ", decay " << c.decay);
            auto w = makeLoop (fs, c.pipe, c.hz, c.bright, c.decay);

            // A small impulse keeps the loop's soft clipper linear.
            std::vector<float> x ((size_t) ((0.7 * c.decay + 0.5) * fs), 0.0f);
            x[0] = 1.0e-3f;
            for (auto& v : x)
            {
                w.process (&v, 1);
                v /= w.makeupGain;
            }

            const double ring = ringTime (x, c.hz, c.hz, fs, c.decay);
            const double error = ring / c.decay - 1.0;
            const double period = fs * (c.pipe ? 0.5 : 1.0) / c.hz;
            const double ceilingRing = 60.0 * period / fs / -toDb (loopGainPeakFrom (w, 2.0 * M_PI * c.hz / fs));
            const bool atStabilityCeiling = loopGainPeak (w) > 0.99998;
            const bool atRingCeiling = ceilingRing > 1.95 * c.decay;

            switch (c.limit)
            {
                case reaches: EXPECT_NEAR (error, 0.0, 0.1) << ring << " s"; break;

                case mayBeCapped:
                    if (std::abs (error) > 0.1)
                    {
                        EXPECT_LT (error, 0.0) << ring << " s";
                        EXPECT_TRUE (atStabilityCeiling || atRingCeiling)
                            << ring << " s; peak gain " << loopGainPeak (w);
                    }
                    break;

                case ringLimited:
                {
                    // The top partials, which the blocker passes at full gain, ring twice the setting,
                    // and the fundamental as long as that allows.
                    EXPECT_TRUE (atRingCeiling);
                    const double top = ringTime (x, 8.0 * c.hz, c.hz, fs, c.decay);
                    EXPECT_NEAR (top / c.decay, 2.0, 0.15);
                    EXPECT_LT (error, 0.0) << ring << " s";
                    EXPECT_GT (error, -0.3) << ring << " s";
                    break;
                }
            }
        }
}

//==============================================================================
TEST (WaveguideStability, LoopNeverGainsAtAnyFrequency)
{
    // The String's DC blocker lifts the highs to 2 / (1 + p) > 1, and making up for its loss at a low
    // root or for a strong loss filter asks a feedback above 1: the loop's true peak gain, wherever
    // it lies, stays below one.
    for (double fs : rates)
        for (bool pipe : { false, true })
            for (float bright : { 0.0f, 0.5f, 0.9f, 0.99f, 1.0f })
                for (float decay : { 0.02f, 1.0f, 10.0f })
                    for (float hz : { 20.0f, 55.0f, 220.0f, 1318.5f, 2000.0f, 0.24f * (float) fs })
                    {
                        auto w = makeLoop (fs, pipe, hz, bright, decay);
                        float x = 0.0f;
                        w.process (&x, 1);
                        EXPECT_LE (loopGainPeak (w), 0.99999 + 1.0e-7)
                            << fs << (pipe ? " pipe " : " string ") << bright << " " << decay << " " << hz;
                    }

    // A Pipe at brightness 1 has neither loss filter nor DC blocker: feedback 0.001^(P / (fs decay))
    // with P = 109.09 at 220 Hz, and the input gain makes up for what the loop lets go.
    auto plain = makeLoop (48000.0, true, 220.0f, 1.0f, 10.0f);
    float x = 0.0f;
    plain.process (&x, 1);
    EXPECT_EQ (plain.lossCoef, 0.0f);
    EXPECT_NEAR (plain.feedback, std::pow (0.001, 109.0909 / 480000.0), 1.0e-6);
    EXPECT_NEAR (plain.inputGain, (1.0f - plain.feedback) * 1.6f, 1.0e-6f);
}

TEST (WaveguideStability, BrightLongStringDiesAway)
{
    // Brightness 1, decay 10 s. High: the DC blocker's lift once held the ring at a constant level
    // for ever. Low: the blocker takes up to 7 % per pass from the fundamental, and making that up
    // in full would leave the overtones ringing for hours; they may ring twice the setting.
    struct Case
    {
        float hz;
        double minDrop;
    };
    const double fs = 48000.0;
    for (const auto& c : { Case { 20.0f, 50.0 }, Case { 55.0f, 50.0 }, Case { 1000.0f, 100.0 }, Case { 2000.0f, 100.0 },
                           Case { 0.24f * 48000.0f, 100.0 } })
    {
        auto w = makeLoop (fs, false, c.hz, 1.0f, 10.0f);
        std::vector<float> block ((size_t) fs, 0.0f);
        block[0] = 1.0f;

        double first = 0.0, last = 0.0, peak = 0.0;
        for (int second = 0; second < 20; ++second)
        {
            w.process (block.data(), (int) block.size());
            double energy = 0.0;
            for (auto v : block)
            {
                energy += (double) v * v;
                peak = std::max (peak, (double) std::abs (v));
            }
            if (second == 1)
                first = energy;
            last = energy;
            std::fill (block.begin(), block.end(), 0.0f);
        }
        // 18 s later: the setting asks 108 dB of the fundamental.
        EXPECT_LT (10.0 * std::log10 (last / first + 1.0e-300), -c.minDrop) << c.hz;
        EXPECT_LT (peak, 4.0 * 30.0) << c.hz; // the soft clipper's bound times the largest make-up gain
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
