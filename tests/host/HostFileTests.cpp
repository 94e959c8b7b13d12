// The headless host and the files it is pointed at: what it reads and what it replaces.
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <filesystem>
#include <functional>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
struct LimitedRun
{
    bool finished = false;
    int exitCode = -1;
    juce::String output;
};

/** Runs the host under a shell that caps its memory, so that a host reading a device to its
    end fails instead of taking the machine's memory, with `limits` (more shell commands)
    before it starts. A host that has not finished after two minutes is stopped: it waits on
    something it should never have opened. */
LimitedRun runLimited (const juce::StringArray& hostArgs, const juce::String& limits = {})
{
    juce::StringArray args { "/bin/sh", "-c", "ulimit -v 2097152; " + limits + " exec \"$0\" \"$@\"",
                             BRIMVATTER_HOST_PATH };
    args.addArray (hostArgs);
    args.add ("--quiet");

    LimitedRun run;
    juce::ChildProcess child;
    if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    // The host writes a few lines at most, so waiting before reading cannot fill the pipe.
    run.finished = child.waitForProcessToFinish (120000);
    if (! run.finished)
        child.kill();
    run.output = child.readAllProcessOutput();
    run.exitCode = (int) child.getExitCode();
    return run;
}

enum class Kind
{
    missing,
    regular,
    folder,
    link,
    fifo,
    other
};

Kind kindOf (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.isSymbolicLink() ? Kind::link
           : file.isDirectory()  ? Kind::folder
           : file.existsAsFile() ? Kind::regular
                                 : Kind::missing;
#else
    struct stat info;
    if (lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return Kind::missing;
    return S_ISLNK (info.st_mode)    ? Kind::link
           : S_ISDIR (info.st_mode)  ? Kind::folder
           : S_ISFIFO (info.st_mode) ? Kind::fifo
           : S_ISREG (info.st_mode)  ? Kind::regular
                                     : Kind::other;
#endif
}

class HostFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("brimvatter-host-files-" + juce::Uuid().toString());
        ASSERT_TRUE (dir.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    juce::File dir;
};
} // namespace

#if ! JUCE_WINDOWS
TEST_F (HostFiles, OnlyRegularFilesOfBoundedSizeAreReadOrReplaced)
{
    const auto fifo = dir.getChildFile ("fifo");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = dir.getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());
    const auto kept = dir.getChildFile ("kept.state");
    ASSERT_TRUE (kept.replaceWithText ("kept"));
    const auto link = dir.getChildFile ("link.state");
    ASSERT_TRUE (kept.createSymbolicLink (link, true));

    // Larger than anything the host reads (16 MiB); sparse, so it costs no disk.
    const auto huge = dir.getChildFile ("huge");
    ASSERT_TRUE (huge.create());
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), (std::uintmax_t) (17 << 20));

    const auto wav = dir.getChildFile ("render.wav");
    const auto existing = dir.getChildFile ("existing.wav");
    const auto plugin = juce::String (BRIMVATTER_VST3_PATH);

    struct Case
    {
        const char* what;
        juce::StringArray args;
        const char* message;
        juce::File untouched; // keeps its kind (and a regular file its bytes)
        juce::String limits = {};
    };

    const Case cases[] = {
        // A FIFO would keep the run waiting for a writer; /dev/zero never ends.
        { "state from a FIFO", { plugin, "--state", fifo.getFullPathName() }, "not a regular file", fifo },
        { "state from /dev/zero", { plugin, "--state", "/dev/zero" }, "not a regular file", juce::File ("/dev/zero") },
        { "MIDI from a FIFO",
          { plugin, "--midi", fifo.getFullPathName(), "--out", wav.getFullPathName() },
          "not a regular file",
          fifo },
        { "state too large", { plugin, "--state", huge.getFullPathName() }, "larger than the 16 MiB", huge },
        { "MIDI too large",
          { plugin, "--midi", huge.getFullPathName(), "--out", wav.getFullPathName() },
          "larger than the 16 MiB",
          huge },
        // Renaming over these would replace them with a file.
        { "state onto a FIFO", { plugin, "--save-state", fifo.getFullPathName() }, "not a regular file", fifo },
        { "state onto a folder", { plugin, "--save-state", folder.getFullPathName() }, "it is a folder", folder },
        { "state onto a link", { plugin, "--save-state", link.getFullPathName() }, "it is a link", link },
        { "WAV onto a FIFO",
          { plugin, "--seconds", "0.1", "--out", fifo.getFullPathName() },
          "not a regular file",
          fifo },
        { "WAV onto a link", { plugin, "--seconds", "0.1", "--out", link.getFullPathName() }, "it is a link", link },
        { "WAV onto /dev/full",
          { plugin, "--seconds", "0.1", "--out", "/dev/full" },
          "not a regular file",
          juce::File ("/dev/full") },
        // A write that fails (here beyond a file size limit, as on a full disk) is reported,
        // and the file it was to replace stays as it was.
        { "WAV onto a full disk",
          { plugin, "--seconds", "1", "--out", existing.getFullPathName() },
          "not all of it could be written",
          existing,
          "trap '' XFSZ; ulimit -f 64;" },
        { "state onto a full disk",
          { plugin, "--save-state", kept.getFullPathName() },
          "not all of it could be written",
          kept,
          "trap '' XFSZ; ulimit -f 4;" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (existing.replaceWithText ("existing"));
        wav.deleteFile();
        const auto kindBefore = kindOf (c.untouched);
        juce::MemoryBlock bytesBefore;
        if (kindBefore == Kind::regular)
            c.untouched.loadFileAsData (bytesBefore);

        const auto run = runLimited (c.args, c.limits);
        if (! run.finished)
        {
            ADD_FAILURE() << "the host waited on a file it should never have opened";
            continue;
        }
        EXPECT_NE (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_FALSE (run.output.contains ("saved state") || run.output.contains ("wrote ")) << run.output;

        EXPECT_EQ (kindOf (c.untouched), kindBefore);
        if (kindBefore == Kind::regular)
        {
            juce::MemoryBlock bytesAfter;
            c.untouched.loadFileAsData (bytesAfter);
            EXPECT_TRUE (bytesAfter == bytesBefore);
        }
        EXPECT_EQ (kindOf (wav), Kind::missing);
        EXPECT_EQ (kindOf (link), Kind::link);
        EXPECT_EQ (kept.loadFileAsString(), "kept");
    }

    // Nothing of the refused writes is left beside their targets.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 6) << "a temporary file stayed";
}
#endif

TEST_F (HostFiles, RegularFilesAreReplacedWhole)
{
    const auto wav = dir.getChildFile ("render.wav");
    const auto state = dir.getChildFile ("saved.state");
    ASSERT_TRUE (wav.replaceWithText ("an old render, longer than nothing"));
    ASSERT_TRUE (state.replaceWithText ("an old state"));

    const auto run = runLimited ({ BRIMVATTER_VST3_PATH, "--seconds", "0.5", "--rate", "48000", "--out",
                                   wav.getFullPathName(), "--save-state", state.getFullPathName() });
    ASSERT_TRUE (run.finished);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 24000);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_GT (state.getSize(), 1000);
    EXPECT_NE (state.loadFileAsString(), "an old state");

    const auto restore = runLimited ({ BRIMVATTER_VST3_PATH, "--state", state.getFullPathName() });
    EXPECT_EQ (restore.exitCode, 0) << restore.output;
    EXPECT_TRUE (restore.output.contains ("restored state")) << restore.output;
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "a temporary file stayed";
}
