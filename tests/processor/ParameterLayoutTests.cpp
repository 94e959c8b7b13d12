/*
 * Checks the parameter layout built by createBrimvatParameterLayout against a table of rows
 * written out by hand: host order, IDs, names, kinds, ranges, defaults and the text a host shows
 * for each default. A stub processor and a value tree state are built fresh for every test by the
 * fixture, so each test starts from default values. Other tests cover the ID table's order, the
 * count of each kind, unique IDs and names, how host text is read back, the semitone axis of the
 * pitch ratio parameters, the labels of the choice lists and the bit mask of the custom scale
 * default.
 */
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

namespace
{
// Owns the parameters so that the layout can be examined without the real processor.
// clang-format off
class LayoutHostProcessor final : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::processBlock;

    // Each override here either does nothing or returns a fixed value, because the layout tests
    // only read parameters and never render audio or save state.
    const juce::String getName() const override                 { return "LayoutHost"; }
    void prepareToPlay (double, int) override                   {}
    void releaseResources() override                            {}
    // Overriding only the float overload would hide the base class's other processBlock overloads,
    // and the using-declaration above keeps them visible.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                { return 0.0; }
    bool acceptsMidi() const override                           { return false; }
    bool producesMidi() const override                          { return false; }
    juce::AudioProcessorEditor* createEditor() override         { return nullptr; }
    bool hasEditor() const override                             { return false; }
    // Returns 1 rather than 0, since JUCE asks processors to report at least one program even when
    // they have none.
    int getNumPrograms() override                               { return 1; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int) override            { return {}; }
    void changeProgramName (int, const juce::String&) override  {}
    void getStateInformation (juce::MemoryBlock&) override      {}
    void setStateInformation (const void*, int) override        {}
};
// clang-format on

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // Looks a parameter up by its ID and throws for an unknown ID. Google Test catches the
    // exception and fails the test with the message, instead of the test dereferencing a null
    // pointer.
    juce::RangedAudioParameter& param (const char* id)
    {
        // getParameter returns nullptr when no parameter has this ID.
        if (auto* p = apvts.getParameter (id))
            return *p;

        throw std::runtime_error (std::string ("no parameter ") + id);
    }

    // The plain value a host text turns into once applied to the parameter.
    float plainFromText (const char* id, const char* text)
    {
        // getValueForText gives a normalised 0..1 value, and convertFrom0to1 maps it back to a
        // plain value through the parameter's range. The test cases below show that the result is
        // limited to the range and snapped to its step.
        auto& p = param (id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }

    // Returns a choice parameter's labels in index order, and throws if the ID belongs to any
    // other kind of parameter.
    juce::StringArray labelsOf (const char* id)
    {
        // The dynamic_cast yields null for float, int and bool parameters, so those fall through
        // to the throw.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param (id)))
            return choice->choices;

        throw std::runtime_error (std::string ("not a choice parameter: ") + id);
    }

    // Members are built in declaration order, so JUCE is initialised before the processor and the
    // state exist and is shut down only after both are destroyed.
    juce::ScopedJuceInitialiser_GUI juceInit;
    // Must be declared before apvts, which takes a reference to it when it is built.
    LayoutHostProcessor processor;
    // The value tree state adds every parameter from the layout to the processor, so
    // processor.getParameters() and apvts both see the same objects. No undo manager is used.
    juce::AudioProcessorValueTreeState apvts { processor, nullptr, "BrimvatState", createBrimvatParameterLayout() };
};

// The four parameter classes a row can expect. isKind maps each value to its JUCE class.
enum class Kind
{
    floating,
    integer,
    choice,
    boolean
};

// One expected parameter as a host sees it. The fields are plain values so the table can be
// compared with the built parameters field by field.
struct ParameterRow
{
    // Position counted from 1. The tests read params[pos - 1] and expect the parameter index to
    // equal pos - 1, so rows must run 1, 2, 3 … in layout order.
    int pos;
    const char* id;
    const char* name;
    Kind kind;
    // step and skew are compared only for floating rows. For the other kinds only start and end
    // are checked.
    float start, end, step, skew; // choice: label indices, bool: 0 .. 1
    float defaultValue;           // plain: unit value, whole number, label index or 0/1
    const char* defaultText;      // what a host shows for a fresh instance
};

