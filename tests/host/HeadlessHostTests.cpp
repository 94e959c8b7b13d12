// Drives the built VST3 through the headless host, as a DAW would load it.
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"

namespace
{
// What one run of the headless host left behind: its exit code and everything it printed to stdout
// and stderr together. The exit code stays -1 when the child could not be started.
struct HostRun
{
    int exitCode = -1;
    juce::String output;
};

// Runs the host executable as a child process and blocks until it ends, so each call is one
// complete load of the plug-in. Tests chain calls to carry a state file from one fresh instance to
// the next.
HostRun runHost (const juce::StringArray& extraArgs)
{
    juce::StringArray args { BRIMVATTER_HOST_PATH };
    args.addArray (extraArgs);
    // Appended after the caller's arguments, so every run gets it whatever the test passed.
    args.add ("--quiet");

    juce::ChildProcess child;
    HostRun result;
    // A child that never started leaves exitCode at -1 and the output empty. A test expecting
    // success then fails on the exit code. A test expecting failure fails on the missing message.
    if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    // The output is read to the end before waiting. This keeps the pipe drained, so a chatty child
    // cannot stall on a full pipe while the test waits for it to exit.
    result.output = child.readAllProcessOutput();
    // Waits at most 120000 ms, two minutes, for the run to end.
    child.waitForProcessToFinish (120000);
    result.exitCode = (int) child.getExitCode();
    return result;
}

// Every test in this process shares one scratch folder. The static is initialised once with a
// fresh Uuid in its name, and createDirectory runs on each call.
juce::File tempDir()
{
    // One folder per test process: test runs may overlap on one machine.
    static const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("brimvatter-host-tests-" + juce::Uuid().toString());
    dir.createDirectory();
    return dir;
}
} // namespace

// Renders 1.5 s at 44100 Hz in blocks of 333. That is 66150 frames, which 333 does not divide: 198
// full blocks make 65934, leaving 216. The WAV must still hold exactly 66150 frames, so the last
// short block is written and nothing beyond it.
TEST (HeadlessHost, LoadsThePluginAndRendersAFiniteStereoWav)
{
    const auto wav = tempDir().getChildFile ("render.wav");
    // The old file is removed first, so a render left by an earlier test in this process cannot
    // stand in for this run's output.
    wav.deleteFile();

    const auto run = runHost ({ BRIMVATTER_VST3_PATH, "--seconds", "1.5", "--rate", "44100", "--block", "333", "--out",
                                wav.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("name: Brimvatter")) << run.output;
    // The trailing " (" ends the number. Without it, a count of 4 would also match a printed
    // "parameters: 42".
    EXPECT_TRUE (run.output.contains ("parameters: " + juce::String (ParameterIds::count) + " (")) << run.output;
    // The plug-in offers the host every program of the table, by number and name.
    const auto& programs = getFactoryPresets();
    // The newline ends the number here for the same reason, and the leading space and newline
    // below mark off each "index: name" line.
    EXPECT_TRUE (run.output.contains ("programs: " + juce::String (programs.size()) + "\n")) << run.output;
    for (size_t i = 0; i < programs.size(); ++i)
        EXPECT_TRUE (run.output.contains (" " + juce::String (i) + ": " + programs[i].name + "\n")) << run.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) std::llround (1.5 * 44100.0));

    // Sized from the file's own length, so the whole render is read. The two true flags fill both
    // left and right channels.
    juce::AudioBuffer<float> samples (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&samples, 0, samples.getNumSamples(), 0, true, true));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples.getNumSamples(); ++i)
        {
            const auto s = samples.getSample (ch, i);
            // Every sample must be finite and within full scale. ASSERT stops at the first bad
            // sample, so a broken render reports one frame rather than all 132300 samples.
            ASSERT_TRUE (std::isfinite (s) && std::abs (s) <= 1.0f) << "channel " << ch << " frame " << i;
        }
}

// Two separate processes: the first writes the plug-in's state to a file, and the second, a fresh
// instance, loads it back.
TEST (HeadlessHost, StateWrittenByOneRunRestoresInTheNext)
{
    const auto state = tempDir().getChildFile ("state.bin");
    state.deleteFile();

    const auto save = runHost ({ BRIMVATTER_VST3_PATH, "--save-state", state.getFullPathName() });
    ASSERT_EQ (save.exitCode, 0) << save.output;
    // An empty file would mean nothing was saved. The restore run then could not test anything.
    ASSERT_GT (state.getSize(), 0);

    const auto restore = runHost ({ BRIMVATTER_VST3_PATH, "--state", state.getFullPathName() });
    EXPECT_EQ (restore.exitCode, 0) << restore.output;
    // "restored state" is printed only when the plug-in accepted the data, as
    // BadInputsFailWithAMessage checks for files it would ignore.
    EXPECT_TRUE (restore.output.contains ("restored state")) << restore.output;
}

