/*
 * Tests that each value formatter turns a float into the exact UTF-8 text a control shows. The
 * cases cover the thresholds where the unit or the decimal count changes, the rounding of exact
 * halves, and the sign of values that round to zero. Each TEST passes a table of value and text
 * pairs to expectTexts, and next() builds the float just past a threshold. The last test attaches
 * a LabelledKnob through ParameterBindings and checks that the slider shows the same formatter
 * texts for a parameter's default and for a chosen value.
 */
#include "EditorTestHelpers.h"

#include "editor/ValueFormatters.h"
#include "processor/BrimvatAudioProcessor.h"
#include "ui/controls/LabelledKnob.h"

#include <cmath>
#include <initializer_list>
#include <string>

using namespace ValueFormatters;

namespace
{
// One row of a formatter table: the float fed in and the exact text expected back.
struct Case
{
    float value;
    const char* text; // UTF-8
};

/** Checks every case of one formatter; the expected texts are compared as UTF-8 bytes. */
void expectTexts (juce::String (*formatter) (float), std::initializer_list<Case> cases)
{
    // Comparing std::string rather than juce::String makes a failure print both texts byte for
    // byte, and the streamed value names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ (formatter (c.value).toStdString(), std::string (c.text)) << "value " << c.value;
}

/** The float next to value towards direction: the other side of a threshold. */
float next (float value, float direction) { return std::nextafter (value, direction); }
} // namespace

// Whole numbers round exact halves to the even neighbour, after the product is taken in float:
// 0.045f × 100 is 4.5 exactly in float (4.5000002 in double), so it reads 4, not 5.
TEST (ValueFormatters, Percent)
{
    expectTexts (formatPercent, { { 0.5f, "50%" },
                                  { 0.333f, "33%" },
                                  { 1.0f, "100%" },
                                  { 0.125f, "12%" },
                                  { 0.375f, "38%" },
                                  { -0.25f, "-25%" },
                                  { 0.0f, "0%" },
                                  { 0.045f, "4%" },
                                  { 0.015f, "2%" } });
}

TEST (ValueFormatters, Time)
{
    // Below 10 ms the text has one decimal, from 10 ms whole milliseconds, and from 1 s seconds
    // with two decimals. 0.0125 reads "12 ms", so the exact half goes to the even neighbour.
    // 0.00999 rounds up into the next band as "10 ms", and 0.9996 and the float just below 1 both
    // read "1.00 s".
    expectTexts (formatTime, { { 0.005f, "5.0 ms" },
                               { 0.0095f, "9.5 ms" },
                               { 0.00999f, "10 ms" },
                               { 0.01f, "10 ms" },
                               { 0.0125f, "12 ms" },
                               { 0.25f, "250 ms" },
                               { 0.9996f, "1.00 s" },
                               { next (1.0f, 0.0f), "1.00 s" },
                               { 1.0f, "1.00 s" },
                               { 2.5f, "2.50 s" } });
}

// Without a fixed decimal count the text shows up to six significant digits and no trailing
// zeros, and is not rounded to a whole number.
TEST (ValueFormatters, Hz)
{
    // Below 10 Hz the text has two decimals and from 10 Hz one decimal. From 100 Hz it shows up to
    // six significant digits, and from 1 kHz it switches to kilohertz with two decimals. Values
    // that round up cross a band: 9.999 reads "10.0 Hz", 99.97 reads "100 Hz", and 999.99994, the
    // float just below 1000, reads "1.00 kHz".
    expectTexts (formatHz, { { 5.0f, "5.00 Hz" },
                             { 9.999f, "10.0 Hz" },
                             { 10.0f, "10.0 Hz" },
                             { 55.0f, "55.0 Hz" },
                             { 99.97f, "100 Hz" },
                             { 100.0f, "100 Hz" },
                             { 250.333f, "250.333 Hz" },
                             { 440.0f, "440 Hz" },
                             { 523.25f, "523.25 Hz" },
                             { 999.9f, "999.9 Hz" },
                             { 999.99994f, "1.00 kHz" },
                             { 1000.0f, "1.00 kHz" },
                             { 1500.0f, "1.50 kHz" } });
}

TEST (ValueFormatters, Ratio) { expectTexts (formatRatio, { { 1.5f, "1.50" }, { 2.0f, "2.00" }, { 0.0f, "0.00" } }); }

TEST (ValueFormatters, SemitoneAmount)
{
    // -0.04 rounds to zero but keeps its minus sign, giving "-0.0 st".
    expectTexts (formatSemitoneAmount, { { 12.0f, "12.0 st" }, { -7.3f, "-7.3 st" }, { -0.04f, "-0.0 st" } });
}

TEST (ValueFormatters, PiMultiple)
{
    expectTexts (formatPiMultiple, { { 0.5f, "0.50π" }, { 2.0f, "2.00π" } });

    // One character U+03C0 in the string, not the two bytes of its UTF-8 form.
    const auto text = formatPiMultiple (0.5f);
    // Five characters: the four of "0.50" plus the single π.
    EXPECT_EQ (text.length(), 5);
    EXPECT_EQ (text.getLastCharacter(), (juce::juce_wchar) 0x03C0);
}

TEST (ValueFormatters, Signed)
{
    // The sign does not follow the rounded text. 0.003 and -0.003 both print 0.00 yet keep "+" and
    // "-", while 0.0005 and zero get no sign.
    expectTexts (formatSigned, { { 0.25f, "+0.25" },
                                 { -0.25f, "-0.25" },
                                 { 0.0f, "0.00" },
                                 { 0.0005f, "0.00" },
                                 { 0.003f, "+0.00" },
                                 { -0.003f, "-0.00" } });
}

