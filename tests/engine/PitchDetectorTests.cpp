/*
 * Tests PitchDetector at three sample rates by pushing synthetic stereo frames through pushFrame
 * and recording each published note and clarity. Every signal is a pure function of frame index
 * and rate, so the same input can be replayed into several detectors. referenceAnalysis recomputes
 * one analysis in double precision from the averaged, decimated samples, and the tests compare the
 * detector against it, against fixed expectations, and against itself with wide lanes turned off.
 * The fixture prepares the detector at the parameter rate before each test, and looping tests call
 * prepare again so each case starts from fresh state.
 */
#include "processor/dsp/PitchDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace
{
using Signal = std::function<float (int frame, double fs)>;

constexpr double twoPi = 6.283185307179586;

Signal sine (double hz, float amplitude = 0.5f)
{
    // n / fs is the time in seconds, so the phase advances hz turns per second whatever the rate.
    return [=] (int n, double fs) { return amplitude * (float) std::sin (twoPi * hz * n / fs); };
}

// Carrier and modulator at the same frequency: a bright tone with every harmonic of 440 Hz.
Signal fmTone (double hz, double index)
{
    return [=] (int n, double fs)
    {
        const double phase = twoPi * hz * n / fs;
        return 0.5f * (float) std::sin (phase + index * std::sin (phase));
    };
}

// White noise that depends on the frame index only, so a signal can be replayed.
Signal noise (std::uint32_t seed)
{
    return [=] (int n, double)
    {
        // The hash mixes the frame index with the seed, so the same n and seed always give the
        // same value and different seeds give unrelated streams.
        std::uint32_t h = (std::uint32_t) n * 2654435761u ^ seed * 0x9e3779b9u;
        h ^= h >> 16;
        h *= 0x7feb352du;
        h ^= h >> 15;
        h *= 0x846ca68bu;
        h ^= h >> 16;
        return (float) h * 2.3283064e-10f - 0.5f;
    };
}

struct Reading
{
    int frame; // 1-based count of frames pushed when the analysis completed
    float note, clarity;
};

/** Feeds `frames` frames (the same signal on both channels unless `right` is given). */
std::vector<Reading> feed (PitchDetector& detector, const Signal& left, int frames, double fs, int firstFrame = 0,
                           const Signal& right = {})
{
    std::vector<Reading> readings;
    // Frames are numbered from firstFrame, so a later call continues the signal where an earlier
    // call stopped instead of restarting at frame 0.
    for (int n = firstFrame; n < firstFrame + frames; ++n)
    {
        const float l = left (n, fs);
        // pushFrame returns true only when an analysis has just completed, and note and clarity
        // are read at that moment. Without `right`, the left value is sent to both channels.
        if (detector.pushFrame (l, right ? right (n, fs) : l))
            readings.push_back ({ n + 1, detector.note, detector.clarity });
    }
    return readings;
}

/** The analysis straight from its definition, in double precision and on the whole window at once. */
std::optional<Reading> referenceAnalysis (const std::vector<float>& samples, int end, const PitchDetector& d)
{
    // The analysis span is M = maxLag + W samples ending just before `end`: maxLag samples of
    // history, then the W-sample window that is compared against each lagged copy.
    const int W = d.windowSize, maxLag = d.maxLag, M = maxLag + W;
    std::vector<double> frame ((size_t) M, 0.0);
    // Indices before the first sample stay zero, matching the silence a freshly prepared detector
    // holds.
    for (int i = 0; i < M; ++i)
        if (end - M + i >= 0)
            frame[(size_t) i] = samples[(size_t) (end - M + i)];

    double energy = 0.0;
    for (int j = 0; j < W; ++j)
        energy += frame[(size_t) (maxLag + j)] * frame[(size_t) (maxLag + j)];
    // A mean square below 1e-7 gives no reading, which stands for the detector publishing nothing
    // for that window.
    if (energy < W * 1.0e-7)
        return std::nullopt;

    std::vector<double> cmnd ((size_t) maxLag + 1, 1.0);
    double sum = 0.0;
    // Each lag's squared difference adds to a running sum, and the normalized value is s * tau /
    // sum. While every difference so far is zero, the value is set to 1.0 to avoid dividing by
    // zero.
    for (int tau = 1; tau <= maxLag; ++tau)
    {
        double s = 0.0;
        for (int j = 0; j < W; ++j)
        {
            const double diff = frame[(size_t) (maxLag + j)] - frame[(size_t) (maxLag + j - tau)];
            s += diff * diff;
        }
        sum += s;
        cmnd[(size_t) tau] = sum > 0.0 ? s * tau / sum : 1.0;
    }

    // The first lag from minLag whose normalized difference falls below 0.15 is taken, and then
    // the search walks downhill to the bottom of that dip.
    int t = -1;
    for (int tau = d.minLag; tau <= maxLag && t < 0; ++tau)
        if (cmnd[(size_t) tau] < 0.15)
            t = tau;
    if (t >= 0)
        while (t < maxLag && cmnd[(size_t) t + 1] < cmnd[(size_t) t])
            ++t;
    else
    {
        // With no lag under the threshold, the global minimum over minLag..maxLag is used. The
        // strict < keeps the smaller lag on ties.
        t = d.minLag;
        for (int tau = d.minLag; tau <= maxLag; ++tau)
            if (cmnd[(size_t) tau] < cmnd[(size_t) t])
                t = tau;
    }

    double period = t;
    // Interpolation needs both neighbours, so end lags are skipped, and so is a flat curve.
    // Example: a = 0.3, b = 0.1, c = 0.2 gives a denominator of 0.3 and a period of t + 0.5 * 0.1
    // / 0.3, about t + 0.167.
    if (t > d.minLag && t < maxLag)
    {
        const double a = cmnd[(size_t) t - 1], b = cmnd[(size_t) t], c = cmnd[(size_t) t + 1];
        if (std::abs (a - 2 * b + c) > 1e-12)
            period = t + 0.5 * (a - c) / (a - 2 * b + c);
    }

    // The frequency is analysisRate / period, and the note is 69 + 12 * log2 (f / 440), so 440 Hz
    // reads as 69. The frame field is 0 because the caller matches readings by position.
    return Reading { 0, (float) (12.0 * std::log2 (d.analysisRate / period / 440.0) + 69.0),
                     (float) std::clamp (1.0 - cmnd[(size_t) t], 0.0, 1.0) };
}

// This is a ceiling division. For example, maxLag 400 with lagsPerStep 8 gives 50 steps.
int lagSteps (const PitchDetector& d) { return (d.maxLag + d.lagsPerStep - 1) / d.lagsPerStep; }

class PitchDetectorRates : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override { detector.prepare (GetParam()); }
    PitchDetector detector;
};
} // namespace

