/*
 * Helpers the fuzz entries share. It has a strict UTF-8 check, and a scratch folder named by
 * process id that is made on first use and removed at exit by a static object's destructor. It
 * writes files and removes trees with POSIX calls, and it checks a processor's parameters.
 * editEveryParameter and compareValues work as a pair: one processor is edited, its saved state is
 * restored into another, and compareValues then checks every raw value against the edited one,
 * within a tolerance scaled to each parameter's range.
 */
#include "FuzzSupport.h"

#include "editor/presets/PresetLibrary.h"

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace FuzzSupport
{
bool isStrictUtf8 (const char* text, std::size_t numBytes) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*> (text);
    std::size_t i = 0;

    while (i < numBytes)
    {
        // Bytes below 0x80 are one-byte ASCII. Any other byte must start a sequence whose length
        // its top bits give.
        const unsigned c = s[i];

        if (c < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t length = 0;
        std::uint32_t code = 0, smallest = 0;

        // A lead byte from 0x80 to 0xBF (a stray continuation) or from 0xF8 up matches none of the
        // three masks and is refused. For example, C3 A9 builds (0x03 << 6) | 0x29 = 0xE9, which
        // is at least 0x80 and is kept. C0 80 builds 0, below 0x80, so it is an overlong form and
        // is refused.
        if ((c & 0xe0) == 0xc0)
            length = 2, code = c & 0x1f, smallest = 0x80;
        else if ((c & 0xf0) == 0xe0)
            length = 3, code = c & 0x0f, smallest = 0x800;
        else if ((c & 0xf8) == 0xf0)
            length = 4, code = c & 0x07, smallest = 0x10000;
        else
            return false;

        // i < numBytes here, so the subtraction cannot wrap. A sequence cut off by the end of the
        // text is refused.
        if (numBytes - i < length)
            return false;

        for (std::size_t k = 1; k < length; ++k)
        {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;

            code = (code << 6) | (s[i + k] & 0x3fu);
        }

        // F4 90 80 80 builds 0x110000, which is above the Unicode limit and so is refused. ED A0
        // 80 builds 0xD800, a surrogate.
        if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += length;
    }

    return true;
}

namespace
{
// nftw callback. With FTW_DEPTH a folder arrives as FTW_DP after its contents, so rmdir finds it
// empty. Returning 0 whatever happened keeps the walk going past entries that cannot be removed.
int removeOne (const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_DP)
        ::rmdir (path);
    else
        ::unlink (path);

    return 0;
}

struct Scratch
{
    Scratch()
    {
        const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
        // The process id keeps fuzz processes running side by side out of each other's folders.
        path = temp.toStdString() + "/brimvatter-fuzz-" + std::to_string ((long) ::getpid());
        // Clears whatever an earlier process with the same id left, so the folder starts empty.
        removeTree (path);
        ::mkdir (path.c_str(), 0700);
    }

    ~Scratch() { removeTree (path); }

    std::string path;
};
} // namespace

const std::string& scratchFolder()
{
    // Function-local static: built on the first call, destroyed at exit, and its destructor
    // removes the folder.
    static const Scratch scratch;
    return scratch.path;
}

void removeTree (const std::string& path)
{
    // Depth first, links removed as links; a folder left without permissions stays.
    ::nftw (path.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

bool writeFile (const std::string& path, const std::string& bytes)
{
    // O_TRUNC replaces any earlier contents, and 0600 keeps the file to this user.
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    if (fd < 0)
        return false;

    std::size_t written = 0;

    while (written < bytes.size())
    {
        const auto n = ::write (fd, bytes.data() + written, bytes.size() - written);

        // An error or a zero-byte write ends the loop. written then falls short, so the function
        // returns false.
        if (n <= 0)
            break;

        written += (std::size_t) n;
    }

    // A failed close also counts as a failed write.
    return ::close (fd) == 0 && written == bytes.size();
}

juce::MemoryBlock saveState (BrimvatAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restoreState (BrimvatAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

void applyPreset (BrimvatAudioProcessor& p, juce::ValueTree preset)
{
    PresetLibrary::fillMissingParameters (preset, p.getParameters());
    p.applyState (preset);
}

std::string checkParameters (BrimvatAudioProcessor& p)
{
    for (auto* id : ParameterIds::all)
    {
        // A parameter that is absent, or is not a ranged parameter, is reported as missing.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (id));

        if (param == nullptr)
            return std::string ("parameter ") + id + " is missing";

        const auto value = p.apvts.getRawParameterValue (id)->load();
        const auto& range = param->getNormalisableRange();

        // NaN fails isfinite, so it is caught here rather than slipping through the comparisons.
        if (! std::isfinite (value) || value < range.start || value > range.end)
            return std::string ("parameter ") + id + " holds " + juce::String (value).toStdString()
                   + ", outside its range " + juce::String (range.start).toStdString() + ".."
                   + juce::String (range.end).toStdString();
    }

    // Decodes the code into count indices. It passes only when each index is below count and none
    // repeats. The arrays hold 8 entries, so count may be at most 8.
    const auto isPermutation = [] (int code, int count)
    {
        int order[8];
        BrimvatAudioProcessor::orderFromCode (code, order, count);
        bool seen[8] {};

        for (int i = 0; i < count; ++i)
        {
            if (order[i] >= count || seen[order[i]])
                return false;

            seen[order[i]] = true;
        }

        return true;
    };

    if (! isPermutation (p.requestedGenOrder.load(), GenBlock::count)
        || ! isPermutation (p.requestedOutOrder.load(), OutBlock::count))
        return "a requested block order is not a permutation";

    return {};
}

std::string describeDifference (const juce::String& a, const juce::String& b)
{
    // at ends as the length of the common prefix. If one string is a prefix of the other, at is
    // the shorter one's length.
    int at = 0;

    while (at < a.length() && at < b.length() && a[at] == b[at])
        ++at;

    // Shows up to 60 characters on each side of the difference. For example, at = 100 gives
    // characters 40 to 159 of each string.
    const auto around = [at] (const juce::String& s)
    { return "\"" + s.substring (juce::jmax (0, at - 60), at + 60).toStdString() + "\""; };

    return "at character " + std::to_string (at) + ": " + around (a) + " became " + around (b);
}

void editEveryParameter (BrimvatAudioProcessor& p)
{
    for (auto* param : p.getParameters())
    {
        const auto value = param->getValue();
        // Each value moves by 0.375 and stays in 0..1. For example, 0.2 becomes 0.575 and 0.8
        // becomes 0.425. So every parameter changes and none leaves the normalised range.
        param->setValueNotifyingHost (value < 0.5f ? value + 0.375f : value - 0.375f);
    }
}

std::string compareValues (BrimvatAudioProcessor& edited, BrimvatAudioProcessor& restored)
{
    for (auto* id : ParameterIds::all)
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (edited.apvts.getParameter (id));
        const auto& range = param->getNormalisableRange();
        const auto want = edited.apvts.getRawParameterValue (id)->load();
        const auto got = restored.apvts.getRawParameterValue (id)->load();

        // The text of a value holds it exactly; snapping it to the range again may move it by
        // a rounding step, never by an edit.
        if (! (std::abs (got - want) <= 1.0e-5f * (range.end - range.start)))
            return std::string ("the edit of ") + id + " was lost: it was set to " + juce::String (want).toStdString()
                   + " and came back as " + juce::String (got).toStdString();
    }

    return {};
}
} // namespace FuzzSupport
