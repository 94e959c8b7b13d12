#pragma once

// Every host parameter, declared once, in host order: its ID, name, kind, range, default and
// choice labels. The layout, the ParamId constants, the ID list, the count and the engine's
// cached pointers are all made from this list, so a parameter is added here and nowhere else
// (its knob aside). The order, IDs, ranges, defaults and labels are what hosts, saved states
// and preset files are stored against: never change or reorder them, only append.
//
// X(id, facts) declares a parameter that the engine reads through a pointer of its own;
// S(id, facts) one of the nine block switches, whose pointers live in the bypass records.
// The facts are made by the constexpr functions of ParameterDeclaration below:
//   real (name, start, end, step, skew, default)   a float with a NormalisableRange
//   integer (name, minimum, maximum, default)
//   choice (name, labels, default index)           labels: a ChoiceLabels array or a LabelSource
//   toggle (name, default)
//   pitchRatio (name)                              a frequency ratio 1/16..16, shown in semitones

#include <cstddef>

namespace ParameterDeclaration
{
enum class Kind
{
    real,
    integer,
    choice,
    toggle,
    pitchRatio
};

/** Where a choice parameter's labels come from: its own list, or a list made at run time. */
enum class LabelSource
{
    listed,
    chaoticFlows, // the flow names of ChaoticFlow, in table order
    lfoShapes,    // "Sine", "Clifford", then the flow names
    notesC1ToC6   // the note names of MIDI notes 24..84
};

struct Facts
{
    Kind kind;
    const char* name;
    float start, end, step, skew;
    float defaultValue; // a plain value: the choice index, 0/1 for a toggle
    const char* const* labels = nullptr;
    int numLabels = 0;
    LabelSource labelSource = LabelSource::listed;
};

struct Declaration
{
    const char* id;
    Facts facts;
    bool isBlockSwitch;
};

constexpr Facts real (const char* name, float start, float end, float step, float skew, float defaultValue)
{
    return { Kind::real, name, start, end, step, skew, defaultValue };
}

constexpr Facts integer (const char* name, int minimum, int maximum, int defaultValue)
{
    return { Kind::integer, name, (float) minimum, (float) maximum, 1.0f, 1.0f, (float) defaultValue };
}

template <std::size_t N>
constexpr Facts choice (const char* name, const char* const (&labels)[N], int defaultIndex)
{
    return { Kind::choice, name, 0.0f, (float) (N - 1), 1.0f, 1.0f, (float) defaultIndex, labels, (int) N };
}

constexpr Facts choice (const char* name, LabelSource source, int defaultIndex)
{
    return { Kind::choice, name, 0.0f, 0.0f, 1.0f, 1.0f, (float) defaultIndex, nullptr, 0, source };
}

constexpr Facts toggle (const char* name, bool defaultValue)
{
    return { Kind::toggle, name, 0.0f, 1.0f, 1.0f, 1.0f, defaultValue ? 1.0f : 0.0f };
}

/** Its normalised axis is linear in semitones: 0 is -48 st, 0.5 unison, 1 +48 st. */
constexpr Facts pitchRatio (const char* name)
{
    return { Kind::pitchRatio, name, 1.0f / 16.0f, 16.0f, 0.0f, 1.0f, 1.0f };
}
} // namespace ParameterDeclaration

/** The labels of the choice parameters that have a fixed list; a label's index is the
    parameter's plain value. */
