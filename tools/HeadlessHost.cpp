#include "HeadlessHost.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

namespace
{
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

juce::String HeadlessHost::readMidiFile (const juce::File& file, juce::MidiMessageSequence& result)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return "cannot open MIDI file " + file.getFullPathName();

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

juce::String HeadlessHost::readState (const juce::File& file, juce::MemoryBlock& state) const
{
    if (! file.loadFileAsData (state) || state.isEmpty())
        return "cannot read state file " + file.getFullPathName() + "; nothing restored";

    // The plug-in cannot tell its host that it refused a state, so check what this host
    // writes: a hosted VST3 state whose component part decodes.
    const auto* notAState = "nothing restored: not a state saved by --save-state: ";
    if (state.getSize() > (size_t) std::numeric_limits<int>::max())
        return notAState + file.getFullPathName();

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    const auto* component =
        xml != nullptr && xml->hasTagName ("VST3PluginState") ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock componentState;
    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText())
        || componentState.isEmpty())
        return notAState + file.getFullPathName();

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

    auto outStream = options.wavOut.createOutputStream();
    if (outStream == nullptr || ! outStream->openedOk())
        return "cannot write " + options.wavOut.getFullPathName();
    outStream->setPosition (0);
    outStream->truncate();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> streamForWriter (outStream.release());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (streamForWriter.get(), options.sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return "cannot write a WAV file to " + options.wavOut.getFullPathName();
    streamForWriter.release(); // the writer owns the stream now

    // The blocks are rendered on a thread of their own, as a DAW's audio thread: the plug-in
    // took this thread as its message thread, and its VST3 wrapper tells the host about
    // parameter changes made on the message thread at once but about others only at the end of
    // the block in which they were made.
    std::thread audioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (channels, options.blockSize);
            juce::MidiBuffer midiBlock;
            int nextEvent = 0;
            int lastPercent = -1;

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
                writer->writeFromAudioSampleBuffer (buffer, 0, n);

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

    if (! options.quiet)
        progress << "\n";

    writer.reset();
    p.releaseResources();
    return {};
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
        if (! options.stateOut.replaceWithData (state.getData(), state.getSize()))
            return "cannot write state file " + options.stateOut.getFullPathName();
        out << "saved state to " << options.stateOut.getFullPathName() << "\n";
    }

    out.flush();
    return {};
}
