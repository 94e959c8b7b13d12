#include "BrimvatAudioProcessorEditor.h"

#include "editor/ValueFormatters.h"

#include <functional>

// The seventeen panels and the binding of the 91 knobs to their parameters.

namespace
{
using namespace ValueFormatters;

/** One record of the knob table: the knob, its parameter and its value text. */
struct KnobBinding
{
    LabelledKnob* knob;
    const char* parameterId;
    std::function<juce::String (float)> formatter;
};

/** The stutter rate knob runs over the choice indices 0..4 of "1/4" ... "1/64". */
juce::String formatStutterRate (float value)
{
    const int n = juce::jlimit (0, 4, juce::roundToInt ((double) value));
    return "1/" + juce::String (4 << n);
}
} // namespace

void BrimvatAudioProcessorEditor::addPanels()
{
    // TUNE first: it lies below every other panel.
    for (auto* panel : { &tune.panel, &input.panel, &figure.panel, &shiftRing.panel, &echo.panel, &reverb.panel,
                         &filter.panel, &resonator.panel, &voices.panel, &envelope.panel, &position.panel, &loop.panel,
                         &limiter.panel, &bounce.panel, &asr.panel, &stutter.panel, &output.panel })
        addAndMakeVisible (*panel);
}

void BrimvatAudioProcessorEditor::bindKnobs()
{
    // Table order is also the stacking order of the knobs.
    // clang-format off
    const KnobBinding table[] = {
        { &input.gain,           "inputGain",        formatPercent },
        { &input.interval,       "clickInterval",    formatTime },
        { &input.length,         "clickLength",      formatTime },
        { &figure.fmPitch,       "fmPitch",          formatHz },
        { &figure.fmRatio,       "fmRatio",          formatRatio },
        { &figure.fmIndex,       "fmIndex",          formatRatio },
        { &figure.fmSweep,       "fmSweep",          formatSemitoneAmount },
        { &figure.fmFeedback,    "fmFeedback",       formatPercent },
        { &figure.fmDecay,       "fmDecay",          formatTime },
        { &figure.mathPitch,     "mathPitch",        formatHz },
        { &figure.mathDrift,     "mathDrift",        formatHz },
        { &figure.mathRatio,     "mathRatio",        formatRatio },
        { &figure.harmPhase,     "harmPhase",        formatPiMultiple },
        { &figure.harmDecay,     "harmDecay",        formatTime },
        { &figure.attrA,         "attrA",            formatSigned },
        { &figure.flowMorph,     "flowMorph",        formatPercent },
        { &tune.amount,          "tuneAmount",       formatPercent },
        { &tune.speed,           "tuneSpeed",        formatTime },
        { &tune.thresh,          "tuneThreshold",    formatPercent },
        { &figure.attrB,         "attrB",            formatSigned },
        { &figure.attrC,         "attrC",            formatSigned },
        { &figure.attrD,         "attrD",            formatSigned },
        { &figure.attrSmooth,    "attrSmooth",       formatPercent },
        { &figure.superM,        "superM",           formatInteger },
        { &figure.superN1,       "superN1",          formatRatio },
        { &figure.superN2,       "superN2",          formatRatio },
        { &figure.superN3,       "superN3",          formatRatio },
        { &figure.spiroGear,     "spiroGear",        formatSigned },
        { &figure.spiroArm,      "spiroArm",         formatPercent },
        { &figure.moireZoom,     "moireZoom",        formatRatio },
        { &figure.moireOffset,   "moireOffset",      formatRatio },
        { &shiftRing.shift,      "shiftHz",          formatSignedHz },
        { &shiftRing.ringFreq,   "ringFreq",         formatHz },
        { &shiftRing.ringMix,    "ringMix",          formatPercent },
        { &echo.time,            "echoTime",         formatMs },
        { &echo.feedback,        "echoFeedback",     formatPercent },
        { &echo.diffuse,         "echoReverbDecay",  formatPercent },
        { &echo.modRate,         "echoModRate",      formatHz },
        { &echo.modDepth,        "echoModDepth",     formatPercent },
        { &echo.drive,           "echoDrive",        formatPercent },
        { &reverb.decay,         "reverbDecay",      formatTime },
        { &reverb.damping,       "reverbDamping",    formatPercent },
        { &reverb.wet,           "reverbWet",        formatPercent },
        { &reverb.feedback,      "feedbackGain",     formatPercent },
        { &filter.freq,          "eqCenterFreq",     formatHz },
        { &filter.res,           "eqResonance",      formatRatio },
        { &filter.rate,          "lfoRate",          formatHz },
        { &filter.depth,         "lfoDepth",         formatPercent },
        { &filter.qMod,          "lfoQDepth",        formatPercent },
        { &resonator.root,       "modalRoot",        formatHz },
        { &resonator.combDecay,  "modalResonance",   formatRatio },
        { &resonator.combBright, "combBrightness",   formatPercent },
        { &resonator.mix,        "modalMix",         formatPercent },
        { &resonator.modalDecay, "modalDecay",       formatTime },
        { &resonator.modalBright,"modalBright",      formatPercent },
        { &resonator.modes,      "modalModes",       formatInteger },
        { &voices.reverse,       "reverseProb",      formatPercent },
        { &voices.voices,        "maxVoices",        formatInteger },
        { &voices.stack,         "stack",            formatInteger },
        { &envelope.attackMin,   "adsrAttackMin",    formatTime },
        { &envelope.attackMax,   "adsrAttackMax",    formatTime },
        { &envelope.decayMin,    "adsrDecayMin",     formatTime },
        { &envelope.decayMax,    "adsrDecayMax",     formatTime },
        { &envelope.sustain,     "adsrSustain",      formatPercent },
        { &envelope.releaseMin,  "adsrReleaseMin",   formatTime },
        { &envelope.releaseMax,  "adsrReleaseMax",   formatTime },
        { &envelope.velTime,     "velTime",          formatPercent },
        { &position.reach,       "readReach",        formatTime },
        { &position.spread,      "readSpread",       formatPercent },
        { &loop.size,            "loopSize",         formatLoopSize },
        { &loop.jitter,          "loopJitter",       formatPercent },
        { &loop.scrub,           "loopScrub",        formatPercent },
        { &limiter.thresh,       "limiterThreshold", formatDb },
        { &limiter.release,      "limiterRelease",   formatMs },
        { &bounce.time,          "bounceTime",       formatMs },
        { &bounce.accel,         "bounceAccel",      formatMultiplier },
        { &bounce.decay,         "bounceDecay",      formatPercent },
        { &bounce.mix,           "bounceMix",        formatPercent },
        { &stutter.rate,         "stutterRate",      formatStutterRate },
        { &stutter.chance,       "stutterChance",    formatPercent },
        { &stutter.repeats,      "stutterRepeats",   formatInteger },
        { &stutter.pitch,        "stutterPitch",     formatSemitoneAmount },
        { &stutter.shrink,       "stutterShrink",    formatPercent },
        { &asr.comp,             "asrComp",          formatPercent },
        { &asr.drive,            "asrDrive",         formatPercent },
        { &asr.bits,             "asrBits",          formatBits },
        { &output.voices,        "voiceGain",        formatGainDb },
        { &output.direct,        "directLevel",      formatGainDb },
        { &input.spread,         "fmSpread",         formatSemitoneAmount },
        { &input.release,        "keyRelease",       formatTime },
        { &output.volume,        "masterVolume",     formatGainDb },
    };
    // clang-format on
    static_assert (std::size (table) == 91);

    for (const auto& binding : table)
    {
        binding.knob->attach (audioProcessor.apvts, juce::String (binding.parameterId), binding.formatter);
        addAndMakeVisible (*binding.knob);
    }

    voices.pitchRange.attach (audioProcessor.apvts, "pitchRandMin", "pitchRandMax");
    addAndMakeVisible (voices.pitchRange);

    // These values sit around a centre: their arc starts at the middle of the sweep.
    for (auto* knob : { &shiftRing.shift, &stutter.pitch, &figure.attrA, &figure.attrB, &figure.attrC, &figure.attrD,
                        &figure.spiroGear })
        knob->slider.getProperties().set ("bipolar", true);

    addChildComponent (input.xyScope); // shown for the figure sources
    addAndMakeVisible (resonator.display);
}
