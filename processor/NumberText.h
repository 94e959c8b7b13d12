#pragma once

#include <juce_core/juce_core.h>

/** Numbers in text that comes from outside (saved states, preset files). They are read by the
    rules of JUCE's own reader (CharacterFunctions::readDoubleValue, which String::getDoubleValue
    and the conversions of a juce::var holding text use), but that reader overflows a signed int
    on a long exponent and misreads a number of more than about a thousand digits, and JUCE's
    integer reader overflows too; the readers here follow the same rules without those faults. */
namespace NumberText
{
/** The most digits an exponent of a plain number may have past its leading zeros. A double
    needs three; JUCE's reader overflows from ten on. */
constexpr int maxExponentDigits = 4;

/** A number read by the rules of JUCE's reader: ASCII blanks skipped, an optional sign, then
    "nan" (NaN) or "inf" (an infinity of that sign) in any case, or otherwise the longest prefix
    of digits with at most one point among them followed by an optional exponent ("e" or "E", an
    optional sign, digits); 0 when no digit starts the text ("", "abc"), and whatever follows the
    number is ignored ("0.5x" reads 0.5). For every text JUCE's reader reads safely the value is
    the one it gives; where it would overflow or misread, the value saturates as JUCE's own
    limits have it: an exponent above 309 gives an infinity, one below -308 a zero. */
double readDouble (const juce::String& text);

/** readDouble for a stored value: text is read as above, a number is taken as it is, anything
    else (no value) reads 0. */
double readDouble (const juce::var& stored);

/** True when the text is a plain decimal number and nothing else, blanks around it aside: an
    optional sign, digits with at most one point among them (at least one digit), then
    optionally "e" or "E", an optional sign and at most maxExponentDigits digits past their
    leading zeros, and at most 309 digits before the point past their leading zeros. JUCE's
    reader reads such text safely and to the value readDouble gives. */
bool isPlainNumber (const juce::String& text);

/** C atoi rules (ASCII blanks, one sign, digits up to the first other character, 0 without
    digits), but saturating at the limits of int instead of overflowing. */
int leadingInt (const juce::String& text) noexcept;

/** A stored flag: true for text whose leading integer (leadingInt) is not 0 or which is
    "true" or "yes" in any case, blanks around it aside; false otherwise. A number or a bool
    counts as true when it is not zero. */
bool readFlag (const juce::var& stored);
} // namespace NumberText
