#include "PresetTexts.h"

#include <vector>

namespace
{
bool isRegionalIndicator (juce::juce_wchar c) { return c >= 0x1f1e6 && c <= 0x1f1ff; }

/** True for a character that never starts a letter of its own: a combining mark (of the
    scripts a preset name is likely written in), a joiner, a variation selector, an emoji's
    skin-tone modifier or tag, a Hangul vowel or final consonant after its initial. */
bool extendsLetter (juce::juce_wchar c)
{
    if (c >= 0x0900 && c <= 0x0d7f)
    {
        // The Brahmic blocks from Devanagari to Malayalam share one layout of their signs.
        const auto at = c & 0x7f;
        return at <= 0x03 || (at >= 0x3a && at <= 0x3c) || (at >= 0x3e && at <= 0x4f) || (at >= 0x51 && at <= 0x57)
               || (at >= 0x62 && at <= 0x63);
    }

    struct Range
    {
        juce::juce_wchar first, last;
    };

    // clang-format off
    static constexpr Range ranges[] = {
        { 0x0300, 0x036f }, { 0x0483, 0x0489 }, { 0x0591, 0x05bd }, { 0x05bf, 0x05bf }, { 0x05c1, 0x05c2 },
        { 0x05c4, 0x05c5 }, { 0x05c7, 0x05c7 }, { 0x0610, 0x061a }, { 0x064b, 0x065f }, { 0x0670, 0x0670 },
        { 0x06d6, 0x06dc }, { 0x06df, 0x06e4 }, { 0x06e7, 0x06e8 }, { 0x06ea, 0x06ed }, { 0x0e31, 0x0e31 },
        { 0x0e34, 0x0e3a }, { 0x0e47, 0x0e4e }, { 0x1160, 0x11ff }, { 0x1ab0, 0x1aff }, { 0x1dc0, 0x1dff },
        { 0x200c, 0x200d }, { 0x20d0, 0x20ff }, { 0x302a, 0x302f }, { 0x3099, 0x309a }, { 0xfe00, 0xfe0f },
        { 0xfe20, 0xfe2f }, { 0x1f3fb, 0x1f3ff }, { 0xe0020, 0xe007f }, { 0xe0100, 0xe01ef },
    };
    // clang-format on

    for (const auto& r : ranges)
        if (c >= r.first && c <= r.last)
            return true;

    return false;
}

/** The index (in characters) at which each letter of text starts, and text's length at the end. */
std::vector<int> letterStarts (const juce::String& text)
{
    std::vector<juce::juce_wchar> chars;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        chars.push_back (p.getAndAdvance());

    std::vector<int> starts;
    int regionalRun = 0; // regional indicators in a row so far: two make one flag

    for (size_t i = 0; i < chars.size(); ++i)
    {
        const auto c = chars[i];
        bool joins = false;

        if (i > 0)
        {
            const auto previous = chars[i - 1];
            joins = extendsLetter (c) || previous == 0x200d // an emoji sequence goes on after a joiner
                    || (isRegionalIndicator (c) && isRegionalIndicator (previous) && regionalRun % 2 == 1);
        }

        regionalRun = isRegionalIndicator (c) ? regionalRun + 1 : 0;

        if (! joins)
            starts.push_back ((int) i);
    }

    starts.push_back ((int) chars.size());
    return starts;
}
} // namespace

int PresetTexts::countLetters (const juce::String& text) { return (int) letterStarts (text).size() - 1; }

juce::String PresetTexts::shortened (const juce::String& text, int maxLetters)
{
    const auto starts = letterStarts (text);
    const auto letters = (int) starts.size() - 1;

    if (letters <= maxLetters || maxLetters < 3)
        return text;

    // One letter goes to the ellipsis; the start keeps twice as many as the end.
    const auto kept = maxLetters - 1;
    const auto tail = kept / 3;
    const auto head = kept - tail;

    return text.substring (0, starts[(size_t) head]) + juce::String::charToString ((juce::juce_wchar) 0x2026)
           + text.substring (starts[(size_t) (letters - tail)]);
}

juce::String PresetTexts::pathForMessage (const juce::File& f)
{
    const auto separator = juce::File::getSeparatorString();
    const auto path = f.getFullPathName();

    // The names between separators, the empty one before a leading separator included.
    juce::StringArray names;
    names.addTokens (path, separator, {});

    for (auto& name : names)
        name = shortened (name);

    return names.joinIntoString (separator);
}

juce::String PresetTexts::quotedName (const juce::String& s) { return "\"" + shortened (s) + "\""; }
