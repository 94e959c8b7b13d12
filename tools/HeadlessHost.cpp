#include "HeadlessHost.h"
#include "ArdourPresetLoad.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
juce::String systemError() { return std::strerror (errno); }

/** Only a regular file is replaced, or a missing one created. Renaming over a link would
    replace the link, not the file it names; a folder, a pipe or a device is no file to write
    (renaming over /dev/full would even replace the device). */
juce::String whyNotReplaceable (const juce::File& target)
{
#if JUCE_WINDOWS
    if (target.isSymbolicLink())
        return "it is a link; name the file it points to";
    if (target.isDirectory())
        return "it is a folder";
#else
    struct stat info;
    if (lstat (target.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT ? juce::String() : systemError();
    if (S_ISLNK (info.st_mode))
        return "it is a link; name the file it points to";
    if (S_ISDIR (info.st_mode))
        return "it is a folder";
    if (! S_ISREG (info.st_mode))
        return "it is not a regular file (a pipe or a device, say)";
#endif
    return {};
}

/** Passes writes on and remembers whether any of them failed: a writer of audio files does
    not look at the results of its header's writes. */
class WriteCheckingStream final : public juce::OutputStream
{
public:
    explicit WriteCheckingStream (juce::OutputStream& s)
        : target (s)
    {
    }
    bool anyFailed() const noexcept { return failed; }
    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return noteThat (target.setPosition (position)); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return noteThat (target.write (data, numBytes)); }

private:
    bool noteThat (bool ok) noexcept
    {
        failed = failed || ! ok;
        return ok;
    }

    juce::OutputStream& target;
    bool failed = false;
};

/** Lends a writer a stream it may delete when it finishes, while the stream beneath stays
    with its owner, to be flushed and checked afterwards. */
class LentOutputStream final : public juce::OutputStream
{
public:
    explicit LentOutputStream (juce::OutputStream& s)
        : target (s)
    {
    }
    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

private:
    juce::OutputStream& target;
};

/** The plug-in reads BRIMVATTER_SEED once, when an instance is constructed. */
bool setSeedVariable (juce::uint32 seed)
{
    const auto text = std::to_string (seed);
#if JUCE_WINDOWS
    return _putenv_s ("BRIMVATTER_SEED", text.c_str()) == 0;
#else
    return setenv ("BRIMVATTER_SEED", text.c_str(), 1) == 0;
#endif
}
} // namespace

juce::MidiMessageSequence HeadlessHost::builtInPhrase()
{
    juce::MidiMessageSequence seq;
    const int notes[] = { 48, 55, 60, 63, 67, 70, 72, 60 };
    double t = 0.1;
    for (auto note : notes)
    {
        seq.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), t);
        seq.addEvent (juce::MidiMessage::noteOff (1, note), t + 0.8);
        t += 0.4;
    }
    seq.updateMatchedPairs();
    return seq;
}

