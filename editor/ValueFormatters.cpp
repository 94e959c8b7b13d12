#include "ValueFormatters.h"

#include <cmath>
#include <initializer_list>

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

/** One format of a number that steps down: it serves values below `below`, shows
    value × `factor` with that many decimals (-1: a whole number) and steps down to the next
    format when the number as shown reaches `reach`. The next format is given the shown number,
    so that a value rounding up to a boundary (1 s reaching a knob as 0.99999994 through its
    parameter's range, shown as "1000" ms) reads like the boundary itself ("1.00 s"). */
struct StepFormat
{
    float below, factor, reach;
    int places;
    const char* unit;
};

/** value in the formats in turn, stepping down from each that does not serve it; after the last,
    value ÷ finalDivisor with finalPlaces decimals and finalUnit. */
juce::String stepDown (float value, std::initializer_list<StepFormat> formats, float finalDivisor, int finalPlaces,
                       const char* finalUnit)
{
    for (const auto& format : formats)
    {
        if (! (value < format.below)) // NaN too: it falls through to the final format
            continue;

        const float scaled = value * format.factor;
        const auto text = format.places < 0 ? wholeNumber (scaled) : decimals (scaled, format.places);
        const float shown = text.getFloatValue();
        if (shown < format.reach)
            return text + format.unit;
        value = shown / format.factor;
    }
    return decimals (value / finalDivisor, finalPlaces) + finalUnit;
}
} // namespace

juce::String formatPercent (float value) { return wholeNumber (value * 100.0f) + "%"; }

juce::String formatTime (float value)
{
    return stepDown (value, { { 0.01f, 1000.0f, 10.0f, 1, " ms" }, { 1.0f, 1000.0f, 1000.0f, -1, " ms" } }, 1.0f, 2,
                     " s");
}

juce::String formatHz (float value)
{
    return stepDown (
        value,
        { { 10.0f, 1.0f, 10.0f, 2, " Hz" }, { 100.0f, 1.0f, 100.0f, 1, " Hz" }, { 1000.0f, 1.0f, 1000.0f, 0, " Hz" } },
        1000.0f, 2, " kHz");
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
    if (std::abs (value) < 100.0f)
    {
        // Steps down like the formats above, by the shown number's magnitude.
        const auto hz = decimals (value, 1);
        if (hz.trimCharactersAtStart ("-").getFloatValue() < 100.0f)
            return sign + hz + " Hz";
        value = hz.getFloatValue();
    }
    return sign + decimals (value, 0) + " Hz";
}

juce::String formatMs (float value) { return stepDown (value, { { 10.0f, 1.0f, 10.0f, 2, " ms" } }, 1.0f, 0, " ms"); }

juce::String formatLoopSize (float value)
{
    if (value < 0.5f)
        return "Off";
    return stepDown (value, { { 10.0f, 1.0f, 10.0f, 1, " ms" } }, 1.0f, 0, " ms");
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
