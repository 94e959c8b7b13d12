#include "ValueFormatters.h"

#include <cmath>

namespace
{
juce::String whole (float value) { return juce::String (juce::roundToInt ((double) value)); }
juce::String decimals (float value, int places) { return juce::String ((double) value, places); }
} // namespace

juce::String formatPercent (float value) { return whole (value * 100.0f) + "%"; }

juce::String formatTime (float seconds)
{
    if (seconds < 0.01f)
        return decimals (seconds * 1000.0f, 1) + " ms";
    if (seconds < 1.0f)
        return whole (seconds * 1000.0f) + " ms";
    return decimals (seconds, 2) + " s";
}

juce::String formatHz (float hertz)
{
    if (hertz >= 1000.0f)
        return decimals (hertz / 1000.0f, 2) + " kHz";
    return decimals (hertz, hertz < 10.0f ? 2 : (hertz < 100.0f ? 1 : 0)) + " Hz";
}

juce::String formatRatio (float value) { return decimals (value, 2); }
juce::String formatSemitoneAmount (float semitones) { return decimals (semitones, 1) + " st"; }
juce::String formatPiMultiple (float value) { return decimals (value, 2) + juce::String::fromUTF8 ("\xcf\x80"); }
juce::String formatSigned (float value) { return (value > 0.0005f ? "+" : "") + decimals (value, 2); }
juce::String formatInteger (float value) { return whole (value); }

juce::String formatSignedHz (float hertz)
{
    return (hertz > 0.05f ? "+" : "") + decimals (hertz, std::abs (hertz) < 100.0f ? 1 : 0) + " Hz";
}

juce::String formatMs (float milliseconds) { return decimals (milliseconds, milliseconds < 10.0f ? 2 : 0) + " ms"; }

juce::String formatLoopSize (float milliseconds)
{
    if (milliseconds < 0.5f)
        return "Off";
    return decimals (milliseconds, milliseconds < 10.0f ? 1 : 0) + " ms";
}

juce::String formatDb (float decibels) { return decimals (decibels, 1) + " dB"; }
juce::String formatMultiplier (float value) { return decimals (value, 2) + "x"; }
juce::String formatBits (float bits) { return decimals (bits, 1) + " bit"; }

juce::String formatGainDb (float gain)
{
    if (gain <= 0.0001f)
        return "-inf dB";
    return decimals (20.0f * std::log10 (gain), 1) + " dB";
}