juce::String HeadlessHost::readRegularFile (const juce::File& file, juce::MemoryBlock& result)
{
    const auto tooLarge = "it is larger than the " + juce::String (maxInputBytes >> 20) + " MiB this host reads";
#if JUCE_WINDOWS
    if (file.isDirectory())
        return "it is a folder";
    if (! file.existsAsFile())
        return "no such file";
    if (file.getSize() > maxInputBytes)
        return tooLarge;
    if (! file.loadFileAsData (result))
        return "it cannot be read";
    return result.getSize() > (size_t) maxInputBytes ? tooLarge : juce::String();
#else
    // Opened without waiting (a FIFO would wait for a writer) and checked once open, so that
    // what is read is what was checked.
    const int fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return systemError();

    struct Closer
    {
        int fd;
        ~Closer() { close (fd); }
    } closer { fd };

    struct stat info;
    if (fstat (fd, &info) != 0)
        return systemError();
    if (S_ISDIR (info.st_mode))
        return "it is a folder";
    // A FIFO may never end, nor may a device such as /dev/zero.
    if (! S_ISREG (info.st_mode))
        return "it is not a regular file (a pipe or a device, say)";
    if (info.st_size > maxInputBytes)
        return tooLarge;

    // What the file holds now; had it grown since, the rest is left unread.
    result.setSize ((size_t) info.st_size);
    size_t got = 0;
    while (got < result.getSize())
    {
        const auto n = ::read (fd, static_cast<char*> (result.getData()) + got, result.getSize() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return systemError();
        if (n == 0)
            break;
        got += (size_t) n;
    }
    result.setSize (got);
    return {};
#endif
}

juce::String HeadlessHost::writeReplacing (const juce::File& target, const juce::String& what,
                                           const std::function<bool (juce::OutputStream&)>& writeContents)
{
    const auto cannot = "cannot write " + what + target.getFullPathName() + ": ";
    if (const auto why = whyNotReplaceable (target); why.isNotEmpty())
        return cannot + why;

    // Written beside the target and renamed over it only when all of it was written: a full
    // disk leaves the old file as it was. The temporary file goes when this returns.
    juce::TemporaryFile temporary (target);
    {
        // Unbuffered: JUCE's buffered stream drops the result of the write it makes when it
        // flushes, so a short write there would go unseen.
        juce::FileOutputStream stream (temporary.getFile(), 0);
        if (stream.failedToOpen())
            return cannot + stream.getStatus().getErrorMessage();

        WriteCheckingStream checked (stream);
        const bool written = writeContents (checked);
        stream.flush();
        if (stream.getStatus().failed())
            return cannot + stream.getStatus().getErrorMessage();
        if (! written || checked.anyFailed())
            return cannot + "not all of it could be written (is the disk full?)";
    }

    // A render takes a while: the target may have become something else meanwhile.
    if (const auto why = whyNotReplaceable (target); why.isNotEmpty())
        return cannot + why;

#if JUCE_WINDOWS
    if (! temporary.getFile().moveFileTo (target))
        return cannot + "the file could not be replaced";
#else
    if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return cannot + systemError();
#endif
    return {};
}

juce::String HeadlessHost::readMidiFile (const juce::File& file, juce::MidiMessageSequence& result)
{
    juce::MemoryBlock bytes;
    if (const auto why = readRegularFile (file, bytes); why.isNotEmpty())
        return "cannot open MIDI file " + file.getFullPathName() + ": " + why;

    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile midiFile;
    if (! midiFile.readFrom (stream))
        return "not a standard MIDI file: " + file.getFullPathName();

    midiFile.convertTimestampTicksToSeconds();
    result.clear();
    for (int i = 0; i < midiFile.getNumTracks(); ++i)
        result.addSequence (*midiFile.getTrack (i), 0.0);
    result.updateMatchedPairs();
    return {};
}

juce::String HeadlessHost::load (const HostOptions& options)
{
    if (! options.plugin.exists())
        return "plug-in not found: " + options.plugin.getFullPathName();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, options.plugin.getFullPathName());
    if (types.isEmpty())
        return "not a loadable VST3 plug-in: " + options.plugin.getFullPathName();

    if (options.seed.has_value() && ! setSeedVariable (*options.seed))
        return "cannot hand the seed to the plug-in (BRIMVATTER_SEED)";

    juce::AudioPluginFormatManager manager;
    manager.addFormat (new juce::VST3PluginFormat());
    juce::String error;
    instance = manager.createPluginInstance (*types[0], options.sampleRate, options.blockSize, error);
    if (instance == nullptr)
        return "could not instantiate " + options.plugin.getFullPathName() + ": " + error;

    return {};
}

juce::String HeadlessHost::readState (const juce::File& file, juce::MemoryBlock& state,
                                      juce::MemoryBlock* componentState) const
{
    if (const auto why = readRegularFile (file, state); why.isNotEmpty())
        return "cannot read state file " + file.getFullPathName() + ": " + why + "; nothing restored";
    if (state.isEmpty())
        return "cannot read state file " + file.getFullPathName() + ": it is empty; nothing restored";

    // The plug-in cannot tell its host that it refused a state, so check what this host
    // writes: a hosted VST3 state whose component part decodes.
    const auto* notAState = "nothing restored: not a state saved by --save-state: ";
    if (state.getSize() > (size_t) std::numeric_limits<int>::max())
        return notAState + file.getFullPathName();

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    const auto* component =
        xml != nullptr && xml->hasTagName ("VST3PluginState") ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock decoded;
    if (component == nullptr || ! decoded.fromBase64Encoding (component->getAllSubText()) || decoded.isEmpty())
        return notAState + file.getFullPathName();

    if (componentState != nullptr)
        *componentState = std::move (decoded);
    return {};
}

juce::String HeadlessHost::restoreState (const juce::File& file)
{
    juce::MemoryBlock state;
    if (auto error = readState (file, state); error.isNotEmpty())
        return error;

    instance->setStateInformation (state.getData(), (int) state.getSize());
    return {};
}

juce::String HeadlessHost::restoreStateAfterProgram (const juce::File& file, int program)
{
    juce::MemoryBlock state;
    if (auto error = readState (file, state); error.isNotEmpty())
        return error;

    // The plug-in took this thread as its message thread when it was loaded. A second thread
    // does both steps while it holds the message manager's lock (JUCE's hosting asks for it
    // to restore a state); this thread dispatches messages until the second one is done. The
    // program change reaches the plug-in when the hosting side flushes its parameter changes
    // at the start of the restore: program, then state, one after the other on that thread.
    std::atomic<bool> done { false };
    std::thread reopen (
        [&]
        {
            {
                const juce::MessageManagerLock lock;
                instance->setCurrentProgram (program);
                instance->setStateInformation (state.getData(), (int) state.getSize());
            }
            done = true;
        });

    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    reopen.join();
    return {};
}

