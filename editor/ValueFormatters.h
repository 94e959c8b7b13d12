#pragma once

#include <juce_core/juce_core.h>

/** The value texts of the editor's knobs. Each takes a parameter's value in its own units (not
    the normalised 0..1 position), narrowed to float as LabelledKnob hands it over, and returns
    the text the knob shows. They hold no state and read nothing but their argument, so any of
    them can be passed straight to LabelledKnob::attach as its formatter.

    Products, quotients and thresholds are computed in float, the type the knob passes, so a
    text never depends on double arithmetic: 0.045 reads "4%" (0.045f × 100 is exactly 4.5 in
    float) and 0.0125 s reads "12 ms". Whole numbers round exact halves to the even neighbour
    (juce::roundToInt). Texts without a fixed decimal count show up to six significant digits
    ("523.25 Hz", "250.333 Hz"). A negative value that rounds to zero keeps its minus ("-0.0 dB").
    Where a text changes unit (or decimals) at a boundary, the number as it would be shown
    decides: a value that rounds up to the boundary reads like the boundary itself, so that 1 s
    reaching a knob as 0.99999994 through its parameter's range reads "1.00 s", not "1000 ms". */
namespace ValueFormatters
{
/** Whole number of value × 100, then "%": 0.5 → "50%", 0.125 → "12%". */
juce::String formatPercent (float value);

/** Seconds: below 0.01 as milliseconds with one decimal ("5.0 ms"), below 1 as whole
    milliseconds ("250 ms"), from 1 as seconds with two decimals ("1.00 s"); 0.9996 rounds to
    1000 ms and so reads "1.00 s", 0.00996 reads "10 ms". */
juce::String formatTime (float value);

/** Hertz: from 1000 as kilohertz with two decimals ("1.50 kHz"); below that two decimals
    below 10, one below 100, else up to six significant digits ("440 Hz", "523.25 Hz");
    999.99994 reads "1.00 kHz", 9.999 "10.0 Hz". */
juce::String formatHz (float value);

/** Two decimals, no unit: "1.50". */
juce::String formatRatio (float value);

/** Semitones with one decimal and no plus sign: "12.0 st", "-7.3 st". */
juce::String formatSemitoneAmount (float value);

/** Two decimals followed by the pi sign: "0.50π". */
juce::String formatPiMultiple (float value);

/** Two decimals, with "+" above 0.0005: "+0.25", "-0.25", "0.00". */
juce::String formatSigned (float value);

/** Whole number: "3", 2.5 → "2", 3.5 → "4". */
juce::String formatInteger (float value);

/** Hertz with "+" above 0.05; one decimal below a magnitude of 100, else up to six significant
    digits: "+12.3 Hz", "-250 Hz", "+150.5 Hz". */
juce::String formatSignedHz (float value);

/** Milliseconds: two decimals below 10, else up to six significant digits: "5.00 ms", "12.5 ms". */
juce::String formatMs (float value);

/** Loop size in milliseconds: "Off" below 0.5, one decimal below 10, else up to six significant
    digits: "2.3 ms", "40 ms". */
juce::String formatLoopSize (float value);

/** Decibels with one decimal and no plus sign: "-6.0 dB". */
juce::String formatDb (float value);

/** Two decimals followed by "x": "1.50x". */
juce::String formatMultiplier (float value);

/** One decimal followed by " bit": "12.5 bit". */
juce::String formatBits (float value);

/** A linear gain factor in decibels with one decimal: "-inf dB" at 0.0001 or less (zero and
    negative included), else 20 × log10 (value): 0.5 → "-6.0 dB", 2 → "6.0 dB". */
juce::String formatGainDb (float value);
} // namespace ValueFormatters