TEST_P (PitchDetectorRates, SteadyToneAtA440ReadsAsNote69WithHighClarity)
{
    const double fs = GetParam();
    const struct
    {
        const char* name;
        Signal signal;
    } tones[] = {
        { "sine", sine (440.0) },
        { "fm index 1", fmTone (440.0, 1.0) },
        { "fm index 2.5", fmTone (440.0, 2.5) },
    };

    for (const auto& tone : tones)
    {
        // Preparing again for every tone clears the previous tone's history.
        detector.prepare (fs);
        const auto readings = feed (detector, tone.signal, (int) fs, fs);
        int checked = 0;
        for (const auto& r : readings)
        {
            if (r.frame < (int) (0.1 * fs)) // the first windows still hold the silence before the tone
                continue;
            EXPECT_NEAR (r.note, 69.0f, 0.05f) << tone.name << " at frame " << r.frame;
            EXPECT_GE (r.clarity, 0.9f) << tone.name << " at frame " << r.frame;
            EXPECT_LE (r.clarity, 1.0f);
            ++checked;
        }
        // One second of tone must give more than 30 checked readings after the first 0.1 s.
        EXPECT_GT (checked, 30) << tone.name;
    }
}

TEST_P (PitchDetectorRates, AnalysesStartEvery512AnalysisSamplesAndFinishSpreadOverTheLags)
{
    // 512 analysis samples apart, each finishing ceil (maxLag / lagsPerStep) - 1 samples after its start.
    const int steps = lagSteps (detector);
    // The expected frames below assume each analysis finishes well inside the 512-sample spacing
    // between starts.
    ASSERT_LE (steps, 256);
    const auto readings = feed (detector, sine (440.0), (int) GetParam(), GetParam());
    ASSERT_FALSE (readings.empty());
    for (size_t m = 0; m < readings.size(); ++m)
        ASSERT_EQ (readings[m].frame, detector.decimation * (512 * ((int) m + 1) + steps - 1)) << m;
}