TEST (ValueFormatters, Integer)
{
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -1.5 gives -2, and -0.5 gives "0"
    // with no minus.
    expectTexts (formatInteger,
                 { { 3.0f, "3" }, { 16.0f, "16" }, { 2.5f, "2" }, { 3.5f, "4" }, { -1.5f, "-2" }, { -0.5f, "0" } });
}

TEST (ValueFormatters, SignedHz)
{
    // 0.04 and 0.05 show no plus, but 0.06 gets one although 0.05 and 0.06 both print 0.1. -0.04
    // keeps its "-". From 100 Hz the decimal is dropped, including for ±99.97, which round to 100.
    expectTexts (formatSignedHz, { { 12.34f, "+12.3 Hz" },
                                   { -250.0f, "-250 Hz" },
                                   { 0.04f, "0.0 Hz" },
                                   { 150.5f, "+150.5 Hz" },
                                   { 0.05f, "0.1 Hz" },
                                   { 0.06f, "+0.1 Hz" },
                                   { -0.04f, "-0.0 Hz" },
                                   { 99.97f, "+100 Hz" },
                                   { -99.97f, "-100 Hz" },
                                   { 100.0f, "+100 Hz" } });
}

TEST (ValueFormatters, Ms)
{
    // Below 10 ms the text has two decimals. From 10 ms there is one decimal only when it is not
    // zero: 12.5 reads "12.5 ms" but 250 reads "250 ms".
    expectTexts (formatMs, { { 5.0f, "5.00 ms" },
                             { 9.999f, "10 ms" },
                             { 10.0f, "10 ms" },
                             { 12.5f, "12.5 ms" },
                             { 123.4f, "123.4 ms" },
                             { 250.0f, "250 ms" } });
}

TEST (ValueFormatters, LoopSize)
{
    // Every value below 0.5 reads "Off", right up to the float just under it. From 0.5 the text
    // has one decimal, and whole values from 10 drop it: 9.96 reads "10 ms", 40 reads "40 ms".
    expectTexts (formatLoopSize, { { 0.0f, "Off" },
                                   { 0.3f, "Off" },
                                   { 0.49f, "Off" },
                                   { next (0.5f, 0.0f), "Off" },
                                   { 0.5f, "0.5 ms" },
                                   { 2.3f, "2.3 ms" },
                                   { 9.96f, "10 ms" },
                                   { 10.0f, "10 ms" },
                                   { 12.5f, "12.5 ms" },
                                   { 40.0f, "40 ms" } });
}

TEST (ValueFormatters, Db)
{
    expectTexts (formatDb, { { -6.0f, "-6.0 dB" }, { 0.0f, "0.0 dB" }, { -0.04f, "-0.0 dB" } });
}

TEST (ValueFormatters, Multiplier) { expectTexts (formatMultiplier, { { 1.5f, "1.50x" }, { 0.25f, "0.25x" } }); }

TEST (ValueFormatters, Bits) { expectTexts (formatBits, { { 8.0f, "8.0 bit" }, { 12.5f, "12.5 bit" } }); }

TEST (ValueFormatters, GainDb)
{
    // The input is a linear gain shown as 20·log10: 0.5 gives -6.0 and 0.001 gives -60.0. At
    // 0.0001, the -80 dB point, and for zero and negatives the text is "-inf dB". The float just
    // above 0.0001 still reads "-80.0 dB".
    expectTexts (formatGainDb, { { 1.0f, "0.0 dB" },
                                 { 0.5f, "-6.0 dB" },
                                 { 2.0f, "6.0 dB" },
                                 { 0.001f, "-60.0 dB" },
                                 { 0.00011f, "-79.2 dB" },
                                 { next (0.0001f, 1.0f), "-80.0 dB" },
                                 { 0.0001f, "-inf dB" },
                                 { 0.0f, "-inf dB" },
                                 { -1.0f, "-inf dB" } });
}

// A knob bound to a real parameter shows the formatter's text of the slider's value, for the
// default the slider starts at and for any value asked of it.
TEST (ValueFormatters, BoundKnobShowsFormatterText)
{
    // One bound knob: its parameter, the formatter it is attached with, the expected default text,
    // and a value with its expected text.
    struct BoundCase
    {
        const char* id;
        juce::String (*formatter) (float);
        const char* defaultText;
        double value;
        const char* valueText;
    };

    // clang-format off
    const BoundCase cases[] = {
        { ParamId::harmPhase,    formatPiMultiple, "0.25π",    1.5,   "1.50π"    },
        { ParamId::clickLength,  formatTime,       "10 ms",    0.005, "5.0 ms"   },
        { ParamId::loopSize,     formatLoopSize,   "Off",      12.5,  "12.5 ms"  },
        { ParamId::masterVolume, formatGainDb,     "-1.9 dB",  0.0,   "-inf dB"  },
    };
    // clang-format on

    BrimvatAudioProcessor processor;
    // One set of bindings over the processor's parameter state serves every knob in the loop.
    ParameterBindings bindings { processor.apvts };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        LabelledKnob knob ("Knob");
        // attach gives the slider the formatter, so getTextFromValue goes through it, and the
        // slider starts at the parameter's default.
        knob.attach (bindings, c.id, c.formatter);

        EXPECT_EQ (knob.slider.getTextFromValue (knob.slider.getValue()).toStdString(), std::string (c.defaultText));
        // A value of 0.0 is a gain of zero, so masterVolume reads "-inf dB", the same as
        // formatGainDb.
        EXPECT_EQ (knob.slider.getTextFromValue (c.value).toStdString(), std::string (c.valueText));
    }
}
