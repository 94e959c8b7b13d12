// The processor as a host sees it before any sound: fixed answers, buses,
// construction state, silence before preparation.
#include <gtest/gtest.h>

#include "processor/BrimvatAudioProcessor.h"
#include "processor/FactoryPresets.h"

#include <optional>
#include <thread>

namespace
{
using Set = juce::AudioChannelSet;

// std::nullopt leaves the input bus list empty, which differs from a bus that is present but
// disabled. The output bus is always added.
juce::AudioProcessor::BusesLayout layoutOf (std::optional<Set> input, Set output)
{
    juce::AudioProcessor::BusesLayout layout;
    if (input.has_value())
        layout.inputBuses.add (*input);
    layout.outputBuses.add (output);
    return layout;
}
} // namespace

TEST (ProcessorShell, FixedAnswersToTheHost)
{
    BrimvatAudioProcessor p;
    EXPECT_EQ (p.getName(), "Brimvatter");
    EXPECT_EQ (p.getTailLengthSeconds(), 4.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    // The host sees one parameter per ID counted in ParameterIds::count.
    EXPECT_EQ (p.getParameters().size(), ParameterIds::count);

    // Declared buses: a stereo input that is off by default and a stereo output.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    // The input bus exists but starts disabled, so a host that gives no input still gets the
    // stereo output.
    EXPECT_FALSE (p.getBus (true, 0)->isEnabled());
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), Set::stereo());
}

TEST (ProcessorShell, BusLayoutRule)
{
    struct Case
    {
        const char* what;
        std::optional<Set> input;
        Set output;
        bool accepted;
    };

    // The table fixes the rule. The output must be stereo. The input may be absent, disabled, mono
    // or stereo. An input wider than stereo, or any output that is not stereo, is refused.
    const Case cases[] = {
        { "stereo out, no input bus", std::nullopt, Set::stereo(), true },
        { "stereo out, disabled input", Set::disabled(), Set::stereo(), true },
        { "stereo out, mono input", Set::mono(), Set::stereo(), true },
        { "stereo out, stereo input", Set::stereo(), Set::stereo(), true },
        { "stereo out, 5.1 input", Set::create5point1(), Set::stereo(), false },
        { "stereo out, quad input", Set::quadraphonic(), Set::stereo(), false },
        { "mono out", Set::stereo(), Set::mono(), false },
        { "disabled out", Set::stereo(), Set::disabled(), false },
        { "mono out, no input bus", std::nullopt, Set::mono(), false },
        { "5.1 out", Set::disabled(), Set::create5point1(), false },
    };

    BrimvatAudioProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (layoutOf (c.input, c.output)), c.accepted) << c.what;
}

TEST (ProcessorShell, ConstructionState)
{
    BrimvatAudioProcessor p;
    // The requested orders start at 0x4688 and 8, the identity orders as Programs.OrdersAndSteps
    // shows, while the active orders stay -1 until prepareToPlay installs them.
    EXPECT_EQ (p.uiWidth.load(), 0);
    EXPECT_FALSE (p.simpleView.load());
    EXPECT_EQ (p.detectedNote.load(), -1.0f);
    EXPECT_EQ (p.detectedClarity.load(), 0.0f);
    EXPECT_EQ (p.requestedGenOrder.load(), 0x4688);
    EXPECT_EQ (p.requestedOutOrder.load(), 8);
    EXPECT_EQ (p.activeGenOrder, -1);
    EXPECT_EQ (p.activeOutOrder, -1);
    EXPECT_EQ (p.activeVoiceCount.load(), 0);
    // These are the rate and block size before any host values arrive.
    EXPECT_EQ (p.sampleRate, 48000.0);
    EXPECT_EQ (p.blockSize, 512);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.presetPath.get().isEmpty());
    EXPECT_EQ (p.getCurrentPresetName(), "Init");
    // No audio file is loaded yet: the buffer is null and its rate sits at 44100.
    EXPECT_EQ (p.wavBuffer, nullptr);
    EXPECT_FALSE (p.wavLoaded.load());
    EXPECT_EQ (p.wavSampleRate, 44100.0);
    // The capture stays zero-length until prepareToPlay sizes it.
    EXPECT_EQ (p.captureBuffer.length, 0);
    EXPECT_EQ (p.thumbnail.getTotalLength(), 0.0);
    EXPECT_FALSE (p.isPrepared());
    // Parameter pointers stay null until preparation caches them (see
    // PreparationCachesEveryParameterPointer).
    EXPECT_EQ (p.masterVolumeParam, nullptr);
    for (const auto& b : p.bypass)
        EXPECT_EQ (b.onParam, nullptr);
    for (const auto& n : p.voiceNotes)
        EXPECT_EQ (n.load(), 0);

    // The audio-file readers a user can import from.
    juce::StringArray formats;
    // Collects the format names of every registered reader so that four expected ones can be
    // looked up.
    for (auto* f : p.formatManager)
        formats.add (f->getFormatName());
    EXPECT_TRUE (formats.contains ("WAV file"));
    EXPECT_TRUE (formats.contains ("AIFF file"));
    EXPECT_TRUE (formats.contains ("FLAC file"));
    EXPECT_TRUE (formats.contains ("Ogg-Vorbis file"));
}

