// What restoring a large document costs the thread that restores it (the host's, or the
// message thread for a preset): a host state with many children the processor does not know,
// and a preset file at the size limit. The time per child should not grow with their number.
// And what every save costs after a restore of a state with many foreign root attributes: about
// the same as a save of the processor's own state. And what the preset bar pays to list a folder
// of presets and read each of them, where the guards a document passes must cost little.
#include "editor/presets/PresetLibrary.h"
#include "processor/BrimvatAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
/** A saved state with `extra` PARAM children of unknown ids before its own children (where
    a look-up of a parameter's child meets every one of them). */
juce::MemoryBlock stateWithUnknownChildren (int extra)
{
    BrimvatAudioProcessor p;
    const auto own = p.createPresetState();
    juce::ValueTree tree (own.getType());
    tree.copyPropertiesFrom (own, nullptr);

    for (int i = 0; i < extra; ++i)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", "unknown" + juce::String (i), nullptr);
        child.setProperty ("value", 0.5, nullptr);
        tree.appendChild (child, nullptr);
    }

    for (const auto& child : own)
        tree.appendChild (child.createCopy(), nullptr);

    juce::MemoryBlock block;
    BrimvatAudioProcessor::copyXmlToBinary (*tree.createXml(), block);
    return block;
}

void restoreUnknownChildren (benchmark::State& state)
{
    const auto extra = (int) state.range (0);
    const auto block = stateWithUnknownChildren (extra);
    BrimvatAudioProcessor p;

    for (auto _ : state)
        p.setStateInformation (block.getData(), (int) block.getSize());

    // Seconds per child of the document: flat when the restore is linear in the document.
    state.counters["per_child"] =
        benchmark::Counter (extra + 133.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** The processor's own saved state with `extra` foreign attributes on its root, before its
    own ones (as a damaged or hostile file holds them). */
juce::MemoryBlock stateWithForeignRootAttributes (int extra)
{
    BrimvatAudioProcessor p;
    juce::MemoryBlock own;
    p.getStateInformation (own);
    auto text = juce::String::fromUTF8 (static_cast<const char*> (own.getData()) + 8, (int) own.getSize() - 9);

    juce::String attributes;
    for (int i = 0; i < extra; ++i)
        attributes << " a" << i << "=\"" << i << "\"";

    text = text.replace ("<BrimvatState ", "<BrimvatState" + attributes + " ");

    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

void saveAfterForeignRootAttributes (benchmark::State& state)
{
    const auto block = stateWithForeignRootAttributes ((int) state.range (0));
    BrimvatAudioProcessor p;
    p.setStateInformation (block.getData(), (int) block.getSize());

    juce::MemoryBlock saved;
    for (auto _ : state)
        p.getStateInformation (saved);

    state.counters["saved_bytes"] = (double) saved.getSize();
}

/** A preset file just under the size limit: unknown PARAM children and foreign children in
    turn, then the parameters. */
juce::File writeLargePreset()
{
    BrimvatAudioProcessor p;
    const auto own = p.createPresetState();
    juce::ValueTree tree (own.getType());
    tree.copyPropertiesFrom (own, nullptr);
    const auto withoutExtras = PresetLibrary::presetFileBytes (*own.createXml()).getSize();
    const auto perPair = 64; // bytes of one PARAM and one foreign child as written, about
    const auto pairs = (int) ((size_t) PresetLibrary::maxPresetFileBytes - withoutExtras - 4096) / perPair;

    for (int i = 0; i < pairs; ++i)
    {
        juce::ValueTree param ("PARAM"), note ("NOTE");
        param.setProperty ("id", "u" + juce::String (i), nullptr);
        param.setProperty ("value", 1, nullptr);
        note.setProperty ("id", "n" + juce::String (i), nullptr);
        tree.appendChild (param, nullptr);
        tree.appendChild (note, nullptr);
    }

    for (const auto& child : own)
        tree.appendChild (child.createCopy(), nullptr);

    const auto bytes = PresetLibrary::presetFileBytes (*tree.createXml());
    const auto file = juce::File::createTempFile (".xml");
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

void loadLargePreset (benchmark::State& state)
{
    const auto file = writeLargePreset();
    BrimvatAudioProcessor p;
    bool loaded = false;

    for (auto _ : state)
    {
        // What the preset bar does with a chosen file.
        auto tree = PresetLibrary::readPresetFile (file);
        PresetLibrary::fillMissingParameters (tree, p.getParameters());
        p.applyState (tree);
        loaded = tree.isValid();
    }

    state.counters["file_kib"] = (double) file.getSize() / 1024.0;
    state.counters["loaded"] = loaded ? 1.0 : 0.0;
    file.deleteFile();
}
/** A folder of `count` presets as the preset bar writes them, the factory programs' in turn. */
juce::File writePresetFolder (int count)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("brimvatter-presets", "", false);
    folder.createDirectory();
    BrimvatAudioProcessor p;

    for (int i = 0; i < count; ++i)
    {
        p.setCurrentProgram (i % p.getNumPrograms());
        const auto xml = p.createPresetState().createXml();
        PresetLibrary::replaceFileWith (folder.getChildFile ("Preset " + juce::String (i) + ".xml"),
                                        PresetLibrary::presetFileBytes (*xml));
    }

    return folder;
}

void listAndReadPresets (benchmark::State& state)
{
    const auto folder = writePresetFolder ((int) state.range (0));
    int read = 0;

    // Under callgrind, --toggle-collect='PresetLibrary::listPresets*' and
    // --toggle-collect='PresetLibrary::readPresetFile*' count these calls alone.
    for (auto _ : state)
    {
        read = 0;

        for (const auto& file : PresetLibrary::listPresets (folder))
            read += PresetLibrary::readPresetFile (file).isValid() ? 1 : 0;
    }

    state.counters["presets_read"] = read;
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (restoreUnknownChildren)
    ->Name ("State/RestoreUnknownChildren")
    ->Arg (1000)
    ->Arg (10000)
    ->Arg (100000)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (saveAfterForeignRootAttributes)
    ->Name ("State/SaveAfterForeignRootAttributes")
    ->Arg (0)
    ->Arg (20000)
    ->Arg (100000)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (loadLargePreset)->Name ("State/LoadLargePreset")->Unit (benchmark::kMillisecond);
BENCHMARK (listAndReadPresets)->Name ("State/ListAndReadPresets")->Arg (1000)->Unit (benchmark::kMillisecond);
