// Drives the built VST3 through the headless host, as a DAW would load it.
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

namespace
{
// Holds what one host run left behind; exitCode stays -1 when the process never starts, which no
// test treats as success.
struct HostRun
{
    int exitCode = -1;
    juce::String output;
};

// Runs the host binary with the given arguments and waits for it, returning its exit code and
// everything it printed.
HostRun runHost (const juce::StringArray& extraArgs)
{
    // The host path comes first as the program to run, then the caller's arguments, then --quiet,
    // so every run gets --quiet even when extraArgs is empty.
    juce::StringArray args { BRIMVATTER_HOST_PATH };
    args.addArray (extraArgs);
    args.add ("--quiet");

    juce::ChildProcess child;
    HostRun result;
    // Stdout and stderr are read together, so a check for a message finds it on either stream. If
    // start fails, output stays empty and exitCode stays -1: BadInputsFailWithAMessage then passes
    // its exit-code check but fails on the missing message.
    if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    result.output = child.readAllProcessOutput();
    // Waits at most 120000 ms, two minutes.
    child.waitForProcessToFinish (120000);
    result.exitCode = (int) child.getExitCode();
    return result;
}

// The static is built once per process, so every test in it shares one random folder.
// createDirectory runs on each call; a folder that already exists is kept.
juce::File tempDir()
{
    // One folder per test process: test runs may overlap on one machine.
    static const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("brimvatter-host-tests-" + juce::Uuid().toString());
    dir.createDirectory();
    return dir;
}
} // namespace

TEST (HeadlessHost, LoadsThePluginAndRendersAFiniteStereoWav)
{
    const auto wav = tempDir().getChildFile ("render.wav");
    // Deletes any render left by an earlier run, so a stale file cannot satisfy the reader checks
    // below.
    wav.deleteFile();

    const auto run = runHost ({ BRIMVATTER_VST3_PATH, "--seconds", "1.5", "--rate", "44100", "--block", "333",
                                "--out", wav.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("name: Brimvatter")) << run.output;
    // The trailing "(" stops a count such as 1330 from also matching.
    EXPECT_TRUE (run.output.contains ("parameters: 133 (")) << run.output;
    EXPECT_TRUE (run.output.contains ("programs: 22")) << run.output;
    // The newline ends the match at the name, so a longer program name beginning with Init does
    // not count.
    EXPECT_TRUE (run.output.contains ("0: Init\n")) << run.output;
    EXPECT_TRUE (run.output.contains ("21: Glitch Rolls\n")) << run.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    // 1.5 s at 44100 Hz is 66150 frames, which is not a whole number of 333-frame blocks (about
    // 198.6), so the host must write a partial final block to reach exactly this length.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) std::llround (1.5 * 44100.0));

    juce::AudioBuffer<float> samples (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&samples, 0, samples.getNumSamples(), 0, true, true));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples.getNumSamples(); ++i)
        {
            const auto s = samples.getSample (ch, i);
            ASSERT_TRUE (std::isfinite (s) && std::abs (s) <= 1.0f) << "channel " << ch << " frame " << i;
        }
}

TEST (HeadlessHost, StateWrittenByOneRunRestoresInTheNext)
{
    const auto state = tempDir().getChildFile ("state.bin");
    state.deleteFile();

    const auto save = runHost ({ BRIMVATTER_VST3_PATH, "--save-state", state.getFullPathName() });
    ASSERT_EQ (save.exitCode, 0) << save.output;
    // A non-empty file shows the save run actually wrote a state before the restore run reads it.
    ASSERT_GT (state.getSize(), 0);

    const auto restore = runHost ({ BRIMVATTER_VST3_PATH, "--state", state.getFullPathName() });
    EXPECT_EQ (restore.exitCode, 0) << restore.output;
    EXPECT_TRUE (restore.output.contains ("restored state")) << restore.output;
}

TEST (HeadlessHost, BadInputsFailWithAMessage)
{
    const auto dir = tempDir();
    const auto notMidi = dir.getChildFile ("not-midi.mid");
    notMidi.replaceWithText ("this is not a MIDI file");
    const auto notPlugin = dir.getChildFile ("empty.vst3");
    // A folder named like a plug-in bundle but holding nothing.
    notPlugin.createDirectory();

    struct Case
    {
        const char* what;
        juce::StringArray args;
        const char* message;
    };

    const Case cases[] = {
        { "missing plug-in", { dir.getChildFile ("nowhere.vst3").getFullPathName() }, "plug-in not found" },
        { "folder that is no plug-in", { notPlugin.getFullPathName() }, "not a loadable VST3" },
        { "unreadable MIDI file",
          { BRIMVATTER_VST3_PATH, "--midi", notMidi.getFullPathName(), "--out", dir.getChildFile ("x.wav").getFullPathName() },
          "not a standard MIDI file" },
        { "missing MIDI file",
          { BRIMVATTER_VST3_PATH, "--midi", dir.getChildFile ("none.mid").getFullPathName(), "--out",
            dir.getChildFile ("x.wav").getFullPathName() },
          "cannot open MIDI file" },
        { "output folder missing",
          { BRIMVATTER_VST3_PATH, "--out", dir.getChildFile ("no/such/folder/x.wav").getFullPathName() },
          "no such folder" },
        { "program out of range", { BRIMVATTER_VST3_PATH, "--program", "999" }, "no program 999" },
        { "no plug-in at all", {}, "no plug-in given" },
    };

    for (const auto& c : cases)
    {
        const auto run = runHost (c.args);
        // Each case must fail in two ways: a non-zero exit and its expected message somewhere in
        // the output.
        EXPECT_NE (run.exitCode, 0) << c.what;
        EXPECT_TRUE (run.output.contains (c.message)) << c.what << ": " << run.output;
    }
}
