// The strict UTF-8 check that every text and name read from outside passes.
#include <gtest/gtest.h>

#include "processor/StrictUtf8.h"

#include <string>

// Every case goes through the length-taking form, so embedded zero bytes count as text. The
// zero-terminated form and the length limits are checked after the table.
TEST (StrictUtf8, AcceptsWellFormedTextAndRefusesEveryIllFormedSequence)
{
    // One row of the table. The label is streamed into each failure message. The bytes are a
    // std::string so that the zero-byte row can keep its middle byte by giving an explicit length
    // of 3, where a plain literal would stop at the zero.
    struct Case
    {
        const char* what;
        std::string bytes;
        bool valid;
    };

    // clang-format off
    const Case cases[] = {
        { "empty",                           "",                         true },
        { "ASCII",                           "genOrder=\"0,1\"",         true },
        { "a zero byte is U+0000",           std::string ("a\0b", 3),    true },
        { "two bytes, smallest",             "\xc2\x80",                 true },
        { "two bytes, largest",              "\xdf\xbf",                 true },
        { "three bytes, smallest",           "\xe0\xa0\x80",             true },
        { "last before the surrogates",      "\xed\x9f\xbf",             true },
        { "first after the surrogates",      "\xee\x80\x80",             true },
        { "U+FFFF",                          "\xef\xbf\xbf",             true },
        { "four bytes, smallest",            "\xf0\x90\x80\x80",         true },
        { "U+10FFFF",                        "\xf4\x8f\xbf\xbf",         true },
        { "mixed text",                      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9", true },
        { "lone continuation",               "a\x80z",                   false },
        { "continuation at the start",       "\xbf",                     false },
        { "Latin-1 e-acute",                 "caf\xe9",                  false },
        { "lead followed by a slash",        "caf\xe9/sub",              false },
        { "truncated two bytes at the end",  "ab\xc3",                   false },
        { "truncated three bytes at the end","ab\xe2\x82",               false },
        { "truncated four bytes at the end", "ab\xf0\x9f\x8e",           false },
        { "missing continuation mid-text",   "0,1,2,3,4\xd2)",           false },
        { "C0 overlong NUL",                 "\xc0\x80",                 false },
        { "C0 overlong slash",               "\xc0\xaf",                 false },
        { "C1 overlong",                     "\xc1\xbf",                 false },
        { "three-byte overlong slash",       "\xe0\x80\xaf",             false },
        { "three-byte overlong, largest",    "\xe0\x9f\xbf",             false },
        { "four-byte overlong",              "\xf0\x8f\xbf\xbf",         false },
        { "high surrogate",                  "\xed\xa0\x80",             false },
        { "low surrogate",                   "\xed\xbf\xbf",             false },
        { "above U+10FFFF",                  "\xf4\x90\x80\x80",         false },
        { "F5 lead",                         "\xf5\x80\x80\x80",         false },
        { "F8 five-byte form",               "\xf8\x88\x80\x80\x80",     false },
        { "FC six-byte form",                "\xfc\x84\x80\x80\x80\x80", false },
        { "FE",                              "\xfe",                     false },
        { "FF FE",                           "\xff\xfe",                 false },
        { "too many continuations",          "\xc3\xa9\xa9",             false },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (StrictUtf8::isValid (c.bytes.data(), c.bytes.size()), c.valid) << c.what;

    // The text form ends at its first zero byte; nothing is read past the length given.
    EXPECT_TRUE (StrictUtf8::isValid ("ok\0\xff"));
    // The text form rejects an ill-formed byte that comes before any terminator, just as the
    // length form does.
    EXPECT_FALSE (StrictUtf8::isValid ("\xff"));
    // A null pointer must return false rather than be read.
    EXPECT_FALSE (StrictUtf8::isValid (nullptr));
    // A length of 2 covers only the complete two-byte sequence, so the trailing byte is never
    // looked at and the result is true.
    EXPECT_TRUE (StrictUtf8::isValid ("\xc3\xa9\xff", 2));
    // A length of 1 cuts the same sequence after its lead byte. That makes it a truncated sequence
    // and false, even though the byte beyond the length would complete it.
    EXPECT_FALSE (StrictUtf8::isValid ("\xc3\xa9", 1));
}
