/*
 * Builds the host parameter layout by walking ParameterIds::declarations in order and turning each
 * declaration into one JUCE parameter chosen by its kind. Choice parameters take their labels
 * either from the declaration's own list or from a generated source: chaotic-flow names, LFO
 * shapes or note names. Pitch-ratio parameters get their own range, which maps the normalised axis
 * exponentially onto ratios, and their own text conversion, which shows and reads the value in
 * semitones.
 */
#include "ParameterLayout.h"

#include "dsp/ChaoticFlow.h"

#include <cmath>

namespace
{
using ParameterDeclaration::Declaration;
using ParameterDeclaration::Kind;
using ParameterDeclaration::LabelSource;

//==============================================================================
// The pitch range holds a frequency ratio from 1/16 to 16 whose normalised axis
// is linear in semitones: 0 is -48 st, 0.5 is unison, 1 is +48 st.
constexpr float minPitchRatio = 1.0f / 16.0f;
constexpr float maxPitchRatio = 16.0f;

// The three lambdas are the from-normalised, to-normalised and snap functions, in that order. From
// normalised: 2^(8n-4), so n=0 gives 1/16, n=0.5 gives 1 and n=1 gives 16. To normalised is its
// inverse, clamped to 0..1. Snap clamps the ratio into range.
juce::NormalisableRange<float> pitchRatioRange()
{
    return { minPitchRatio, maxPitchRatio,
             [] (float, float, float normalised) { return std::exp2 (8.0f * normalised - 4.0f); },
             [] (float, float, float ratio)
             {
                 // A NaN or non-positive ratio must not hand NaN on to the framework or the host.
                 if (std::isnan (ratio))
                     return 0.5f;

                 // Worked example: a ratio of 2 gives (1 + 4) * 0.125 = 0.625. A zero or negative
                 // ratio maps to 0, the bottom of the axis.
                 const auto normalised = ratio > 0.0f ? (std::log2 (ratio) + 4.0f) * 0.125f : 0.0f;
                 return normalised < 0.0f ? 0.0f : (normalised > 1.0f ? 1.0f : normalised);
             },
             [] (float, float, float ratio)
             {
                 // NaN would otherwise pass straight through to the voices' pitch.
                 if (std::isnan (ratio))
                     return 1.0f;

                 return ratio < minPitchRatio ? minPitchRatio : (ratio > maxPitchRatio ? maxPitchRatio : ratio);
             } };
}

juce::String pitchRatioToText (float value, int /*maximumLength*/)
{
    // Worked example: a ratio of 1.5 gives about 7.02 semitones, shown as "+7.0 st".
    const auto semitones = 12.0f * std::log2 (value);
    // Values within 0.05 of zero are shown as exactly 0.0, so a tiny negative value never appears
    // as "-0.0". Negative values get their minus sign from the number itself.
    const auto shown = std::abs (semitones) < 0.05f ? 0.0f : semitones;

    return juce::String (semitones > 0.05f ? "+" : "") + juce::String (shown, 1) + " st";
}

float textToPitchRatio (const juce::String& text)
{
    // Units and other letters are dropped, so "+7 st" and "7st" both read as 7.
    const auto semitones = text.retainCharacters ("+-.0123456789").getFloatValue();
    // Worked example: "-12 st" gives 2^-1 = 0.5. This result is not clamped here.
    return std::exp2 (semitones / 12.0f);
}

//==============================================================================
juce::StringArray lfoShapeLabels()
{
    // The two fixed names come first, so choice indices 0 and 1 are Sine and Clifford, and the
    // flow names start at index 2.
    juce::StringArray labels { "Sine", "Clifford" };
    labels.addArray (ChaoticFlow::names());
    return labels;
}

juce::StringArray pitchRootLabels()
{
    juce::StringArray labels;

    // Notes 24 to 84 inclusive give 61 labels, written with sharps and with middle C as C4, so
    // index 0 is C1. updateParameters adds 24 back to the index to get the MIDI note.
    for (int note = 24; note <= 84; ++note)
        labels.add (juce::MidiMessage::getMidiNoteName (note, true, true, 4));

    return labels;
}

juce::StringArray choiceLabels (const ParameterDeclaration::Facts& facts)
{
    switch (facts.labelSource)
    {
        case LabelSource::chaoticFlows: return ChaoticFlow::names();
        case LabelSource::lfoShapes: return lfoShapeLabels();
        case LabelSource::notesC1ToC6: return pitchRootLabels();
        case LabelSource::listed: break;
    }

    // The listed case, and any other label source, uses the declaration's own label array.
    return juce::StringArray (facts.labels, facts.numLabels);
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const Declaration& d)
{
    // Every ID carries version hint 1.
    const juce::ParameterID id { d.id, 1 };
    const auto& f = d.facts;

    switch (f.kind)
    {
        case Kind::real:
            return std::make_unique<juce::AudioParameterFloat> (
                id, f.name, juce::NormalisableRange<float> (f.start, f.end, f.step, f.skew), f.defaultValue);
        case Kind::integer:
            // The float facts are truncated to int for the bounds and the default.
            return std::make_unique<juce::AudioParameterInt> (id, f.name, (int) f.start, (int) f.end,
                                                              (int) f.defaultValue);
        case Kind::choice:
            return std::make_unique<juce::AudioParameterChoice> (id, f.name, choiceLabels (f), (int) f.defaultValue);
        // A toggle's default is on whenever the declared default is above 0.5.
        case Kind::toggle: return std::make_unique<juce::AudioParameterBool> (id, f.name, f.defaultValue > 0.5f);
        case Kind::pitchRatio:
            return std::make_unique<juce::AudioParameterFloat> (id, f.name, pitchRatioRange(), f.defaultValue,
                                                                juce::AudioParameterFloatAttributes()
                                                                    .withStringFromValueFunction (pitchRatioToText)
                                                                    .withValueFromStringFunction (textToPitchRatio));
    }

    // Reached only for a kind outside the switch above. In that case it returns a null parameter.
    jassertfalse;
    return {};
}
} // namespace

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout createBrimvatParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The order in which parameters are added is their host index, so declaration order must stay
    // fixed.
    for (const auto& declaration : ParameterIds::declarations)
        layout.add (makeParameter (declaration));

    return layout;
}
