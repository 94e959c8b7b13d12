// Writes the seed inputs of the fuzz targets from our own programs and files, in each entry's
// input layout (fuzz/FuzzEntries.h), and the dictionary of the two document targets:
//   brimvat-fuzz-seeds FOLDER   writes FOLDER/corpus/<entry>/<seed> and FOLDER/documents.dict
// The same build writes the same bytes. The audio-import seeds named real-* are files as sox,
// ffmpeg and flac write them, kept in the repository (fuzz/make-real-seeds.sh makes them).
#include "fuzz/FuzzEntries.h"

#include "editor/presets/PresetLibrary.h"
#include "processor/BrimvatAudioProcessor.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using Bytes = std::string;

// Set once by main before any writer runs; every put resolves its entry folder under it, so no
// seed is written before main assigns it.
juce::File corpusFolder;

// Writes one seed as FOLDER/corpus/<entry>/<name>, making the entry's folder when it is missing
// and replacing a file of the same name whole.
void put (const char* entry, const juce::String& name, const Bytes& bytes)
{
    const auto folder = corpusFolder.getChildFile (entry);
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
}

// Copies the block's bytes into a std::string, which every layout builder appends to.
Bytes bytesOf (const juce::MemoryBlock& block)
{
    return Bytes (static_cast<const char*> (block.getData()), block.getSize());
}

//==============================================================================
// Documents: host states and preset files of the factory programs and of an edited processor.
const int programs[] { 0, 4, 9, 15, 21 };

// Starts from factory program 3, then changes the orders, arpeggiator steps, width, view and both
// paths. The saved state then carries every attribute a program alone leaves at its default. The
// preset path holds non-ASCII UTF-8 bytes.
void makeEdited (BrimvatAudioProcessor& p)
{
    p.setCurrentProgram (3);
    p.requestedGenOrder = BrimvatAudioProcessor::orderToCode (std::array<int, 5> { 3, 4, 2, 1, 0 }.data(), 5);
    p.requestedOutOrder = BrimvatAudioProcessor::orderToCode (std::array<int, 2> { 1, 0 }.data(), 2);
    p.arpStepsFromString ("0,0.250,3,0.500;1,0.812,4,0.100;1,0.700,2,0.750");
    p.uiWidth = 1440;
    p.simpleView = true;
    p.presetPath.set (juce::String::fromUTF8 ("/presets/Pads/Warm \xc3\xa9t\xc3\xa9.xml"));
    p.wavPath.set ("/nowhere/loop.wav");
}

// Saves a host state for each program in the list. Only the even ones (0 and 4) also become preset
// files, e.g. "program-04.xml"; odd programs give states alone.
void writeDocuments()
{
    for (const auto program : programs)
    {
        BrimvatAudioProcessor p;
        p.setCurrentProgram (program);
        juce::MemoryBlock state;
        p.getStateInformation (state);
        put ("state-restore", "program-" + juce::String (program).paddedLeft ('0', 2), bytesOf (state));

        if (program % 2 == 0)
        {
            const auto xml = p.createPresetState().createXml();
            put ("preset-read", "program-" + juce::String (program).paddedLeft ('0', 2) + ".xml",
                 bytesOf (PresetLibrary::presetFileBytes (*xml)));
        }
    }

    BrimvatAudioProcessor p;
    makeEdited (p);
    juce::MemoryBlock state;
    p.getStateInformation (state);
    put ("state-restore", "edited", bytesOf (state));

    // A preset as a person might write it: a byte-order mark, a few parameters, no steps.
    put ("preset-read", "short-with-mark.xml",
         "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BrimvatState genOrder=\"4,3,2,1,0\" "
         "outOrder=\"1,0\">\r\n  <PARAM id=\"inputMode\" value=\"3\"/>\r\n  <PARAM id=\"fmPitch\" value=\"1234.5\"/>"
         "\r\n  <PARAM id=\"masterVolume\" value=\"0.3\"/>\r\n</BrimvatState>\r\n");
}

/** Tokens of the documents for libFuzzer's -dict: the names of their elements, attributes and
    parameters, and XML's own punctuation. */
