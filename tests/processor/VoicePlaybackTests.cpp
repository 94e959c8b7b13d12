// Voices reading the recording back, the capture preview and the direct signal.
#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Each test gets a fresh processor at 48 kHz with a fully filled recording. Voice 0 is driven
// directly through renderVoices, so the voice allocator and the host block path are bypassed.
struct PlaybackFixture : ::testing::Test
{
    BrimvatAudioProcessor p;
    // Recording length in frames, copied from the capture buffer once it is prepared.
    int len = 0;

    void SetUp() override
    {
        p.prepareToPlay (48000.0, 512);
        // A fixed seed makes any random draw by the voices repeat from run to run.
        p.voiceRng.seed (99u);
        len = p.captureBuffer.length;
        // Marking every frame as filled lets reads anywhere in the recording return its samples.
        p.captureBuffer.filled = len;
        p.captureBuffer.writePos = 100000;
        setParam (p, ParamId::voiceGain, 1.0f);
        setParam (p, ParamId::macroChaos, 0.0f);
        setParam (p, ParamId::reverseProb, 0.0f);
        // Equal minimum and maximum random pitch, both 1, together with zero chaos and zero
        // reverse probability keep note-triggered voices at a predictable rate and direction.
        setParam (p, ParamId::pitchRandMin, 1.0f);
        setParam (p, ParamId::pitchRandMax, 1.0f);
        setParam (p, ParamId::scale, 1.0f);
        p.updateParameters();
    }

    // Writes the same value to both channels. render relies on this when it requires left and
    // right to match.
    template <typename Fn>
    void fillRecording (Fn&& valueAt)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < len; ++i)
                p.captureBuffer.buffer.setSample (ch, i, valueAt (i));
    }

    /** A voice in sustain at full level, moving at a fixed rate through the recording. */
    Voice& placeVoice (double readPos, float baseRate)
    {
        auto& v = p.voices[0];
        v = Voice();
        v.active = true;
        // State 3 is the sustain stage; LoopWindowFadesAtBothEnds asserts that a note is in state
        // 3 once its attack is done. The envelope is already at 1, so the output equals the
        // recorded value times the fades.
        v.state = 3;
        v.env = 1.0f;
        v.gain = 1.0f;
        v.sustain = 1.0f;
        // 480000 frames is ten seconds at 48 kHz, far longer than any test renders, so the hold
        // limit never starts a release.
        v.holdLimit = 480000;
        v.baseRate = baseRate;
        v.rate = baseRate;
        v.readPos = readPos;
        return v;
    }

    /** Renders `frames` samples (in chunks of at most 512) and returns the left channel. */
    std::vector<float> render (int frames)
    {
        std::vector<float> left ((size_t) frames, 0.0f), right ((size_t) frames, 0.0f);
        // Splits the request into host-sized chunks. For example, 1500 frames become chunks of
        // 512, 512 and 476.
        for (int pos = 0; pos < frames; pos += 512)
            p.renderVoices (left.data() + pos, right.data() + pos, std::min (512, frames - pos), 0);
        // Both channels hold the same recording, so any difference between them is a rendering
        // fault.
        for (size_t i = 0; i < left.size(); ++i)
            EXPECT_EQ (left[i], right[i]) << "sample " << i;
        return left;
    }
};
} // namespace

