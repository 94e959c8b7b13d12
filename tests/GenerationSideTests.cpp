// The running generation side as a whole: sources, taps, order fade, capture.
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "processor/OrderCode.h"

namespace
{
/** Renders chunks straight through the renderer (no MIDI) and returns the output. */
juce::AudioBuffer<float> renderChunks (BrimvatAudioProcessor& p, int chunks, int chunkSize)
{
    juce::AudioBuffer<float> out (2, chunks * chunkSize);
    out.clear();
    p.updateParameters();
    for (int c = 0; c < chunks; ++c)
        p.renderChunk (out.getWritePointer (0, c * chunkSize), out.getWritePointer (1, c * chunkSize), chunkSize);
    return out;
}

void allBlocksOff (BrimvatAudioProcessor& p)
{
    for (auto* id : ParameterIds::blockSwitches)
        setParam (p, id, 0.0f);
}
} // namespace

TEST (SourceStage, EverySourceSoundsFiniteAndBounded)
{
    // WAV without a file is silent by design; the figure sources need their own renderer.
    struct Case
    {
        int mode;
        const char* name;
        bool mustSound;
    };

    const Case cases[] = { { 0, "NOISE", true }, { 1, "CLICK", true }, { 2, "WAV", false }, { 3, "FM", true } };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        setParam (p, "inputMode", (float) c.mode);
        allBlocksOff (p);
        p.prepareToPlay (48000.0, 480);
        renderChunks (p, 100, 480); // one second

        SCOPED_TRACE (c.name);
        const auto& g = p.genBuffer;
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
            {
                ASSERT_TRUE (std::isfinite (g.getSample (ch, i)));
                peak = juce::jmax (peak, std::abs (g.getSample (ch, i)));
            }
        EXPECT_LE (peak, 1.0f);
        if (c.mustSound)
        {
            EXPECT_GT (p.scopes[0].peak.load(), 0.01f);
        }
        EXPECT_EQ (p.xyRingIndex.load(), (100 * 480) % 2048);
    }
}

TEST (SourceStage, ClickCycleIsIntervalPlusLength)
{
    BrimvatAudioProcessor p;
    setParam (p, "inputMode", 1.0f);
    setParam (p, "clickInterval", 0.1f);
    setParam (p, "clickLength", 0.01f);
    setParam (p, "inputGain", 1.0f);
    allBlocksOff (p);
    p.prepareToPlay (48000.0, 480);

    // Follow the source through the XY ring: bursts of 480 noise samples, 4800 silent between.
    p.updateParameters();
    int bursts = 0, nonZeroRun = 0, longestRun = 0;
    bool inBurst = false;
    std::array<float, 480> l {}, r {};
    for (int c = 0; c < 200; ++c)
    {
        p.renderChunk (l.data(), r.data(), 480);
        const float* g = p.genBuffer.getReadPointer (0);
        for (int i = 0; i < 480; ++i)
        {
            const bool on = ! juce::exactlyEqual (g[i], 0.0f);
            if (on && ! inBurst)
                ++bursts;
            nonZeroRun = on ? nonZeroRun + 1 : 0;
            longestRun = juce::jmax (longestRun, nonZeroRun);
            inBurst = on;
        }
    }
    // 200 chunks = 96000 samples = 18.18 cycles of 5280 samples.
    EXPECT_NEAR (bursts, 96000 / 5280, 1);
    EXPECT_LE (longestRun, 480);
}

TEST (GenerationChain, WithEveryBlockOffTheTapsBeforeTheLimiterAgree)
{
    BrimvatAudioProcessor p;
    allBlocksOff (p);
    p.prepareToPlay (48000.0, 512);
    renderChunks (p, 40, 512);

    const auto& source = p.scopes[0];
    for (int s = 1; s <= 5; ++s)
    {
        EXPECT_EQ (p.scopes[(size_t) s].writeIndex.load(), source.writeIndex.load()) << s;
        EXPECT_FLOAT_EQ (p.scopes[(size_t) s].rms.load(), source.rms.load()) << s;
        for (size_t i = 0; i < 256; ++i)
            ASSERT_EQ (p.scopes[(size_t) s].ring[i], source.ring[i]) << s;
    }
}

TEST (GenerationChain, ChangedOrderFadesTheCaptureThroughSilenceAndBack)
{
    BrimvatAudioProcessor p;
    allBlocksOff (p);
    setParam (p, "inputMode", 0.0f);
    setParam (p, "inputGain", 1.0f);
    p.prepareToPlay (48000.0, 96);
    renderChunks (p, 20, 96);

    // Unchanged request: no dip at all.
    const int before = p.captureBuffer.writePos;
    renderChunks (p, 20, 96);
    EXPECT_EQ (p.orderFadeState, 0);
    EXPECT_EQ (p.orderFadeGain, 1.0f);

    p.requestedGenOrder = 0x2A3;
    const int fadeStart = p.captureBuffer.writePos;
    renderChunks (p, 20, 96); // 1920 frames: 480 down, 480 up, then steady
    EXPECT_EQ (p.activeGenOrder, 0x2A3);
    EXPECT_EQ (p.genSlots[0], 3);
    EXPECT_EQ (p.orderFadeState, 0);

    // The recording: full noise before, silence at the swap (frame 480 of the fade), back after.
    const float* rec = p.captureBuffer.buffer.getReadPointer (0);
    const auto level = [&] (int from, int count)
    {
        float m = 0.0f;
        for (int i = 0; i < count; ++i)
            m = juce::jmax (m, std::abs (rec[from + i]));
        return m;
    };
    juce::ignoreUnused (before);
    EXPECT_GT (level (fadeStart - 96, 96), 0.3f);
    EXPECT_LT (level (fadeStart + 470, 20), 0.05f); // around the silent swap
    EXPECT_GT (level (fadeStart + 1400, 96), 0.3f);
}

