// The two documents the plug-in reads: a host's saved state and a user preset file.
#include "FuzzSupport.h"
#include "fuzz/FuzzEntries.h"

#include "editor/presets/PresetLibrary.h"

#include <cstring>
#include <utility>

using namespace FuzzSupport;

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!": JUCE's framing of a plug-in's state

/** The text a state's framing delimits (magic, length, the bytes up to that length or the
    first zero byte); false when the framing holds no text at all. */
bool framedText (const std::uint8_t* data, std::size_t size, const char*& text, std::size_t& numBytes)
{
    if (size <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return false;

    const auto length = (int) juce::ByteOrder::littleEndianInt (data + 4);

    if (length <= 0)
        return false;

    text = reinterpret_cast<const char*> (data + 8);
    numBytes = std::min (size - 8, (std::size_t) length);

    if (const auto* zero = std::memchr (text, 0, numBytes))
        numBytes = (std::size_t) (static_cast<const char*> (zero) - text);

    return numBytes > 0;
}

/** The document of a saved state, without its framing. */
juce::String documentOf (const juce::MemoryBlock& state)
{
    return state.getSize() <= 8
               ? juce::String()
               : juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, (int) state.getSize() - 8);
}

/** After a restore: the processor's state survives a save and restore unchanged, and so do
    edits made after it. */
FuzzEntries::Verdict stateRoundTrip (BrimvatAudioProcessor& p)
{
    const auto first = saveState (p);
    BrimvatAudioProcessor q;
    restoreState (q, first);
    const auto second = saveState (q);

    if (second != first)
        return "the state saved, restored and saved again differs "
               + describeDifference (documentOf (first), documentOf (second));

    editEveryParameter (q);
    BrimvatAudioProcessor r;
    restoreState (r, saveState (q));
    return compareValues (q, r);
}

juce::String presetText (BrimvatAudioProcessor& p)
{
    const auto xml = p.createPresetState().createXml();
    return xml != nullptr ? xml->toString() : juce::String();
}

/** Writes p's preset as the preset bar saves it and reads the file back; an invalid tree
    when the file was refused. */
juce::ValueTree writeAndRead (BrimvatAudioProcessor& p, const std::string& path)
{
    const auto xml = p.createPresetState().createXml();

    if (xml == nullptr)
        return {};

    const auto bytes = PresetLibrary::presetFileBytes (*xml);

    if (! writeFile (path, bytes.toString().toStdString()))
        return {};

    return PresetLibrary::readPresetFile (juce::File (path));
}
} // namespace

FuzzEntries::Verdict FuzzEntries::restoreState (const std::uint8_t* data, std::size_t size)
{
    BrimvatAudioProcessor p;
    const auto before = saveState (p);
    p.setStateInformation (data, (int) std::min (size, (std::size_t) std::numeric_limits<int>::max()));
    const auto after = saveState (p);

    // Refused, or the fresh processor's state again: its round trip is the same for every such
    // input, so it is checked once.
    static bool freshStateChecked = false;
    const char* text = nullptr;
    std::size_t numBytes = 0;

    if (after == before)
    {
        if (std::exchange (freshStateChecked, true))
            return {};
    }
    else if (framedText (data, size, text, numBytes) && ! isStrictUtf8 (text, numBytes))
    {
        return "a state whose text is not UTF-8 was restored";
    }

    if (auto broken = checkParameters (p); ! broken.empty())
        return "after the restore " + broken;

    return stateRoundTrip (p);
}

FuzzEntries::Verdict FuzzEntries::readPreset (const std::uint8_t* data, std::size_t size)
{
    const auto path = scratchFolder() + "/preset.xml";
    const std::string bytes (reinterpret_cast<const char*> (data), size);

    if (! writeFile (path, bytes))
        return {}; // nothing to read: not the reader's fault

    const auto preset = PresetLibrary::readPresetFile (juce::File (path));

    if (! preset.isValid())
        return {};

    const auto withoutMark = bytes.compare (0, 3, "\xef\xbb\xbf") == 0 ? bytes.substr (3) : bytes;

    if (! isStrictUtf8 (withoutMark.data(), withoutMark.size()))
        return "a preset file that is not UTF-8 was accepted";

    BrimvatAudioProcessor p;
    applyPreset (p, preset);

    if (auto broken = checkParameters (p); ! broken.empty())
        return "after loading the preset " + broken;

    const auto again = writeAndRead (p, scratchFolder() + "/again.xml");

    if (! again.isValid())
        return "the preset written after loading the file was refused";

    BrimvatAudioProcessor q;
    applyPreset (q, again);
    const auto first = presetText (p);
    const auto second = presetText (q);

    if (second != first)
        return "the preset written and loaded again differs " + describeDifference (first, second);

    editEveryParameter (q);
    const auto edited = writeAndRead (q, scratchFolder() + "/edited.xml");

    if (! edited.isValid())
        return "the preset written after editing was refused";

    BrimvatAudioProcessor r;
    applyPreset (r, edited);
    return compareValues (q, r);
}
