#pragma once

// The 133 parameter IDs in host order: the one list that the layout, the cached
// pointers and the tests are checked against. X(id) for every parameter that the
// engine reads through a pointer of its own; S(id) for the nine block switches,
// whose pointers live in the bypass records instead.
// clang-format off
#define BRIMVAT_FOR_EACH_PARAMETER(X, S) \
    X(inputMode) X(clickInterval) X(clickLength) X(inputGain) X(fmPitch) X(fmRatio) X(fmIndex) \
    X(fmSweep) X(fmFeedback) X(fmDecay) X(mathPitch) X(mathDrift) X(mathRatio) X(harmPhase) \
    X(harmDecay) X(attrA) X(attrB) X(attrC) X(attrD) X(attrSmooth) X(superM) X(superN1) X(superN2) \
    X(superN3) X(spiroGear) X(spiroArm) X(flowType) X(flowMorph) X(moireZoom) X(moireOffset) \
    X(shiftHz) X(ringFreq) X(ringMix) X(echoTime) X(echoFeedback) X(echoReverbDecay) X(echoDrive) \
    X(echoModRate) X(echoModDepth) X(eqCenterFreq) X(eqResonance) X(lfoRate) X(lfoDepth) X(lfoQDepth) \
    X(lfoShape) X(modalRoot) X(modalResonance) X(combBrightness) X(resonatorType) X(modalSpacing) \
    X(modalModes) X(modalDecay) X(modalBright) X(modalMix) X(reverbDecay) X(reverbDamping) X(reverbWet) \
    X(feedbackGain) X(limiterThreshold) X(limiterRelease) X(pitchRandMin) X(pitchRandMax) X(reverseProb) \
    X(adsrAttackMin) X(adsrAttackMax) X(adsrDecayMin) X(adsrDecayMax) X(adsrSustain) X(adsrReleaseMin) \
    X(adsrReleaseMax) X(tuneAmount) X(tuneSpeed) X(tuneThreshold) X(velTime) X(maxVoices) X(scale) \
    X(macroChaos) X(macroSpace) X(macroGrit) X(macroBody) X(customScale) X(stack) X(pitchMode) \
    X(keyGate) X(keyRelease) X(directLevel) X(fmSpread) X(arpOn) X(arpMode) X(arpRate) X(arpSync) \
    X(arpTempo) X(arpOctaves) X(arpLenVel) X(arpLenRatchet) X(arpLenChance) X(arpGate) X(arpSwing) \
    X(arpLength) X(arpLatch) X(arpVelocity) X(pitchRoot) X(readReach) X(readSpread) X(loopSize) \
    X(loopJitter) X(loopScrub) X(voiceGain) X(bounceTime) X(bounceAccel) X(bounceDecay) X(bounceMix) \
    X(asrComp) X(asrDrive) X(asrBits) X(asrRate) S(ringOn) S(echoOn) S(reverbOn) S(filterOn) \
    S(resonatorOn) S(limiterOn) S(bounceOn) S(asrOn) S(stutterOn) X(stutterRate) X(stutterChance) \
    X(stutterRepeats) X(stutterPitch) X(stutterShrink) X(monitorPoint) X(monitorSolo) X(masterVolume)
// clang-format on

#include <array>

namespace ParameterIds
{
#define BRIMVAT_PARAMETER_ID_STRING(id) #id,
inline constexpr std::array<const char*, 133> all { BRIMVAT_FOR_EACH_PARAMETER (BRIMVAT_PARAMETER_ID_STRING,
                                                                                BRIMVAT_PARAMETER_ID_STRING) };
#undef BRIMVAT_PARAMETER_ID_STRING

/** Block switches in the order of the bypass records. */
inline constexpr std::array<const char*, 9> blockSwitches { "ringOn",   "echoOn",      "reverbOn",
                                                            "filterOn", "resonatorOn", "limiterOn",
                                                            "bounceOn", "asrOn",       "stutterOn" };
} // namespace ParameterIds

/** One constant per parameter ID, made from the same list: ParamId::echoTime is "echoTime".
    Code names a parameter through these, so that a misspelt name does not compile. */
namespace ParamId
{
#define BRIMVAT_PARAMETER_ID_CONSTANT(id) inline constexpr const char* id = #id;
BRIMVAT_FOR_EACH_PARAMETER (BRIMVAT_PARAMETER_ID_CONSTANT, BRIMVAT_PARAMETER_ID_CONSTANT)
#undef BRIMVAT_PARAMETER_ID_CONSTANT
} // namespace ParamId
