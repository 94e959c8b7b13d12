#include "ValueFormatters.h"

#include <cmath>

namespace ValueFormatters
{
namespace
{
// The two number conversions every text is built from. Both widen the float to double only at
// the conversion itself, after any arithmetic has been done in float.

/** Nearest integer, exact halves to the even neighbour. */
juce::String wholeNumber (float value) { return juce::String (juce::roundToInt (value)); }

/** Fixed notation with that many decimals; with 0 decimals, general notation with six
    significant digits (trailing zeros dropped, not rounded to a whole number). */
juce::String decimals (float value, int places) { return juce::String ((double) value, places); }
} // namespace

juce::String formatPercent (float value) { return wholeNumber (value * 100.0f) + "%"; }

juce::String formatTime (float value)
{
    if (value < 0.01f)
        return decimals (value * 1000.0f, 1) + " ms";
    if (value < 1.0f)
        return wholeNumber (value * 1000.0f) + " ms";
    return decimals (value, 2) + " s";
}

juce::String formatHz (float value)
{
    if (value >= 1000.0f)
        return decimals (value / 1000.0f, 2) + " kHz";
    if (value < 10.0f)
        return decimals (value, 2) + " Hz";
    if (value < 100.0f)
        return decimals (value, 1) + " Hz";
    return decimals (value, 0) + " Hz";
}

juce::String formatRatio (float value) { return decimals (value, 2); }

juce::String formatSemitoneAmount (float value) { return decimals (value, 1) + " st"; }

juce::String formatPiMultiple (float value)
{
    return decimals (value, 2) + juce::String (juce::CharPointer_UTF8 ("\xcf\x80")); // U+03C0
}

juce::String formatSigned (float value) { return (value > 0.0005f ? "+" : "") + decimals (value, 2); }

juce::String formatInteger (float value) { return wholeNumber (value); }

juce::String formatSignedHz (float value)
{
    const juce::String sign (value > 0.05f ? "+" : "");
    return sign + decimals (value, std::abs (value) < 100.0f ? 1 : 0) + " Hz";
}

juce::String formatMs (float value) { return decimals (value, value < 10.0f ? 2 : 0) + " ms"; }

juce::String formatLoopSize (float value)
{
    if (value < 0.5f)
        return "Off";
    return decimals (value, value < 10.0f ? 1 : 0) + " ms";
}

juce::String formatDb (float value) { return decimals (value, 1) + " dB"; }

juce::String formatMultiplier (float value) { return decimals (value, 2) + "x"; }

juce::String formatBits (float value) { return decimals (value, 1) + " bit"; }

juce::String formatGainDb (float value)
{
    if (value <= 0.0001f)
        return "-inf dB";
    return decimals (20.0f * std::log10 (value), 1) + " dB";
}
} // namespace ValueFormatters
