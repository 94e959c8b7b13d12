// The running generation side as a whole: sources, taps, order fade, capture.
#include <gtest/gtest.h>

#include "processor/OrderCode.h"
#include "tests/TestHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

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

/** Makes the WAV source loop `file` as it stands (no import guard), at the engine's rate (call
    after prepare). */
void playRecording (BrimvatAudioProcessor& p, std::unique_ptr<juce::AudioBuffer<float>> file)
{
    const juce::ScopedLock lock (p.wavLock);
    p.wavBuffer = std::move (file);
    p.wavSampleRate = p.sampleRate;
    p.wavReadPos = 0.0;
    p.wavLoaded = true;
    setParam (p, ParamId::inputMode, 2.0f);
}

/** Makes the WAV source a steady level on both channels, at the engine's rate (call after prepare). */
void playSteadyLevel (BrimvatAudioProcessor& p, float level)
{
    auto file = std::make_unique<juce::AudioBuffer<float>> (2, 4096);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (file->getWritePointer (ch), level, 4096);

    playRecording (p, std::move (file));
}

/** A draw u in [0, 1) as the sources take it: one 32-bit value to float, times 2^-32. */
double draw (std::mt19937& rng) { return (double) ((float) rng() * 0x1p-32f); }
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
        setParam (p, ParamId::inputMode, (float) c.mode);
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
    setParam (p, ParamId::inputMode, 1.0f);
    setParam (p, ParamId::clickInterval, 0.1f);
    setParam (p, ParamId::clickLength, 0.01f);
    setParam (p, ParamId::inputGain, 1.0f);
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

TEST (SourceStage, FmPingsComeEveryThreeQuartersToFiveQuartersOfTheInterval)
{
    // Interval 50 ms = 2400 samples at 48 kHz, scale Free, Free pitch mode: every ping draws its
    // period, its detune and its pan, in this order, from the source generator.
    BrimvatAudioProcessor p;
    allBlocksOff (p);
    setParam (p, ParamId::inputMode, 3.0f);
    setParam (p, ParamId::scale, 0.0f);
    setParam (p, ParamId::fmSpread, 12.0f);
    p.prepareToPlay (48000.0, 64);
    p.apvts.getRawParameterValue (ParamId::clickInterval)->store (0.05f);
    p.updateParameters();
    const double pitch = rawParam (p, ParamId::fmPitch);

    p.sourceRng.seed (2024u);
    std::mt19937 expected (2024u);

    struct Ping
    {
        long start;
        double hz, gainL, gainR;
    };
    std::vector<Ping> want;
    for (long start = 0; want.size() < 8;)
    {
        const long period = std::max (1L, (long) ((0.75 + 0.5 * draw (expected)) * 2400.0));
        const double detune = (2.0 * draw (expected) - 1.0) * 12.0;
        const double q = (2.0 * draw (expected) - 1.0) * 0.8;
        want.push_back ({ start, pitch * std::exp2 (detune / 12.0), std::sqrt ((1.0 - q) * 0.5) * std::sqrt (2.0),
                          std::sqrt ((1.0 + q) * 0.5) * std::sqrt (2.0) });
        start += period;
    }

    // A ping that began at sample j has counted e - j samples at sample e.
    std::vector<Ping> got;
    std::array<float, 64> l {}, r {};
    for (long end = 63; got.size() < want.size() && end < 48000; end += 64)
    {
        p.renderChunk (l.data(), r.data(), 64);
        const long start = end - p.fmSource.samplesSincePing();
        if (got.empty() || got.back().start != start)
            got.push_back ({ start, p.fmSource.pingFrequency(), p.fmSource.gainLeft(), p.fmSource.gainRight() });
    }

    ASSERT_EQ (got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (got[k].start, want[k].start);
        EXPECT_NEAR (got[k].hz, want[k].hz, 1.0e-4 * want[k].hz);
        EXPECT_NEAR (got[k].gainL, want[k].gainL, 1.0e-5);
        EXPECT_NEAR (got[k].gainR, want[k].gainR, 1.0e-5);
    }
}

