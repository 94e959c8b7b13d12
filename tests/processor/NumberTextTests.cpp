// Numbers read from text that comes from outside: read by the rules of JUCE's own reader (the
// longest number at the start, "nan" and "inf" as JUCE reads them), to the value JUCE gives
// wherever its reader reads safely, and saturating where it would overflow or misread.
#include <gtest/gtest.h>

#include "processor/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace
{
constexpr auto infinity = std::numeric_limits<double>::infinity();
constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();

juce::String textOf (const std::string& bytes) { return juce::String::fromUTF8 (bytes.data(), (int) bytes.size()); }

/** Equal as doubles are stored: NaN equals NaN, 0 differs from -0. */
bool sameDouble (double a, double b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    std::uint64_t x = 0, y = 0;
    std::memcpy (&x, &a, sizeof (a));
    std::memcpy (&y, &b, sizeof (b));
    return x == y;
}

std::string digits (char first, int count, char rest) { return first + std::string ((size_t) count - 1, rest); }
} // namespace

TEST (NumberText, ReadsTheNumberAtTheStartAsJucesReaderDoes)
{
    struct Case
    {
        std::string text;
        double expected;
        bool plain; // kept as it is by a restore
    };

    // clang-format off
    const Case cases[] = {
        { "0.5",                  0.5,     true },
        { " 0.5\t",              0.5,     true },
        { "+880",                 880.0,   true },
        { "-2.25",                -2.25,   true },
        { ".5",                   0.5,     true },
        { "5.",                   5.0,     true },
        { "1e3",                  1000.0,  true },
        { "2.5E-2",               0.025,   true },
        { "1e+0000000000000002",  100.0,   true },  // leading zeros of an exponent are no digits of it
        { "1e-05",                1e-5,    true },  // as the value tree writes small numbers
        { "1e300",                1e300,   true },  // finite: the caller limits it to its range
        { "1e400",                infinity,     true },  // JUCE reads this safely, as infinity
        { digits ('1', 309, '0'), 1e308,   true },  // as many digits as a finite double has
        { digits ('0', 5000, '0') + "1", 1.0, true }, // leading zeros count for nothing
        // Whatever follows the number is ignored; text without one reads 0.
        { "0.5x",                 0.5,     false },
        { "880abc",               880.0,   false },
        { "1,5",                  1.0,     false },
        { "1.2.3",                1.2,     false },
        { "1 2",                  1.0,     false },
        { "1e",                   1.0,     false },
        { "1e+",                  1.0,     false },
        { "2e-x",                 2.0,     false },
        { "0x1A",                 0.0,     false },
        { "abc",                  0.0,     false },
        { "",                     0.0,     false },
        { "   ",                  0.0,     false },
        { "-",                    0.0,     false },
        { ".",                    0.0,     false },
        { "e5",                   0.0,     false },
        { "- 1",                  0.0,     false },  // no blanks after the sign
        { "\xe3\x80\x80" "5",  0.0,     false },  // only ASCII blanks lead
        // "nan" and "inf" after an optional sign, in any case; "infinity" reads as "inf".
        { "nan",                  notANumber,     false },
        { "-NaN",                 notANumber,     false },
        { "nanx",                 notANumber,     false },
        { "na",                   0.0,     false },
        { "inf",                  infinity,     false },
        { "+INF",                 infinity,     false },
        { "-Infinity",            -infinity,    false },
        { "in",                   0.0,     false },
        // Where JUCE's reader overflows its exponent or misreads many digits, the value saturates.
        { "0.5e3086423720",       infinity,     false },
        { "-0.5e3086423720",      -infinity,    false },
        { "0.5e-3086423720",      0.0,     false },
        { "-0.5e-3086423720",     -0.0,    false },
        { "0e3086423720",         infinity,     false },  // as JUCE reads "0e400"
        { "1e99999",              infinity,     false },
        { "1e-99999",             0.0,     false },
        { "1e99999999999999999999999", infinity, false },
        { digits ('1', 400, '0'),  infinity,    false },  // more digits than any finite double has
        { digits ('1', 1100, '0'), infinity,    false },  // JUCE's reader makes 1e17 of this
        { "-" + digits ('9', 1100, '9') + "abc", -infinity, false },
        { digits ('1', 1100, '0') + "e-1100", 0.1, false },
        { digits ('1', 1100, '0') + "e-99999", 0.0, false },
        { "0." + digits ('0', 2000, '0') + "1", 0.0, true }, // JUCE keeps 18 digits after the point
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto text = textOf (c.text);
        const auto shown = c.text.substr (0, 40);
        EXPECT_TRUE (sameDouble (NumberText::readDouble (text), c.expected))
            << shown << " reads " << NumberText::readDouble (text);
        EXPECT_EQ (NumberText::isPlainNumber (text), c.plain) << shown;

        // A plain number is read by the parameter tree itself, with JUCE's reader: the same value.
        if (c.plain)
        {
            EXPECT_TRUE (sameDouble (text.getDoubleValue(), c.expected)) << shown;
        }
    }

    // A stored value that is a number already is taken as it is; no value reads 0.
    EXPECT_EQ (NumberText::readDouble (juce::var (0.25)), 0.25);
    EXPECT_EQ (NumberText::readDouble (juce::var (7)), 7.0);
    EXPECT_EQ (NumberText::readDouble (juce::var (" 7x")), 7.0);
    EXPECT_TRUE (std::isnan (NumberText::readDouble (juce::var (notANumber))));
    EXPECT_EQ (NumberText::readDouble (juce::var (-infinity)), -infinity);
    EXPECT_EQ (NumberText::readDouble (juce::var()), 0.0);
}

