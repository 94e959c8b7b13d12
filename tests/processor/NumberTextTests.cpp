// Numbers read from text that comes from outside: what is a number, what is not, and that
// text JUCE's own reader would overflow on or misread is never taken.
#include <gtest/gtest.h>

#include "processor/NumberText.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

TEST (NumberText, ReadsADecimalNumberThatIsTheWholeTextAndNothingElse)
{
    struct Case
    {
        std::string text;
        std::optional<double> expected;
    };

    const auto digits = [] (char first, int count, char rest)
    { return first + std::string ((size_t) count - 1, rest); };

    // clang-format off
    const Case cases[] = {
        { "0.5",                 0.5 },
        { " 0.5\t",              0.5 },
        { "+880",                880.0 },
        { "-2.25",               -2.25 },
        { ".5",                  0.5 },
        { "5.",                  5.0 },
        { "1e3",                 1000.0 },
        { "2.5E-2",              0.025 },
        { "1e+0000000000000002", 100.0 },          // leading zeros of an exponent are no digits of it
        { "1e-05",               1e-5 },            // as the value tree writes small numbers
        { "20000.0",             20000.0 },
        { "1e300",               1e300 },           // finite: the caller limits it to its range
        { digits ('1', 309, '0'), 1e308 },          // as many digits as a finite double has
        { "0.5e3086423720",      std::nullopt },   // the exponent overflows JUCE's int
        { "0e3086423720",        std::nullopt },   // zero, yet the same overflow
        { "1e99999",             std::nullopt },
        { "1e400",               std::nullopt },   // too large for a double
        { "-1e400",              std::nullopt },
        { "nan",                 std::nullopt },
        { "-NaN",                std::nullopt },
        { "inf",                 std::nullopt },
        { "-Infinity",           std::nullopt },
        { "0x1A",                std::nullopt },
        { "0x10",                std::nullopt },
        { "",                    std::nullopt },
        { "   ",                 std::nullopt },
        { "-",                   std::nullopt },
        { ".",                   std::nullopt },
        { "e5",                  std::nullopt },
        { "1e",                  std::nullopt },
        { "1e+",                 std::nullopt },
        { "1.2.3",               std::nullopt },
        { "1,5",                 std::nullopt },
        { "0.5abc",              std::nullopt },
        { "1 2",                 std::nullopt },
        { "garbage",             std::nullopt },
        { digits ('1', 400, '0'), std::nullopt },    // more digits than any finite double has
        { digits ('1', 1100, '0'), std::nullopt },   // JUCE's reader makes 1e17 of this
        { digits ('1', 1100, '0') + "e-1100", std::nullopt },
        { digits ('0', 5000, '0') + "1", 1.0 },      // leading zeros count for nothing
        { "0." + digits ('0', 2000, '0') + "1", 0.0 }, // too small to tell from zero
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());
        const auto value = NumberText::readDouble (text);
        const auto shown = c.text.substr (0, 40);
        ASSERT_EQ (value.has_value(), c.expected.has_value()) << shown;

        if (! value.has_value())
            continue;

        EXPECT_DOUBLE_EQ (*value, *c.expected) << shown;
        // What is taken, the parameter tree reads the same way.
        EXPECT_EQ (text.getDoubleValue(), *value) << shown;
    }

    // A stored value that is a number already is taken when it is finite.
    EXPECT_EQ (NumberText::readDouble (juce::var (0.25)), 0.25);
    EXPECT_EQ (NumberText::readDouble (juce::var (7)), 7.0);
    EXPECT_EQ (NumberText::readDouble (juce::var (" 7 ")), 7.0);
    EXPECT_FALSE (NumberText::readDouble (juce::var (std::numeric_limits<double>::quiet_NaN())).has_value());
    EXPECT_FALSE (NumberText::readDouble (juce::var (std::numeric_limits<double>::infinity())).has_value());
    EXPECT_FALSE (NumberText::readDouble (juce::var()).has_value());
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