juce::String HeadlessHost::setParameter (const HostOptions::ParameterChange& change)
{
    for (auto* param : instance->getParameters())
    {
        if (param->getName (1024) == change.name)
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost (change.value);
            param->endChangeGesture();
            return {};
        }
    }

    return "--set: the plug-in has no parameter named \"" + change.name + "\" (names as the host shows them)";
}

juce::String HeadlessHost::render (const HostOptions& options, const juce::MidiMessageSequence& midi,
                                   juce::OutputStream& progress)
{
    auto& p = *instance;
    auto layout = p.getBusesLayout();
    for (auto& in : layout.inputBuses)
        in = juce::AudioChannelSet::disabled();
    if (! layout.outputBuses.isEmpty())
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    if (! p.setBusesLayout (layout))
        return "the plug-in refused a stereo output with no input";

    p.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    p.setNonRealtime (true);
    p.prepareToPlay (options.sampleRate, options.blockSize);

    const auto totalFrames = (juce::int64) std::llround (options.seconds * options.sampleRate);
    const int channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels(), 2);

    juce::AudioBuffer<float> buffer (channels, options.blockSize);
    juce::MidiBuffer midiBlock;
    int nextEvent = 0;
    int lastPercent = -1;

    const auto renderInto = [&] (juce::OutputStream& file)
    {
        juce::WavAudioFormat wav;
        auto lent = std::make_unique<LentOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (lent.get(), options.sampleRate, 2, 32, {}, 0));
        if (writer == nullptr)
            return false;
        lent.release(); // the writer owns it now

        // The blocks are rendered on a thread of their own, as a DAW's audio thread: the plug-in
        // took this thread as its message thread, and its VST3 wrapper tells the host about
        // parameter changes made on the message thread at once but about others only at the end
        // of the block in which they were made.
        bool writeFailed = false;
        std::thread audioThread (
            [&]
            {
                for (juce::int64 pos = 0; pos < totalFrames; pos += options.blockSize)
                {
                    const int n = (int) juce::jmin ((juce::int64) options.blockSize, totalFrames - pos);
                    buffer.setSize (channels, n, false, false, true);
                    buffer.clear();
                    midiBlock.clear();

                    const double blockEnd = (double) (pos + n) / options.sampleRate;
                    while (nextEvent < midi.getNumEvents())
                    {
                        const auto& msg = midi.getEventPointer (nextEvent)->message;
                        if (msg.getTimeStamp() >= blockEnd)
                            break;
                        const auto offset = (int) std::floor (msg.getTimeStamp() * options.sampleRate) - (int) pos;
                        if (! msg.isMetaEvent())
                            midiBlock.addEvent (msg, juce::jlimit (0, n - 1, offset));
                        ++nextEvent;
                    }

                    p.processBlock (buffer, midiBlock);

                    // A full disk stops the render at once rather than after all of it.
                    if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
                    {
                        writeFailed = true;
                        return;
                    }

                    const int percent = (int) ((pos + n) * 100 / juce::jmax ((juce::int64) 1, totalFrames));
                    if (! options.quiet && percent / 5 != lastPercent / 5)
                    {
                        progress << "\rrendering " << juce::String (percent) << "%";
                        progress.flush();
                        lastPercent = percent;
                    }
                }
            });
        audioThread.join();
        if (writeFailed)
            return false;

        if (! options.quiet)
            progress << "\n";

        writer.reset(); // writes the header's sizes
        return true;
    };

    const auto error = writeReplacing (options.wavOut, {}, renderInto);
    p.releaseResources();
    return error;
}

