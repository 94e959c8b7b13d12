#include "ParameterLayout.h"

#include "dsp/ChaoticFlow.h"

#include <cmath>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

juce::ParameterID makeID (const char* id) { return { id, 1 }; }

void addFloat (Layout& layout, const char* id, const char* name, float start, float end, float step, float skew,
               float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        makeID (id), name, juce::NormalisableRange<float> (start, end, step, skew), defaultValue));
}

void addInt (Layout& layout, const char* id, const char* name, int minimum, int maximum, int defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterInt> (makeID (id), name, minimum, maximum, defaultValue));
}

void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& labels, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (makeID (id), name, labels, defaultIndex));
}

void addBool (Layout& layout, const char* id, const char* name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (makeID (id), name, defaultValue));
}

//==============================================================================
// The pitch range holds a frequency ratio from 1/16 to 16 whose normalised axis
// is linear in semitones: 0 is -48 st, 0.5 is unison, 1 is +48 st.
constexpr float minPitchRatio = 1.0f / 16.0f;
constexpr float maxPitchRatio = 16.0f;

juce::NormalisableRange<float> pitchRatioRange()
{
    return { minPitchRatio, maxPitchRatio,
             [] (float, float, float normalised) { return std::exp2 (8.0f * normalised - 4.0f); },
             [] (float, float, float ratio)
             {
                 // A NaN or non-positive ratio must not hand NaN on to the framework or the host.
                 if (std::isnan (ratio))
                     return 0.5f;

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
    const auto semitones = 12.0f * std::log2 (value);
    const auto shown = std::abs (semitones) < 0.05f ? 0.0f : semitones;

    return juce::String (semitones > 0.05f ? "+" : "") + juce::String (shown, 1) + " st";
}

float textToPitchRatio (const juce::String& text)
{
    // Units and other letters are dropped, so "+7 st" and "7st" both read as 7.
    const auto semitones = text.retainCharacters ("+-.0123456789").getFloatValue();
    return std::exp2 (semitones / 12.0f);
}

void addPitchRatio (Layout& layout, const char* id, const char* name)
{
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withStringFromValueFunction (pitchRatioToText)
                                .withValueFromStringFunction (textToPitchRatio);

    layout.add (std::make_unique<juce::AudioParameterFloat> (makeID (id), name, pitchRatioRange(), 1.0f, attributes));
}

//==============================================================================
juce::StringArray lfoShapeLabels()
{
    juce::StringArray labels { "Sine", "Clifford" };
    labels.addArray (ChaoticFlow::names());
    return labels;
}

juce::StringArray pitchRootLabels()
{
    juce::StringArray labels;

    for (int note = 24; note <= 84; ++note)
        labels.add (juce::MidiMessage::getMidiNoteName (note, true, true, 4));

    return labels;
}
} // namespace

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout createBrimvatParameterLayout()
{
    Layout layout;

    // Source
    addChoice (
        layout, "inputMode", "Input Mode",
        { "NOISE", "CLICK", "WAV", "FM", "HARMONOGRAPH", "ATTRACTOR", "SUPERFORMULA", "SPIROGRAPH", "MOIRE", "FLOW" },
        0);
    addFloat (layout, "clickInterval", "Click Interval", 0.05f, 4.0f, 0.001f, 0.4f, 0.5f);
    addFloat (layout, "clickLength", "Click Length", 0.001f, 0.2f, 0.0001f, 0.3f, 0.01f);
    addFloat (layout, "inputGain", "Input Gain", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f);
    addFloat (layout, "fmPitch", "FM Pitch", 40.0f, 8000.0f, 0.1f, 0.3f, 660.0f);
    addFloat (layout, "fmRatio", "FM Ratio", 0.25f, 12.0f, 0.001f, 0.5f, 3.41f);
    addFloat (layout, "fmIndex", "FM Index", 0.0f, 12.0f, 0.01f, 0.6f, 3.0f);
    addFloat (layout, "fmSweep", "FM Sweep", 0.0f, 48.0f, 0.1f, 1.0f, 24.0f);
    addFloat (layout, "fmFeedback", "FM Feedback", 0.0f, 1.0f, 0.001f, 1.0f, 0.15f);
    addFloat (layout, "fmDecay", "FM Decay", 0.005f, 4.0f, 0.001f, 0.3f, 0.12f);
    addFloat (layout, "mathPitch", "Math Pitch", 20.0f, 2000.0f, 0.01f, 0.3f, 110.0f);
    addFloat (layout, "mathDrift", "Math Drift", 0.0f, 8.0f, 0.001f, 0.35f, 0.1f);
    addFloat (layout, "mathRatio", "Math Ratio", 0.25f, 4.0f, 0.001f, 0.5f, 1.5f);
    addFloat (layout, "harmPhase", "Harmonograph Phase", 0.0f, 2.0f, 0.001f, 1.0f, 0.25f);
    addFloat (layout, "harmDecay", "Harmonograph Decay", 0.05f, 10.0f, 0.001f, 0.4f, 2.0f);

    {
        struct Coefficient
        {
            const char* id;
            const char* name;
            float defaultValue;
        };
        const Coefficient coefficients[] { { "attrA", "Attractor a", -1.4f },
                                           { "attrB", "Attractor b", 1.6f },
                                           { "attrC", "Attractor c", 1.0f },
                                           { "attrD", "Attractor d", 0.7f } };

        for (const auto& c : coefficients)
            addFloat (layout, c.id, c.name, -3.0f, 3.0f, 0.001f, 1.0f, c.defaultValue);
    }

    addFloat (layout, "attrSmooth", "Attractor Smooth", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f);
    addInt (layout, "superM", "Superformula m", 1, 24, 7);
    addFloat (layout, "superN1", "Superformula n1", 0.05f, 8.0f, 0.001f, 0.4f, 0.3f);
    addFloat (layout, "superN2", "Superformula n2", 0.1f, 12.0f, 0.001f, 0.4f, 1.7f);
    addFloat (layout, "superN3", "Superformula n3", 0.1f, 12.0f, 0.001f, 0.4f, 1.7f);
    addFloat (layout, "spiroGear", "Spirograph Gear", -12.0f, 12.0f, 0.001f, 1.0f, 6.0f);
    addFloat (layout, "spiroArm", "Spirograph Arm", 0.0f, 1.0f, 0.001f, 1.0f, 0.17f);
    addChoice (layout, "flowType", "Flow Attractor", ChaoticFlow::names(), 0);
    addFloat (layout, "flowMorph", "Flow Morph", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f);
    addFloat (layout, "moireZoom", "Moire Zoom", 0.2f, 24.0f, 0.001f, 0.5f, 4.0f);
    addFloat (layout, "moireOffset", "Moire Offset", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f);

    // Shift/ring modulator
    addFloat (layout, "shiftHz", "Freq Shift", -1500.0f, 1500.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, "ringFreq", "Ring Freq", 1.0f, 5000.0f, 0.1f, 0.3f, 440.0f);
    addFloat (layout, "ringMix", "Ring Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);

    // Echo
    addFloat (layout, "echoTime", "Echo Time", 0.1f, 50.0f, 0.01f, 0.3f, 1.17f);
    addFloat (layout, "echoFeedback", "Echo Feedback", 0.0f, 1.5f, 0.001f, 1.0f, 0.85f);
    addFloat (layout, "echoReverbDecay", "Echo Reverb", 0.0f, 1.0f, 0.001f, 1.0f, 0.7f);
    addFloat (layout, "echoDrive", "Echo Drive", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addFloat (layout, "echoModRate", "Echo Mod Rate", 0.05f, 20.0f, 0.001f, 0.4f, 2.0f);
    addFloat (layout, "echoModDepth", "Echo Mod Depth", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);

    // Filter and LFO
    addFloat (layout, "eqCenterFreq", "EQ Freq", 80.0f, 8000.0f, 0.1f, 0.3f, 800.0f);
    addFloat (layout, "eqResonance", "EQ Resonance", 0.1f, 20.0f, 0.01f, 0.5f, 2.0f);
    addFloat (layout, "lfoRate", "LFO Rate", 0.01f, 10.0f, 0.001f, 0.3f, 0.3f);
    addFloat (layout, "lfoDepth", "LFO Depth", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f);
    addFloat (layout, "lfoQDepth", "LFO Q Depth", 0.0f, 1.0f, 0.001f, 1.0f, 0.15f);
    addChoice (layout, "lfoShape", "LFO Shape", lfoShapeLabels(), 0);

    // Resonator
    addFloat (layout, "modalRoot", "Resonator Root", 40.0f, 2000.0f, 0.1f, 0.3f, 120.0f);
    addFloat (layout, "modalResonance", "Comb Decay (g)", 0.0f, 0.999f, 0.001f, 0.4f, 0.85f);
    addFloat (layout, "combBrightness", "Brightness", 0.0f, 0.99f, 0.001f, 1.0f, 0.3f);
    addChoice (layout, "resonatorType", "Resonator Type", { "Comb", "Modal", "String", "Pipe" }, 0);
    addChoice (layout, "modalSpacing", "Modal Spacing",
               { "Harmonic", "Inharmonic", "Random", "Scale", "Bell", "Marimba", "Beam", "Membrane" }, 1);
    addInt (layout, "modalModes", "Modal Modes", 1, 32, 8);
    addFloat (layout, "modalDecay", "Modal Decay", 0.02f, 5.0f, 0.001f, 0.4f, 0.8f);
    addFloat (layout, "modalBright", "Modal Bright", 0.3f, 1.0f, 0.001f, 1.0f, 0.8f);
    addFloat (layout, "modalMix", "Resonator Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.4f);

    // Reverb
    addFloat (layout, "reverbDecay", "Reverb Decay", 0.5f, 20.0f, 0.01f, 0.4f, 6.0f);
    addFloat (layout, "reverbDamping", "Reverb Damping", 0.0f, 0.98f, 0.001f, 1.0f, 0.3f);
    addFloat (layout, "reverbWet", "Reverb Wet", 0.0f, 1.0f, 0.001f, 1.0f, 0.85f);
    addFloat (layout, "feedbackGain", "Reverb Feedback", 0.7f, 1.05f, 0.001f, 1.0f, 1.0f);

    // Limiter
    addFloat (layout, "limiterThreshold", "Limiter Threshold", -24.0f, -0.5f, 0.1f, 1.0f, -6.0f);
    addFloat (layout, "limiterRelease", "Limiter Release", 10.0f, 500.0f, 0.1f, 0.4f, 80.0f);

    // Voices
    addPitchRatio (layout, "pitchRandMin", "Pitch Min");
    addPitchRatio (layout, "pitchRandMax", "Pitch Max");
    addFloat (layout, "reverseProb", "Reverse Prob", 0.0f, 1.0f, 0.01f, 1.0f, 0.2f);
    addFloat (layout, "adsrAttackMin", "Attack Min", 0.001f, 0.5f, 0.001f, 0.4f, 0.002f);
    addFloat (layout, "adsrAttackMax", "Attack Max", 0.001f, 0.5f, 0.001f, 0.4f, 0.01f);
    addFloat (layout, "adsrDecayMin", "Decay Min", 0.01f, 2.0f, 0.005f, 0.4f, 0.1f);
    addFloat (layout, "adsrDecayMax", "Decay Max", 0.01f, 2.0f, 0.005f, 0.4f, 1.0f);
    addFloat (layout, "adsrSustain", "Sustain", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f);
    addFloat (layout, "adsrReleaseMin", "Release Min", 0.005f, 4.0f, 0.005f, 0.4f, 0.05f);
    addFloat (layout, "adsrReleaseMax", "Release Max", 0.005f, 4.0f, 0.005f, 0.4f, 0.5f);
    addFloat (layout, "tuneAmount", "Tune Amount", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f);
    addFloat (layout, "tuneSpeed", "Tune Speed", 0.0f, 0.5f, 0.001f, 0.5f, 0.05f);
    addFloat (layout, "tuneThreshold", "Tune Threshold", 0.3f, 0.95f, 0.001f, 1.0f, 0.6f);
    addFloat (layout, "velTime", "Velocity > Time", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addInt (layout, "maxVoices", "Max Voices", 1, 16, 16);
    addChoice (layout, "scale", "Scale",
               { "Free", "Chromatic", "Harm Minor", "Dark", "Octaves", "Major", "Minor", "Pent Minor", "Maj Chord",
                 "Min Chord", "Sus4", "Fifths", "Maj7", "Min7", "Min9", "Quartal", "Custom" },
               0);

    // Macros
    {
        struct Macro
        {
            const char* id;
            const char* name;
        };
        const Macro macros[] {
            { "macroChaos", "Chaos" }, { "macroSpace", "Space" }, { "macroGrit", "Grit" }, { "macroBody", "Body" }
        };

        for (const auto& m : macros)
            addFloat (layout, m.id, m.name, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    }

    // Custom scale, stack, pitch mode, key gate, direct level, FM spread
    addInt (layout, "customScale", "Custom Scale", 1, 4095, 2741);
    addInt (layout, "stack", "Stack", 1, 4, 1);
    addChoice (layout, "pitchMode", "Pitch Mode", { "Free", "Key", "Lock", "Play" }, 0);
    addBool (layout, "keyGate", "Play Gate", true);
    addFloat (layout, "keyRelease", "Key Release", 0.005f, 3.0f, 0.001f, 0.4f, 0.25f);
    addFloat (layout, "directLevel", "Direct", 0.0f, 1.0f, 0.001f, 0.5f, 0.0f);
    addFloat (layout, "fmSpread", "FM Spread", 0.0f, 24.0f, 0.01f, 1.0f, 12.0f);

    // Arpeggiator
    addBool (layout, "arpOn", "Arp On", false);
    addChoice (layout, "arpMode", "Arp Mode",
               { "Up", "Down", "Up/Down", "Down/Up", "Converge", "Diverge", "As Played", "Random", "Chord" }, 0);
    addChoice (layout, "arpRate", "Arp Rate",
               { "1/1", "1/2", "1/2D", "1/4", "1/4D", "1/4T", "1/8", "1/8D", "1/8T", "1/16", "1/16D", "1/16T", "1/32",
                 "1/32T" },
               9);
    addBool (layout, "arpSync", "Arp Sync", true);
    addFloat (layout, "arpTempo", "Arp Tempo", 40.0f, 240.0f, 0.1f, 1.0f, 120.0f);
    addInt (layout, "arpOctaves", "Arp Octaves", 1, 4, 1);
    addInt (layout, "arpLenVel", "Arp Velocity Length", 0, 16, 0);
    addInt (layout, "arpLenRatchet", "Arp Ratchet Length", 0, 16, 0);
    addInt (layout, "arpLenChance", "Arp Chance Length", 0, 16, 0);
    addFloat (layout, "arpGate", "Arp Gate", 0.05f, 2.0f, 0.01f, 1.0f, 0.6f);
    addFloat (layout, "arpSwing", "Arp Swing", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f);
    addInt (layout, "arpLength", "Arp Length", 1, 16, 16);
    addBool (layout, "arpLatch", "Arp Latch", false);
    addChoice (layout, "arpVelocity", "Arp Velocity", { "Pattern", "Played", "Both" }, 0);

    // Pitch root
    addChoice (layout, "pitchRoot", "Pitch Root", pitchRootLabels(), 24);

    // Read position and loop
    addFloat (layout, "readReach", "Read Reach", 0.01f, 20.0f, 0.001f, 0.3f, 20.0f);
    addFloat (layout, "readSpread", "Read Spread", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f);
    addFloat (layout, "loopSize", "Loop Size", 0.0f, 500.0f, 0.1f, 0.4f, 0.0f);
    addFloat (layout, "loopJitter", "Loop Jitter", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addFloat (layout, "loopScrub", "Loop Scrub", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);

    // Voice gain
    addFloat (layout, "voiceGain", "Voice Gain", 0.0f, 1.0f, 0.001f, 1.0f, 0.7f);

    // Bounce
    addFloat (layout, "bounceTime", "Bounce Time", 10.0f, 1000.0f, 0.1f, 0.5f, 250.0f);
    addFloat (layout, "bounceAccel", "Bounce Accel", 0.5f, 1.5f, 0.001f, 1.0f, 0.8f);
    addFloat (layout, "bounceDecay", "Bounce Decay", 0.3f, 1.0f, 0.001f, 1.0f, 0.85f);
    addFloat (layout, "bounceMix", "Bounce Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);

    // ASR
    addFloat (layout, "asrComp", "ASR Comp", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addFloat (layout, "asrDrive", "ASR Drive", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addFloat (layout, "asrBits", "ASR Bits", 4.0f, 16.0f, 0.01f, 1.0f, 16.0f);
    addChoice (layout, "asrRate", "ASR Rate", { "Off", "29.76k", "22.05k", "14.88k" }, 0);

    // Block switches
    {
        struct Switch
        {
            const char* id;
            const char* name;
        };
        const Switch switches[] { { "ringOn", "Shift/Ring On" },     { "echoOn", "Echo On" },
                                  { "reverbOn", "Reverb On" },       { "filterOn", "Filter On" },
                                  { "resonatorOn", "Resonator On" }, { "limiterOn", "Limiter On" },
                                  { "bounceOn", "Bounce On" },       { "asrOn", "ASR On" } };

        for (const auto& s : switches)
            addBool (layout, s.id, s.name, true);
    }

    addBool (layout, "stutterOn", "Stutter On", false);

    // Stutter
    addChoice (layout, "stutterRate", "Stutter Rate", { "1/4", "1/8", "1/16", "1/32", "1/64" }, 2);
    addFloat (layout, "stutterChance", "Stutter Chance", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f);
    addInt (layout, "stutterRepeats", "Stutter Repeats", 1, 16, 4);
    addFloat (layout, "stutterPitch", "Stutter Pitch", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f);
    addFloat (layout, "stutterShrink", "Stutter Shrink", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);

    // Monitor
    addChoice (layout, "monitorPoint", "Monitor",
               { "Off", "Source", "Shift/Ring", "Echo", "Reverb", "Filter", "Resonator", "Capture" }, 0);
    addBool (layout, "monitorSolo", "Monitor Solo", true);

    // Master
    addFloat (layout, "masterVolume", "Master Volume", 0.0f, 1.0f, 0.001f, 1.0f, 0.8f);

    return layout;
}