TEST_F (PlaybackFixture, ReadsNeverLeaveTheRecording)
{
    // Only the first two frames and the last frame are non-zero. That makes the interpolation
    // between the end of the recording and frame 0 visible in the output.
    fillRecording ([this] (int i) { return i == 0 ? 0.25f : (i == 1 ? 0.5f : (i == len - 1 ? 0.75f : 0.0f)); });

    // Infinite starts test that position wrapping terminates instead of stepping by whole lengths
    // forever.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        double pos;
        float rate;
        float expected;
    };
    // clang-format off
    const Case cases[] = {
        { "a hair below 0 rounds to the end: reads frame 0", -1.0e-12, 0.0f, 0.25f },
        { "exactly at the end reads frame 0",                (double) len, 0.0f, 0.25f },
        { "between the last frame and frame 0",              (double) len - 0.5, 0.0f, 0.5f },
        { "half a frame before 0",                           -0.5, 0.0f, 0.5f },
        { "inside",                                          0.5, 0.0f, 0.375f },
        { "NaN reads silence",                               std::nan (""), 1.0f, 0.0f },
        { "infinity reads silence and does not hang",        inf, 1.0f, 0.0f },
        { "minus infinity as well",                          -inf, -1.0f, 0.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        placeVoice (c.pos, c.rate);
        const auto out = render (4);
        EXPECT_FLOAT_EQ (out[0], c.expected);
        for (float x : out)
            EXPECT_TRUE (std::isfinite (x));
        const double pos = p.voices[0].readPos;
        // Only finite starts promise a wrapped position in [0, len).
        if (std::isfinite (c.pos))
        {
            EXPECT_GE (pos, 0.0);
            EXPECT_LT (pos, (double) len);
        }
    }
}

TEST_F (PlaybackFixture, ReversePlaybackWrapsBehindFrameZero)
{
    // A ramp from frame to frame, repeating every 1000 frames, so each output sample identifies
    // the frame that was read.
    fillRecording ([] (int i) { return (float) (i % 1000) * 0.001f; });
    placeVoice (10.0, -1.0f);

    const auto out = render (20);
    for (int i = 0; i < 20; ++i)
    {
        // Frame 10 - i wrapped into [0, len); for example, sample 12 reads frame len - 2.
        const int frame = ((10 - i) % len + len) % len;
        EXPECT_FLOAT_EQ (out[(size_t) i], (float) (frame % 1000) * 0.001f) << "sample " << i;
    }
    // Twenty backward steps from 10 reach -10, which wraps to exactly len - 10 because every step
    // is a whole frame.
    EXPECT_EQ (p.voices[0].readPos, (double) (len - 10));
}

TEST_F (PlaybackFixture, LoopWindowFadesAtBothEnds)
{
    // A constant recording of 1 makes the output equal the envelope times the loop fade.
    fillRecording ([] (int) { return 1.0f; });
    setParam (p, ParamId::adsrSustain, 1.0f);
    setParam (p, ParamId::loopSize, 10.0f); // 480 frames, 96-frame crossfade

    for (const float reverse : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (reverse);
        for (auto& v : p.voices)
            v = Voice();
        setParam (p, ParamId::reverseProb, reverse);
        // In the reverse pass, a reverse probability of 1 makes the new voice play backwards, so
        // its loop phase decreases by one each sample.
        p.handleMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127));
        // 4800 frames, a tenth of a second, lets the attack finish before the fade is measured.
        render (4800); // attack done: env 1

        // A reference to voices[0], so the fields read after the next render are the updated ones.
        const auto& v = p.voices[0];
        ASSERT_EQ (v.state, 3);
        const double ph0 = v.loopPhase;
        const auto out = render (1500);

        for (int i = 0; i < 1500; ++i)
        {
            const double step = reverse > 0.5f ? -i : i;
            // The phase expected after i steps, folded into [0, 480). The fmod is applied twice so
            // that negative phases from backward play also land in range.
            const double ph = std::fmod (std::fmod (ph0 + step, 480.0) + 480.0, 480.0);
            // The fade is a triangle rising over 96 frames from either loop end and capped at 1.
            // For example, phase 48 or phase 432 gives 0.5.
            const float expected = juce::jlimit (0.0f, 1.0f, (float) (std::min (ph, 480.0 - ph) / 96.0));
            ASSERT_NEAR (out[(size_t) i], expected, 1.0e-5f) << "sample " << i << ", phase " << ph;
        }

        EXPECT_EQ (v.loopLength, 480.0) << "no jitter: the length never changes";
        EXPECT_EQ (v.crossfade, 96.0);
        EXPECT_GE (v.readPos, v.loopStart);
        EXPECT_LT (v.readPos, v.loopStart + 480.0);
    }
}