// The record of what hosts, saved states and preset files hold, written out independently of
// the declarations: the IDs stay text here, so that a changed ID fails this table.
const ParameterRow parameterRows[] {
    { 1, "inputMode", "Input Mode", Kind::choice, 0.0f, 9.0f, 1.0f, 1.0f, 0.0f, "NOISE" },
    { 2, "clickInterval", "Click Interval", Kind::floating, 0.05f, 4.0f, 0.001f, 0.4f, 0.5f, "0.500" },
    { 3, "clickLength", "Click Length", Kind::floating, 0.001f, 0.2f, 0.0001f, 0.3f, 0.01f, "0.0100" },
    { 4, "inputGain", "Input Gain", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, "0.500" },
    { 5, "fmPitch", "FM Pitch", Kind::floating, 40.0f, 8000.0f, 0.1f, 0.3f, 660.0f, "660.0" },
    { 6, "fmRatio", "FM Ratio", Kind::floating, 0.25f, 12.0f, 0.001f, 0.5f, 3.41f, "3.410" },
    { 7, "fmIndex", "FM Index", Kind::floating, 0.0f, 12.0f, 0.01f, 0.6f, 3.0f, "3.00" },
    { 8, "fmSweep", "FM Sweep", Kind::floating, 0.0f, 48.0f, 0.1f, 1.0f, 24.0f, "24.0" },
    { 9, "fmFeedback", "FM Feedback", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.15f, "0.150" },
    { 10, "fmDecay", "FM Decay", Kind::floating, 0.005f, 4.0f, 0.001f, 0.3f, 0.12f, "0.120" },
    { 11, "mathPitch", "Math Pitch", Kind::floating, 20.0f, 2000.0f, 0.01f, 0.3f, 110.0f, "110.00" },
    { 12, "mathDrift", "Math Drift", Kind::floating, 0.0f, 8.0f, 0.001f, 0.35f, 0.1f, "0.100" },
    { 13, "mathRatio", "Math Ratio", Kind::floating, 0.25f, 4.0f, 0.001f, 0.5f, 1.5f, "1.500" },
    { 14, "harmPhase", "Harmonograph Phase", Kind::floating, 0.0f, 2.0f, 0.001f, 1.0f, 0.25f, "0.250" },
    { 15, "harmDecay", "Harmonograph Decay", Kind::floating, 0.05f, 10.0f, 0.001f, 0.4f, 2.0f, "2.000" },
    { 16, "attrA", "Attractor a", Kind::floating, -3.0f, 3.0f, 0.001f, 1.0f, -1.4f, "-1.400" },
    { 17, "attrB", "Attractor b", Kind::floating, -3.0f, 3.0f, 0.001f, 1.0f, 1.6f, "1.600" },
    { 18, "attrC", "Attractor c", Kind::floating, -3.0f, 3.0f, 0.001f, 1.0f, 1.0f, "1.000" },
    { 19, "attrD", "Attractor d", Kind::floating, -3.0f, 3.0f, 0.001f, 1.0f, 0.7f, "0.700" },
    { 20, "attrSmooth", "Attractor Smooth", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, "1.000" },
    { 21, "superM", "Superformula m", Kind::integer, 1.0f, 24.0f, 1.0f, 1.0f, 7.0f, "7" },
    { 22, "superN1", "Superformula n1", Kind::floating, 0.05f, 8.0f, 0.001f, 0.4f, 0.3f, "0.300" },
    { 23, "superN2", "Superformula n2", Kind::floating, 0.1f, 12.0f, 0.001f, 0.4f, 1.7f, "1.700" },
    { 24, "superN3", "Superformula n3", Kind::floating, 0.1f, 12.0f, 0.001f, 0.4f, 1.7f, "1.700" },
    { 25, "spiroGear", "Spirograph Gear", Kind::floating, -12.0f, 12.0f, 0.001f, 1.0f, 6.0f, "6.000" },
    { 26, "spiroArm", "Spirograph Arm", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.17f, "0.170" },
    { 27, "flowType", "Flow Attractor", Kind::choice, 0.0f, 14.0f, 1.0f, 1.0f, 0.0f, "Lorenz" },
    { 28, "flowMorph", "Flow Morph", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, "0.500" },
    { 29, "moireZoom", "Moire Zoom", Kind::floating, 0.2f, 24.0f, 0.001f, 0.5f, 4.0f, "4.000" },
    { 30, "moireOffset", "Moire Offset", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.3f, "0.300" },
    { 31, "shiftHz", "Freq Shift", Kind::floating, -1500.0f, 1500.0f, 0.1f, 1.0f, 0.0f, "0.0" },
    { 32, "ringFreq", "Ring Freq", Kind::floating, 1.0f, 5000.0f, 0.1f, 0.3f, 440.0f, "440.0" },
    { 33, "ringMix", "Ring Mix", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 34, "echoTime", "Echo Time", Kind::floating, 0.1f, 50.0f, 0.01f, 0.3f, 1.17f, "1.17" },
    { 35, "echoFeedback", "Echo Feedback", Kind::floating, 0.0f, 1.5f, 0.001f, 1.0f, 0.85f, "0.850" },
    { 36, "echoReverbDecay", "Echo Reverb", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.7f, "0.700" },
    { 37, "echoDrive", "Echo Drive", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 38, "echoModRate", "Echo Mod Rate", Kind::floating, 0.05f, 20.0f, 0.001f, 0.4f, 2.0f, "2.000" },
    { 39, "echoModDepth", "Echo Mod Depth", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 40, "eqCenterFreq", "EQ Freq", Kind::floating, 80.0f, 8000.0f, 0.1f, 0.3f, 800.0f, "800.0" },
    { 41, "eqResonance", "EQ Resonance", Kind::floating, 0.1f, 20.0f, 0.01f, 0.5f, 2.0f, "2.00" },
    { 42, "lfoRate", "LFO Rate", Kind::floating, 0.01f, 10.0f, 0.001f, 0.3f, 0.3f, "0.300" },
    { 43, "lfoDepth", "LFO Depth", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.3f, "0.300" },
    { 44, "lfoQDepth", "LFO Q Depth", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.15f, "0.150" },
    { 45, "lfoShape", "LFO Shape", Kind::choice, 0.0f, 16.0f, 1.0f, 1.0f, 0.0f, "Sine" },
    { 46, "modalRoot", "Resonator Root", Kind::floating, 40.0f, 2000.0f, 0.1f, 0.3f, 120.0f, "120.0" },
    { 47, "modalResonance", "Comb Decay (g)", Kind::floating, 0.0f, 0.999f, 0.001f, 0.4f, 0.85f, "0.850" },
    { 48, "combBrightness", "Brightness", Kind::floating, 0.0f, 0.99f, 0.001f, 1.0f, 0.3f, "0.300" },
    { 49, "resonatorType", "Resonator Type", Kind::choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "Comb" },
    { 50, "modalSpacing", "Modal Spacing", Kind::choice, 0.0f, 7.0f, 1.0f, 1.0f, 1.0f, "Inharmonic" },
    { 51, "modalModes", "Modal Modes", Kind::integer, 1.0f, 32.0f, 1.0f, 1.0f, 8.0f, "8" },
    { 52, "modalDecay", "Modal Decay", Kind::floating, 0.02f, 5.0f, 0.001f, 0.4f, 0.8f, "0.800" },
    { 53, "modalBright", "Modal Bright", Kind::floating, 0.3f, 1.0f, 0.001f, 1.0f, 0.8f, "0.800" },
    { 54, "modalMix", "Resonator Mix", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.4f, "0.400" },
    { 55, "reverbDecay", "Reverb Decay", Kind::floating, 0.5f, 20.0f, 0.01f, 0.4f, 6.0f, "6.00" },
    { 56, "reverbDamping", "Reverb Damping", Kind::floating, 0.0f, 0.98f, 0.001f, 1.0f, 0.3f, "0.300" },
    { 57, "reverbWet", "Reverb Wet", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.85f, "0.850" },
    { 58, "feedbackGain", "Reverb Feedback", Kind::floating, 0.7f, 1.05f, 0.001f, 1.0f, 1.0f, "1.000" },
    { 59, "limiterThreshold", "Limiter Threshold", Kind::floating, -24.0f, -0.5f, 0.1f, 1.0f, -6.0f, "-6.0" },
    { 60, "limiterRelease", "Limiter Release", Kind::floating, 10.0f, 500.0f, 0.1f, 0.4f, 80.0f, "80.0" },
    { 61, "pitchRandMin", "Pitch Min", Kind::floating, 1.0f / 16.0f, 16.0f, 0.0f, 1.0f, 1.0f, "0.0 st" },
    { 62, "pitchRandMax", "Pitch Max", Kind::floating, 1.0f / 16.0f, 16.0f, 0.0f, 1.0f, 1.0f, "0.0 st" },
    { 63, "reverseProb", "Reverse Prob", Kind::floating, 0.0f, 1.0f, 0.01f, 1.0f, 0.2f, "0.20" },
    { 64, "adsrAttackMin", "Attack Min", Kind::floating, 0.001f, 0.5f, 0.001f, 0.4f, 0.002f, "0.002" },
    { 65, "adsrAttackMax", "Attack Max", Kind::floating, 0.001f, 0.5f, 0.001f, 0.4f, 0.01f, "0.010" },
    { 66, "adsrDecayMin", "Decay Min", Kind::floating, 0.01f, 2.0f, 0.005f, 0.4f, 0.1f, "0.100" },
    { 67, "adsrDecayMax", "Decay Max", Kind::floating, 0.01f, 2.0f, 0.005f, 0.4f, 1.0f, "1.000" },
    { 68, "adsrSustain", "Sustain", Kind::floating, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, "0.00" },
    { 69, "adsrReleaseMin", "Release Min", Kind::floating, 0.005f, 4.0f, 0.005f, 0.4f, 0.05f, "0.050" },
    { 70, "adsrReleaseMax", "Release Max", Kind::floating, 0.005f, 4.0f, 0.005f, 0.4f, 0.5f, "0.500" },
    { 71, "tuneAmount", "Tune Amount", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, "1.000" },
    { 72, "tuneSpeed", "Tune Speed", Kind::floating, 0.0f, 0.5f, 0.001f, 0.5f, 0.05f, "0.050" },
    { 73, "tuneThreshold", "Tune Threshold", Kind::floating, 0.3f, 0.95f, 0.001f, 1.0f, 0.6f, "0.600" },
    { 74, "velTime", "Velocity > Time", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 75, "maxVoices", "Max Voices", Kind::integer, 1.0f, 16.0f, 1.0f, 1.0f, 16.0f, "16" },
    { 76, "scale", "Scale", Kind::choice, 0.0f, 16.0f, 1.0f, 1.0f, 0.0f, "Free" },
    { 77, "macroChaos", "Chaos", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 78, "macroSpace", "Space", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 79, "macroGrit", "Grit", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 80, "macroBody", "Body", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 81, "customScale", "Custom Scale", Kind::integer, 1.0f, 4095.0f, 1.0f, 1.0f, 2741.0f, "2741" },
    { 82, "stack", "Stack", Kind::integer, 1.0f, 4.0f, 1.0f, 1.0f, 1.0f, "1" },
    { 83, "pitchMode", "Pitch Mode", Kind::choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "Free" },
    { 84, "keyGate", "Play Gate", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "On" },
    { 85, "keyRelease", "Key Release", Kind::floating, 0.005f, 3.0f, 0.001f, 0.4f, 0.25f, "0.250" },
    { 86, "directLevel", "Direct", Kind::floating, 0.0f, 1.0f, 0.001f, 0.5f, 0.0f, "0.000" },
    { 87, "fmSpread", "FM Spread", Kind::floating, 0.0f, 24.0f, 0.01f, 1.0f, 12.0f, "12.00" },
    { 88, "arpOn", "Arp On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "Off" },
    { 89, "arpMode", "Arp Mode", Kind::choice, 0.0f, 8.0f, 1.0f, 1.0f, 0.0f, "Up" },
    { 90, "arpRate", "Arp Rate", Kind::choice, 0.0f, 13.0f, 1.0f, 1.0f, 9.0f, "1/16" },
    { 91, "arpSync", "Arp Sync", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "On" },
    { 92, "arpTempo", "Arp Tempo", Kind::floating, 40.0f, 240.0f, 0.1f, 1.0f, 120.0f, "120.0" },
    { 93, "arpOctaves", "Arp Octaves", Kind::integer, 1.0f, 4.0f, 1.0f, 1.0f, 1.0f, "1" },
    { 94, "arpLenVel", "Arp Velocity Length", Kind::integer, 0.0f, 16.0f, 1.0f, 1.0f, 0.0f, "0" },
    { 95, "arpLenRatchet", "Arp Ratchet Length", Kind::integer, 0.0f, 16.0f, 1.0f, 1.0f, 0.0f, "0" },
    { 96, "arpLenChance", "Arp Chance Length", Kind::integer, 0.0f, 16.0f, 1.0f, 1.0f, 0.0f, "0" },
    { 97, "arpGate", "Arp Gate", Kind::floating, 0.05f, 2.0f, 0.01f, 1.0f, 0.6f, "0.60" },
    { 98, "arpSwing", "Arp Swing", Kind::floating, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, "0.00" },
    { 99, "arpLength", "Arp Length", Kind::integer, 1.0f, 16.0f, 1.0f, 1.0f, 16.0f, "16" },
    { 100, "arpLatch", "Arp Latch", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "Off" },
    { 101, "arpVelocity", "Arp Velocity", Kind::choice, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, "Pattern" },
    { 102, "pitchRoot", "Pitch Root", Kind::choice, 0.0f, 60.0f, 1.0f, 1.0f, 24.0f, "C3" },
    { 103, "readReach", "Read Reach", Kind::floating, 0.01f, 20.0f, 0.001f, 0.3f, 20.0f, "20.000" },
    { 104, "readSpread", "Read Spread", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 1.0f, "1.000" },
    { 105, "loopSize", "Loop Size", Kind::floating, 0.0f, 500.0f, 0.1f, 0.4f, 0.0f, "0.0" },
    { 106, "loopJitter", "Loop Jitter", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 107, "loopScrub", "Loop Scrub", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 108, "voiceGain", "Voice Gain", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.7f, "0.700" },
    { 109, "bounceTime", "Bounce Time", Kind::floating, 10.0f, 1000.0f, 0.1f, 0.5f, 250.0f, "250.0" },
    { 110, "bounceAccel", "Bounce Accel", Kind::floating, 0.5f, 1.5f, 0.001f, 1.0f, 0.8f, "0.800" },
    { 111, "bounceDecay", "Bounce Decay", Kind::floating, 0.3f, 1.0f, 0.001f, 1.0f, 0.85f, "0.850" },
    { 112, "bounceMix", "Bounce Mix", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 113, "asrComp", "ASR Comp", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 114, "asrDrive", "ASR Drive", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 115, "asrBits", "ASR Bits", Kind::floating, 4.0f, 16.0f, 0.01f, 1.0f, 16.0f, "16.00" },
    { 116, "asrRate", "ASR Rate", Kind::choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "Off" },
    { 117, "ringOn", "Shift/Ring On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "On" },
    { 118, "echoOn", "Echo On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "On" },
    { 119, "reverbOn", "Reverb On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "On" },
    { 120, "filterOn", "Filter On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "On" },
    { 121, "resonatorOn", "Resonator On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "On" },
    { 122, "limiterOn", "Limiter On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "On" },
    { 123, "bounceOn", "Bounce On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "On" },
    { 124, "asrOn", "ASR On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "On" },
    { 125, "stutterOn", "Stutter On", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "Off" },
    { 126, "stutterRate", "Stutter Rate", Kind::choice, 0.0f, 4.0f, 1.0f, 1.0f, 2.0f, "1/16" },
    { 127, "stutterChance", "Stutter Chance", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.3f, "0.300" },
    { 128, "stutterRepeats", "Stutter Repeats", Kind::integer, 1.0f, 16.0f, 1.0f, 1.0f, 4.0f, "4" },
    { 129, "stutterPitch", "Stutter Pitch", Kind::floating, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, "0.00" },
    { 130, "stutterShrink", "Stutter Shrink", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, "0.000" },
    { 131, "monitorPoint", "Monitor", Kind::choice, 0.0f, 7.0f, 1.0f, 1.0f, 0.0f, "Off" },
    { 132, "monitorSolo", "Monitor Solo", Kind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "On" },
    { 133, "masterVolume", "Master Volume", Kind::floating, 0.0f, 1.0f, 0.001f, 1.0f, 0.8f, "0.800" },
};

// Adding or removing a declared parameter without updating this table stops the build, before any
// test runs.
static_assert (std::size (parameterRows) == ParameterIds::count, "a row for every declared parameter");

// Tells whether a parameter is an instance of the JUCE class for the given kind. It returns false
// if the enum holds a value outside the four cases.
bool isKind (const juce::RangedAudioParameter& p, Kind kind)
{
    // clang-format off
    switch (kind)
    {
        // Pitch ratio declarations are counted as floating in the counts test, so they must also
        // pass this cast.
        case Kind::floating: return dynamic_cast<const juce::AudioParameterFloat*> (&p) != nullptr;
        case Kind::integer:  return dynamic_cast<const juce::AudioParameterInt*> (&p) != nullptr;
        case Kind::choice:   return dynamic_cast<const juce::AudioParameterChoice*> (&p) != nullptr;
        case Kind::boolean:  return dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr;
    }
    // clang-format on

    return false;
}
} // namespace

//==============================================================================
TEST_F (ParameterLayoutTest, EveryParameterMatchesItsRowInHostOrder)
{
    // The processor's flat parameter list, in the order hosts index it.
    const auto& params = processor.getParameters();
    // Stops the test if the count differs, so params[row.pos - 1] below stays in range.
    ASSERT_EQ (params.size(), (int) std::size (parameterRows));

    for (const auto& row : parameterRows)
    {
        // Adds the row's ID to every failure reported during this iteration.
        SCOPED_TRACE (row.id);

        // Parameters from the value tree state are expected to be ranged parameters. The ASSERT
        // below ends the test rather than dereferencing a failed cast.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[row.pos - 1]);
        ASSERT_NE (p, nullptr);

        // The index the processor gave the parameter must match its place in the table, so
        // parameter order in the layout cannot change silently.
        EXPECT_EQ (p->getParameterIndex(), row.pos - 1);
        EXPECT_EQ (p->getParameterID(), juce::String (row.id));
        // Every parameter must carry version hint 1.
        EXPECT_EQ (p->getVersionHint(), 1);
        // A length limit of 100 leaves every name in the table untruncated, so the whole name is
        // compared.
        EXPECT_EQ (p->getName (100), juce::String (row.name));
        EXPECT_TRUE (isKind (*p, row.kind));

        // Framework default attributes throughout.
        EXPECT_TRUE (p->getLabel().isEmpty());
        // Category, automation, meta and orientation must all keep the values an unconfigured
        // parameter has.
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());

        // The range is compared in plain units, not normalised ones.
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);

        // Int, choice and bool parameters are checked only on start and end.
        if (row.kind == Kind::floating)
        {
            EXPECT_FLOAT_EQ (range.interval, row.step);
            EXPECT_FLOAT_EQ (range.skew, row.skew);
            // A symmetric skew would centre the curve on the middle of the range, and no parameter
            // in the table uses one.
            EXPECT_FALSE (range.symmetricSkew);
        }

        // A fresh instance holds the default, both through the engine's raw pointer and for the host.
        auto* raw = apvts.getRawParameterValue (row.id);
        // getRawParameterValue returns nullptr for an unknown ID, so the test stops here before
        // load() would dereference it.
        ASSERT_NE (raw, nullptr);
        // The tolerance grows with the size of the value: 1e-5 for 0.5, but 2741 × 1e-5 ≈ 0.027
        // for the customScale default, which covers float rounding on large plain values.
        EXPECT_NEAR (raw->load(), row.defaultValue, 1.0e-5f * std::max (1.0f, std::abs (row.defaultValue)));
        // getValue and getDefaultValue are both normalised, so this checks the host-side value
        // apart from the raw plain value above.
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue());
        // The text comes from each parameter's own formatting, so the decimal places in
        // defaultText pin down each string function as well.
        EXPECT_EQ (p->getCurrentValueAsText(), juce::String (row.defaultText));
    }
}

// The ID list the code declares must follow the same order as the built layout, entry by entry.
TEST_F (ParameterLayoutTest, IdTableMatchesLayoutOrder)
{
    const auto& params = processor.getParameters();
    // Checked first so that params[(int) i] stays in range for every i.
    ASSERT_EQ ((size_t) params.size(), ParameterIds::all.size());

    for (size_t i = 0; i < ParameterIds::all.size(); ++i)
    {
        // AudioProcessorParameterWithID is enough here, since only the ID is compared.
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[(int) i]);
        ASSERT_NE (p, nullptr);
        // The index is added to the failure message, because this loop has no SCOPED_TRACE.
        EXPECT_EQ (p->getParameterID(), juce::String (ParameterIds::all[i])) << "index " << i;
    }
}

// Checks that the parameters fall into the four kinds in the declared numbers, and that IDs and
// names are each used once.
TEST_F (ParameterLayoutTest, CountsAreFlatAndIdsAndNamesUnique)
{
    // How many of each kind: the layout's parameters, this file's rows and the declarations agree.
    using Declared = ParameterDeclaration::Kind;
    // Pairs a test kind with the number of declarations that should produce it. Real and
    // pitchRatio declarations both produce floating parameters.
    struct KindCount
    {
        Kind kind;
        int declared;
    };

    // clang-format off
    const KindCount kinds[] {
        { Kind::floating, ParameterIds::countOf (Declared::real) + ParameterIds::countOf (Declared::pitchRatio) },
        { Kind::integer,  ParameterIds::countOf (Declared::integer) },
        { Kind::choice,   ParameterIds::countOf (Declared::choice) },
        { Kind::boolean,  ParameterIds::countOf (Declared::toggle) },
    };
    // clang-format on

    int declared = 0;
    // For each kind, the built layout, the table rows and the declarations must give the same
    // count.
    for (const auto& k : kinds)
    {
        // The trace shows the enum's number, from 0 for floating to 3 for boolean.
        SCOPED_TRACE ((int) k.kind);
        const auto& parameters = processor.getParameters();
        // Counts the built parameters whose JUCE class matches this kind.
        const auto built = std::count_if (parameters.begin(), parameters.end(),
                                          [&k] (auto* p)
                                          {
                                              auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                                              return ranged != nullptr && isKind (*ranged, k.kind);
                                          });
        // Counts the rows in this file that claim this kind.
        const auto rows = std::count_if (std::begin (parameterRows), std::end (parameterRows),
                                         [&k] (const ParameterRow& row) { return row.kind == k.kind; });
        // Requires each kind to be declared at least once, so a kind that is zero everywhere
        // cannot pass by the three counts agreeing at zero.
        EXPECT_GT (k.declared, 0);
        EXPECT_EQ (built, k.declared);
        EXPECT_EQ (rows, k.declared);
        declared += k.declared;
    }
    // If the four totals add up to the full count, no declaration belongs to any kind outside the
    // five declaration kinds listed above.
    EXPECT_EQ (declared, ParameterIds::count);

    // Ordered sets find duplicates: insert reports false in .second when the value is already
    // present.
    std::set<juce::String> ids, names;

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        // A repeated ID fails here and names the repeated ID in the message.
        EXPECT_TRUE (ids.insert (ranged->getParameterID()).second) << ranged->getParameterID();
        // Names are compared at the same 100-character limit used in the row test.
        EXPECT_TRUE (names.insert (ranged->getName (100)).second) << ranged->getName (100);
    }

    // No subgroups means every parameter sits directly in the root of the tree, as a flat layout.
    EXPECT_TRUE (processor.getParameterTree().getSubgroups (false).isEmpty());
}

TEST_F (ParameterLayoutTest, HostTextBecomesTheLimitedPlainValue)
{
    // Each case gives host text and the plain value it must become. "0.0004" sits below
    // clickInterval's 0.05 start and pins to it. customScale "0" rises to the range start of 1,
    // while arpLenVel's range starts at 0 and keeps 0. "off" and "yes" read as 0 and 1 for the
    // toggles. Choice text becomes its label index, for example "Chord" becomes index 8 of the arp
    // modes. The loop allows 1e-4 × max(1, |expected|).
    struct Case
    {
        const char* id;
        const char* text;
        float expected;
    };

    // clang-format off
    const Case cases[] {
        { ParamId::fmPitch,          "1000",    1000.0f },
        { ParamId::fmPitch,          "99999",   8000.0f },   // limited to the range
        { ParamId::clickInterval,    "0.0004",  0.05f },
        { ParamId::limiterThreshold, "-0.1",    -0.5f },
        { ParamId::echoTime,         "2.345",   2.35f },     // snapped to the 0.01 step
        { ParamId::customScale,      "0",       1.0f },      // an empty scale is not a legal value
        { ParamId::customScale,      "4095",    4095.0f },
        { ParamId::arpLenVel,        "0",       0.0f },      // 0 means "follow the pattern length"
        { ParamId::arpLength,        "0",       1.0f },
        { ParamId::keyGate,          "off",     0.0f },
        { ParamId::arpLatch,         "yes",     1.0f },
        { ParamId::arpMode,          "Chord",   8.0f },
        { ParamId::arpRate,          "1/32T",   13.0f },
        { ParamId::pitchRoot,        "C4",      36.0f },
        { ParamId::monitorPoint,     "Capture", 7.0f },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_NEAR (plainFromText (c.id, c.text), c.expected, 1.0e-4f * std::max (1.0f, std::abs (c.expected)))
            << c.id << " from \"" << c.text << "\"";
}

//==============================================================================
TEST_F (ParameterLayoutTest, PitchRatioAxisIsLinearInSemitones)
{
    // Both pitch ratio parameters must share the same axis.
    for (auto* id : { ParamId::pitchRandMin, ParamId::pitchRandMax })
    {
        SCOPED_TRACE (id);
        auto& p = param (id);

        // The middle of the normalised axis is the default, which the table gives as ratio 1.
        EXPECT_FLOAT_EQ (p.getDefaultValue(), 0.5f);

        // A normalised position paired with the ratio it stands for on the semitone axis.
        struct Point
        {
            float normalised;
            float ratio;
        };
        // The axis runs from -48 to +48 semitones, 96 in all, so ratio = 2^((n - 0.5) × 96 / 12).
        // For n = 0.25 this is 2^-2 = 0.25, for n = 0.625 it is 2^1 = 2, and for n = 0 it is 2^-4
        // = 1/16.
        const Point points[] {
            { 0.0f, 1.0f / 16.0f }, { 0.25f, 0.25f }, { 0.5f, 1.0f }, { 0.5f + 12.0f / 96.0f, 2.0f }, { 1.0f, 16.0f }
        };

        // Each point is checked in both directions, so the two conversions must be exact inverses
        // at these points.
        for (const auto& pt : points)
        {
            EXPECT_FLOAT_EQ (p.convertFrom0to1 (pt.normalised), pt.ratio) << "from " << pt.normalised;
            EXPECT_FLOAT_EQ (p.convertTo0to1 (pt.ratio), pt.normalised) << "to " << pt.ratio;
        }

        // Out-of-range ratios pin to the ends.
        EXPECT_FLOAT_EQ (p.getNormalisableRange().convertTo0to1 (32.0f), 1.0f);
        // 0.01 lies below the 1/16 bottom of the range, so it maps to 0, just as 32 maps to 1 at
        // the top.
        EXPECT_FLOAT_EQ (p.getNormalisableRange().convertTo0to1 (0.01f), 0.0f);
    }
}

// The pitch ratio range has no step, so snapping only pins values to the two ends.
TEST_F (ParameterLayoutTest, PitchRatioSnapsOnlyToItsLimits)
{
    // The range object is tested directly here, apart from the parameter's own conversions.
    const auto& range = param (ParamId::pitchRandMin).getNormalisableRange();

    EXPECT_FLOAT_EQ (range.snapToLegalValue (0.01f), 1.0f / 16.0f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (100.0f), 16.0f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (1.2345f), 1.2345f); // no step
    // Infinity is treated as too large and pins to the top of the range.
    EXPECT_FLOAT_EQ (range.snapToLegalValue (std::numeric_limits<float>::infinity()), 16.0f);

    // Garbage must not turn into a NaN pitch: it falls back to unison.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ (range.snapToLegalValue (nan), 1.0f);
    // NaN maps to the middle of the axis, which is ratio 1 and matches the snap above.
    EXPECT_FLOAT_EQ (range.convertTo0to1 (nan), 0.5f);
    // Zero and negative ratios have no semitone value, since log2 is undefined there, and they map
    // to the bottom of the axis.
    EXPECT_FLOAT_EQ (range.convertTo0to1 (-1.0f), 0.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (0.0f), 0.0f);
    // The parameter's own conversion must agree with its range for NaN.
    EXPECT_FLOAT_EQ (param (ParamId::pitchRandMin).convertTo0to1 (nan), 0.5f);
}

// Values are shown as signed semitones with one decimal place, for example 1.5 → 12 × log2(1.5) ≈
// 7.02 → "+7.0 st".
TEST_F (ParameterLayoutTest, PitchRatioShowsSemitones)
{
    // maxLength is passed to getText so that the last case can show the limit has no effect.
    struct Case
    {
        float ratio;
        int maxLength;
        const char* text;
    };

    // clang-format off
    const Case cases[] {
        { 2.0f,         0, "+12.0 st" },
        { 0.5f,         0, "-12.0 st" },
        { 1.0f,         0, "0.0 st" },
        { 1.002f,       0, "0.0 st" },     // about +0.035 st: no sign on a shown zero
        { 0.999f,       0, "0.0 st" },     // nor a minus
        { 1.5f,         0, "+7.0 st" },
        { 16.0f,        0, "+48.0 st" },
        { 1.0f / 16.0f, 0, "-48.0 st" },
        { 2.0f,         3, "+12.0 st" },   // the length limit is ignored
    };
    // clang-format on

    auto& p = param (ParamId::pitchRandMax);

    // getText takes a normalised value, so each ratio is first converted onto the axis.
    for (const auto& c : cases)
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.ratio), c.maxLength), juce::String (c.text)) << "ratio " << c.ratio;
}

// Text is read as semitones and turned into a ratio, limited to ±48 semitones. "+60" becomes 16
// and "-60" becomes 1/16.
TEST_F (ParameterLayoutTest, PitchRatioReadsSemitoneText)
{
    // The expected ratio for each input text. "7st" is 2^(7/12) ≈ 1.498, and empty text reads as 0
    // semitones, which is ratio 1.
    struct Case
    {
        const char* text;
        float ratio;
    };

    // clang-format off
    const Case cases[] {
        { "+12.0 st", 2.0f },
        { "-12",      0.5f },
        { "7st",      std::exp2 (7.0f / 12.0f) },
        { "",         1.0f },
        { "st",       1.0f },                        // no digits at all
        { "1e3",      std::exp2 (13.0f / 12.0f) },   // letters dropped: reads 13
        { "+60",      16.0f },                       // limited by the range
        { "-60",      1.0f / 16.0f },
    };
    // clang-format on

    auto& p = param (ParamId::pitchRandMin);

    for (const auto& c : cases)
    {
        // The normalised result must stay in 0..1 whatever the text, as the next two checks
        // require.
        const auto normalised = p.getValueForText (c.text);
        EXPECT_GE (normalised, 0.0f) << c.text;
        EXPECT_LE (normalised, 1.0f) << c.text;
        // The tolerance scales with the ratio, so 1/16 and 16 are both compared to five
        // significant digits.
        EXPECT_NEAR (p.convertFrom0to1 (normalised), c.ratio, 1.0e-5f * c.ratio) << "\"" << c.text << "\"";
    }
}

//==============================================================================
TEST_F (ParameterLayoutTest, ChoiceListsHoldTheirLabelsInOrder)
{
    // The 15 flow attractor labels, in the order of their choice indices.
    const juce::StringArray flows { "Lorenz",  "Rossler",    "Aizawa",    "Thomas",          "Halvorsen",
                                    "Dadras",  "Chen-Lee",   "Sprott",    "Four-Wing",       "Lorenz-84",
                                    "Arneodo", "Burke-Shaw", "Rucklidge", "Shimizu-Morioka", "Nose-Hoover" };
    // The LFO shapes are Sine and Clifford followed by every flow label, so flow label i sits at
    // shape index i + 2.
    juce::StringArray shapes { "Sine", "Clifford" };
    // Built from the flow list so that the two lists cannot drift apart in this test.
    shapes.addArray (flows);

    // A choice parameter's ID and its full label list in index order. The whole list is compared,
    // so a reordered label fails even when the count is unchanged.
    struct Case
    {
        const char* id;
        juce::StringArray labels;
    };

    // clang-format off
    const Case cases[] {
        { ParamId::inputMode,     { "NOISE", "CLICK", "WAV", "FM", "HARMONOGRAPH", "ATTRACTOR", "SUPERFORMULA", "SPIROGRAPH", "MOIRE", "FLOW" } },
        { ParamId::flowType,      flows },
        { ParamId::lfoShape,      shapes },
        { ParamId::resonatorType, { "Comb", "Modal", "String", "Pipe" } },
        { ParamId::modalSpacing,  { "Harmonic", "Inharmonic", "Random", "Scale", "Bell", "Marimba", "Beam", "Membrane" } },
        { ParamId::scale,         { "Free", "Chromatic", "Harm Minor", "Dark", "Octaves", "Major", "Minor", "Pent Minor", "Maj Chord",
                             "Min Chord", "Sus4", "Fifths", "Maj7", "Min7", "Min9", "Quartal", "Custom" } },
        { ParamId::pitchMode,     { "Free", "Key", "Lock", "Play" } },
        { ParamId::arpMode,       { "Up", "Down", "Up/Down", "Down/Up", "Converge", "Diverge", "As Played", "Random", "Chord" } },
        { ParamId::arpRate,       { "1/1", "1/2", "1/2D", "1/4", "1/4D", "1/4T", "1/8", "1/8D", "1/8T", "1/16", "1/16D", "1/16T", "1/32", "1/32T" } },
        { ParamId::arpVelocity,   { "Pattern", "Played", "Both" } },
        { ParamId::asrRate,       { "Off", "29.76k", "22.05k", "14.88k" } },
        { ParamId::stutterRate,   { "1/4", "1/8", "1/16", "1/32", "1/64" } },
        { ParamId::monitorPoint,  { "Off", "Source", "Shift/Ring", "Echo", "Reverb", "Filter", "Resonator", "Capture" } },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (labelsOf (c.id), c.labels) << c.id;

    // 2 fixed shapes plus 15 flows gives 17 labels, and "Lorenz" sits at index 2.
    EXPECT_EQ (labelsOf (ParamId::lfoShape).size(), 17);
    EXPECT_EQ (labelsOf (ParamId::lfoShape)[2], "Lorenz");
    // Index 14 is the last of the 15 flow attractors.
    EXPECT_EQ (labelsOf (ParamId::flowType)[14], "Nose-Hoover");
}

// Labels cover MIDI notes 24 to 84, one per semitone.
TEST_F (ParameterLayoutTest, PitchRootNamesMidiNotes24To84)
{
    const auto labels = labelsOf (ParamId::pitchRoot);
    // 84 - 24 + 1 = 61 labels.
    ASSERT_EQ (labels.size(), 61);

    EXPECT_EQ (labels[0], "C1");
    EXPECT_EQ (labels[1], "C#1");
    EXPECT_EQ (labels[24], "C3");
    // Index 36 is note 24 + 36 = 60, and its octave is 60 / 12 - 1 = 4.
    EXPECT_EQ (labels[36], "C4"); // MIDI note 60
    EXPECT_EQ (labels[59], "B5");
    EXPECT_EQ (labels[60], "C6");

    // Black keys are always spelled with sharps, never flats.
    const char* sharps[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Rebuilds every label from its note number, as well as checking the spot checks above.
    for (int i = 0; i < labels.size(); ++i)
    {
        // The label at index i is MIDI note 24 + i.
        const auto note = 24 + i;
        // The note name comes from note % 12 and the octave from note / 12 - 1. For i = 1, note 25
        // gives "C#" and octave 1, so "C#1". For i = 60, note 84 gives "C" and octave 6.
        EXPECT_EQ (labels[i], juce::String (sharps[note % 12]) + juce::String (note / 12 - 1)) << "index " << i;
    }
}

// The default mask has one bit per pitch class, bit k for k semitones above the root.
TEST_F (ParameterLayoutTest, CustomScaleDefaultIsTheMajorScale)
{
    // The raw value is the plain value, which is already a whole number for an int parameter, so
    // the cast keeps it exactly.
    const auto mask = (int) apvts.getRawParameterValue (ParamId::customScale)->load();

    // A set makes the comparison ignore the order in which bits are found.
    std::set<int> pitchClasses;

    // Only the low 12 bits are read, and the 1..4095 range holds exactly those bits with at least
    // one set. 2741 = 2048 + 512 + 128 + 32 + 16 + 4 + 1, which sets bits 11, 9, 7, 5, 4, 2 and 0.
    for (int k = 0; k < 12; ++k)
        if ((mask >> k) & 1)
            pitchClasses.insert (k);

    // Those bits give pitch classes 0, 2, 4, 5, 7, 9 and 11, the whole and half steps of a major
    // scale.
    EXPECT_EQ (pitchClasses, (std::set<int> { 0, 2, 4, 5, 7, 9, 11 }));
}
