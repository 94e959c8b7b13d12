#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

/** One function per kind of input that reaches the plug-in from outside. Each takes arbitrary
    bytes, turns them into that input, hands it to the code that reads it in normal use and
    checks what must hold whatever the bytes are. A crash, a sanitizer report or a hang is a
    failure of its own; anything else that goes wrong comes back as the verdict.

    The libFuzzer targets (fuzz/FuzzTarget.cpp) call them on every input they make; the
    processor tests replay the stored inputs through them (fuzz/corpus, fuzz/regressions).
    The input layouts are described with each function; an input too short for its layout
    reads zero bytes past its end. Each call builds what it uses afresh (processors,
    scratch files), so a result depends on its input alone. Not thread-safe: one call at a
    time per process (the scratch folder is per process). */
namespace FuzzEntries
{
/** The first rule the input broke, in a sentence; empty when every rule held. */
using Verdict = std::string;

/** The bytes as a host's saved state, to setStateInformation on a fresh processor. Rules: a
    state whose text (as the framing delimits it) is not UTF-8 changes nothing; afterwards
    every parameter holds a finite value in its range; the state saved then, restored into a
    fresh processor and saved again, gives the same bytes; and an edit of every parameter
    after that survives a save and restore. */
Verdict restoreState (const std::uint8_t* data, std::size_t size);

/** The bytes as a user preset file, read (PresetLibrary::readPresetFile) and applied the way
    the preset bar loads one. Rules: a file that is not UTF-8 is refused; an accepted preset
    leaves every parameter finite and in range; the preset the processor then holds, written
    as a file and loaded into a fresh processor, gives the same preset; and edits survive a
    write and load. */
Verdict readPreset (const std::uint8_t* data, std::size_t size);

/** The bytes as a folder tree, built in a scratch folder and walked for presets
    (PresetLibrary::listPresets). Layout: records of one operation byte (low two bits: 0 a
    folder, entered; 1 a file; 2 a symbolic link; 3 back up one folder), then for the first
    three a name (one length byte, then that many raw bytes; "/" and zero bytes become "_"),
    then for a file one length byte and its contents, for a link one byte: how many folders
    its target climbs ("../" repeated), followed by a name of the input (as for a folder). At
    most 256 records and 48 folders deep. Rules: the walk ends (a hang is a failure of its
    own); it lists at most PresetLibrary::maxFolderEntries files, each once, each ending in
    ".xml" and lying inside the folder walked. */
Verdict walkPresetFolder (const std::uint8_t* data, std::size_t size);

/** The bytes as an audio file to import. Layout: one byte choosing the file's extension
    (byte % 5: ".wav", ".aiff", ".flac", ".ogg", none), then the file's contents; the import
    reads a file by what its bytes hold, so the name need not match. The processor holds a
    small WAV file before the import. Rules: a refused file leaves that file in place (samples,
    name, path, rate) and says why; a loaded file holds at most as many frames as its bytes can
    encode in the format its first bytes name, at most the import's channel and sample limits,
    finite samples at a usable rate, and its name; only a loaded file carries a notice (what is
    missing of it), a sentence. */
Verdict importAudioFile (const std::uint8_t* data, std::size_t size);

/** The bytes as a host's render session on a fresh, seeded processor. Layout: a header of
    five bytes (sample rate: byte % 6 of 22050, 32000, 44100, 48000, 96000, 192000; block size
    announced to prepareToPlay: 1 + byte * 8; channels: byte % 2 + 1; program: byte; play head:
    0 none, otherwise a playing transport at byte * 2 BPM), then parameter changes (one count
    byte, at most 16, then pairs of parameter index and value / 255 as the normalised value),
    then blocks until the input ends or 16384 frames have been rendered: two bytes of frames
    (little-endian, % 4097), one flags byte (bit 0: parameter changes as above follow; bit 1:
    the processor is prepared again, at the rate and announced block size of the next two
    bytes, read as in the header), one byte of event count (% 33), then per event two bytes of frame
    position (% (frames + 8), so some lie past the block) and one length byte (% 8) followed
    by that many raw MIDI bytes, handed to MidiBuffer::addEvent as they are. Rules per block:
    processBlock allocates and frees nothing; every output sample is finite and within -1..1;
    no voice plays before the host has sent a complete note-on (three bytes, status 0x9n,
    velocity not 0). */
Verdict renderBlocks (const std::uint8_t* data, std::size_t size);

struct Entry
{
    const char* name; // the folder of its inputs under fuzz/corpus and fuzz/regressions
    Verdict (*run) (const std::uint8_t* data, std::size_t size);
};

inline constexpr std::array<Entry, 5> all { { { "state-restore", restoreState },
                                              { "preset-read", readPreset },
                                              { "preset-walk", walkPresetFolder },
                                              { "audio-import", importAudioFile },
                                              { "render", renderBlocks } } };
} // namespace FuzzEntries
