#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The user preset files: listing the preset folder, cleaning what the user types into a
    file name, reading, writing and trashing preset files. Plain functions on files and value
    trees; the preset bar calls them and reports their failures. Message thread only. */
namespace PresetLibrary
{
/** A preset file larger than this is refused unread (ours take about 6 KB). */
constexpr juce::int64 maxPresetFileBytes = 1 << 20;
/** The walk of the preset folder stops this many folder levels down ... */
constexpr int maxFolderDepth = 16;
/** ... and after looking at this many directory entries, so that a menu opening stays quick
    whatever lies in the folder. */
constexpr int maxFolderEntries = 10000;

/** Every preset file under folder: at each level the sub-folders first (walked depth first),
    then the level's own files, each group sorted by caseBlindLess. Files are regular files
    (links followed) ending in ".xml" in any letter case; hidden ones count. The walk follows
    links but never into a folder it is already inside nor out of folder, and leaves out what an
    interrupted write left (isLeftoverOfWrite) and every file or folder whose name is not
    well-formed UTF-8 (with all below it). A missing folder, or one whose path is not
    well-formed, gives an empty list. */
juce::Array<juce::File> listPresets (const juce::File& folder);

/** The listing's one order: full paths compared by the upper-case forms of their characters;
    paths that differ only in letter case fall back to an exact comparison. */
bool caseBlindLess (const juce::File& a, const juce::File& b);

/** True for a name like "Warm_temp3fa9c0d1.xml": what a write through a temporary file
    beside the target leaves when it is interrupted. */
bool isLeftoverOfWrite (const juce::File& f);

/** The name a preset is saved under: the characters \ : * ? " < > | replaced by "_", blanks
    trimmed from both ends, "/" replaced by "_", a leading "~" by "_"; "Preset" when nothing is
    left. */
juce::String cleanName (const juce::String& typed);

/** One folder name of the typed folder text, cleaned as a name but never "Preset": empty when
    nothing is left. */
juce::String cleanFolderName (const juce::String& typed);

/** The file a save with this name and folder text writes: the folder text split at "/" and
    "\", each piece cleaned, empty pieces and ".." skipped, each piece a sub-folder of
    presetFolder. A folder text that is the one folderTextFor gives for current (what the save
    dialog proposes) names current's own folder instead, whose name the text may not spell
    (a "\" in it reads as a separator, a ":" is cleaned away). It lies inside presetFolder as
    written; a link inside the folder can still lead elsewhere, so a writer checks
    PresetPaths::isInsideFolder. */
juce::File saveTarget (const juce::File& presetFolder, const juce::String& nameText, const juce::String& folderText,
                       const juce::File& current = {});

/** The folder text that names the folder of current inside presetFolder ("Pads/Dark"), with
    "/" between the names; empty when current is not an existing file strictly below
    presetFolder's top level, or when either path is not well-formed. */
juce::String folderTextFor (const juce::File& current, const juce::File& presetFolder);

/** True for a file that the preset bar may move to the trash: an existing file ending in
    ".xml" (any case) inside presetFolder. */
bool isDeletablePreset (const juce::File& f, const juce::File& presetFolder);

/** Gives every parameter that state has no "PARAM" child for (the "id" compared exactly) a new
    child at the end holding its default plain value, so that applying the state resets it. */
void fillMissingParameters (juce::ValueTree& state, const juce::Array<juce::AudioProcessorParameter*>& parameters);

/** The preset state in a file, ready for the processor's applyState; an invalid tree when the
    file is missing, not a regular file, larger than maxPresetFileBytes, empty, or not a state
    document the processor reads (BrimvatAudioProcessor::readStateDocument: well-formed UTF-8,
    no zero byte, no attribute twice). A UTF-8 byte order mark is skipped. Host-only attributes
    and children other than "PARAM" are left out. Missing parameters are not filled in. */
juce::ValueTree readPresetFile (const juce::File& file);

/** The bytes of a preset file: the XML declaration, then the state document, indented, with
    CR LF line ends. */
juce::MemoryBlock presetFileBytes (const juce::XmlElement& state);

/** Writes bytes to target through a temporary file in the same folder that replaces target
    only once every byte is written, so that a failed write leaves an existing file as it was.
    False when anything failed. */
bool replaceFileWith (const juce::File& target, const juce::MemoryBlock& bytes);

/** Moves f to the desktop's trash; true when it is gone from its place (a missing file counts).
    On Linux the trash folders are created first when missing. */
bool moveToTrash (const juce::File& f);
} // namespace PresetLibrary
