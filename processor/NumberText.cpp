#include "NumberText.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace
{
/** JUCE's reader keeps this many significant digits and counts the others before the point into
    its exponent; it writes that exponent with three digits, so from 1018 digits on (without an
    exponent of its own) it reads a wrong number. */
constexpr int maxSignificantDigits = 18;

/** A finite double has at most this many digits before its point. */
constexpr int maxIntegerDigits = 309;

/** Where JUCE's reader gives an infinity or a zero instead of asking strtod: an exponent
    (its own plus the digits it dropped) above max_exponent10 + 1 or below min_exponent10 - 1. */
constexpr juce::int64 largestExponent = std::numeric_limits<double>::max_exponent10 + 1;
constexpr juce::int64 smallestExponent = std::numeric_limits<double>::min_exponent10 - 1;

/** Far beyond any exponent that matters, and small enough that adding a digit cannot overflow. */
constexpr juce::int64 exponentCeiling = 1'000'000'000'000'000;

bool isBlank (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
bool isLetter (char c, char lower) noexcept { return (c | 0x20) == lower; }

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

double NumberText::readDouble (const juce::String& text)
{
    const std::string_view s (text.toRawUTF8()); // its bytes as they are, to the terminating zero
    const auto at = [&s] (size_t k) { return k < s.size() ? s[k] : '\0'; };
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    // What JUCE's reader hands strtod: the sign, the significant digits it keeps with the point
    // among them, and the exponent in three digits. Built the same way here, with the exponent
    // counted where it cannot overflow, then read by JUCE's reader itself, which reads this short
    // text as it would have read the whole.
    char number[32] {}; // sign, 18 digits, point, "e", sign, 3 digits
    size_t length = 0;
    size_t i = 0;

    while (isBlank (at (i)))
        ++i;

    const bool negative = at (i) == '-';

    if (negative)
        number[length++] = '-';

    if (at (i) == '-' || at (i) == '+')
        ++i;

    if (isLetter (at (i), 'n'))
        return isLetter (at (i + 1), 'a') && isLetter (at (i + 2), 'n') ? std::numeric_limits<double>::quiet_NaN()
                                                                        : 0.0;

    if (isLetter (at (i), 'i'))
        return isLetter (at (i + 1), 'n') && isLetter (at (i + 2), 'f') ? (negative ? -infinity : infinity) : 0.0;

    int significant = 0;
    juce::int64 dropped = 0; // digits before the point past the ones kept
    bool point = false, leadingZeros = false;

    for (;; ++i)
    {
        const auto c = at (i);

        if (isDigit (c))
        {
            if (significant >= maxSignificantDigits)
            {
                dropped += point ? 0 : 1;
                continue;
            }

            if (! point && significant == 0 && c == '0')
            {
                leadingZeros = true;
                continue;
            }

            number[length++] = c;
            ++significant;
        }
        else if (c == '.' && ! point)
        {
            number[length++] = '.';
            point = true;
        }
        else
        {
            break;
        }
    }

    if (! leadingZeros && significant == 0)
        return 0.0;

    juce::int64 exponent = dropped;

    if (at (i) == 'e' || at (i) == 'E')
    {
        ++i;
        const bool negativeExponent = at (i) == '-';

        if (at (i) == '-' || at (i) == '+')
            ++i;

        juce::int64 own = 0;

        for (; isDigit (at (i)); ++i)
            own = std::min (own * 10 + (at (i) - '0'), exponentCeiling);

        exponent += negativeExponent ? -own : own;

        if (exponent < smallestExponent)
            return negative ? -0.0 : 0.0;
    }

    // Also where JUCE's reader misreads, past 1017 digits without an exponent: the number is
    // larger than any double.
    if (exponent > largestExponent)
        return negative ? -infinity : infinity;

    if (exponent != 0)
    {
        number[length++] = 'e';

        if (exponent < 0)
            number[length++] = '-';

        const auto magnitude = (int) std::abs (exponent);
        number[length++] = (char) ('0' + magnitude / 100);
        number[length++] = (char) ('0' + magnitude / 10 % 10);
        number[length++] = (char) ('0' + magnitude % 10);
    }

    auto p = juce::CharPointer_UTF8 (number);
    return juce::CharacterFunctions::readDoubleValue (p);
}

double NumberText::readDouble (const juce::var& stored)
{
    if (stored.isString())
        return readDouble (stored.toString());

    if (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool())
        return (double) stored;

    return 0.0;
}

bool NumberText::isPlainNumber (const juce::String& text)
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
        return false;

    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;

        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;

        int exponentDigits = 0, significant = 0;
        skipDigits (s, i, exponentDigits, significant);

        if (exponentDigits == 0 || significant > maxExponentDigits)
            return false;
    }

    return i == s.size();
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