TEST (HeadlessHost, SessionReloadKeepsChangesMadeAfterAProgram)
{
    // What a DAW does with a session: the user picks a program and turns knobs, the host saves;
    // on reopening it restores the state into a fresh instance and then selects the saved program.
    const auto dir = tempDir();
    const auto edited = dir.getChildFile ("edited.state");
    const auto programOnly = dir.getChildFile ("program-only.state");
    const auto reopened = dir.getChildFile ("reopened.state");

    // Program 5 plus two knob changes, saved as the session the user left.
    const auto edit = runHost ({ BRIMVATTER_VST3_PATH, "--program", "5", "--set", "FM Pitch=0.9", "--set",
                                 "Echo Time=0.1", "--save-state", edited.getFullPathName() });
    ASSERT_EQ (edit.exitCode, 0) << edit.output;
    // The same program with no changes, kept only as a baseline. It proves the edits actually
    // changed the saved bytes.
    const auto plain =
        runHost ({ BRIMVATTER_VST3_PATH, "--program", "5", "--save-state", programOnly.getFullPathName() });
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    // Restore first, then select program 5 again, in the order this test's session reload uses.
    const auto reopen = runHost ({ BRIMVATTER_VST3_PATH, "--state", edited.getFullPathName(), "--program", "5",
                                   "--save-state", reopened.getFullPathName() });
    ASSERT_EQ (reopen.exitCode, 0) << reopen.output;
    EXPECT_TRUE (reopen.output.contains ("program: Crunch")) << reopen.output;

    juce::MemoryBlock editedState, programState, reopenedState;
    ASSERT_TRUE (edited.loadFileAsData (editedState) && programOnly.loadFileAsData (programState)
                 && reopened.loadFileAsData (reopenedState));
    EXPECT_FALSE (editedState == programState) << "the changes did not reach the state";
    // The program was current already, so selecting it again changed nothing: same bytes.
    EXPECT_TRUE (reopenedState == editedState) << "the program was applied over the restored values";
}

// The reopening order is program first, then state, then audio, which is the reverse of
// SessionReloadKeepsChangesMadeAfterAProgram. Each case saves an edited state and a program-only
// baseline. It then reopens with the host's program and checks both the reported program name and
// the saved bytes.
TEST (HeadlessHost, SessionReopenedProgramFirstIsTheSavedOne)
{
    // Ardour 7 reopens a session by selecting the program it stored (through the program
    // parameter), then restoring the state, both on its own thread, and then runs audio; it
    // keeps the parameter values the plug-in reports back and later hands them back to it, as
    // JUCE's hosting does when it saves. The reopened state must be the saved one.
    struct Case
    {
        const char* what;
        const char* savedProgram;
        juce::StringArray edits;
        const char* hostProgram; // the program the host stored with the session
        const char* shownProgram;
    };

    // The fourth case saves program 7 but reopens with the host at program 5. It expects "program:
    // Crunch" to be reported and the reopened state to equal the saved one byte for byte.
    const Case cases[] = {
        { "Struck Bells at 0 dB", "19", { "Master Volume=1" }, "19", "Struck Bells" },
        { "Crunch with three changes", "5", { "FM Pitch=0.9", "Echo Time=0.1", "Master Volume=1" }, "5", "Crunch" },
        { "Tuned Space with a change", "7", { "FM Pitch=0.9" }, "7", "Tuned Space (reordered)" },
        // A session whose host missed a program change made in the plug-in: the state's
        // program and values win.
        { "Tuned Space with a change, host still at Crunch", "7", { "FM Pitch=0.9" }, "5", "Crunch" },
    };

    const auto dir = tempDir();

    for (const auto& c : cases)
    {
        // The same three files are reused by every case. Each case's runs write them again before
        // they are compared.
        const auto saved = dir.getChildFile ("saved.state");
        const auto programOnly = dir.getChildFile ("program-only.state");
        const auto reopened = dir.getChildFile ("reopened.state");

        juce::StringArray editArgs { BRIMVATTER_VST3_PATH, "--program", c.savedProgram };
        // Each edit becomes its own "--set" pair, kept in the case's order.
        for (const auto& edit : c.edits)
            editArgs.addArray ({ "--set", edit });
        editArgs.addArray ({ "--save-state", saved.getFullPathName() });
        const auto edit = runHost (editArgs);
        ASSERT_EQ (edit.exitCode, 0) << c.what << ": " << edit.output;
        const auto plain = runHost (
            { BRIMVATTER_VST3_PATH, "--program", c.savedProgram, "--save-state", programOnly.getFullPathName() });
        ASSERT_EQ (plain.exitCode, 0) << c.what << ": " << plain.output;

        // --program-first selects the host's program before --state is restored. A short render
        // follows, so the state saved afterwards also covers whatever running audio leaves in it.
        const auto reopen =
            runHost ({ BRIMVATTER_VST3_PATH, "--program", c.hostProgram, "--program-first", "--state",
                       saved.getFullPathName(), "--out", dir.getChildFile ("reopened.wav").getFullPathName(),
                       "--seconds", "0.05", "--save-state", reopened.getFullPathName() });
        ASSERT_EQ (reopen.exitCode, 0) << c.what << ": " << reopen.output;
        EXPECT_TRUE (reopen.output.contains (juce::String ("program: ") + c.shownProgram))
            << c.what << ": " << reopen.output;

        juce::MemoryBlock savedState, programState, reopenedState;
        ASSERT_TRUE (saved.loadFileAsData (savedState) && programOnly.loadFileAsData (programState)
                     && reopened.loadFileAsData (reopenedState));
        // If the edits left the bytes equal to the program alone, the final comparison would prove
        // nothing about the edits.
        EXPECT_FALSE (savedState == programState) << c.what << ": the changes did not reach the state";
        EXPECT_TRUE (reopenedState == savedState) << c.what << ": the reopened session is not the saved one";
    }
}