TEST (SourceStage, KeyGateOpensInThreeMillisecondsAndClosesInTheReleaseTime)
{
    // The gate moves through 60 dB in its time: 3 ms up when a key is held, "keyRelease" down
    // once none is. Half way through, it has covered 30 dB.
    for (const double fs : { 48000.0, 96000.0 })
    {
        SCOPED_TRACE (fs);
        BrimvatAudioProcessor p;
        allBlocksOff (p);
        setParam (p, ParamId::pitchMode, 3.0f);
        setParam (p, ParamId::keyGate, 1.0f);
        setParam (p, ParamId::inputGain, 1.0f);
        p.prepareToPlay (fs, 480);
        playSteadyLevel (p, 0.5f);
        p.apvts.getRawParameterValue (ParamId::keyRelease)->store (0.1f);
        p.updateParameters();
        ASSERT_EQ (p.gateMode, 2);

        // The gain of every sample, from the source level after the gate.
        const auto gains = [&p] (int frames)
        {
            std::vector<double> g;
            std::array<float, 480> l {}, r {};
            for (int done = 0; done < frames; done += 480)
            {
                p.renderChunk (l.data(), r.data(), 480);
                for (int i = 0; i < 480; ++i)
                    g.push_back (p.genBuffer.getSample (0, i) / 0.5);
            }
            return g;
        };

        p.heldKeyCount = 1;
        const auto up = gains ((int) (0.05 * fs));
        const auto attack = (size_t) std::lround (0.003 * fs);
        EXPECT_NEAR (1.0 - up[attack - 1], 1.0e-3, 2.0e-5);
        EXPECT_NEAR (1.0 - up[attack / 2 - 1], std::pow (10.0, -1.5), 5.0e-4);

        p.heldKeyCount = 0;
        const double g0 = up.back();
        const auto down = gains ((int) (0.1 * fs));
        const auto release = (size_t) std::lround (0.1 * fs);
        EXPECT_NEAR (down[release - 1] / g0, 1.0e-3, 2.0e-5);
        EXPECT_NEAR (down[release / 2 - 1] / g0, std::pow (10.0, -1.5), 5.0e-4);
    }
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

TEST (GenerationChain, NonFiniteSourceSamplesLeaveNoBlockNonFinite)
{
    // A NaN and an infinity in one source chunk reach the first block of the chain whether it
    // is skipped, running, idle or crossfading across that chunk: the monitor listening right
    // after it copies finite samples only, and the chain sounds again afterwards.
    enum Mode
    {
        off,
        on,
        fadingIn,
        fadingOut
    };

    struct Case
    {
        int block; // first in the chain, the others follow switched off
        Mode mode;
        const char* settingId = nullptr; // a setting of the block's, or none
        float setting = 0.0f;
    };

    const Case cases[] = {
        { GenBlock::shiftRing, off },
        { GenBlock::shiftRing, on }, // idle: passes its input
        { GenBlock::shiftRing, on, ParamId::shiftHz, 100.0f },
        { GenBlock::shiftRing, fadingIn, ParamId::shiftHz, 100.0f },
        { GenBlock::shiftRing, fadingOut, ParamId::shiftHz, 100.0f },
        { GenBlock::echo, on },
        { GenBlock::echo, fadingIn },
        { GenBlock::echo, fadingOut },
        { GenBlock::reverb, on },
        { GenBlock::reverb, fadingIn },
        { GenBlock::reverb, fadingOut },
        { GenBlock::filter, on },
        { GenBlock::filter, fadingIn },
        { GenBlock::filter, fadingOut },
        { GenBlock::resonator, off },
        { GenBlock::resonator, on, ParamId::resonatorType, 0.0f },
        { GenBlock::resonator, on, ParamId::resonatorType, 1.0f },
        { GenBlock::resonator, on, ParamId::resonatorType, 2.0f },
        { GenBlock::resonator, fadingIn, ParamId::resonatorType, 1.0f },
        { GenBlock::resonator, fadingOut, ParamId::resonatorType, 2.0f },
    };

    constexpr int chunk = 128, chunks = 24, badChunk = 7;
    constexpr double rate = 48000.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "block " << c.block << ", mode " << c.mode << ", "
                                         << (c.settingId != nullptr ? c.settingId : "") << " " << c.setting);

        const char* onId = ParameterIds::blockSwitches[(size_t) BlockSwitch::forGenBlock (c.block)];
        int order[GenBlock::count] = { c.block };
        for (int b = 0, slot = 1; b < GenBlock::count; ++b)
            if (b != c.block)
                order[slot++] = b;

        BrimvatAudioProcessor p;
        allBlocksOff (p);
        setParam (p, onId, c.mode == on || c.mode == fadingOut ? 1.0f : 0.0f);
        if (c.settingId != nullptr)
            setParam (p, c.settingId, c.setting);
        setParam (p, ParamId::monitorPoint, (float) MonitorPoint::atScope (ScopePoint::forGenBlock (c.block)));
        p.requestedGenOrder = BrimvatAudioProcessor::orderToCode (order, GenBlock::count);
        p.prepareToPlay (rate, chunk);
        ASSERT_EQ (p.genSlots[0], c.block);

        auto file = std::make_unique<juce::AudioBuffer<float>> (2, 4096);
        for (int i = 0; i < file->getNumSamples(); ++i)
        {
            const auto s = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) i / (float) rate);
            file->setSample (0, i, s);
            file->setSample (1, i, -s);
        }
        file->setSample (0, badChunk * chunk + 40, std::numeric_limits<float>::quiet_NaN());
        file->setSample (1, badChunk * chunk + 90, std::numeric_limits<float>::infinity());
        playRecording (p, std::move (file));

        std::vector<float> outL (chunk), outR (chunk);
        float lastPeak = 0.0f;
        p.updateParameters();
        for (int k = 0; k < chunks; ++k)
        {
            if (k == badChunk && (c.mode == fadingIn || c.mode == fadingOut))
            {
                setParam (p, onId, c.mode == fadingIn ? 1.0f : 0.0f);
                p.updateParameters();
                ASSERT_TRUE (p.bypass[(size_t) BlockSwitch::forGenBlock (c.block)].isFading());
            }

            p.renderChunk (outL.data(), outR.data(), chunk);

            lastPeak = 0.0f;
            for (int i = 0; i < chunk; ++i)
            {
                const float l = p.monitorBuffer.getSample (0, i), r = p.monitorBuffer.getSample (1, i);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "chunk " << k << ", frame " << i;
                lastPeak = std::max (lastPeak, std::abs (l));
            }
        }

        EXPECT_GT (lastPeak, 1.0e-3f);
    }
}

