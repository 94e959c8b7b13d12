#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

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

/** Why a file gave no preset state. */
enum class ReadProblem
{
    none,
    missing,    // no file of that name (any more)
    unreadable, // there, but could not be opened
    notAPreset, // not a regular file, empty, too large, or a document that is not ours
    damaged     // begins as a document of ours does, but the rest does not read: cut short, not
                // well-formed, or holding what no save of ours writes
};

/** The preset state in a file, ready for the processor's applyState; an invalid tree when the
    file is missing, not a regular file, larger than maxPresetFileBytes, empty, or not a state
    document the processor reads (BrimvatAudioProcessor::readStateDocument: well-formed UTF-8,
    no zero byte, no attribute twice). A UTF-8 byte order mark is skipped. Host-only attributes
    and children other than "PARAM" are left out. Missing parameters are not filled in. With an
    invalid tree, problem says why. */
juce::ValueTree readPresetFile (const juce::File& file, ReadProblem& problem);
juce::ValueTree readPresetFile (const juce::File& file);

/** True when the bytes begin as a preset or state document of ours does: after a byte order
    mark, blanks, an XML declaration and comments, the root element "BrimvatState" (any case),
    or a start of our own declaration and root cut short. The rest is not looked at. */
bool beginsAsOurDocument (const char* data, size_t numBytes);

/** The most bytes (UTF-8) one name may take in folder: what its file system answers for the
    nearest folder that exists, 255 when it cannot say. */
int longestName (const juce::File& folder);

/** A name of a save target that its file system cannot hold. */
struct TooLongName
{
    juce::String name;     // as typed and cleaned: a folder's name, or the preset's name without ".xml"
    bool isFolder = false; // a folder on the way to the preset, or the preset's own name
    int bytes = 0;         // the bytes the name takes
    int limit = 0;         // the bytes it may take (for the preset's name, less those of ".xml")
};

/** The first name on the way from presetFolder to target (the folders, then target's own name)
    longer than its file system allows; none when every name fits, or target is not inside
    presetFolder as written. */
std::optional<TooLongName> findTooLongName (const juce::File& target, const juce::File& presetFolder);

/** The bytes of a preset file: the XML declaration, then the state document, indented, with
    CR LF line ends. */
juce::MemoryBlock presetFileBytes (const juce::XmlElement& state);

/** Writes bytes to target through a temporary file in the same folder that replaces target
    only once every byte is written, so that a failed write leaves an existing file as it was.
    The temporary file is hidden and named like ".brimvatter-0a1b2c3d.part" (isLeftoverOfSave);
    while it exists the writer holds an exclusive lock on it (flock), so that a tidy-up of
    another instance leaves it alone. False when anything failed. */
bool replaceFileWith (const juce::File& target, const juce::MemoryBlock& bytes);

/** True for a name like ".brimvatter-0a1b2c3d.part": the temporary file of replaceFileWith,
    left behind when a save was killed before it renamed it. */
bool isLeftoverOfSave (const juce::File& f);

/** A leftover is not removed until it has stood this long unchanged: a writer that takes no lock
    (an older build in another host) writes its whole file within a moment of creating it. */
constexpr juce::int64 leftoverQuietMs = 60 * 1000;

/** Removes what killed saves left under folder (walked as listPresets walks it): files named
    as isLeftoverOfSave says that are regular files (a link is never followed), that no writer
    holds locked, and that were last changed at least leftoverQuietMs before now. Where the
    file system takes no locks, nothing is removed. Returns the number removed. */
int removeLeftoversOfSaves (const juce::File& folder, juce::Time now);

/** Moves f to the desktop's trash; true when it is gone from its place (a missing file counts).
    On Linux the trash folders are created first when missing. */
bool moveToTrash (const juce::File& f);
} // namespace PresetLibrary