// Over 200 chunks of 64 frames, each loop restart may draw a new length. The checks hold after
// every chunk.
TEST_F (PlaybackFixture, JitteredLoopKeepsItsBoundsAndTheFadeNeverGrows)
{
    fillRecording ([] (int) { return 0.5f; });
    setParam (p, ParamId::adsrSustain, 1.0f);
    setParam (p, ParamId::loopSize, 10.0f);
    setParam (p, ParamId::loopJitter, 1.0f);
    p.handleMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127));

    double lastFade = p.voices[0].crossfade;
    bool changed = false;
    for (int chunk = 0; chunk < 200; ++chunk)
    {
        render (64);
        const auto& v = p.voices[0];
        // At full jitter a drawn length stays within 0.1 to 1.9 times the 480-frame loop size.
        EXPECT_GE (v.loopLength, 0.1 * 480.0 - 1.0e-6);
        EXPECT_LE (v.loopLength, 1.9 * 480.0 + 1.0e-6);
        // A redraw keeps the fade at or below both its previous value and a quarter of the new
        // length. The fade can only shrink.
        EXPECT_LE (v.crossfade, lastFade);
        EXPECT_LE (v.crossfade, std::max (1.0, 0.25 * v.loopLength) + 1.0e-9);
        EXPECT_GE (v.loopPhase, 0.0);
        EXPECT_LT (v.loopPhase, v.loopLength);
        changed = changed || std::abs (v.loopLength - 480.0) > 1.0e-9;
        lastFade = v.crossfade;
    }
    // Without this check, a jitter that never took effect would pass every bound above.
    EXPECT_TRUE (changed);
}

TEST_F (PlaybackFixture, ScrubMovesTheLoopWindow)
{
    struct Case
    {
        float phase;
        double expectedPos;
    };
    // The expected positions show the scrub offset over one phase cycle: +range at phase 0, zero
    // at a quarter and at three quarters, and -range at half.
    const Case cases[] = { { 0.0f, 10100.0 }, { 0.25f, 10000.0 }, { 0.5f, 9900.0 }, { 0.75f, 10000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.phase);
        auto& v = placeVoice (0.0, 1.0f);
        v.loopStart = 10000.0;
        v.loopSize = 480.0;
        v.loopLength = 480.0;
        v.crossfade = 96.0;
        v.scrubRange = 100.0;
        v.scrubPhase = c.phase;
        // With loop phase 0, the first sample's read position is loopStart plus the scrub offset
        // alone.
        render (1);
        EXPECT_DOUBLE_EQ (v.readPos, c.expectedPos);
    }
}

TEST_F (PlaybackFixture, KeyLockedVoiceFollowsTheRecordedKey)
{
    fillRecording ([] (int) { return 0.5f; });
    auto& keyMap = p.captureBuffer.keyMap;
    std::fill (keyMap.begin(), keyMap.end(), 60.0f);
    // The key map has one entry per 64 frames, so entries 1000 to 1009 cover frames 64000 to
    // 64639.
    std::fill (keyMap.begin() + 1000, keyMap.begin() + 1010, 62.0f); // frames 64000..64639
    std::fill (keyMap.begin() + 1010, keyMap.end(), -1.0f);          // recorded without a key

    auto& v = placeVoice (63990.0, 1.0f);
    v.pitchLock = true;
    v.lockNote = 60.0f;
    v.lockScale = 1.0f;
    v.lockFallbackRate = 1.5f;

    render (1);
    // The first read lies in entry 999, whose key 60 equals the lock note, so the rate is 2^0 = 1.
    EXPECT_FLOAT_EQ (v.rate, 1.0f);
    // After 21 frames the read position has passed 64000, into a key two semitones higher.
    render (20);
    EXPECT_FLOAT_EQ (v.rate, std::exp2 (-2.0f / 12.0f)) << "two semitones lower across the border";
    EXPECT_FLOAT_EQ (v.lastKey, 62.0f);

    // 1000 more frames carry the read position past 64640, into entries with no key.
    render (1000);
    EXPECT_FLOAT_EQ (v.rate, 1.5f) << "no key recorded: the unlocked rate";
    EXPECT_FLOAT_EQ (v.lastKey, -1.0f);
}