TEST (ProcessorShell, EachInstanceDrawsItsOwnSeeds)
{
    // When the environment variable holds a valid seed, every instance takes it, so instances
    // cannot differ and the test is skipped.
    if (BrimvatAudioProcessor::seedFromText (juce::SystemStats::getEnvironmentVariable ("BRIMVATTER_SEED", {})))
        GTEST_SKIP() << "BRIMVATTER_SEED is set: every instance takes that seed";

    BrimvatAudioProcessor a, b;
    // Two independent 32-bit seeds agree with probability 2^-32 per generator.
    EXPECT_FALSE (a.sourceRng() == b.sourceRng() && a.sourceRng() == b.sourceRng());
    EXPECT_FALSE (a.voiceRng() == b.voiceRng() && a.voiceRng() == b.voiceRng());
}

TEST (ProcessorShell, SeedTextIsDecimalDigitsOnlyAndSeedsBothGenerators)
{
    // Accepted text is one or more decimal digits that fit in 32 bits. Leading zeros are fine
    // ("007" gives 7), 4294967295 is the largest value, and 4294967296 overflows to no seed.
    // Signs, spaces, hex, exponents, decimal points and empty text all give no seed.
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        { "0", 0u },
        { "42", 42u },
        { "007", 7u },
        { "4294967295", 4294967295u },
        { "4294967296", std::nullopt },
        { "99999999999999999999999", std::nullopt },
        { "", std::nullopt },
        { "-1", std::nullopt },
        { "+1", std::nullopt },
        { " 1", std::nullopt },
        { "1 ", std::nullopt },
        { "0x10", std::nullopt },
        { "1e3", std::nullopt },
        { "1.0", std::nullopt },
        { "abc", std::nullopt },
    };
    for (const auto& [text, seed] : cases)
        EXPECT_EQ (BrimvatAudioProcessor::seedFromText (text), seed) << '"' << text << '"';

    BrimvatAudioProcessor a, b;
    // Both instances get seed 7, and four draws from each generator must match pairwise, so the
    // seed alone fixes both streams.
    a.seedRandomGenerators (7);
    b.seedRandomGenerators (7);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (a.sourceRng(), b.sourceRng());
        EXPECT_EQ (a.voiceRng(), b.voiceRng());
    }
    a.seedRandomGenerators (7);
    // After reseeding, the first values of the two generators must differ, so one seed does not
    // give both the same stream.
    EXPECT_NE (a.sourceRng(), a.voiceRng()) << "one seed, two unrelated streams";
}

TEST (ProcessorShell, CurrentPresetName)
{
    struct Case
    {
        const char* presetPath;
        int program;
        const char* expected;
    };

    // A nonempty presetPath wins over the program. Its file name minus the last extension is
    // shown: "two.dots.xml" gives "two.dots", and a name without a dot stays whole. With an empty
    // path the program's name is shown, and a program outside the table gives empty text.
    const Case cases[] = {
        { "", 0, "Init" },
        { "/presets/Warm Pad.xml", 0, "Warm Pad" },
        { "/presets/no extension", 0, "no extension" },
        { "/presets/two.dots.xml", 0, "two.dots" },
        { "", (int) getFactoryPresets().size(), "" },
        { "", -1, "" },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        p.presetPath.set (c.presetPath);
        // currentProgram is written directly, skipping setCurrentProgram's range check, to reach
        // the out-of-range cases.
        p.currentProgram = c.program;
        EXPECT_EQ (p.getCurrentPresetName(), juce::String (c.expected)) << c.presetPath << " / " << c.program;
    }
}