TEST (NumberText, GivesWhatJucesReaderGivesWhereverItReadsSafely)
{
    // Numbers of every shape JUCE's reader reads without overflowing (exponents of at most five
    // digits), with up to 40 digits and whatever after them, and short texts of number
    // characters in any order; JUCE's reader is the reference.
    juce::Random random (0x7e47);
    const auto pick = [&random] (const char* from) { return from[random.nextInt ((int) std::strlen (from))]; };
    const auto run = [&] (const char* from, int maxLength)
    {
        std::string s;
        for (int n = random.nextInt (maxLength + 1); --n >= 0;)
            s += pick (from);
        return s;
    };

    for (int round = 0; round < 20000; ++round)
    {
        std::string text;

        if (round % 2 == 0)
        {
            text = run (" \t", 2) + run ("+-", 1) + run ("0", 3) + run ("0123456789", 20);
            if (random.nextBool())
                text += "." + run ("0", 20) + run ("0123456789", 20);
            if (random.nextBool())
                text += std::string (1, pick ("eE")) + run ("+-", 1) + run ("0", 3) + run ("0123456789", 5);
            text += run ("x.e5 +-", 3);
        }
        else
        {
            text = run ("0123456789.eE+- naifNAIF", 11);
        }

        const auto juceValue = textOf (text).getDoubleValue();
        ASSERT_TRUE (sameDouble (NumberText::readDouble (textOf (text)), juceValue))
            << "\"" << text << "\" reads " << NumberText::readDouble (textOf (text)) << ", JUCE " << juceValue;
    }
}

TEST (NumberText, IntegersAndFlagsSaturateInsteadOfOverflowing)
{
    struct Case
    {
        const char* text;
        int leading;
        bool flag;
    };

    // clang-format off
    const Case cases[] = {
        { "1300",           1300,                              true },
        { " 1300px",        1300,                              true },
        { "+7",             7,                                 true },
        { "-20",            -20,                               true },
        { "0",              0,                                 false },
        { "",               0,                                 false },
        { "wide",           0,                                 false },
        { "-2147483648",    std::numeric_limits<int>::min(),   true },  // JUCE negates INT_MIN here
        { "2147483648",     std::numeric_limits<int>::max(),   true },
        { "4294967296",     std::numeric_limits<int>::max(),   true },  // JUCE wraps this to 0
        { "-99999999999",   std::numeric_limits<int>::min(),   true },
        { " TRUE ",         0,                                 true },
        { "yes",            0,                                 true },
        { "no",             0,                                 false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        EXPECT_EQ (NumberText::leadingInt (c.text), c.leading) << c.text;
        EXPECT_EQ (NumberText::readFlag (juce::var (c.text)), c.flag) << c.text;
    }

    EXPECT_TRUE (NumberText::readFlag (juce::var (true)));
    EXPECT_FALSE (NumberText::readFlag (juce::var (0)));
    EXPECT_FALSE (NumberText::readFlag (juce::var()));
}