TEST_F (PlaybackFixture, KeyModeTuningMovesToTheNearestOctaveOfTheNote)
{
    fillRecording ([] (int) { return 0.5f; });
    setParam (p, ParamId::pitchMode, 1.0f); // Key
    setParam (p, ParamId::tuneAmount, 1.0f);
    setParam (p, ParamId::tuneSpeed, 0.0f);
    setParam (p, ParamId::tuneThreshold, 0.3f);
    p.updateParameters();

    struct Case
    {
        const char* what;
        float pitch;
        float clarity;
        float baseRate;
        float target;
    };
    // clang-format off
    const Case cases[] = {
        { "5 above: down 5",                  65.0f, 1.0f, 1.0f, -5.0f },
        { "7 above: up 5 to the octave",      67.0f, 1.0f, 1.0f, 5.0f },
        { "exactly 6 above: +6",              66.0f, 1.0f, 1.0f, 6.0f },
        { "exactly 6 below: -6",              54.0f, 1.0f, 1.0f, -6.0f },
        { "base rate counts: 53 at rate 2",   53.0f, 1.0f, 2.0f, -5.0f },
        { "unclear pitch keeps the target",   65.0f, 0.1f, 1.0f, 0.0f },
        { "no pitch keeps the target",        -1.0f, 1.0f, 1.0f, 0.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::fill (p.captureBuffer.pitchMap.begin(), p.captureBuffer.pitchMap.end(), c.pitch);
        std::fill (p.captureBuffer.clarityMap.begin(), p.captureBuffer.clarityMap.end(), c.clarity);
        auto& v = placeVoice (1000.0, c.baseRate);
        v.note = 60.0f;

        render (1);
        EXPECT_NEAR (v.tuneTarget, c.target, 1.0e-4f);
        EXPECT_NEAR (v.tuneOffset, c.target, 1.0e-4f) << "speed 0 jumps at once";
        // The rate combines the correction with the base rate: for example, -5 semitones at base
        // rate 1 gives 2^(-5/12), about 0.749.
        EXPECT_NEAR (v.rate, std::exp2 (c.target / 12.0f) * c.baseRate, 1.0e-5f);
    }

    // A glide time: the correction approaches the target instead of jumping.
    setParam (p, ParamId::tuneSpeed, 0.05f);
    std::fill (p.captureBuffer.pitchMap.begin(), p.captureBuffer.pitchMap.end(), 65.0f);
    std::fill (p.captureBuffer.clarityMap.begin(), p.captureBuffer.clarityMap.end(), 1.0f);
    auto& v = placeVoice (1000.0, 1.0f);
    v.note = 60.0f;
    render (1);
    // With a glide time, the single rendered sample moves the offset only a small step from 0
    // towards -5.
    EXPECT_LT (v.tuneOffset, 0.0f);
    EXPECT_GT (v.tuneOffset, -0.01f);
}

TEST_F (PlaybackFixture, DirectSignalIsHeardButNotTappedAndRampsOver20ms)
{
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (p.genBuffer.getWritePointer (ch), 0.5f, 512);

    // Level 0 with the ramp finished adds nothing.
    auto out = render (512);
    EXPECT_EQ (*std::max_element (out.begin(), out.end()), 0.0f);

    setParam (p, ParamId::directLevel, 1.0f);
    const int ramp = 960; // floor (0.02 * 48000)
    out.clear();
    // Three blocks cover the 960-sample ramp and a further 576 samples at full level.
    for (int block = 0; block < 3; ++block)
    {
        const auto part = render (512);
        out.insert (out.end(), part.begin(), part.end());
    }

    for (int i = 0; i < 3 * 512; ++i)
    {
        // For example, sample 479 is 0.5 × 480 / 960 = 0.25, and from sample 959 onwards the value
        // stays at 0.5.
        const float expected = 0.5f * (float) std::min (i + 1, ramp) / (float) ramp;
        ASSERT_NEAR (out[(size_t) i], expected, 1.0e-5f) << "sample " << i;
    }

    EXPECT_EQ (p.scopes[7].peak.load(), 0.0f) << "the Voices tap comes before the direct signal";

    // A non-finite generation sample is heard as silence, like it is recorded.
    p.genBuffer.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());
    p.genBuffer.setSample (1, 7, std::numeric_limits<float>::quiet_NaN());
    out = render (16);
    EXPECT_EQ (out[7], 0.0f);
    // The next sample is 0.5 again because the ramp has long finished.
    EXPECT_EQ (out[8], 0.5f);
}