TEST (GenerationChain, ChangedOrderFadesTheCaptureThroughSilenceAndBack)
{
    // A steady 0.5 through the chain with every block off. A changed order fades both signals
    // over 10 ms (480 samples): sample k of the fade-out has gain 1 - (k + 1) / 480, so the
    // 480th is silent; the swap follows and sample k of the fade-in has gain (k + 1) / 480.
    // The output hears the chain through the direct signal and gets the same ramp again.
    BrimvatAudioProcessor p;
    allBlocksOff (p);
    setParam (p, ParamId::inputGain, 1.0f);
    setParam (p, ParamId::directLevel, 1.0f);
    setParam (p, ParamId::monitorPoint, 0.0f);
    p.prepareToPlay (48000.0, 96);
    playSteadyLevel (p, 0.5f);
    renderChunks (p, 20, 96); // the direct level's 20 ms ramp is done

    // Unchanged request: no dip at all.
    renderChunks (p, 20, 96);
    EXPECT_EQ (p.orderFadeState, 0);
    EXPECT_EQ (p.orderFadeGain, 1.0f);

    p.requestedGenOrder = 0x2A3;
    const int fadeStart = p.captureBuffer.writePos;
    const auto out = renderChunks (p, 20, 96); // 1920 frames: 480 down, 480 up, then steady
    EXPECT_EQ (p.activeGenOrder, 0x2A3);
    EXPECT_EQ (p.genSlots[0], 3);
    EXPECT_EQ (p.orderFadeState, 0);

    const float* rec = p.captureBuffer.buffer.getReadPointer (0);
    EXPECT_EQ (rec[fadeStart - 1], 0.5f);
    for (int k = 0; k < 1920; ++k)
    {
        const double gain = k < 480 ? 1.0 - (k + 1) / 480.0 : k < 960 ? (k - 479) / 480.0 : 1.0;
        ASSERT_NEAR (rec[fadeStart + k], 0.5 * gain, 1.0e-6) << "capture, frame " << k << " of the fade";
        ASSERT_NEAR (out.getSample (0, k), 0.5 * gain * gain, 1.0e-6) << "output, frame " << k << " of the fade";
    }
}