void writeDictionary (const juce::File& file)
{
    // One dictionary line per token, joined with newlines at the end.
    juce::StringArray lines;
    const auto add = [&lines] (const std::string& token)
    {
        // libFuzzer's dictionary syntax: quoted, with \\, \" and \xNN escapes.
        juce::String line = "\"";

        // Escapes byte by byte rather than by character, so a multi-byte UTF-8 token becomes one
        // \xNN escape per byte.
        for (const auto c : token)
        {
            const auto byte = (unsigned char) c;

            // A backslash or quote is prefixed with a backslash. A control or non-ASCII byte
            // becomes \x and two hex digits: a tab (9) gives "\x09", because toHexString gives "9"
            // and paddedLeft makes it two digits.
            if (byte == '\\' || byte == '"')
                line << "\\" << juce::String::charToString ((juce::juce_wchar) byte);
            else if (byte < 0x20 || byte >= 0x7f)
                line << "\\x" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2);
            else
                line << juce::String::charToString ((juce::juce_wchar) byte);
        }

        lines.add (line + "\"");
    };

    // XML framing, the document's attribute names, comment and CDATA delimiters, an entity start,
    // a byte-order mark, and number spellings at the edges of float parsing.
    for (const auto* token : { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                               "<BrimvatState",
                               "</BrimvatState>",
                               "<PARAM",
                               "/>",
                               "id=\"",
                               "value=\"",
                               "genOrder=\"",
                               "outOrder=\"",
                               "arpSteps=\"",
                               "uiWidth=\"",
                               "presetPath=\"",
                               "simpleView=\"",
                               "wavPath=\"",
                               "currentProgram=\"",
                               "<!--",
                               "-->",
                               "<![CDATA[",
                               "]]>",
                               "&amp;",
                               "&#x",
                               "VC2!",
                               "\xef\xbb\xbf",
                               "nan",
                               "inf",
                               "1e39",
                               "-0" })
        add (token);

    // Each parameter id too, so mutations can swap one valid id for another.
    for (auto* id : ParameterIds::all)
        add (id);

    file.replaceWithText (lines.joinIntoString ("\n") + "\n");
}

//==============================================================================
// Preset folders in the walk's record layout.
struct Tree
{
    // The walk input being built. Each builder method appends one record and returns *this, so a
    // tree is written as a chain of calls.
    Bytes bytes;

    Tree& folder (const Bytes& name) { return record (0, name); }
    // Operation 3 carries no name: it only moves the builder back up one folder.
    Tree& up() { return bytes += '\3', *this; }

    // The contents' length is stored in one byte, so contents longer than 255 bytes do not fit the
    // layout.
    Tree& file (const Bytes& name, const Bytes& contents = "<BrimvatState/>")
    {
        record (1, name);
        bytes += (char) contents.size();
        bytes += contents;
        return *this;
    }

    Tree& link (const Bytes& name, int climbs, const Bytes& target)
    {
        // After the name: the climb count, then the target as a length-prefixed name. For example
        // climbs 1 and target "A" make "../A".
        record (2, name);
        bytes += (char) climbs;
        bytes += (char) target.size();
        bytes += target;
        return *this;
    }

    // The common head of the first three operations: operation byte, name length byte, name bytes.
    // folder() is this alone, with operation 0.
    Tree& record (int op, const Bytes& name)
    {
        bytes += (char) op;
        bytes += (char) name.size();
        bytes += name;
        return *this;
    }
};

