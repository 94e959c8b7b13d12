// Whole-engine renders through processBlock: MIDI in, sound out.
#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

namespace
{
// Figures gathered over a render by renderSeconds.
struct RenderStats
{
    float peak = 0.0f;
    // Starts true and turns false for good at the first NaN or infinite sample.
    bool finite = true;
};

RenderStats renderSeconds (BrimvatAudioProcessor& p, double seconds, int block, juce::MidiBuffer firstBlockMidi = {})
{
    RenderStats stats;
    // Whole blocks, rounded up, from the processor's own rate: 0.5 s at 48000 Hz in blocks of 256
    // is 93.75, so 94 blocks. The rate must be set before the call.
    const int blocks = (int) std::ceil (seconds * p.getSampleRate() / block);
    for (int b = 0; b < blocks; ++b)
    {
        // Only block 0 gets the given MIDI; every later block gets an empty buffer.
        const auto out = renderBlock (p, block, b == 0 ? firstBlockMidi : juce::MidiBuffer());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                const float s = out.getSample (ch, i);
                stats.finite = stats.finite && std::isfinite (s);
                stats.peak = juce::jmax (stats.peak, std::abs (s));
            }
    }
    return stats;
}
} // namespace

TEST (EngineRender, NotesPlayTheRecordingInEveryPitchMode)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        BrimvatAudioProcessor p;
        setParam (p, ParamId::pitchMode, (float) mode);
        // With the direct signal at zero, the sound measured after the note-on comes from the
        // voices.
        setParam (p, ParamId::directLevel, 0.0f);
        // With the key gate, Play mode records silence until a key is held: keep the source running.
        setParam (p, ParamId::keyGate, 0.0f);
        // Sets the rate that getSampleRate reports, which renderSeconds reads.
        p.setRateAndBufferSizeDetails (48000.0, 256);
        p.prepareToPlay (48000.0, 256);
        SCOPED_TRACE (mode);

        // Record for a while: nothing plays yet.
        const auto before = renderSeconds (p, 0.5, 256);
        EXPECT_TRUE (before.finite);
        EXPECT_EQ (p.activeVoiceCount.load(), 0);

        juce::MidiBuffer midi;
        // Note-on lands 17 samples into the block.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 17);
        renderBlock (p, 256, midi);
        EXPECT_GE (p.activeVoiceCount.load(), 1);

        const auto after = renderSeconds (p, 0.3, 256);
        EXPECT_TRUE (after.finite);
        // The played sound stays within full scale yet is clearly audible.
        EXPECT_LE (after.peak, 1.0f);
        EXPECT_GT (after.peak, 0.001f);
    }
}

TEST (EngineRender, MasterVolumeZeroIsSilentWhatever)
{
    BrimvatAudioProcessor p;
    setParam (p, ParamId::masterVolume, 0.0f);
    // The direct signal at full level would sound, so exact silence shows master volume at zero
    // mutes it as well as the note.
    setParam (p, ParamId::directLevel, 1.0f);
    p.setRateAndBufferSizeDetails (44100.0, 512);
    p.prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127), 0);
    const auto stats = renderSeconds (p, 0.5, 512, midi);
    EXPECT_TRUE (stats.finite);
    EXPECT_EQ (stats.peak, 0.0f);
}