TEST (GenerationChain, CaptureTapReadsWhatTheCaptureRecordsAfterEveryChunk)
{
    // The Capture tap is fed with the generation side's taps as one staged group at the end of
    // the chain. After every chunk it must read exactly as a scope fed alone with the frames the
    // capture buffer recorded in that chunk: the signal after the order fade and the limiter,
    // not one before them or of another tap, and published in that chunk, not the next. The
    // limiter works hard and an order change fades through the run, so every point of the
    // chain differs; chunks of odd lengths, and longer than a staged chunk holds.
    BrimvatAudioProcessor p;
    allBlocksOff (p);
    setParam (p, ParamId::inputMode, 0.0f); // NOISE
    setParam (p, ParamId::inputGain, 1.0f);
    setParam (p, ParamId::echoOn, 1.0f);
    setParam (p, ParamId::reverbOn, 1.0f);
    setParam (p, ParamId::limiterOn, 1.0f);
    setParam (p, ParamId::limiterThreshold, -20.0f);
    setParam (p, ParamId::monitorPoint, 0.0f);
    p.prepareToPlay (48000.0, 2048);
    p.updateParameters();
    ASSERT_GT (2048, Scope::stageCapacity);

    Scope alone;
    alone.prepare (48000.0);
    const auto& tapped = p.scopes[ScopePoint::capture];
    std::vector<float> outL (2048), outR (2048), recordedL, recordedR;
    const int chunks[] = { 512, 7, 100, 1024, 2048, 33, 1025, 16, 480, 480, 480, 2048, 1, 15, 300 };
    bool dipped = false;

    for (int round = 0; round < 3; ++round)
    {
        for (size_t c = 0; c < std::size (chunks); ++c)
        {
            const int n = chunks[c];
            SCOPED_TRACE (testing::Message() << "round " << round << ", chunk " << c << " of " << n << " frames");
            if (round == 1 && c == 3)
                p.requestedGenOrder = 0x2A3;

            const int first = p.captureBuffer.writePos;
            p.renderChunk (outL.data(), outR.data(), n);
            dipped = dipped || p.orderFadeState != 0;

            const auto& rec = p.captureBuffer.buffer;
            recordedL.resize ((size_t) n);
            recordedR.resize ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                const int frame = (first + i) % p.captureBuffer.length;
                recordedL[(size_t) i] = rec.getSample (0, frame);
                recordedR[(size_t) i] = rec.getSample (1, frame);
            }
            alone.tap (recordedL.data(), recordedR.data(), n);

            ASSERT_EQ (tapped.writeIndex.load(), alone.writeIndex.load());
            ASSERT_EQ (tapped.rms.load(), alone.rms.load());
            ASSERT_EQ (tapped.peak.load(), alone.peak.load());
            for (size_t k = 0; k < (size_t) Scope::ringSize; ++k)
                ASSERT_EQ (tapped.ring[k].get(), alone.ring[k].get()) << "ring slot " << k;
        }
    }

    EXPECT_TRUE (dipped) << "the order fade never ran";
    EXPECT_EQ (p.activeGenOrder, 0x2A3);
    EXPECT_GT (alone.peak.load(), 0.05f) << "the capture heard nothing";
    EXPECT_NE (p.scopes[ScopePoint::resonator].peak.load(), alone.peak.load())
        << "the chain's last tap reads as the capture: the check proves nothing";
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

