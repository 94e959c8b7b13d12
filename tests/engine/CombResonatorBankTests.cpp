// The comb bank: delays from the root, the delay clamp, the fractional tap, the loop gain and the level followers.
#include <gtest/gtest.h>

#include "processor/dsp/CombResonatorBank.h"
#include "tests/ResonatorTestHelpers.h"

#include <cstring>
#include <memory>

using namespace resonator_test;

namespace
{
struct CombRig
{
    std::unique_ptr<CombResonatorBank> bank = std::make_unique<CombResonatorBank>();
    CombResonatorBank::Ramp root, loopGain, brightness;

    CombRig (double fs, float rootHz, float g, float bright)
    {
        bank->prepare (fs);
        for (auto* r : { &root, &loopGain, &brightness })
            r->reset ((int) std::floor (0.05 * fs));
        root.setCurrentAndTargetValue (rootHz);
        loopGain.setCurrentAndTargetValue (g);
        brightness.setCurrentAndTargetValue (bright);
    }

    void run (std::vector<float>& l, std::vector<float>& r, float mix)
    {
        bank->process (l.data(), r.data(), (int) l.size(), mix, root, loopGain, brightness);
    }
};

constexpr double kScale = 0.35355338; // 1 / sqrt (8)

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

TEST (CombResonatorBankDelays, ImpulseResponseHasATapPerCombAtItsDelay)
{
    struct Case
    {
        double fs;
        float root;
    };
    const Case cases[] = {
        { 48000.0, 120.0f }, // 400, 266.67, 200, 133.33, 100, 80, 66.67, 50 samples
        { 48000.0, 5.0f },   // combs 0 and 1 held at 4999 samples; comb 7 (1200) not
        { 44100.0, 97.3f },  { 96000.0, 120.0f }, { 48000.0, 15000.0f }, // every delay below 2 is held at 2
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fs << " Hz, root " << c.root);
        CombRig rig (c.fs, c.root, 0.0f, 0.3f); // g 0: each comb repeats its input once
        std::vector<float> l (5200, 0.0f), r (5200, 0.0f);
        l[0] = 1.0f;
        r[0] = -0.5f;
        rig.run (l, r, 1.0f);

        std::vector<double> expected (l.size(), 0.0);
        for (auto ratio : CombResonatorBank::kRatios)
        {
            const double d = std::clamp (c.fs / std::max ((double) ratio * c.root, 1.0), 2.0, 4999.0);
            const auto i = (size_t) d;
            const double frac = d - (double) i;
            expected[i] += kScale * (1.0 - frac);
            expected[i + 1] += kScale * frac;
        }

        for (size_t n = 0; n < l.size(); ++n)
        {
            ASSERT_NEAR (l[n], expected[n], 2.0e-5) << "frame " << n;
            ASSERT_NEAR (r[n], -0.5 * expected[n], 1.0e-5) << "frame " << n;
        }
    }

    // The cases the table relies on, spelled out.
    CombRig rig (48000.0, 120.0f, 0.0f, 0.0f);
    std::vector<float> l (500, 0.0f), r (500, 0.0f);
    l[0] = r[0] = 1.0f;
    rig.run (l, r, 1.0f);
    EXPECT_NEAR (l[400], kScale, 1.0e-6);             // ratio 1: 400 samples
    EXPECT_NEAR (l[266], kScale / 3.0, 1.0e-5);       // ratio 1.5: 266.67 = a third at 266 ...
    EXPECT_NEAR (l[267], kScale * 2.0 / 3.0, 1.0e-5); // ... and two thirds at 267
    EXPECT_NEAR (l[133], kScale * 2.0 / 3.0, 1.0e-5); // ratio 3: 133.33
    EXPECT_NEAR (l[134], kScale / 3.0, 1.0e-5);
    EXPECT_NEAR (l[50], kScale, 1.0e-6); // ratio 8: 50 samples

    CombRig low (48000.0, 5.0f, 0.0f, 0.0f);
    std::vector<float> ll (5200, 0.0f), lr (5200, 0.0f);
    ll[0] = lr[0] = 1.0f;
    low.run (ll, lr, 1.0f);
    EXPECT_NEAR (ll[4999], 2.0 * kScale, 1.0e-6); // 9600 and 6400 both held at 4999
    EXPECT_NEAR (ll[1200], kScale, 1.0e-6);       // 8 x 5 Hz: not held
    EXPECT_EQ (ll[5000], 0.0f);
}

TEST (CombResonatorBankLoop, SteadyGainFollowsTheLoopGainNotTheDamping)
{
    // A constant input settles each comb at 1 / (1 - g), whatever the damping (a low-pass passes DC).
    for (float g : { 0.0f, 0.5f, 0.9f })
        for (float bright : { 0.0f, 0.7f })
        {
            CombRig rig (48000.0, 120.0f, g, bright);
            std::vector<float> l (96000, 1.0f), r (96000, 1.0f);
            const float mix = 0.5f;
            rig.run (l, r, mix);
            const double expected = (1.0 - mix) + mix * kScale * 8.0 / (1.0 - g);
            EXPECT_NEAR (l.back(), expected, 1.0e-3 * expected) << "g " << g << " bright " << bright;
            EXPECT_NEAR (r.back(), expected, 1.0e-3 * expected) << "g " << g << " bright " << bright;
        }
}