TEST (GenerationChain, InvalidOrderCodesNeverIndexPastTheBlocks)
{
    int slots[5] {};
    for (int code : { -1, 0x7FFF, 0x4689, 0x4444, 0 })
    {
        OrderCode::decode (code, slots, 5);
        for (int s : slots)
            EXPECT_TRUE (s >= 0 && s <= 4) << code;
    }

    BrimvatAudioProcessor p;
    p.requestedGenOrder = 0x7FFF;
    p.prepareToPlay (48000.0, 128);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (p.genSlots[k], k);
    renderChunks (p, 10, 128);
    EXPECT_EQ (p.orderFadeState, 0); // an invalid request is not re-faded every chunk
}

TEST (Scope, RingValuesSpanChunkBorders)
{
    Scope s;
    s.prepare (48000.0);
    float l[16], r[16];
    for (int i = 0; i < 16; ++i)
        l[i] = r[i] = (i == 11 ? -0.8f : 0.1f * (float) (i % 3));

    s.tap (l, r, 7);
    EXPECT_EQ (s.writeIndex.load(), 0);
    s.tap (l + 7, r + 7, 9);
    EXPECT_EQ (s.writeIndex.load(), 1);
    EXPECT_FLOAT_EQ (s.ring[0], -0.8f); // the signed sample of largest magnitude

    const float nan = std::numeric_limits<float>::quiet_NaN();
    float bad[16];
    std::fill (std::begin (bad), std::end (bad), nan);
    s.tap (bad, bad, 16);
    EXPECT_EQ (s.ring[1], 0.0f);
    EXPECT_TRUE (std::isfinite (s.rms.load()));
}

TEST (MonitorMix, OffIsExactSoloReplacesAndLevelMatchHoldsUnity)
{
    BrimvatAudioProcessor p;
    p.prepareToPlay (48000.0, 480);

    // A steady signal of RMS 0.1 at the monitor point: a square wave, whose power is constant
    // (the follower rises faster than it falls, so it is meant for steady power, not peaks).
    const auto fillMonitor = [&p] (int chunk)
    {
        for (int i = 0; i < 480; ++i)
        {
            const float v = ((chunk * 480 + i) / 24) % 2 == 0 ? 0.1f : -0.1f;
            p.monitorBuffer.setSample (0, i, v);
            p.monitorBuffer.setSample (1, i, v);
        }
    };

    std::array<float, 480> l {}, r {};
    for (float solo : { 0.0f, 1.0f })
    {
        setParam (p, "monitorSolo", solo);
        l.fill (0.25f);
        r.fill (-0.25f);
        fillMonitor (0);
        p.mixMonitor (l.data(), r.data(), 480, 0);
        for (int i = 0; i < 480; ++i)
            ASSERT_TRUE (juce::exactlyEqual (l[(size_t) i], 0.25f) && juce::exactlyEqual (r[(size_t) i], -0.25f))
                << "monitor off must be exact";
    }

    // Solo on: the monitored signal replaces the mix, level-matched to RMS 0.1.
    setParam (p, "monitorSolo", 1.0f);
    for (int chunk = 0; chunk < 100; ++chunk)
    {
        l.fill (0.25f);
        r.fill (-0.25f);
        fillMonitor (chunk);
        p.mixMonitor (l.data(), r.data(), 480, 3);
    }
    EXPECT_NEAR (p.monitorGain, 1.0f, 1e-3f);
    EXPECT_NEAR (p.monitorFade, 1.0f, 1e-3f);
    for (int i = 0; i < 480; ++i)
        EXPECT_NEAR (l[(size_t) i], p.monitorBuffer.getSample (0, i), 1e-3f);

    // Solo off: added on top of the mix.
    setParam (p, "monitorSolo", 0.0f);
    l.fill (0.25f);
    fillMonitor (100);
    p.mixMonitor (l.data(), r.data(), 480, 3);
    for (int i = 0; i < 480; ++i)
        EXPECT_NEAR (l[(size_t) i], 0.25f + p.monitorBuffer.getSample (0, i), 1e-3f);

    // A non-finite monitored sample never poisons the level match.
    p.monitorBuffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    p.mixMonitor (l.data(), r.data(), 480, 3);
    EXPECT_TRUE (std::isfinite (p.monitorGain) && std::isfinite (p.monitorMeanSquare));
}