void writeFolders()
{
    // A small library: nested folders, an upper-case extension, a text file, temporary-looking and
    // hidden names, and non-ASCII folder and file names. The two up() calls return from Pads/Dark
    // to the root.
    put ("preset-walk", "library",
         Tree()
             .folder ("Pads")
             .file ("Warm.xml")
             .folder ("Dark")
             .file ("Deep.XML")
             .up()
             .up()
             .file ("Lead.xml")
             .file ("notes.txt", "not a preset")
             .file ("Lead_temp3fa9c0d1.xml")
             .file (".Hidden.xml")
             .folder ("Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac")
             .file ("B\xc3\xa4ss.xml")
             .bytes);

    // Links inside A point to A's parent (climb 1, empty name), to A itself, three folders up past
    // the walked root, and to a missing name. After leaving A, a root link names A, and B holds
    // one that climbs out and into A.
    put ("preset-walk", "links",
         Tree()
             .folder ("A")
             .file ("a.xml")
             .link ("up", 1, "")
             .link ("self", 0, "")
             .link ("outside", 3, "")
             .link ("dangling", 0, "nowhere")
             .up()
             .link ("toA", 0, "A")
             .folder ("B")
             .link ("sideways", 1, "A")
             .bytes);

    // Twenty nested "d" folders, each with one file, well under the layout's limit of 48 folders
    // deep.
    Tree deep;
    for (int i = 0; i < 20; ++i)
        deep.folder ("d").file ("p" + std::to_string (i) + ".xml");
    put ("preset-walk", "deep", deep.bytes);
}

//==============================================================================
// Audio files of our own in the import layout: one byte for the extension, then the file.
juce::AudioBuffer<float> tone (int channels, int frames)
{
    // A sine of amplitude 0.6 whose step grows with the channel number, so each channel differs.
    // Starting at i + 1 makes the first sample nonzero.
    juce::AudioBuffer<float> samples (channels, frames);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            samples.setSample (ch, i, 0.6f * std::sin (0.07f * (float) (i + 1) * (float) (ch + 1)));

    return samples;
}

// Encodes the samples in format into memory and returns the file's bytes, or an empty string when
// the format gives no writer for these settings.
Bytes encode (juce::AudioFormat& format, const juce::AudioBuffer<float>& samples, double rate, int bits,
              int quality = 0)
{
    juce::MemoryBlock block;
    {
        // A raw pointer because createWriterFor takes the stream over only when it returns a
        // writer; on failure the stream is deleted here.
        auto* stream = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream, rate, (unsigned) samples.getNumChannels(), bits, {}, quality));

        if (writer == nullptr)
        {
            delete stream;
            return {};
        }

        // The writer is destroyed at the end of this scope, which finishes the file in block
        // before its bytes are copied out.
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }
    return bytesOf (block);
}

/** Ogg's stream serial number is random; a fixed one (and the page checksums that cover it)
    keeps the seed the same from run to run. */
void fixOggSerial (Bytes& ogg)
{
    // The Ogg page checksum: polynomial 0x04c11db7, most significant bit first, starting from
    // zero, with nothing appended or inverted.
    const auto crc = [] (const Bytes& data, size_t start, size_t length)
    {
        juce::uint32 r = 0;
        for (size_t i = start; i < start + length; ++i)
        {
            r ^= (juce::uint32) (unsigned char) data[i] << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
        }
        return r;
    };

    // Walks page by page while a page starts with "OggS" and its 27-byte fixed header fits. It
    // stops at the first page that does not, or whose segments run past the end.
    for (size_t page = 0; page + 27 <= ogg.size() && ogg.compare (page, 4, "OggS") == 0;)
    {
        // A page is 27 header bytes, plus one byte per segment, plus the segment lengths: 2
        // segments of 255 and 10 bytes make 27 + 2 + 265 = 294.
        const auto segments = (size_t) (unsigned char) ogg[page + 26];
        size_t length = 27 + segments;
        for (size_t s = 0; s < segments && page + 27 + s < ogg.size(); ++s)
            length += (unsigned char) ogg[page + 27 + s];
        if (page + length > ogg.size())
            break;

        // The serial number sits at offsets 14 to 17. The checksum at 22 to 25 must be zero while
        // it is computed, then is stored little-endian.
        for (int i = 0; i < 4; ++i)
            ogg[page + 14 + (size_t) i] = (char) (0x5e + i); // serial
        for (int i = 0; i < 4; ++i)
            ogg[page + 22 + (size_t) i] = 0;
        const auto sum = crc (ogg, page, length);
        for (int i = 0; i < 4; ++i)
            ogg[page + 22 + (size_t) i] = (char) ((sum >> (8 * i)) & 0xff);

        page += length;
    }
}

