#pragma once

#include "processor/BrimvatAudioProcessor.h"

#include <cstddef>
#include <cstdint>
#include <string>

/** What the fuzz entries share: reading an input, a scratch folder, and the checks of the
    plug-in's state that more than one entry makes. */
namespace FuzzSupport
{
/** Reads an input front to back; past its end every read gives zeros. */
class ByteReader
{
public:
    ByteReader (const std::uint8_t* d, std::size_t n) noexcept
        : data (d)
        , size (n)
    {
    }

    bool atEnd() const noexcept { return pos >= size; }
    std::size_t remaining() const noexcept { return atEnd() ? 0 : size - pos; }

    std::uint8_t byte() noexcept { return atEnd() ? 0 : data[pos++]; }

    /** Two bytes, little-endian. */
    int u16() noexcept
    {
        const int low = byte();
        return low | (byte() << 8);
    }

    /** The next `count` bytes (fewer at the end of the input). */
    std::string bytes (std::size_t count)
    {
        count = std::min (count, remaining());
        std::string s (reinterpret_cast<const char*> (data + pos), count);
        pos += count;
        return s;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

/** True for UTF-8 as RFC 3629 defines it: no stray or missing continuation bytes, no
    overlong forms, no surrogates, nothing above U+10FFFF. */
bool isStrictUtf8 (const char* text, std::size_t numBytes) noexcept;

/** A folder of this process's own under the temporary folder, emptied on first use and
    removed at exit. */
const std::string& scratchFolder();

/** Removes path and everything below it without following links; names need not be UTF-8. */
void removeTree (const std::string& path);

/** Writes bytes to path, replacing what was there; false when it could not. */
bool writeFile (const std::string& path, const std::string& bytes);

juce::MemoryBlock saveState (BrimvatAudioProcessor& p);
void restoreState (BrimvatAudioProcessor& p, const juce::MemoryBlock& block);

/** The preset bar's load: parameters the preset does not name go back to their defaults. */
void applyPreset (BrimvatAudioProcessor& p, juce::ValueTree preset);

/** Empty when every parameter holds a finite value within its range and both requested block
    orders are permutations; otherwise what does not. */
std::string checkParameters (BrimvatAudioProcessor& p);

/** Where two saved documents first differ, with some text around it from each. */
std::string describeDifference (const juce::String& a, const juce::String& b);

/** Moves every parameter of p to another legal value, as a user's edits would. */
void editEveryParameter (BrimvatAudioProcessor& p);

/** Empty when every parameter of `restored` holds the value it has in `edited` (to within the
    rounding of the value's text); otherwise which one was lost. */
std::string compareValues (BrimvatAudioProcessor& edited, BrimvatAudioProcessor& restored);
} // namespace FuzzSupport
