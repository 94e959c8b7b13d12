#include "BrimvatAudioProcessorEditor.h"

#include "editor/ValueFormatters.h"
#include "processor/ParameterIds.h"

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
    for (const auto id : PanelTable::stackingOrder)
    {
        // Each panel lies on the backdrop's flat background, below the header and the capture
        // row, eight design pixels from its neighbours, beneath every control: it may keep its
        // drawing as one image.
        panelOf (id).setDrawnOnBackground (true);
        addAndMakeVisible (panelOf (id));
    }
}

void BrimvatAudioProcessorEditor::bindKnobs()
{
    // Table order is also the stacking order of the knobs.
    // clang-format off
    const KnobBinding table[] = {
        { &input.gain,           ParamId::inputGain,        formatPercent },
        { &input.interval,       ParamId::clickInterval,    formatTime },
        { &input.length,         ParamId::clickLength,      formatTime },
        { &figure.fmPitch,       ParamId::fmPitch,          formatHz },
        { &figure.fmRatio,       ParamId::fmRatio,          formatRatio },
        { &figure.fmIndex,       ParamId::fmIndex,          formatRatio },
        { &figure.fmSweep,       ParamId::fmSweep,          formatSemitoneAmount },
        { &figure.fmFeedback,    ParamId::fmFeedback,       formatPercent },
        { &figure.fmDecay,       ParamId::fmDecay,          formatTime },
        { &figure.mathPitch,     ParamId::mathPitch,        formatHz },
        { &figure.mathDrift,     ParamId::mathDrift,        formatHz },
        { &figure.mathRatio,     ParamId::mathRatio,        formatRatio },
        { &figure.harmPhase,     ParamId::harmPhase,        formatPiMultiple },
        { &figure.harmDecay,     ParamId::harmDecay,        formatTime },
        { &figure.attrA,         ParamId::attrA,            formatSigned },
        { &figure.flowMorph,     ParamId::flowMorph,        formatPercent },
        { &tune.amount,          ParamId::tuneAmount,       formatPercent },
        { &tune.speed,           ParamId::tuneSpeed,        formatTime },
        { &tune.thresh,          ParamId::tuneThreshold,    formatPercent },
        { &figure.attrB,         ParamId::attrB,            formatSigned },
        { &figure.attrC,         ParamId::attrC,            formatSigned },
        { &figure.attrD,         ParamId::attrD,            formatSigned },
        { &figure.attrSmooth,    ParamId::attrSmooth,       formatPercent },
        { &figure.superM,        ParamId::superM,           formatInteger },
        { &figure.superN1,       ParamId::superN1,          formatRatio },
        { &figure.superN2,       ParamId::superN2,          formatRatio },
        { &figure.superN3,       ParamId::superN3,          formatRatio },
        { &figure.spiroGear,     ParamId::spiroGear,        formatSigned },
        { &figure.spiroArm,      ParamId::spiroArm,         formatPercent },
        { &figure.moireZoom,     ParamId::moireZoom,        formatRatio },
        { &figure.moireOffset,   ParamId::moireOffset,      formatRatio },
        { &shiftRing.shift,      ParamId::shiftHz,          formatSignedHz },
        { &shiftRing.ringFreq,   ParamId::ringFreq,         formatHz },
        { &shiftRing.ringMix,    ParamId::ringMix,          formatPercent },
        { &echo.time,            ParamId::echoTime,         formatMs },
        { &echo.feedback,        ParamId::echoFeedback,     formatPercent },
        { &echo.diffuse,         ParamId::echoReverbDecay,  formatPercent },
        { &echo.modRate,         ParamId::echoModRate,      formatHz },
        { &echo.modDepth,        ParamId::echoModDepth,     formatPercent },
        { &echo.drive,           ParamId::echoDrive,        formatPercent },
        { &reverb.decay,         ParamId::reverbDecay,      formatTime },
        { &reverb.damping,       ParamId::reverbDamping,    formatPercent },
        { &reverb.wet,           ParamId::reverbWet,        formatPercent },
        { &reverb.feedback,      ParamId::feedbackGain,     formatPercent },
        { &filter.freq,          ParamId::eqCenterFreq,     formatHz },
        { &filter.res,           ParamId::eqResonance,      formatRatio },
        { &filter.rate,          ParamId::lfoRate,          formatHz },
        { &filter.depth,         ParamId::lfoDepth,         formatPercent },
        { &filter.qMod,          ParamId::lfoQDepth,        formatPercent },
        { &resonator.root,       ParamId::modalRoot,        formatHz },
        { &resonator.combDecay,  ParamId::modalResonance,   formatRatio },
        { &resonator.combBright, ParamId::combBrightness,   formatPercent },
        { &resonator.mix,        ParamId::modalMix,         formatPercent },
        { &resonator.modalDecay, ParamId::modalDecay,       formatTime },
        { &resonator.modalBright,ParamId::modalBright,      formatPercent },
        { &resonator.modes,      ParamId::modalModes,       formatInteger },
        { &voices.reverse,       ParamId::reverseProb,      formatPercent },
        { &voices.voices,        ParamId::maxVoices,        formatInteger },
        { &voices.stack,         ParamId::stack,            formatInteger },
        { &envelope.attackMin,   ParamId::adsrAttackMin,    formatTime },
        { &envelope.attackMax,   ParamId::adsrAttackMax,    formatTime },
        { &envelope.decayMin,    ParamId::adsrDecayMin,     formatTime },
        { &envelope.decayMax,    ParamId::adsrDecayMax,     formatTime },
        { &envelope.sustain,     ParamId::adsrSustain,      formatPercent },
        { &envelope.releaseMin,  ParamId::adsrReleaseMin,   formatTime },
        { &envelope.releaseMax,  ParamId::adsrReleaseMax,   formatTime },
        { &envelope.velTime,     ParamId::velTime,          formatPercent },
        { &position.reach,       ParamId::readReach,        formatTime },
        { &position.spread,      ParamId::readSpread,       formatPercent },
        { &loop.size,            ParamId::loopSize,         formatLoopSize },
        { &loop.jitter,          ParamId::loopJitter,       formatPercent },
        { &loop.scrub,           ParamId::loopScrub,        formatPercent },
        { &limiter.thresh,       ParamId::limiterThreshold, formatDb },
        { &limiter.release,      ParamId::limiterRelease,   formatMs },
        { &bounce.time,          ParamId::bounceTime,       formatMs },
        { &bounce.accel,         ParamId::bounceAccel,      formatMultiplier },
        { &bounce.decay,         ParamId::bounceDecay,      formatPercent },
        { &bounce.mix,           ParamId::bounceMix,        formatPercent },
        { &stutter.rate,         ParamId::stutterRate,      formatStutterRate },
        { &stutter.chance,       ParamId::stutterChance,    formatPercent },
        { &stutter.repeats,      ParamId::stutterRepeats,   formatInteger },
        { &stutter.pitch,        ParamId::stutterPitch,     formatSemitoneAmount },
        { &stutter.shrink,       ParamId::stutterShrink,    formatPercent },
        { &asr.comp,             ParamId::asrComp,          formatPercent },
        { &asr.drive,            ParamId::asrDrive,         formatPercent },
        { &asr.bits,             ParamId::asrBits,          formatBits },
        { &output.voices,        ParamId::voiceGain,        formatGainDb },
        { &output.direct,        ParamId::directLevel,      formatGainDb },
        { &input.spread,         ParamId::fmSpread,         formatSemitoneAmount },
        { &input.release,        ParamId::keyRelease,       formatTime },
        { &output.volume,        ParamId::masterVolume,     formatGainDb },
    };
    // clang-format on
    static_assert (std::size (table) == 91);

    for (const auto& binding : table)
    {
        binding.knob->attach (bindings, juce::String (binding.parameterId), binding.formatter);
        // Each knob sits inside its panel, clear of the panel's edges, header and the other
        // controls (the layout tests hold it to that): it may keep its drawing as one image.
        binding.knob->setDrawnOnPanel (true);
        addAndMakeVisible (*binding.knob);
    }

    voices.pitchRange.attach (bindings, ParamId::pitchRandMin, ParamId::pitchRandMax);
    addAndMakeVisible (voices.pitchRange);

    // These values sit around a centre: their arc starts at the middle of the sweep.
    for (auto* knob : { &shiftRing.shift, &stutter.pitch, &figure.attrA, &figure.attrB, &figure.attrC, &figure.attrD,
                        &figure.spiroGear })
        knob->slider.getProperties().set ("bipolar", true);

    addChildComponent (input.xyScope); // shown for the figure sources
    addAndMakeVisible (resonator.display);
}