juce::String HeadlessHost::run (const HostOptions& options, juce::OutputStream& out, juce::OutputStream& progress)
{
    if (! (options.seconds >= 0.0 && options.seconds <= HostOptions::maxSeconds))
        return "--seconds must be from 0 to " + juce::String (HostOptions::maxSeconds);
    if (! (options.sampleRate >= HostOptions::minSampleRate && options.sampleRate <= HostOptions::maxSampleRate))
        return "--rate must be from " + juce::String (HostOptions::minSampleRate) + " to "
               + juce::String (HostOptions::maxSampleRate);
    if (options.blockSize < 1 || options.blockSize > HostOptions::maxBlockSize)
        return "--block must be from 1 to " + juce::String (HostOptions::maxBlockSize);
    for (const auto& change : options.parameterChanges)
        if (! (change.value >= 0.0f && change.value <= 1.0f))
            return "--set " + change.name + " must be from 0 to 1";

    if (options.hostName.has_value() && ! options.ardourPresetLoad)
        return "--host-name names the host of --ardour-preset only";

    if (options.ardourPresetLoad)
    {
        if (options.stateIn == juce::File())
            return "--ardour-preset needs --state";
        if (options.wavOut != juce::File() || options.stateOut != juce::File() || options.midiFile != juce::File()
            || options.program.has_value() || options.programFirst || ! options.parameterChanges.empty())
            return "--ardour-preset only loads --state: no --out, --save-state, --midi, --program, --program-first "
                   "or --set";

        juce::MemoryBlock state, componentState;
        if (auto error = readState (options.stateIn, state, &componentState); error.isNotEmpty())
            return error;

        const auto error =
            ArdourPresetLoad::run (options.plugin, componentState, options.hostName.value_or ("Ardour"), out);
        out.flush();
        return error;
    }

    juce::MidiMessageSequence midi;
    if (options.midiFile != juce::File())
    {
        if (auto error = readMidiFile (options.midiFile, midi); error.isNotEmpty())
            return error;
    }
    else
    {
        midi = builtInPhrase();
    }

    if (options.wavOut != juce::File() && ! options.wavOut.getParentDirectory().isDirectory())
        return "cannot write " + options.wavOut.getFullPathName() + ": no such folder";

    // Checked before the plug-in loads and renders, and again when the files are written.
    for (const auto& [target, what] :
         { std::pair (options.wavOut, juce::String()), std::pair (options.stateOut, juce::String ("state file ")) })
        if (target != juce::File())
            if (const auto why = whyNotReplaceable (target); why.isNotEmpty())
                return "cannot write " + what + target.getFullPathName() + ": " + why;

    if (auto error = load (options); error.isNotEmpty())
        return error;

    auto& p = *instance;
    out << "name: " << p.getName() << "\n";
    // The VST3 wrapper adds a bypass parameter, a program parameter and hidden MIDI-controller
    // parameters of its own; the plug-in's own are the automatable rest.
    const juce::String wrapperProgramId ((juce::uint32) 0x70727374); // 'prst'
    int ownParameters = 0;
    for (auto* param : p.getParameters())
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param);
        const bool isProgram = hosted != nullptr && hosted->getParameterID() == wrapperProgramId;
        if (param->isAutomatable() && param != p.getBypassParameter() && ! isProgram)
            ++ownParameters;
    }
    out << "parameters: " << juce::String (ownParameters) << " (" << juce::String (p.getParameters().size())
        << " with the wrapper's own)\n";
    out << "programs: " << juce::String (p.getNumPrograms()) << "\n";
    for (int i = 0; i < p.getNumPrograms(); ++i)
        out << "  " << juce::String (i) << ": " << p.getProgramName (i) << "\n";

    if (options.seed.has_value())
        out << "seed: " << juce::String (*options.seed) << "\n";

    // Checked before anything changes, so a bad value stops the run with the plug-in untouched.
    if (options.program.has_value() && ! juce::isPositiveAndBelow (*options.program, p.getNumPrograms()))
        return "--program must be from 0 to " + juce::String (p.getNumPrograms() - 1) + " (the plug-in's "
               + juce::String (p.getNumPrograms()) + " programs), not " + juce::String (*options.program);

    if (options.programFirst && ! (options.program.has_value() && options.stateIn != juce::File()))
        return "--program-first needs --program and --state";

    if (options.programFirst)
    {
        if (auto error = restoreStateAfterProgram (options.stateIn, *options.program); error.isNotEmpty())
            return error;
        out << "program: " << p.getProgramName (*options.program) << "\n";
        out << "restored state from " << options.stateIn.getFullPathName() << "\n";
    }
    else if (options.stateIn != juce::File())
    {
        if (auto error = restoreState (options.stateIn); error.isNotEmpty())
            return error;
        out << "restored state from " << options.stateIn.getFullPathName() << "\n";
    }

    if (options.program.has_value() && ! options.programFirst)
    {
        p.setCurrentProgram (*options.program);
        out << "program: " << p.getProgramName (*options.program) << "\n";
    }

    for (const auto& change : options.parameterChanges)
    {
        if (auto error = setParameter (change); error.isNotEmpty())
            return error;
        out << "set " << change.name << " to " << juce::String (change.value) << "\n";
    }

    if (options.wavOut != juce::File())
    {
        if (auto error = render (options, midi, progress); error.isNotEmpty())
            return error;
        out << "wrote " << options.wavOut.getFullPathName() << "\n";
    }

    if (options.stateOut != juce::File())
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        if (auto error = writeReplacing (options.stateOut, "state file ",
                                         [&state] (juce::OutputStream& file)
                                         { return file.write (state.getData(), state.getSize()); });
            error.isNotEmpty())
            return error;
        out << "saved state to " << options.stateOut.getFullPathName() << "\n";
    }

    out.flush();
    return {};
}