namespace ChoiceLabels
{
inline constexpr const char* inputMode[] { "NOISE",     "CLICK",        "WAV",        "FM",    "HARMONOGRAPH",
                                           "ATTRACTOR", "SUPERFORMULA", "SPIROGRAPH", "MOIRE", "FLOW" };
inline constexpr const char* resonatorType[] { "Comb", "Modal", "String", "Pipe" };
inline constexpr const char* modalSpacing[] { "Harmonic", "Inharmonic", "Random", "Scale",
                                              "Bell",     "Marimba",    "Beam",   "Membrane" };
inline constexpr const char* scale[] { "Free",  "Chromatic",  "Harm Minor", "Dark",      "Octaves", "Major",
                                       "Minor", "Pent Minor", "Maj Chord",  "Min Chord", "Sus4",    "Fifths",
                                       "Maj7",  "Min7",       "Min9",       "Quartal",   "Custom" };
inline constexpr const char* pitchMode[] { "Free", "Key", "Lock", "Play" };
inline constexpr const char* arpMode[] { "Up",      "Down",      "Up/Down", "Down/Up", "Converge",
                                         "Diverge", "As Played", "Random",  "Chord" };
inline constexpr const char* arpRate[] { "1/1",  "1/2",  "1/2D", "1/4",   "1/4D",  "1/4T", "1/8",
                                         "1/8D", "1/8T", "1/16", "1/16D", "1/16T", "1/32", "1/32T" };
inline constexpr const char* arpVelocity[] { "Pattern", "Played", "Both" };
inline constexpr const char* asrRate[] { "Off", "29.76k", "22.05k", "14.88k" };
inline constexpr const char* stutterRate[] { "1/4", "1/8", "1/16", "1/32", "1/64" };
inline constexpr const char* monitorPoint[] { "Off",    "Source", "Shift/Ring", "Echo",
                                              "Reverb", "Filter", "Resonator",  "Capture" };
} // namespace ChoiceLabels