TEST (HeadlessHost, PresetLoadedAsArdourDoesNotAskForARestartUnderItsLock)
{
    // Ardour 7.3's preset box sets the component's and then the controller's state while it
    // holds its process lock, and its restartComponent takes that lock again: a restart asked
    // for from inside setComponentState froze it. Ardour reads the values back itself. A host
    // of any other name is still asked, as before.
    struct Case
    {
        const char* hostName;
        bool askedUnderLock;
    };
    // "Ardour" must get no restart request from the load. Any other name still gets one, and the
    // host then stops with exit code 1.
    const Case cases[] = { { "Ardour", false }, { "Another Host", true } };

    const auto state = tempDir().getChildFile ("preset.state");
    // The preset both cases load: program 5 with FM Pitch moved to 0.9, so the read-back value can
    // be told from the program's own.
    const auto save = runHost (
        { BRIMVATTER_VST3_PATH, "--program", "5", "--set", "FM Pitch=0.9", "--save-state", state.getFullPathName() });
    ASSERT_EQ (save.exitCode, 0) << save.output;

    for (const auto& c : cases)
    {
        // --ardour-preset makes the host load the state as Ardour's preset box does. --host-name
        // sets the name the plug-in sees.
        const auto load = runHost (
            { BRIMVATTER_VST3_PATH, "--state", state.getFullPathName(), "--ardour-preset", "--host-name", c.hostName });
        EXPECT_TRUE (load.output.contains (juce::String ("host name: ") + c.hostName)) << load.output;

        if (c.askedUnderLock)
        {
            // For the other name, the host treats a restart asked for under its lock as fatal and
            // prints why, so exit code 1 and that message are the expected result.
            EXPECT_EQ (load.exitCode, 1) << c.hostName << ": " << load.output;
            EXPECT_TRUE (load.output.contains ("Ardour 7.3 waits there for ever")) << c.hostName << ": " << load.output;
        }
        else
        {
            EXPECT_EQ (load.exitCode, 0) << c.hostName << ": " << load.output;
            // For Ardour, no restart request at all, neither inside nor outside the lock.
            EXPECT_TRUE (load.output.contains ("restart requests: 0 outside the process lock, 0 under it"))
                << c.hostName << ": " << load.output;
        }

        // What the host keeps of the values after the load is the preset's.
        const auto line = juce::StringArray::fromLines (load.output)
                              .joinIntoString ("\n")
                              .fromFirstOccurrenceOf ("read back: FM Pitch = ", false, false)
                              .upToFirstOccurrenceOf ("\n", false, false);
        // Empty means the host printed no read-back line for FM Pitch, so the value check below
        // would be meaningless.
        ASSERT_TRUE (line.isNotEmpty()) << c.hostName << ": " << load.output;
        // Checked against 0.9 with a tolerance of 0.01, because the value is parsed from printed
        // text rather than compared exactly.
        EXPECT_NEAR (line.getDoubleValue(), 0.9, 0.01) << c.hostName << ": " << load.output;
    }
}

