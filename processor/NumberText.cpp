#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace
{
/** JUCE's reader keeps 18 digits and counts the others before the point into an exponent that
    it writes with three digits when the text has no exponent of its own: from 1018 digits on it
    reads a wrong number. A finite double has at most 309 digits before its point. */
constexpr int maxIntegerDigits = 309;

bool isBlank (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

/** Digits from i on; counts them, and those past the leading zeros. */
void skipDigits (std::string_view s, size_t& i, int& digits, int& significant) noexcept
{
    for (; i < s.size() && isDigit (s[i]); ++i)
    {
        ++digits;

        if (significant > 0 || s[i] != '0')
            ++significant;
    }
}
} // namespace

std::optional<double> NumberText::readDouble (const juce::String& text)
{
    std::string_view s (text.toRawUTF8()); // its bytes as they are, to the terminating zero

    while (! s.empty() && isBlank (s.front()))
        s.remove_prefix (1);

    while (! s.empty() && isBlank (s.back()))
        s.remove_suffix (1);

    size_t i = 0;

    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;

    int digits = 0, integerDigits = 0, ignored = 0;
    skipDigits (s, i, digits, integerDigits);

    if (i < s.size() && s[i] == '.')
        skipDigits (s, ++i, digits, ignored);

    if (digits == 0 || integerDigits > maxIntegerDigits)
        return {};

    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;

        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;

        int exponentDigits = 0, significant = 0;
        skipDigits (s, i, exponentDigits, significant);

        if (exponentDigits == 0 || significant > maxExponentDigits)
            return {};
    }

    if (i != s.size())
        return {};

    // The shape is sound, so JUCE's reader (the one the parameter tree uses on the same text)
    // reads it without overflowing, and in the "C" locale whatever the host's is.
    auto p = juce::CharPointer_UTF8 (s.data());
    const auto value = juce::CharacterFunctions::readDoubleValue (p);

    if (! std::isfinite (value))
        return {};

    return value;
}

std::optional<double> NumberText::readDouble (const juce::var& stored)
{
    if (stored.isString())
        return readDouble (stored.toString());

    if (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool())
        if (const auto value = (double) stored; std::isfinite (value))
            return value;

    return {};
}

int NumberText::leadingInt (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (value * 10 + (juce::int64) (*p - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), negative ? -value : value);
}

bool NumberText::readFlag (const juce::var& stored)
{
    if (stored.isString())
    {
        const auto text = stored.toString();
        const auto word = text.trim();
        return leadingInt (text) != 0 || word.equalsIgnoreCase ("true") || word.equalsIgnoreCase ("yes");
    }

    if (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool())
        return (bool) stored;

    return false;
}