TEST (GenerationChain, OrderCodesEncodeEveryPermutationAndRefuseTheRest)
{
    // Every order of five and of two blocks goes through encode and decode unchanged.
    for (const int size : { 5, 2 })
    {
        int order[5] = { 0, 1, 2, 3, 4 };
        do
        {
            const int code = OrderCode::encode (order, size);
            ASSERT_TRUE (OrderCode::isPermutation (code, size)) << code;
            int slots[5] {};
            EXPECT_EQ (OrderCode::decode (code, slots, size), code);
            EXPECT_TRUE (std::equal (order, order + size, slots)) << code;
        } while (std::next_permutation (order, order + size));
    }
    EXPECT_EQ (OrderCode::encode (std::array<int, 5> { 0, 1, 2, 3, 4 }.data(), 5), OrderCode::genIdentity);
    EXPECT_EQ (OrderCode::encode (std::array<int, 2> { 0, 1 }.data(), 2), OrderCode::outIdentity);

    struct Case
    {
        std::array<int, 5> slots;
        int size;
    };
    for (const auto& c : { Case { { 0, 1, 2, 3, 3 }, 5 }, // a block twice
                           Case { { 0, 1, 2, 3, 5 }, 5 }, // a block that does not exist
                           Case { { 0, -1, 2, 3, 4 }, 5 }, Case { { 1, 1, 0, 0, 0 }, 2 }, Case { { 0, 1, 2, 3, 4 }, 0 },
                           Case { { 0, 1, 2, 3, 4 }, 9 } })
        EXPECT_EQ (OrderCode::encode (c.slots.data(), c.size), -1) << c.slots[0] << c.slots[1] << " of " << c.size;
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

TEST (Scope, ReadsOldestFirstAcrossTheWrap)
{
    // 300 groups of 16 samples, group g at g / 1000: the ring wraps once and holds the last 256
    // groups, the oldest at the write index.
    Scope s;
    s.prepare (48000.0);
    std::vector<float> signal (300 * 16);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = (float) (i / 16) / 1000.0f;
    s.tap (signal.data(), signal.data(), (int) signal.size());
    ASSERT_EQ (s.writeIndex.load(), 300 - Scope::ringSize);

    float shown[Scope::ringSize];
    s.readOldestFirst (shown);
    for (int k = 0; k < Scope::ringSize; ++k)
        ASSERT_FLOAT_EQ (shown[k], (float) (300 - Scope::ringSize + k) / 1000.0f) << k;
}

TEST (Scope, XyRingReadsOldestFirstAcrossTheWrap)
{
    // Frame j holds j (left) and -j (right); with the write index at 1500 the copy runs
    // 1500 .. 2047, then 0 .. 1499.
    BrimvatAudioProcessor p;
    constexpr int size = BrimvatAudioProcessor::xyRingSize;
    for (int j = 0; j < size; ++j)
    {
        p.xyRingL[(size_t) j] = (float) j;
        p.xyRingR[(size_t) j] = (float) -j;
    }
    p.xyRingIndex.store (1500);

    std::vector<float> left (size), right (size);
    p.readXyRing (left.data(), right.data());
    for (int k = 0; k < size; ++k)
    {
        ASSERT_EQ (left[(size_t) k], (float) ((1500 + k) % size)) << k;
        ASSERT_EQ (right[(size_t) k], (float) -((1500 + k) % size)) << k;
    }
}

TEST (MonitorMix, SamplesAboveHalfPassASoftKnee)
{
    // With the level match held at unity, a monitored sample v comes out as v up to 0.5 in
    // magnitude and as sign (v) (0.5 + 0.5 tanh (2 (|v| - 0.5))) beyond.
    BrimvatAudioProcessor p;
    p.prepareToPlay (48000.0, 16);
    setParam (p, ParamId::monitorSolo, 1.0f);
    p.lastMonitorPoint = 3;
    p.monitorGain = 1.0f;
    p.monitorFade = 1.0f;
    p.monitorPowerAttack = p.monitorPowerRelease = p.monitorGainFall = p.monitorGainRise = p.monitorFadeCoef = 0.0f;

    struct Case
    {
        float in;
        double out;
    };
    const Case cases[] = {
        { 0.3f, 0.3 },
        { 0.4f, 0.4 },
        { 0.5f, 0.5 },
        { -0.45f, -0.45 },
        { 0.48f, 0.48 },
        { -0.49f, -0.49 },
        { 0.55f, 0.5 + 0.5 * std::tanh (0.1) },
        { 0.6f, 0.5 + 0.5 * std::tanh (0.2) },
        { -0.8f, -0.5 - 0.5 * std::tanh (0.6) },
        { 1.0f, 0.5 + 0.5 * std::tanh (1.0) },
        { 3.0f, 0.5 + 0.5 * std::tanh (5.0) },
    };

    std::array<float, 16> l {}, r {};
    for (const auto& c : cases)
    {
        for (int i = 0; i < 16; ++i)
        {
            p.monitorBuffer.setSample (0, i, c.in);
            p.monitorBuffer.setSample (1, i, -c.in);
        }
        p.mixMonitor (l.data(), r.data(), 16, 3);
        EXPECT_NEAR (l[0], c.out, 1.0e-6) << c.in;
        EXPECT_NEAR (r[15], -c.out, 1.0e-6) << c.in;
    }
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
        setParam (p, ParamId::monitorSolo, solo);
        l.fill (0.25f);
        r.fill (-0.25f);
        fillMonitor (0);
        p.mixMonitor (l.data(), r.data(), 480, 0);
        for (int i = 0; i < 480; ++i)
            ASSERT_TRUE (juce::exactlyEqual (l[(size_t) i], 0.25f) && juce::exactlyEqual (r[(size_t) i], -0.25f))
                << "monitor off must be exact";
    }

    // Solo on: the monitored signal replaces the mix, level-matched to RMS 0.1.
    setParam (p, ParamId::monitorSolo, 1.0f);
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
    setParam (p, ParamId::monitorSolo, 0.0f);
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
