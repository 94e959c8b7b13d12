#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Numbers in text that comes from outside (saved states, preset files). JUCE's own readers
    (String::getDoubleValue and getIntValue, the conversions of a juce::var holding text) read
    anything as some number and overflow signed integers on a long exponent or on the lowest
    int, so such text is read here: the number is given only when the text holds one. */
namespace NumberText
{
/** The most digits an exponent may have past its leading zeros. A double needs three; with
    more, JUCE's reader would overflow, which text accepted here must never make it do. */
constexpr int maxExponentDigits = 4;

/** A decimal number that is the whole text, blanks around it aside: an optional sign, digits
    with at most one point among them (at least one digit), then optionally "e" or "E", an
    optional sign and digits. Nothing when the text is anything else ("nan", "inf", hex, empty,
    a number followed by other characters) or its value is not a finite double (too large,
    or too small to be told from zero). Text accepted here is safe to hand to JUCE's reader. */
std::optional<double> readDouble (const juce::String& text);

/** readDouble for a stored value: text is read as above; a number is taken as it is when it is
    finite. Nothing for anything else. */
std::optional<double> readDouble (const juce::var& stored);

/** C atoi rules (ASCII blanks, one sign, digits up to the first other character, 0 without
    digits), but saturating at the limits of int instead of overflowing. */
int leadingInt (const juce::String& text) noexcept;

/** A stored flag: true for text whose leading integer (leadingInt) is not 0 or which is
    "true" or "yes" in any case, blanks around it aside; false otherwise. A number or a bool
    counts as true when it is not zero. */
bool readFlag (const juce::var& stored);
} // namespace NumberText