TEST (CombResonatorBankLevels, RiseAtOnceAndFallByTheFactorPerFrame)
{
    CombRig rig (48000.0, 120.0f, 0.0f, 0.0f);
    std::vector<float> l (150, 0.0f), r (150, 0.0f);
    l[0] = 1.0f; // left only: the follower takes the mean of both channels' magnitudes
    r[0] = 0.0f;
    rig.run (l, r, 1.0f);

    // The 8x comb (50 samples) tapped 0.5 at frame 50 and 99 frames have passed since.
    EXPECT_NEAR (rig.bank->levels[7], 0.5 * std::pow (0.9998, 99), 1.0e-5);
    // The 1x comb (400 samples) has not tapped anything yet.
    EXPECT_EQ (rig.bank->levels[0], 0.0f);

    std::vector<float> loud (60, 0.0f), loudR (60, 0.0f);
    loud[0] = loudR[0] = 2.0f;
    rig.run (loud, loudR, 1.0f);
    EXPECT_NEAR (rig.bank->levels[7], 2.0 * std::pow (0.9998, 9), 1.0e-5);
}

TEST (CombResonatorBankFailure, NonFiniteInputStaysOutOfTheLines)
{
    CombRig rig (48000.0, 120.0f, 0.95f, 0.5f);
    std::vector<float> l (2000, 0.0f), r (2000, 0.0f);
    l[0] = std::numeric_limits<float>::quiet_NaN();
    r[1] = std::numeric_limits<float>::infinity();
    l[2] = 0.25f;
    rig.run (l, r, 1.0f);

    for (size_t n = 2; n < l.size(); ++n)
        ASSERT_TRUE (std::isfinite (l[n]) && std::isfinite (r[n])) << n;
    for (const auto& comb : rig.bank->combs)
        for (size_t i = 0; i < comb.bufferL.size(); ++i)
            ASSERT_TRUE (std::isfinite (comb.bufferL[i]) && std::isfinite (comb.bufferR[i]));
    EXPECT_NE (l[402], 0.0f); // the finite sample after it still rings
}

TEST (CombResonatorBankLifecycle, UnpreparedPassesTheSignalAndAdvancesTheRamps)
{
    auto bank = std::make_unique<CombResonatorBank>();
    CombResonatorBank::Ramp root, g, bright;
    root.reset (100);
    root.setCurrentAndTargetValue (100.0f);
    root.setTargetValue (200.0f);
    g.setCurrentAndTargetValue (0.5f);
    bright.setCurrentAndTargetValue (0.5f);

    auto l = noise (64), r = noise (64, 0.5f, 7u);
    const auto l0 = l, r0 = r;
    bank->process (l.data(), r.data(), 64, 1.0f, root, g, bright);
    EXPECT_EQ (l, l0);
    EXPECT_EQ (r, r0);
    EXPECT_FLOAT_EQ (root.getCurrentValue(), 164.0f);
}

// The sixteen lines run side by side when they are written at one position (always, from
// preparation on); otherwise one at a time. A bank whose lines are turned round by different
// amounts, with the write positions turned the same way, holds the same signal: both must
// give the same samples, the same lines and the same levels, bit for bit, while the root,
// the loop gain and the damping glide and the signal rings loud enough to saturate.
TEST (CombResonatorBankPaths, SideBySideFramesMatchOneLineAtATime)
{
    constexpr int frames = 6000;
    auto l = noise (frames), r = noise (frames, 0.5f, 7u);

    CombRig inStep (44100.0, 300.0f, 0.97f, 0.4f);
    CombRig turned (44100.0, 300.0f, 0.97f, 0.4f);

    // A first stretch in step, so the lines hold a signal before they are turned.
    auto firstL = l, firstR = r;
    inStep.run (firstL, firstR, 0.6f);
    turned.run (l, r, 0.6f);
    ASSERT_TRUE (sameBits (firstL, l));

    auto& bank = *turned.bank;
    const int length = CombResonatorBank::kLineLength;
    for (size_t k = 0; k < bank.combs.size(); ++k)
        for (size_t ch = 0; ch < 2; ++ch)
        {
            auto& line = ch == 0 ? bank.combs[k].bufferL : bank.combs[k].bufferR;
            const int shift = 1 + 7 * (int) k + 3 * (int) ch;
            std::rotate (line.rbegin(), line.rbegin() + shift, line.rend());
            bank.write[k][ch] = (bank.write[k][ch] + shift) % length;
        }

    for (auto* rig : { &inStep, &turned })
    {
        rig->root.setTargetValue (2500.0f);
        rig->loopGain.setTargetValue (0.999f);
        rig->brightness.setTargetValue (0.1f);
    }

    auto aL = noise (frames, 3.0f, 11u), aR = noise (frames, 3.0f, 12u);
    aL[100] = std::numeric_limits<float>::quiet_NaN(); // the guards too
    aR[200] = std::numeric_limits<float>::infinity();
    auto bL = aL, bR = aR;
    inStep.run (aL, aR, 0.6f);
    turned.run (bL, bR, 0.6f);

    EXPECT_TRUE (sameBits (aL, bL));
    EXPECT_TRUE (sameBits (aR, bR));
    EXPECT_EQ (inStep.bank->levels, bank.levels);
    EXPECT_EQ (inStep.bank->damp, bank.damp);
    for (size_t k = 0; k < bank.combs.size(); ++k)
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto& a = ch == 0 ? inStep.bank->combs[k].bufferL : inStep.bank->combs[k].bufferR;
            const auto& b = ch == 0 ? bank.combs[k].bufferL : bank.combs[k].bufferR;
            const int shift = 1 + 7 * (int) k + 3 * (int) ch;
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (a[(size_t) i], b[(size_t) ((i + shift) % length)]) << "comb " << k << " channel " << ch;
        }
}