void writeAudioFiles()
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    // A NaN at sample 5 and an infinity at sample 6 test the import's rule that loaded samples are
    // finite.
    auto withNonFinite = tone (1, 48);
    withNonFinite.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    withNonFinite.setSample (0, 6, std::numeric_limits<float>::infinity());

    // The first byte picks the extension by byte % 5: 0 ".wav", 1 ".aiff", 2 ".flac", 3 ".ogg", 4
    // none. Adding a char to a std::string prefixes that byte.
    put ("audio-import", "wav-16-mono", '\0' + encode (wav, tone (1, 64), 44100.0, 16));
    put ("audio-import", "wav-24-stereo", '\0' + encode (wav, tone (2, 64), 48000.0, 24));
    put ("audio-import", "wav-8-mono", '\0' + encode (wav, tone (1, 64), 22050.0, 8));
    put ("audio-import", "wav-float-non-finite", '\0' + encode (wav, withNonFinite, 96000.0, 32));
    put ("audio-import", "wav-16-three-channels", '\0' + encode (wav, tone (3, 32), 44100.0, 16));
    put ("audio-import", "aiff-16-stereo", '\1' + encode (aiff, tone (2, 64), 44100.0, 16));
    put ("audio-import", "aiff-24-mono", '\1' + encode (aiff, tone (1, 64), 48000.0, 24));
    put ("audio-import", "flac-16-stereo", '\2' + encode (flac, tone (2, 256), 44100.0, 16));
    put ("audio-import", "flac-24-mono", '\2' + encode (flac, tone (1, 300), 48000.0, 24));

    // Encoded once and reused below, so both Ogg seeds carry the same fixed serial.
    auto vorbis = encode (ogg, tone (1, 512), 44100.0, 16, 0);
    fixOggSerial (vorbis);
    put ("audio-import", "ogg-mono", '\3' + vorbis);

    // Files under another format's name, or none: the import reads them by what they hold.
    put ("audio-import", "flac-16-stereo-named-wav", '\0' + encode (flac, tone (2, 256), 44100.0, 16));
    // The extension byte and the contents disagree on purpose here.
    put ("audio-import", "wav-16-mono-named-flac", '\2' + encode (wav, tone (1, 64), 44100.0, 16));
    put ("audio-import", "aiff-16-stereo-without-extension", '\4' + encode (aiff, tone (2, 64), 44100.0, 16));
    put ("audio-import", "ogg-mono-named-aiff", '\1' + vorbis);
}

//==============================================================================
// Render sessions in the render layout.
struct Session
{
    Bytes bytes;

    // Six bytes: the five header bytes, then 0 as the count of opening parameter changes. For
    // example channels 2 is stored as 1, which byte % 2 + 1 reads back as 2.
    Session (int rateIndex, int announcedCode, int channels, int program, int tempo)
    {
        for (const int b : { rateIndex, announcedCode, channels - 1, program, tempo, 0 })
            bytes += (char) b;
    }

    struct Event
    {
        int position;
        Bytes data;
    };

    // Appends one block: frames little-endian in two bytes, then the flags, the raw change and
    // prepare bytes, the event count, and each event's position, length and data.
    Session& block (int frames, const std::vector<Event>& events = {}, const Bytes& changes = {},
                    const Bytes& prepareAgain = {})
    {
        bytes += (char) (frames & 0xff);
        bytes += (char) (frames >> 8);
        // Bit 0 when changes are given, bit 1 when a new preparation is given. The change bytes
        // must already start with their own count byte.
        bytes += (char) ((changes.empty() ? 0 : 1) | (prepareAgain.empty() ? 0 : 2));
        bytes += changes;
        bytes += prepareAgain;
        bytes += (char) events.size();

        for (const auto& e : events)
        {
            bytes += (char) (e.position & 0xff);
            bytes += (char) (e.position >> 8);
            bytes += (char) e.data.size();
            bytes += e.data;
        }

        return *this;
    }

    Session& silence (int blocks, int frames)
    {
        for (int i = 0; i < blocks; ++i)
            block (frames);
        return *this;
    }
};