TEST_P (PitchDetectorRates, ResultsMatchTheDirectComputationOfTheWholeWindow)
{
    const double fs = GetParam();
    const struct
    {
        const char* name;
        Signal left, right;
    } signals[] = {
        { "sine 440", sine (440.0), {} },          { "sine 61.7", sine (61.7, 0.9f), {} },
        { "sine 1234", sine (1234.0, 0.05f), {} }, { "fm 220", fmTone (220.0, 3.0), sine (330.0) },
        { "noise", noise (1), noise (2) },
    };

    for (const auto& s : signals)
    {
        detector.prepare (fs);
        const int frames = (int) (0.7 * fs);

        // The analysis samples the detector sees: frame pairs averaged, groups of `decimation` averaged.
        std::vector<float> samples;
        float acc = 0.0f;
        int count = 0;
        for (int n = 0; n < frames; ++n)
        {
            const float l = s.left (n, fs);
            // This mirrors the detector's mono mix of the two channels. A trailing group shorter
            // than `decimation` is never pushed.
            acc += (l + (s.right ? s.right (n, fs) : l)) * 0.5f;
            if (++count == detector.decimation)
            {
                samples.push_back (acc / (float) detector.decimation);
                acc = 0.0f;
                count = 0;
            }
        }

        // A separate detector produces the readings. The fixture's detector is used here only for
        // its parameters.
        PitchDetector fresh;
        fresh.prepare (fs);
        const auto readings = feed (fresh, s.left, frames, fs, 0, s.right);
        ASSERT_GT (readings.size(), 5u) << s.name;
        for (const auto& r : readings)
        {
            // This maps a reading's frame back to the analysis sample where its analysis began.
            // Example: frame 1122 with decimation 2 gives 561 - 50 + 1 = 512, the first start in
            // the timing test.
            const int start = r.frame / detector.decimation - lagSteps (detector) + 1;
            const auto expected = referenceAnalysis (samples, start, detector);
            // Every published reading, even for noise, must come from a window above the energy
            // floor.
            ASSERT_TRUE (expected.has_value()) << s.name;
            EXPECT_NEAR (r.note, expected->note, 1.0e-3f) << s.name << " at frame " << r.frame;
            EXPECT_NEAR (r.clarity, expected->clarity, 1.0e-4f) << s.name << " at frame " << r.frame;
        }
    }
}

TEST_P (PitchDetectorRates, SilenceLeavesTheLastReadingInPlace)
{
    const double fs = GetParam();
    const Signal silence = [] (int, double) { return 0.0f; };

    // From preparation on: nothing is ever published, not even for a faint hiss below the floor.
    for (const auto& quiet : { silence, sine (440.0, 1.0e-4f) })
    {
        detector.prepare (fs);
        EXPECT_TRUE (feed (detector, quiet, (int) fs, fs).empty());
        // prepare leaves note at -1 and clarity at 0, and with nothing published they stay there.
        EXPECT_EQ (detector.note, -1.0f);
        EXPECT_EQ (detector.clarity, 0.0f);
    }

    // After a tone: the windows still holding some of it report, then the silence is ignored.
    detector.prepare (fs);
    const int toneFrames = (int) (0.5 * fs);
    const auto tone = feed (detector, sine (440.0), toneFrames, fs);
    ASSERT_FALSE (tone.empty());
    // The silence continues the timeline from toneFrames, so the detector sees one unbroken
    // signal.
    const auto tail = feed (detector, silence, 2 * (int) fs, fs, toneFrames);

    const Reading last = tail.empty() ? tone.back() : tail.back();
    // This is the longest time, in frames, that any window can still hold a tone sample: history
    // plus window plus the spacing between starts plus the finishing spread.
    const int reach = detector.decimation * (detector.maxLag + detector.windowSize + 512 + lagSteps (detector));
    EXPECT_LE (last.frame, toneFrames + reach);
    EXPECT_EQ (detector.note, last.note);
    EXPECT_EQ (detector.clarity, last.clarity);
    // The last reading comes from a window still partly filled with the tone, so it stays near
    // A440.
    EXPECT_NEAR (detector.note, 69.0f, 0.5f);
}