// clang-format off
#define BRIMVAT_FOR_EACH_PARAMETER(X, S) \
    /* Source */ \
    X(inputMode,        choice ("Input Mode", ChoiceLabels::inputMode, 0)) \
    X(clickInterval,    real ("Click Interval", 0.05f, 4.0f, 0.001f, 0.4f, 0.5f)) \
    X(clickLength,      real ("Click Length", 0.001f, 0.2f, 0.0001f, 0.3f, 0.01f)) \
    X(inputGain,        real ("Input Gain", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f)) \
    X(fmPitch,          real ("FM Pitch", 40.0f, 8000.0f, 0.1f, 0.3f, 660.0f)) \
    X(fmRatio,          real ("FM Ratio", 0.25f, 12.0f, 0.001f, 0.5f, 3.41f)) \
    X(fmIndex,          real ("FM Index", 0.0f, 12.0f, 0.01f, 0.6f, 3.0f)) \
    X(fmSweep,          real ("FM Sweep", 0.0f, 48.0f, 0.1f, 1.0f, 24.0f)) \
    X(fmFeedback,       real ("FM Feedback", 0.0f, 1.0f, 0.001f, 1.0f, 0.15f)) \
    X(fmDecay,          real ("FM Decay", 0.005f, 4.0f, 0.001f, 0.3f, 0.12f)) \
    X(mathPitch,        real ("Math Pitch", 20.0f, 2000.0f, 0.01f, 0.3f, 110.0f)) \
    X(mathDrift,        real ("Math Drift", 0.0f, 8.0f, 0.001f, 0.35f, 0.1f)) \
    X(mathRatio,        real ("Math Ratio", 0.25f, 4.0f, 0.001f, 0.5f, 1.5f)) \
    X(harmPhase,        real ("Harmonograph Phase", 0.0f, 2.0f, 0.001f, 1.0f, 0.25f)) \
    X(harmDecay,        real ("Harmonograph Decay", 0.05f, 10.0f, 0.001f, 0.4f, 2.0f)) \
    X(attrA,            real ("Attractor a", -3.0f, 3.0f, 0.001f, 1.0f, -1.4f)) \
    X(attrB,            real ("Attractor b", -3.0f, 3.0f, 0.001f, 1.0f, 1.6f)) \
    X(attrC,            real ("Attractor c", -3.0f, 3.0f, 0.001f, 1.0f, 1.0f)) \
    X(attrD,            real ("Attractor d", -3.0f, 3.0f, 0.001f, 1.0f, 0.7f)) \
    X(attrSmooth,       real ("Attractor Smooth", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f)) \
    X(superM,           integer ("Superformula m", 1, 24, 7)) \
    X(superN1,          real ("Superformula n1", 0.05f, 8.0f, 0.001f, 0.4f, 0.3f)) \
    X(superN2,          real ("Superformula n2", 0.1f, 12.0f, 0.001f, 0.4f, 1.7f)) \
    X(superN3,          real ("Superformula n3", 0.1f, 12.0f, 0.001f, 0.4f, 1.7f)) \
    X(spiroGear,        real ("Spirograph Gear", -12.0f, 12.0f, 0.001f, 1.0f, 6.0f)) \
    X(spiroArm,         real ("Spirograph Arm", 0.0f, 1.0f, 0.001f, 1.0f, 0.17f)) \
    X(flowType,         choice ("Flow Attractor", LabelSource::chaoticFlows, 0)) \
    X(flowMorph,        real ("Flow Morph", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f)) \
    X(moireZoom,        real ("Moire Zoom", 0.2f, 24.0f, 0.001f, 0.5f, 4.0f)) \
    X(moireOffset,      real ("Moire Offset", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f)) \
    /* Shift/ring modulator */ \
    X(shiftHz,          real ("Freq Shift", -1500.0f, 1500.0f, 0.1f, 1.0f, 0.0f)) \
    X(ringFreq,         real ("Ring Freq", 1.0f, 5000.0f, 0.1f, 0.3f, 440.0f)) \
    X(ringMix,          real ("Ring Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    /* Echo */ \
    X(echoTime,         real ("Echo Time", 0.1f, 50.0f, 0.01f, 0.3f, 1.17f)) \
    X(echoFeedback,     real ("Echo Feedback", 0.0f, 1.5f, 0.001f, 1.0f, 0.85f)) \
    X(echoReverbDecay,  real ("Echo Reverb", 0.0f, 1.0f, 0.001f, 1.0f, 0.7f)) \
    X(echoDrive,        real ("Echo Drive", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    X(echoModRate,      real ("Echo Mod Rate", 0.05f, 20.0f, 0.001f, 0.4f, 2.0f)) \
    X(echoModDepth,     real ("Echo Mod Depth", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    /* Filter and LFO */ \
    X(eqCenterFreq,     real ("EQ Freq", 80.0f, 8000.0f, 0.1f, 0.3f, 800.0f)) \
    X(eqResonance,      real ("EQ Resonance", 0.1f, 20.0f, 0.01f, 0.5f, 2.0f)) \
    X(lfoRate,          real ("LFO Rate", 0.01f, 10.0f, 0.001f, 0.3f, 0.3f)) \
    X(lfoDepth,         real ("LFO Depth", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f)) \
    X(lfoQDepth,        real ("LFO Q Depth", 0.0f, 1.0f, 0.001f, 1.0f, 0.15f)) \
    X(lfoShape,         choice ("LFO Shape", LabelSource::lfoShapes, 0)) \
    /* Resonator */ \
    X(modalRoot,        real ("Resonator Root", 40.0f, 2000.0f, 0.1f, 0.3f, 120.0f)) \
    X(modalResonance,   real ("Comb Decay (g)", 0.0f, 0.999f, 0.001f, 0.4f, 0.85f)) \
    X(combBrightness,   real ("Brightness", 0.0f, 0.99f, 0.001f, 1.0f, 0.3f)) \
    X(resonatorType,    choice ("Resonator Type", ChoiceLabels::resonatorType, 0)) \
    X(modalSpacing,     choice ("Modal Spacing", ChoiceLabels::modalSpacing, 1)) \
    X(modalModes,       integer ("Modal Modes", 1, 32, 8)) \
    X(modalDecay,       real ("Modal Decay", 0.02f, 5.0f, 0.001f, 0.4f, 0.8f)) \
    X(modalBright,      real ("Modal Bright", 0.3f, 1.0f, 0.001f, 1.0f, 0.8f)) \
    X(modalMix,         real ("Resonator Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.4f)) \
    /* Reverb */ \
    X(reverbDecay,      real ("Reverb Decay", 0.5f, 20.0f, 0.01f, 0.4f, 6.0f)) \
    X(reverbDamping,    real ("Reverb Damping", 0.0f, 0.98f, 0.001f, 1.0f, 0.3f)) \
    X(reverbWet,        real ("Reverb Wet", 0.0f, 1.0f, 0.001f, 1.0f, 0.85f)) \
    X(feedbackGain,     real ("Reverb Feedback", 0.7f, 1.05f, 0.001f, 1.0f, 1.0f)) \
    /* Limiter */ \
    X(limiterThreshold, real ("Limiter Threshold", -24.0f, -0.5f, 0.1f, 1.0f, -6.0f)) \
    X(limiterRelease,   real ("Limiter Release", 10.0f, 500.0f, 0.1f, 0.4f, 80.0f)) \
    /* Voices */ \
    X(pitchRandMin,     pitchRatio ("Pitch Min")) \
    X(pitchRandMax,     pitchRatio ("Pitch Max")) \
    X(reverseProb,      real ("Reverse Prob", 0.0f, 1.0f, 0.01f, 1.0f, 0.2f)) \
    X(adsrAttackMin,    real ("Attack Min", 0.001f, 0.5f, 0.001f, 0.4f, 0.002f)) \
    X(adsrAttackMax,    real ("Attack Max", 0.001f, 0.5f, 0.001f, 0.4f, 0.01f)) \
    X(adsrDecayMin,     real ("Decay Min", 0.01f, 2.0f, 0.005f, 0.4f, 0.1f)) \
    X(adsrDecayMax,     real ("Decay Max", 0.01f, 2.0f, 0.005f, 0.4f, 1.0f)) \
    X(adsrSustain,      real ("Sustain", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f)) \
    X(adsrReleaseMin,   real ("Release Min", 0.005f, 4.0f, 0.005f, 0.4f, 0.05f)) \
    X(adsrReleaseMax,   real ("Release Max", 0.005f, 4.0f, 0.005f, 0.4f, 0.5f)) \
    X(tuneAmount,       real ("Tune Amount", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f)) \
    X(tuneSpeed,        real ("Tune Speed", 0.0f, 0.5f, 0.001f, 0.5f, 0.05f)) \
    X(tuneThreshold,    real ("Tune Threshold", 0.3f, 0.95f, 0.001f, 1.0f, 0.6f)) \
    X(velTime,          real ("Velocity > Time", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    X(maxVoices,        integer ("Max Voices", 1, 16, 16)) \
    X(scale,            choice ("Scale", ChoiceLabels::scale, 0)) \
    /* Macros */ \
    X(macroChaos,       real ("Chaos", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    X(macroSpace,       real ("Space", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    X(macroGrit,        real ("Grit", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    X(macroBody,        real ("Body", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    /* Custom scale, stack, pitch mode, key gate, direct level, FM spread */ \
    X(customScale,      integer ("Custom Scale", 1, 4095, 2741)) \
    X(stack,            integer ("Stack", 1, 4, 1)) \
    X(pitchMode,        choice ("Pitch Mode", ChoiceLabels::pitchMode, 0)) \
    X(keyGate,          toggle ("Play Gate", true)) \
    X(keyRelease,       real ("Key Release", 0.005f, 3.0f, 0.001f, 0.4f, 0.25f)) \
    X(directLevel,      real ("Direct", 0.0f, 1.0f, 0.001f, 0.5f, 0.0f)) \
    X(fmSpread,         real ("FM Spread", 0.0f, 24.0f, 0.01f, 1.0f, 12.0f)) \
    /* Arpeggiator */ \
    X(arpOn,            toggle ("Arp On", false)) \
    X(arpMode,          choice ("Arp Mode", ChoiceLabels::arpMode, 0)) \
    X(arpRate,          choice ("Arp Rate", ChoiceLabels::arpRate, 9)) \
    X(arpSync,          toggle ("Arp Sync", true)) \
    X(arpTempo,         real ("Arp Tempo", 40.0f, 240.0f, 0.1f, 1.0f, 120.0f)) \
    X(arpOctaves,       integer ("Arp Octaves", 1, 4, 1)) \
    X(arpLenVel,        integer ("Arp Velocity Length", 0, 16, 0)) \
    X(arpLenRatchet,    integer ("Arp Ratchet Length", 0, 16, 0)) \
    X(arpLenChance,     integer ("Arp Chance Length", 0, 16, 0)) \
    X(arpGate,          real ("Arp Gate", 0.05f, 2.0f, 0.01f, 1.0f, 0.6f)) \
    X(arpSwing,         real ("Arp Swing", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f)) \
    X(arpLength,        integer ("Arp Length", 1, 16, 16)) \
    X(arpLatch,         toggle ("Arp Latch", false)) \
    X(arpVelocity,      choice ("Arp Velocity", ChoiceLabels::arpVelocity, 0)) \
    /* Pitch root */ \
    X(pitchRoot,        choice ("Pitch Root", LabelSource::notesC1ToC6, 24)) \
    /* Read position and loop */ \
    X(readReach,        real ("Read Reach", 0.01f, 20.0f, 0.001f, 0.3f, 20.0f)) \
    X(readSpread,       real ("Read Spread", 0.0f, 1.0f, 0.001f, 1.0f, 1.0f)) \
    X(loopSize,         real ("Loop Size", 0.0f, 500.0f, 0.1f, 0.4f, 0.0f)) \
    X(loopJitter,       real ("Loop Jitter", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    X(loopScrub,        real ("Loop Scrub", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    /* Voice gain */ \
    X(voiceGain,        real ("Voice Gain", 0.0f, 1.0f, 0.001f, 1.0f, 0.7f)) \
    /* Bounce */ \
    X(bounceTime,       real ("Bounce Time", 10.0f, 1000.0f, 0.1f, 0.5f, 250.0f)) \
    X(bounceAccel,      real ("Bounce Accel", 0.5f, 1.5f, 0.001f, 1.0f, 0.8f)) \
    X(bounceDecay,      real ("Bounce Decay", 0.3f, 1.0f, 0.001f, 1.0f, 0.85f)) \
    X(bounceMix,        real ("Bounce Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    /* ASR */ \
    X(asrComp,          real ("ASR Comp", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    X(asrDrive,         real ("ASR Drive", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    X(asrBits,          real ("ASR Bits", 4.0f, 16.0f, 0.01f, 1.0f, 16.0f)) \
    X(asrRate,          choice ("ASR Rate", ChoiceLabels::asrRate, 0)) \
    /* Block switches */ \
    S(ringOn,           toggle ("Shift/Ring On", true)) \
    S(echoOn,           toggle ("Echo On", true)) \
    S(reverbOn,         toggle ("Reverb On", true)) \
    S(filterOn,         toggle ("Filter On", true)) \
    S(resonatorOn,      toggle ("Resonator On", true)) \
    S(limiterOn,        toggle ("Limiter On", true)) \
    S(bounceOn,         toggle ("Bounce On", true)) \
    S(asrOn,            toggle ("ASR On", true)) \
    S(stutterOn,        toggle ("Stutter On", false)) \
    /* Stutter */ \
    X(stutterRate,      choice ("Stutter Rate", ChoiceLabels::stutterRate, 2)) \
    X(stutterChance,    real ("Stutter Chance", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f)) \
    X(stutterRepeats,   integer ("Stutter Repeats", 1, 16, 4)) \
    X(stutterPitch,     real ("Stutter Pitch", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f)) \
    X(stutterShrink,    real ("Stutter Shrink", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f)) \
    /* Monitor */ \
    X(monitorPoint,     choice ("Monitor", ChoiceLabels::monitorPoint, 0)) \
    X(monitorSolo,      toggle ("Monitor Solo", true)) \
    /* Master */ \
    X(masterVolume,     real ("Master Volume", 0.0f, 1.0f, 0.001f, 1.0f, 0.8f))
// clang-format on