// Packs ints as raw bytes. It serves for MIDI messages and for any other short byte run in the
// layout.
Bytes midi (std::initializer_list<int> values)
{
    Bytes b;
    for (const auto v : values)
        b += (char) v;
    return b;
}

/** One parameter change in the render layout: its index among the processor's parameters and
    its normalised value in 255ths. */
Bytes change (const char* id, int value255)
{
    // The position of id in ParameterIds::all, which the render layout reads as the parameter's
    // index.
    int index = 0;
    while (std::string (ParameterIds::all[(size_t) index]) != id)
        ++index;
    return midi ({ index, value255 });
}

void writeSessions()
{
    // A chord held over silence at 48 kHz, released, in the announced block size.
    put (
        "render", "chord-48k",
        Session (3, 64, 2, 0, 0)
            .silence (8, 512)
            .block (
                512,
                { { 0, midi ({ 0x90, 48, 100 }) }, { 3, midi ({ 0x90, 55, 90 }) }, { 200, midi ({ 0x90, 60, 80 }) } })
            .silence (40, 512)
            .block (512,
                    { { 10, midi ({ 0x80, 48, 0 }) }, { 10, midi ({ 0x90, 55, 0 }) }, { 11, midi ({ 0xb0, 123, 0 }) } })
            .silence (10, 512)
            .bytes);

    // The arpeggiator on a running transport at 44.1 kHz, blocks of odd and larger sizes.
    Bytes arp = change (ParamId::arpOn, 255) + change (ParamId::arpRate, 200);
    // Prepends the count 2 for the two pairs, since block writes the change bytes as they are.
    arp = Bytes (1, (char) 2) + arp;
    // Rate byte 2 gives 44100 Hz, announced block 1 + 32 * 8 = 257, and tempo byte 60 gives 120
    // BPM. The later blocks of 700 and 1000 frames exceed the announced size.
    put ("render", "arp-44k-odd-blocks",
         Session (2, 32, 2, 6, 60)
             .silence (6, 257)
             .block (17, { { 0, midi ({ 0x91, 64, 127 }) }, { 1, midi ({ 0x91, 67, 1 }) } }, arp)
             .silence (20, 700)
             .block (1, { { 0, midi ({ 0x81, 64, 64 }) } })
             .silence (10, 1000)
             .bytes);

    // Mono at 96 kHz: system exclusive, pitch bend, pressure, all notes off, a note past the block.
    put ("render", "mono-96k-controllers",
         Session (4, 16, 1, 11, 0)
             .silence (4, 129)
             .block (129, { { 0, midi ({ 0xf0, 0x7d, 1, 2, 3, 0xf7 }) },
                            { 5, midi ({ 0xe0, 0, 64 }) },
                            { 6, midi ({ 0xd0, 90 }) },
                            { 7, midi ({ 0x92, 72, 64 }) },
                            { 130, midi ({ 0x92, 74, 64 }) } })
             .silence (30, 129)
             .block (129, { { 64, midi ({ 0xb2, 120, 0 }) } })
             .silence (5, 129)
             .bytes);

    // A rate change between blocks, as a host's new session would bring.
    put ("render", "prepared-again",
         Session (0, 8, 2, 17, 100)
             .silence (4, 65)
             .block (65, { { 0, midi ({ 0x90, 40, 100 }) } })
             .silence (10, 65)
             .block (300, {}, {}, midi ({ 5, 40 }))
             .block (300, { { 0, midi ({ 0x90, 52, 100 }) } })
             .silence (10, 300)
             .bytes);
}
} // namespace

// Usage errors return 2. A relative FOLDER is resolved against the working directory.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }

    // The processors and audio formats built below run on this thread as the message thread.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    corpusFolder = out.getChildFile ("corpus");

    // Empties each entry's corpus folder first, so seeds from an earlier run that this run no
    // longer writes do not remain.
    for (const auto& entry : FuzzEntries::all)
    {
        corpusFolder.getChildFile (entry.name).deleteRecursively();
        corpusFolder.getChildFile (entry.name).createDirectory();
    }

    writeDocuments();
    writeDictionary (out.getChildFile ("documents.dict"));
    writeFolders();
    writeAudioFiles();
    writeSessions();
    return 0;
}