TEST_P (PitchDetectorRates, NoiseStillReadsANoteButWithLowClarity)
{
    const double fs = GetParam();
    const auto readings = feed (detector, noise (7), (int) fs, fs);
    ASSERT_GT (readings.size(), 10u);

    const auto noteOf = [] (double hz) { return (float) (12.0 * std::log2 (hz / 440.0) + 69.0); };
    for (const auto& r : readings)
    {
        EXPECT_LT (r.clarity, 0.5f) << r.frame;
        // The lowest reachable frequency is analysisRate / maxLag and the highest is analysisRate
        // / minLag. The half-semitone margin allows for the interpolated period.
        EXPECT_GE (r.note, noteOf (detector.analysisRate / detector.maxLag) - 0.5f) << r.frame;
        EXPECT_LE (r.note, noteOf (detector.analysisRate / detector.minLag) + 0.5f) << r.frame;
    }
}

TEST_P (PitchDetectorRates, HugeOrNonFiniteInputNeverPublishesNaN)
{
    const double fs = GetParam();
    const int frames = (int) (0.5 * fs);

    PitchDetector normal;
    normal.prepare (fs);
    const auto expected = feed (normal, sine (440.0), frames, fs);

    // Loud but finite: the reading is that of the same tone at a sane level.
    for (const float amplitude : { 1.0e15f, 1.0e30f, 1.0e37f })
    {
        detector.prepare (fs);
        const auto readings = feed (detector, sine (440.0, amplitude), frames, fs);
        // Equal counts mean the loud tone publishes at the same frames as the tone at amplitude
        // 0.5.
        ASSERT_EQ (readings.size(), expected.size()) << amplitude;
        for (size_t i = 0; i < readings.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (readings[i].clarity)) << amplitude;
            // The normalized difference is a ratio of sums that both scale with amplitude squared,
            // so the note and clarity should not depend on level.
            EXPECT_NEAR (readings[i].note, expected[i].note, 1.0e-3f) << amplitude;
            EXPECT_NEAR (readings[i].clarity, expected[i].clarity, 1.0e-4f) << amplitude;
        }
    }

    // Sums that overflow, and non-finite samples: still a finite note and a clarity in 0..1.
    std::mt19937 rng (3);
    // At amplitude 3e38 the squared samples overflow float.
    const Signal wild[] = {
        sine (440.0, 3.0e38f),
        [&] (int n, double f)
        {
            const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max() };
            // rng is shared by reference, so the corrupted frames depend on call order. About one
            // sample in 97 becomes a NaN, an infinity or float max.
            return rng() % 97 == 0 ? bad[rng() % 4] : sine (440.0) (n, f);
        },
    };
    for (const auto& signal : wild)
    {
        detector.prepare (fs);
        const auto readings = feed (detector, signal, frames, fs);
        ASSERT_FALSE (readings.empty());
        for (const auto& r : readings)
        {
            ASSERT_TRUE (std::isfinite (r.note)) << r.frame;
            ASSERT_TRUE (r.clarity >= 0.0f && r.clarity <= 1.0f) << r.frame;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, PitchDetectorRates, ::testing::Values (44100.0, 48000.0, 96000.0));

// The lag sums have a variant for wider registers where the processor has them; it must give
// the very same sums, so every published reading is the same bit for bit with it and without.
TEST_P (PitchDetectorRates, WideLaneSumsGiveTheSameReadingsBitForBit)
{
    const double fs = GetParam();
    // After prepare, useWideLanes is on exactly when the processor supports wide lanes.
    EXPECT_EQ (detector.useWideLanes, PitchDetector::hasWideLanes());
    if (! PitchDetector::hasWideLanes())
        GTEST_SKIP() << "no wide registers on this processor";

    const Signal signals[] { fmTone (220.0, 3.0), noise (7), sine (61.7, 0.9f) };
    for (const auto& s : signals)
    {
        PitchDetector wide, narrow;
        wide.prepare (fs);
        narrow.prepare (fs);
        // This is set after prepare so the narrow detector keeps the plain path for the whole run.
        narrow.useWideLanes = false;

        const int frames = (int) (0.5 * fs);
        const auto a = feed (wide, s, frames, fs);
        const auto b = feed (narrow, s, frames, fs);
        ASSERT_EQ (a.size(), b.size());
        ASSERT_GT (a.size(), 3u);
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ (a[i].frame, b[i].frame);
            EXPECT_EQ (a[i].note, b[i].note) << i;
            EXPECT_EQ (a[i].clarity, b[i].clarity) << i;
        }
        // The diff member itself is compared as well, so the two paths must agree beyond the
        // published values.
        EXPECT_EQ (wide.diff, narrow.diff);
    }
}