TEST (HeadlessHost, SameSeedRendersTheSameAudio)
{
    const auto dir = tempDir();
    // Renders program 21 for two seconds with a given seed and returns the WAV's bytes. The three
    // renders are compared whole, header included.
    const auto renderWith = [&dir] (const char* seed, const char* name)
    {
        const auto wav = dir.getChildFile (name);
        wav.deleteFile();
        // Glitch Rolls draws for its voices, its stutter and its arpeggiator's chances.
        const auto run = runHost ({ BRIMVATTER_VST3_PATH, "--program", "21", "--seed", seed, "--seconds", "2", "--out",
                                    wav.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (juce::String ("seed: ") + seed)) << run.output;
        juce::MemoryBlock bytes;
        wav.loadFileAsData (bytes);
        return bytes;
    };

    const auto first = renderWith ("1234", "seed-a.wav");
    const auto second = renderWith ("1234", "seed-b.wav");
    // 4294967295 is the top of the seed range the host accepts, as the bad-input messages state,
    // so the largest seed is used as well.
    const auto other = renderWith ("4294967295", "seed-c.wav");
    // A canonical WAV header is 44 bytes, so a larger file holds at least some sample data. Two
    // empty renders would otherwise compare equal.
    ASSERT_GT (first.getSize(), 44u);
    EXPECT_TRUE (first == second) << "the same seed rendered different audio";
    EXPECT_FALSE (first == other) << "the seed does not reach the random generators";
}

// Every case must end with a non-zero exit code and a message naming the problem. No case may
// claim a restored state or write a WAV file.
TEST (HeadlessHost, BadInputsFailWithAMessage)
{
    const auto dir = tempDir();
    const auto notMidi = dir.getChildFile ("not-midi.mid");
    notMidi.replaceWithText ("this is not a MIDI file");
    const auto notPlugin = dir.getChildFile ("empty.vst3");
    notPlugin.createDirectory();
    const auto notState = dir.getChildFile ("garbage.state");
    notState.replaceWithText ("this is not a saved state");
    const auto emptyState = dir.getChildFile ("empty.state");
    // A zero-byte state file, which must be refused like the garbage one.
    emptyState.replaceWithText ("");
    // Framed like a state, but not one this host wrote.
    const auto foreignState = dir.getChildFile ("foreign.state");
    {
        juce::MemoryBlock block;
        // Wraps an XML element with a different tag in JUCE's binary framing. The file has the
        // right shape, but its content is not the plug-in's state.
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), block);
        foreignState.replaceWithData (block.getData(), block.getSize());
    }
    const auto unwritten = dir.getChildFile ("never-written.wav");
    // Removed first, so the final check sees only what the refused runs below did.
    unwritten.deleteFile();

    struct Case
    {
        const char* what;
        juce::StringArray args;
        juce::String message;
    };
    const int programs = (int) getFactoryPresets().size();
    // Built from the table's size. With 22 programs, for example, the message reads "from 0 to
    // 21", and both -1 and 22 must produce it.
    const auto programRange = "--program must be from 0 to " + juce::String (programs - 1);

    const Case cases[] = {
        { "missing plug-in", { dir.getChildFile ("nowhere.vst3").getFullPathName() }, "plug-in not found" },
        { "folder that is no plug-in", { notPlugin.getFullPathName() }, "not a loadable VST3" },
        { "unreadable MIDI file",
          { BRIMVATTER_VST3_PATH, "--midi", notMidi.getFullPathName(), "--out",
            dir.getChildFile ("x.wav").getFullPathName() },
          "not a standard MIDI file" },
        { "missing MIDI file",
          { BRIMVATTER_VST3_PATH, "--midi", dir.getChildFile ("none.mid").getFullPathName(), "--out",
            dir.getChildFile ("x.wav").getFullPathName() },
          "cannot open MIDI file" },
        { "output folder missing",
          { BRIMVATTER_VST3_PATH, "--out", dir.getChildFile ("no/such/folder/x.wav").getFullPathName() },
          "no such folder" },
        { "no plug-in at all", {}, "no plug-in given" },
        { "option without its value", { BRIMVATTER_VST3_PATH, "--seconds" }, "--seconds needs a value" },
        // Every bad option value stops the run, naming the option and what it accepts.
        { "seconds not a number",
          { BRIMVATTER_VST3_PATH, "--seconds", "abc", "--out", unwritten.getFullPathName() },
          "--seconds must be a number from 0 to 3600, not \"abc\"" },
        { "seconds negative",
          { BRIMVATTER_VST3_PATH, "--seconds", "-1" },
          "--seconds must be a number from 0 to 3600" },
        { "seconds too long",
          { BRIMVATTER_VST3_PATH, "--seconds", "1e9" },
          "--seconds must be a number from 0 to 3600" },
        { "seconds with a unit",
          { BRIMVATTER_VST3_PATH, "--seconds", "2s" },
          "--seconds must be a number from 0 to 3600" },
        { "rate not a number",
          { BRIMVATTER_VST3_PATH, "--rate", "fast" },
          "--rate must be a number from 8000 to 768000" },
        { "rate too low", { BRIMVATTER_VST3_PATH, "--rate", "100" }, "--rate must be a number from 8000 to 768000" },
        { "rate not finite", { BRIMVATTER_VST3_PATH, "--rate", "inf" }, "--rate must be a number from 8000 to 768000" },
        { "block zero", { BRIMVATTER_VST3_PATH, "--block", "0" }, "--block must be a whole number from 1 to 65536" },
        { "block too large",
          { BRIMVATTER_VST3_PATH, "--block", "65537" },
          "--block must be a whole number from 1 to 65536" },
        { "block fractional",
          { BRIMVATTER_VST3_PATH, "--block", "1.5" },
          "--block must be a whole number from 1 to 65536" },
        { "program not a number",
          { BRIMVATTER_VST3_PATH, "--program", "abc" },
          "--program must be a program number from 0" },
        { "program negative", { BRIMVATTER_VST3_PATH, "--program", "-1" }, programRange },
        { "program one past the last", { BRIMVATTER_VST3_PATH, "--program", juce::String (programs) }, programRange },
        { "program first without a state",
          { BRIMVATTER_VST3_PATH, "--program", "5", "--program-first" },
          "--program-first needs --program and --state" },
        { "Ardour's preset load without a state",
          { BRIMVATTER_VST3_PATH, "--ardour-preset" },
          "--ardour-preset needs --state" },
        { "Ardour's preset load and a render",
          { BRIMVATTER_VST3_PATH, "--ardour-preset", "--state", emptyState.getFullPathName(), "--out",
            unwritten.getFullPathName() },
          "--ardour-preset only loads --state" },
        { "Ardour's preset load of a file that is no state",
          { BRIMVATTER_VST3_PATH, "--ardour-preset", "--state", notState.getFullPathName() },
          "not a state saved by --save-state" },
        { "host name without Ardour's preset load",
          { BRIMVATTER_VST3_PATH, "--host-name", "Ardour" },
          "--host-name names the host of --ardour-preset only" },
        { "seed negative",
          { BRIMVATTER_VST3_PATH, "--seed", "-1" },
          "--seed must be a whole number from 0 to 4294967295" },
        { "seed too large",
          { BRIMVATTER_VST3_PATH, "--seed", "4294967296" },
          "--seed must be a whole number from 0 to 4294967295" },
        { "seed not a number",
          { BRIMVATTER_VST3_PATH, "--seed", "x1" },
          "--seed must be a whole number from 0 to 4294967295" },
        { "set without a value", { BRIMVATTER_VST3_PATH, "--set", "FM Pitch" }, "--set must be NAME=VALUE" },
        { "set out of range", { BRIMVATTER_VST3_PATH, "--set", "FM Pitch=1.5" }, "--set must be NAME=VALUE" },
        { "set of no parameter",
          { BRIMVATTER_VST3_PATH, "--set", "No Such Knob=0.5" },
          "--set: the plug-in has no parameter named \"No Such Knob\"" },
        // A state the plug-in would ignore must not be reported as restored.
        { "garbage state", { BRIMVATTER_VST3_PATH, "--state", notState.getFullPathName() }, "nothing restored" },
        { "empty state", { BRIMVATTER_VST3_PATH, "--state", emptyState.getFullPathName() }, "nothing restored" },
        { "another framed document",
          { BRIMVATTER_VST3_PATH, "--state", foreignState.getFullPathName() },
          "nothing restored" },
    };

    // Runs the cases one after another. A failure names the case and shows the host's full output.
    for (const auto& c : cases)
    {
        const auto run = runHost (c.args);
        EXPECT_NE (run.exitCode, 0) << c.what;
        EXPECT_TRUE (run.output.contains (c.message)) << c.what << ": " << run.output;
        EXPECT_FALSE (run.output.contains ("restored state")) << c.what << ": " << run.output;
    }

    // Several cases pass --out with this path, and each must stop before rendering anything.
    EXPECT_FALSE (unwritten.exists()) << "a refused run wrote a WAV file";
}