TEST (ProcessorShell, ProgramIndexOutsideTheTableChangesNothing)
{
    BrimvatAudioProcessor p;
    p.presetPath.set ("/presets/mine.xml");
    // getNumPrograms is one past the last valid index.
    for (int bad : { -1, p.getNumPrograms(), 1000 })
    {
        p.setCurrentProgram (bad);
        EXPECT_EQ (p.getCurrentProgram(), 0);
        EXPECT_EQ (p.presetPath.get(), "/presets/mine.xml");
        EXPECT_EQ (p.getProgramName (bad), "");
    }

    // Selecting a valid program clears the user preset path, so the program name shows again.
    p.setCurrentProgram (0);
    EXPECT_TRUE (p.presetPath.get().isEmpty());
    EXPECT_EQ (p.getCurrentPresetName(), "Init");
}

TEST (ProcessorShell, SilentUntilPreparedWhateverTheInputHolds)
{
    BrimvatAudioProcessor p;
    juce::AudioBuffer<float> buffer (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.75f, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);

    // processBlock before prepareToPlay must clear the buffer. The 0.75 input and the note-on
    // leave no output.
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

TEST (ProcessorShell, PreparationCachesEveryParameterPointer)
{
    BrimvatAudioProcessor p;
    // An odd block of 300 and 44.1 kHz show that the host's values are stored unchanged.
    p.prepareToPlay (44100.0, 300);
    EXPECT_TRUE (p.isPrepared());
    EXPECT_EQ (p.sampleRate, 44100.0);
    EXPECT_EQ (p.blockSize, 300);

    // Each cached pointer is the parameter tree's own value for that ID.
#define CHECK_POINTER(id, facts)             \
    EXPECT_NE (p.id##Param, nullptr) << #id; \
    EXPECT_EQ (p.id##Param, p.apvts.getRawParameterValue (#id)) << #id;
#define SKIP(id, facts)
    // The parameter-list macro expands its first argument for one kind of entry and its second for
    // the other. CHECK_POINTER pastes the ID into a member name (an ID x gives xParam) and
    // compares it with the tree's raw value pointer, while SKIP expands to nothing.
    BRIMVAT_FOR_EACH_PARAMETER (CHECK_POINTER, SKIP)
#undef CHECK_POINTER
#undef SKIP
    for (size_t i = 0; i < p.bypass.size(); ++i)
    {
        ASSERT_NE (p.bypass[i].onParam, nullptr);
        // Bypass entry i caches the switch at index i of blockSwitches, so both arrays must keep
        // the same order.
        EXPECT_EQ (p.bypass[i].onParam, p.apvts.getRawParameterValue (ParameterIds::blockSwitches[i]));
    }

    // Released resources keep the preparation: the next block still renders.
    p.releaseResources();
    juce::AudioBuffer<float> buffer (2, 300);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}

TEST (ProcessorShell, PathStringsSurviveConcurrentWriters)
{
    // Host threads write the paths while the editor's timer reads them.
    BrimvatAudioProcessor p;
    // The two strings differ in length and text, so a torn read shows up as a value matching
    // neither.
    const juce::String a ("/a/first preset with a long enough name to live on the heap.xml");
    const juce::String b ("/b/second.xml");
    std::atomic<bool> done { false };

    std::thread writer (
        [&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                // Each iteration writes the opposite string to the other path, so both paths
                // change under the reader at once.
                p.presetPath.set (i % 2 == 0 ? a : b);
                p.wavPath.set (i % 2 == 0 ? b : a);
            }
            done = true;
        });

    int bad = 0;
    while (! done)
    {
        const auto s = p.presetPath.get();
        const auto w = p.wavPath.get();
        // Empty is allowed because the reader can run before the first write. Any other value is a
        // mixed or torn string.
        bad += (s.isNotEmpty() && s != a && s != b) ? 1 : 0;
        bad += (w.isNotEmpty() && w != a && w != b) ? 1 : 0;
    }
    // The writer is joined before the count is checked, so the thread ends before the test does.
    writer.join();
    EXPECT_EQ (bad, 0);
}
