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

/** Whether a number as shown has reached the boundary where the next format starts. The format
    is chosen from the number as it would be shown, and the next format is given that shown
    number, so that a value rounding up to a boundary (1 s reaching a knob as 0.99999994 through
    its parameter's range, shown as "1000" ms) reads like the boundary itself ("1.00 s"). */
bool reaches (const juce::String& shownNumber, float boundary, float& shown)
{
    shown = shownNumber.getFloatValue();
    return shown >= boundary;
}
} // namespace

juce::String formatPercent (float value) { return wholeNumber (value * 100.0f) + "%"; }

juce::String formatTime (float value)
{
    float shown = value;
    if (value < 0.01f)
    {
        const auto ms = decimals (value * 1000.0f, 1);
        if (! reaches (ms, 10.0f, shown))
            return ms + " ms";
        value = shown / 1000.0f;
    }
    if (value < 1.0f)
    {
        const auto ms = wholeNumber (value * 1000.0f);
        if (! reaches (ms, 1000.0f, shown))
            return ms + " ms";
        value = shown / 1000.0f;
    }
    return decimals (value, 2) + " s";
}

juce::String formatHz (float value)
{
    float shown = value;
    if (value < 10.0f)
    {
        const auto hz = decimals (value, 2);
        if (! reaches (hz, 10.0f, shown))
            return hz + " Hz";
        value = shown;
    }
    if (value < 100.0f)
    {
        const auto hz = decimals (value, 1);
        if (! reaches (hz, 100.0f, shown))
            return hz + " Hz";
        value = shown;
    }
    if (value < 1000.0f)
    {
        const auto hz = decimals (value, 0);
        if (! reaches (hz, 1000.0f, shown))
            return hz + " Hz";
        value = shown;
    }
    return decimals (value / 1000.0f, 2) + " kHz";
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
    float shown = value;
    if (std::abs (value) < 100.0f)
    {
        const auto hz = decimals (value, 1);
        if (! reaches (hz.trimCharactersAtStart ("-"), 100.0f, shown))
            return sign + hz + " Hz";
        value = hz.getFloatValue();
    }
    return sign + decimals (value, 0) + " Hz";
}

juce::String formatMs (float value)
{
    float shown = value;
    if (value < 10.0f)
    {
        const auto ms = decimals (value, 2);
        if (! reaches (ms, 10.0f, shown))
            return ms + " ms";
        value = shown;
    }
    return decimals (value, 0) + " ms";
}

juce::String formatLoopSize (float value)
{
    if (value < 0.5f)
        return "Off";

    float shown = value;
    if (value < 10.0f)
    {
        const auto ms = decimals (value, 1);
        if (! reaches (ms, 10.0f, shown))
            return ms + " ms";
        value = shown;
    }
    return decimals (value, 0) + " ms";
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