TEST_F (PlaybackFixture, PreviewFadesInAndOut)
{
    fillRecording ([] (int) { return 1.0f; });
    // Three frames before the end, so that one block of 512 frames crosses the wrap.
    p.previewPos = (double) len - 3.0;
    p.previewGain = 0.0f;
    p.previewReleasing = false;
    p.previewActive = true;

    auto out = render (512);
    // The first sample is one step of a 5 ms one-pole fade-in at 48 kHz.
    EXPECT_FLOAT_EQ (out[0], 1.0f - std::exp (-1.0f / (0.005f * 48000.0f)));
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_GT (out[i], out[i - 1]);
    // (len - 3) + 512 wraps to 509.
    EXPECT_EQ (p.previewPos, 509.0) << "one frame per sample, wrapped at the end";
    EXPECT_GT (p.scopes[7].peak.load(), 0.0f) << "the Voices tap shows the preview";

    // From full level a stop fades out over ln (10^4) x 50 ms.
    p.previewGain = 1.0f;
    p.previewReleasing = true;
    int sounding = 0;
    // The loop is capped at 100 blocks, 51200 samples, well past the expected fade, so a preview
    // that never stops fails instead of hanging.
    for (int block = 0; block < 100 && p.previewActive.load(); ++block)
    {
        out = render (512);
        sounding += (int) std::count_if (out.begin(), out.end(), [] (float x) { return x > 0.0f; });
    }
    EXPECT_FALSE (p.previewActive.load());
    EXPECT_FALSE (p.previewReleasing);
    EXPECT_EQ (p.previewGain, 0.0f);
    // The gain falls by a factor of e every 50 ms until it is below 10^-4. That takes ln(10^4) ×
    // 0.05 × 48000, about 22105 samples.
    EXPECT_NEAR (sounding, std::log (1.0e4) * 0.05 * 48000.0, 3.0);
}

TEST (PreviewHandshake, StartStopAndBothInOneBlock)
{
    BrimvatAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.captureBuffer.writePos = 10000;
    p.captureBuffer.filled = 10000;

    // Each request flag is cleared by the next processed block, as the checks below expect.
    p.previewStartRequest = true;
    renderBlock (p, 512);
    EXPECT_FALSE (p.previewStartRequest.load());
    EXPECT_TRUE (p.previewActive.load());
    EXPECT_GT (p.previewGain, 0.0f);

    // A stop lets it fade out; the flag drops after about 0.46 s.
    p.previewStopRequest = true;
    renderBlock (p, 512);
    EXPECT_FALSE (p.previewStopRequest.load());
    int blocks = 1;
    while (p.previewActive.load() && blocks < 200)
    {
        renderBlock (p, 512);
        ++blocks;
    }
    EXPECT_FALSE (p.previewActive.load());
    // The fade must last between 0.1 s and 0.5 s.
    EXPECT_GE (blocks * 512, 4800) << "it fades rather than stops";
    EXPECT_LE (blocks * 512, 24000);

    // Start and stop in one block: the stop catches the preview at gain 0, so it ends at
    // once and the block leaves it inactive.
    p.previewStartRequest = true;
    p.previewStopRequest = true;
    renderBlock (p, 512);
    EXPECT_FALSE (p.previewStartRequest.load());
    EXPECT_FALSE (p.previewStopRequest.load());
    EXPECT_FALSE (p.previewActive.load());
    EXPECT_EQ (p.previewGain, 0.0f);

    // A restart after that sounds again.
    p.previewStartRequest = true;
    renderBlock (p, 512);
    EXPECT_TRUE (p.previewActive.load());
}
