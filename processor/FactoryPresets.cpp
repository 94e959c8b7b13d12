// The table of factory programs. Values are plain values; a choice's label or a note
// follows in a comment. Parameters a program does not name stay at their defaults.
#include "FactoryPresets.h"
#include "ParameterIds.h"

namespace
{
// Builds every factory program in one braced list, returned by value, so each call makes a fresh
// vector. It sits in an anonymous namespace, so nothing outside this file can call it; here only
// getFactoryPresets does. Each entry gives a name, a list of parameter and value pairs, then three
// strings. The "// n" markers match each entry's position in the vector: "Init" is entry 0, and
// its empty list leaves every parameter at its default. The first string lists the indices 0 to 4
// as a permutation; most entries use "0,1,2,3,4", and the "reordered" ones swap it, for example
// "3,4,2,1,0". The second string is "0,1" or "1,0". Only "Glitch Rolls" fills the third: sixteen
// step records split by semicolons, each with the four comma-separated fields named in its
// comment.
std::vector<FactoryPreset> makeFactoryPresets()
{
    // clang-format off
    return {
        // 0
        { "Init",
          {},
          "0,1,2,3,4", "0,1", "" },
        // 1
        { "Pings",
          {
              { ParamId::inputMode, 3.0f }, // FM
              { ParamId::clickInterval, 0.11f },
              { ParamId::inputGain, 0.6f },
              { ParamId::fmPitch, 1400.0f },
              { ParamId::fmRatio, 3.41f },
              { ParamId::fmIndex, 4.5f },
              { ParamId::fmSweep, 30.0f },
              { ParamId::fmFeedback, 0.25f },
              { ParamId::fmDecay, 0.07f },
              { ParamId::echoTime, 0.8f },
              { ParamId::echoFeedback, 0.4f },
              { ParamId::echoReverbDecay, 0.3f },
              { ParamId::reverbDecay, 2.5f },
              { ParamId::reverbWet, 0.3f },
              { ParamId::feedbackGain, 0.9f },
              { ParamId::eqCenterFreq, 2500.0f },
              { ParamId::eqResonance, 0.7f },
              { ParamId::lfoDepth, 0.1f },
              { ParamId::modalMix, 0.2f },
              { ParamId::resonatorType, 1.0f }, // Modal
              { ParamId::modalSpacing, 2.0f }, // Random
              { ParamId::modalModes, 10.0f },
              { ParamId::modalDecay, 0.25f },
              { ParamId::modalBright, 0.7f },
              { ParamId::modalRoot, 420.0f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::scale, 4.0f }, // Octaves
              { ParamId::reverseProb, 0.15f },
              { ParamId::adsrAttackMin, 0.001f },
              { ParamId::adsrAttackMax, 0.003f },
              { ParamId::adsrDecayMin, 0.05f },
              { ParamId::adsrDecayMax, 0.25f },
              { ParamId::adsrSustain, 0.0f },
              { ParamId::adsrReleaseMin, 0.02f },
              { ParamId::adsrReleaseMax, 0.1f },
              { ParamId::velTime, 0.6f },
              { ParamId::maxVoices, 6.0f },
              { ParamId::bounceMix, 0.12f },
              { ParamId::bounceTime, 180.0f },
              { ParamId::bounceAccel, 0.82f },
              { ParamId::asrComp, 0.55f },
              { ParamId::asrRate, 1.0f }, // 29.76k
          },
          "0,1,2,3,4", "0,1", "" },
        // 2
        { "Radiator",
          {
              { ParamId::inputMode, 1.0f }, // CLICK
              { ParamId::clickInterval, 0.07f },
              { ParamId::clickLength, 0.015f },
              { ParamId::inputGain, 0.7f },
              { ParamId::shiftHz, 170.0f },
              { ParamId::ringFreq, 620.0f },
              { ParamId::ringMix, 0.65f },
              { ParamId::echoTime, 3.0f },
              { ParamId::echoFeedback, 0.5f },
              { ParamId::reverbWet, 0.2f },
              { ParamId::reverbDecay, 1.5f },
              { ParamId::modalMix, 0.25f },
              { ParamId::modalRoot, 180.0f },
              { ParamId::pitchRandMin, 0.75f },
              { ParamId::pitchRandMax, 1.33f },
              { ParamId::scale, 3.0f }, // Dark
              { ParamId::adsrDecayMin, 0.03f },
              { ParamId::adsrDecayMax, 0.2f },
              { ParamId::adsrSustain, 0.0f },
              { ParamId::velTime, 0.5f },
              { ParamId::maxVoices, 4.0f },
              { ParamId::asrComp, 0.8f },
              { ParamId::asrDrive, 0.2f },
              { ParamId::asrRate, 1.0f }, // 29.76k
          },
          "0,1,2,3,4", "0,1", "" },
        // 3
        { "Bouncing Ball",
          {
              { ParamId::inputMode, 3.0f }, // FM
              { ParamId::clickInterval, 0.6f },
              { ParamId::fmPitch, 220.0f },
              { ParamId::fmRatio, 1.5f },
              { ParamId::fmIndex, 2.0f },
              { ParamId::fmSweep, 12.0f },
              { ParamId::fmDecay, 0.3f },
              { ParamId::reverbWet, 0.45f },
              { ParamId::reverbDecay, 5.0f },
              { ParamId::adsrDecayMin, 0.1f },
              { ParamId::adsrDecayMax, 0.4f },
              { ParamId::adsrSustain, 0.0f },
              { ParamId::maxVoices, 8.0f },
              { ParamId::bounceMix, 0.7f },
              { ParamId::bounceTime, 450.0f },
              { ParamId::bounceAccel, 0.78f },
              { ParamId::bounceDecay, 0.9f },
              { ParamId::asrComp, 0.3f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 4
        { "Bells",
          {
              { ParamId::inputMode, 3.0f }, // FM
              { ParamId::clickInterval, 0.9f },
              { ParamId::fmPitch, 880.0f },
              { ParamId::fmRatio, 3.5f },
              { ParamId::fmIndex, 1.4f },
              { ParamId::fmSweep, 0.0f },
              { ParamId::fmFeedback, 0.0f },
              { ParamId::fmDecay, 1.6f },
              { ParamId::reverbWet, 0.7f },
              { ParamId::reverbDecay, 9.0f },
              { ParamId::reverbDamping, 0.5f },
              { ParamId::modalMix, 0.45f },
              { ParamId::modalRoot, 220.0f },
              { ParamId::resonatorType, 1.0f }, // Modal
              { ParamId::modalSpacing, 1.0f }, // Inharmonic
              { ParamId::modalModes, 12.0f },
              { ParamId::modalDecay, 2.5f },
              { ParamId::modalBright, 0.75f },
              { ParamId::eqCenterFreq, 3000.0f },
              { ParamId::eqResonance, 0.5f },
              { ParamId::lfoDepth, 0.05f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::scale, 2.0f }, // Harm Minor
              { ParamId::adsrAttackMin, 0.005f },
              { ParamId::adsrAttackMax, 0.02f },
              { ParamId::adsrDecayMin, 0.5f },
              { ParamId::adsrDecayMax, 1.5f },
              { ParamId::adsrSustain, 0.3f },
              { ParamId::adsrReleaseMin, 0.8f },
              { ParamId::adsrReleaseMax, 2.0f },
              { ParamId::maxVoices, 6.0f },
              { ParamId::asrComp, 0.2f },
              { ParamId::asrRate, 1.0f }, // 29.76k
          },
          "0,1,2,3,4", "0,1", "" },
        // 5
        { "Crunch",
          {
              { ParamId::inputMode, 0.0f }, // NOISE
              { ParamId::inputGain, 0.4f },
              { ParamId::eqCenterFreq, 600.0f },
              { ParamId::eqResonance, 4.0f },
              { ParamId::lfoDepth, 0.4f },
              { ParamId::lfoRate, 0.15f },
              { ParamId::reverbWet, 0.3f },
              { ParamId::reverbDecay, 4.0f },
              { ParamId::feedbackGain, 0.95f },
              { ParamId::modalMix, 0.4f },
              { ParamId::modalRoot, 90.0f },
              { ParamId::modalResonance, 0.9f },
              { ParamId::combBrightness, 0.6f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 1.0f },
              { ParamId::scale, 4.0f }, // Octaves
              { ParamId::loopSize, 60.0f },
              { ParamId::loopJitter, 0.5f },
              { ParamId::loopScrub, 0.3f },
              { ParamId::velTime, 0.7f },
              { ParamId::maxVoices, 3.0f },
              { ParamId::asrBits, 10.0f },
              { ParamId::asrRate, 3.0f }, // 14.88k
              { ParamId::asrComp, 0.7f },
              { ParamId::asrDrive, 0.4f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 6
        { "In Key (Pitch Lock)",
          {
              { ParamId::pitchMode, 2.0f }, // Lock
              { ParamId::pitchRoot, 24.0f }, // note 48
              { ParamId::scale, 2.0f }, // Harm Minor
              { ParamId::inputMode, 0.0f }, // NOISE
              { ParamId::inputGain, 0.4f },
              { ParamId::resonatorType, 1.0f }, // Modal
              { ParamId::modalSpacing, 0.0f }, // Harmonic
              { ParamId::modalModes, 10.0f },
              { ParamId::modalDecay, 1.5f },
              { ParamId::modalBright, 0.75f },
              { ParamId::modalMix, 0.65f },
              { ParamId::echoTime, 4.0f },
              { ParamId::echoFeedback, 0.6f },
              { ParamId::reverbWet, 0.4f },
              { ParamId::reverbDecay, 4.0f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::adsrAttackMin, 0.005f },
              { ParamId::adsrAttackMax, 0.02f },
              { ParamId::adsrDecayMin, 0.3f },
              { ParamId::adsrDecayMax, 1.2f },
              { ParamId::adsrSustain, 0.2f },
              { ParamId::adsrReleaseMin, 0.3f },
              { ParamId::adsrReleaseMax, 0.8f },
              { ParamId::readReach, 3.0f },
              { ParamId::readSpread, 0.3f },
              { ParamId::velTime, 0.4f },
              { ParamId::maxVoices, 6.0f },
              { ParamId::asrComp, 0.3f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 7
        { "Tuned Space (reordered)",
          {
              { ParamId::pitchMode, 2.0f }, // Lock
              { ParamId::pitchRoot, 24.0f }, // note 48
              { ParamId::scale, 3.0f }, // Dark
              { ParamId::inputMode, 0.0f }, // NOISE
              { ParamId::inputGain, 0.35f },
              { ParamId::eqCenterFreq, 1200.0f },
              { ParamId::eqResonance, 1.0f },
              { ParamId::lfoDepth, 0.2f },
              { ParamId::resonatorType, 1.0f }, // Modal
              { ParamId::modalSpacing, 0.0f }, // Harmonic
              { ParamId::modalModes, 12.0f },
              { ParamId::modalDecay, 2.0f },
              { ParamId::modalMix, 0.7f },
              { ParamId::reverbWet, 0.6f },
              { ParamId::reverbDecay, 7.0f },
              { ParamId::echoTime, 5.0f },
              { ParamId::echoFeedback, 0.5f },
              { ParamId::ringFreq, 392.0f },
              { ParamId::ringMix, 0.35f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::adsrAttackMin, 0.01f },
              { ParamId::adsrAttackMax, 0.05f },
              { ParamId::adsrDecayMin, 0.4f },
              { ParamId::adsrDecayMax, 1.5f },
              { ParamId::adsrSustain, 0.25f },
              { ParamId::adsrReleaseMin, 0.4f },
              { ParamId::adsrReleaseMax, 1.2f },
              { ParamId::readReach, 4.0f },
              { ParamId::readSpread, 0.4f },
              { ParamId::maxVoices, 6.0f },
              { ParamId::bounceMix, 0.25f },
              { ParamId::bounceTime, 300.0f },
              { ParamId::asrRate, 1.0f }, // 29.76k
              { ParamId::asrComp, 0.4f },
          },
          "3,4,2,1,0", "1,0", "" },
        // 8
        { "Metal Tail (reordered)",
          {
              { ParamId::inputMode, 3.0f }, // FM
              { ParamId::clickInterval, 0.35f },
              { ParamId::fmPitch, 900.0f },
              { ParamId::fmRatio, 2.4f },
              { ParamId::fmIndex, 3.0f },
              { ParamId::fmSweep, 18.0f },
              { ParamId::fmDecay, 0.15f },
              { ParamId::echoTime, 2.5f },
              { ParamId::echoFeedback, 0.6f },
              { ParamId::reverbWet, 0.5f },
              { ParamId::reverbDecay, 5.0f },
              { ParamId::modalMix, 0.3f },
              { ParamId::shiftHz, 230.0f },
              { ParamId::ringFreq, 700.0f },
              { ParamId::ringMix, 0.5f },
              { ParamId::adsrDecayMin, 0.08f },
              { ParamId::adsrDecayMax, 0.4f },
              { ParamId::adsrSustain, 0.0f },
              { ParamId::maxVoices, 6.0f },
              { ParamId::asrComp, 0.5f },
              { ParamId::asrRate, 1.0f }, // 29.76k
          },
          "1,2,3,4,0", "0,1", "" },
        // 9
        { "Lorenz Wings",
          {
              { ParamId::inputMode, 9.0f }, // FLOW
              { ParamId::flowType, 0.0f }, // Lorenz
              { ParamId::mathPitch, 180.0f },
              { ParamId::flowMorph, 0.5f },
              { ParamId::mathDrift, 0.05f },
              { ParamId::inputGain, 0.6f },
              { ParamId::eqCenterFreq, 160.0f },
              { ParamId::eqResonance, 1.0f },
              { ParamId::lfoShape, 4.0f }, // Aizawa
              { ParamId::lfoRate, 0.2f },
              { ParamId::lfoDepth, 0.35f },
              { ParamId::lfoQDepth, 0.3f },
              { ParamId::resonatorType, 1.0f }, // Modal
              { ParamId::modalSpacing, 0.0f }, // Harmonic
              { ParamId::modalMix, 0.4f },
              { ParamId::modalDecay, 1.2f },
              { ParamId::reverbWet, 0.45f },
              { ParamId::reverbDecay, 5.0f },
              { ParamId::adsrDecayMin, 0.2f },
              { ParamId::adsrDecayMax, 0.8f },
              { ParamId::adsrSustain, 0.2f },
              { ParamId::adsrReleaseMin, 0.2f },
              { ParamId::adsrReleaseMax, 0.6f },
              { ParamId::maxVoices, 6.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 10
        { "Thomas Garden",
          {
              { ParamId::inputMode, 9.0f }, // FLOW
              { ParamId::flowType, 3.0f }, // Thomas
              { ParamId::mathPitch, 40.0f },
              { ParamId::flowMorph, 0.3f },
              { ParamId::mathDrift, 0.1f },
              { ParamId::inputGain, 0.6f },
              { ParamId::eqCenterFreq, 300.0f },
              { ParamId::eqResonance, 0.7f },
              { ParamId::lfoShape, 9.0f }, // Sprott
              { ParamId::lfoRate, 0.1f },
              { ParamId::lfoDepth, 0.5f },
              { ParamId::reverbWet, 0.6f },
              { ParamId::reverbDecay, 8.0f },
              { ParamId::loopSize, 40.0f },
              { ParamId::loopJitter, 0.5f },
              { ParamId::loopScrub, 0.3f },
              { ParamId::scale, 3.0f }, // Dark
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::adsrDecayMin, 0.3f },
              { ParamId::adsrDecayMax, 1.2f },
              { ParamId::adsrSustain, 0.3f },
              { ParamId::maxVoices, 5.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 11
        { "Drone Mangler",
          {
              { ParamId::inputMode, 0.0f }, // NOISE
              { ParamId::inputGain, 0.5f },
              { ParamId::echoTime, 12.0f },
              { ParamId::echoFeedback, 1.1f },
              { ParamId::echoModRate, 3.0f },
              { ParamId::echoModDepth, 0.5f },
              { ParamId::reverbWet, 0.6f },
              { ParamId::feedbackGain, 1.0f },
              { ParamId::modalMix, 0.5f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::scale, 3.0f }, // Dark
              { ParamId::adsrDecayMin, 0.1f },
              { ParamId::adsrDecayMax, 0.8f },
              { ParamId::adsrSustain, 0.0f },
              { ParamId::loopSize, 25.0f },
              { ParamId::loopJitter, 0.7f },
              { ParamId::loopScrub, 0.4f },
              { ParamId::velTime, 0.8f },
              { ParamId::maxVoices, 3.0f },
              { ParamId::asrDrive, 0.35f },
              { ParamId::asrComp, 0.4f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 12
        { "Harmonograph (2:3)",
          {
              { ParamId::inputMode, 4.0f }, // HARMONOGRAPH
              { ParamId::inputGain, 0.6f },
              { ParamId::pitchMode, 2.0f }, // Lock
              { ParamId::pitchRoot, 24.0f }, // note 48
              { ParamId::scale, 2.0f }, // Harm Minor
              { ParamId::mathPitch, 130.8f },
              { ParamId::mathRatio, 1.5f },
              { ParamId::harmPhase, 0.25f },
              { ParamId::harmDecay, 2.5f },
              { ParamId::mathDrift, 0.07f },
              { ParamId::echoTime, 7.6f },
              { ParamId::echoFeedback, 0.45f },
              { ParamId::reverbWet, 0.5f },
              { ParamId::reverbDecay, 7.0f },
              { ParamId::modalMix, 0.2f },
              { ParamId::resonatorType, 1.0f }, // Modal
              { ParamId::modalSpacing, 0.0f }, // Harmonic
              { ParamId::modalDecay, 1.5f },
              { ParamId::eqCenterFreq, 400.0f },
              { ParamId::eqResonance, 0.4f },
              { ParamId::lfoDepth, 0.2f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::adsrAttackMin, 0.01f },
              { ParamId::adsrAttackMax, 0.04f },
              { ParamId::adsrDecayMin, 0.5f },
              { ParamId::adsrDecayMax, 1.5f },
              { ParamId::adsrSustain, 0.3f },
              { ParamId::adsrReleaseMin, 0.5f },
              { ParamId::adsrReleaseMax, 1.5f },
              { ParamId::readReach, 4.0f },
              { ParamId::readSpread, 0.3f },
              { ParamId::maxVoices, 6.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 13
        { "Clifford Smoke",
          {
              { ParamId::inputMode, 5.0f }, // ATTRACTOR
              { ParamId::inputGain, 0.6f },
              { ParamId::mathPitch, 260.0f },
              { ParamId::attrSmooth, 0.7f },
              { ParamId::echoTime, 9.0f },
              { ParamId::echoFeedback, 0.7f },
              { ParamId::echoModRate, 1.5f },
              { ParamId::echoModDepth, 0.25f },
              { ParamId::reverbWet, 0.55f },
              { ParamId::reverbDecay, 5.0f },
              { ParamId::eqCenterFreq, 900.0f },
              { ParamId::eqResonance, 3.0f },
              { ParamId::lfoShape, 1.0f }, // Clifford
              { ParamId::lfoRate, 0.8f },
              { ParamId::lfoDepth, 0.6f },
              { ParamId::lfoQDepth, 0.4f },
              { ParamId::modalMix, 0.3f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::scale, 3.0f }, // Dark
              { ParamId::reverseProb, 0.3f },
              { ParamId::adsrDecayMin, 0.08f },
              { ParamId::adsrDecayMax, 0.6f },
              { ParamId::adsrSustain, 0.0f },
              { ParamId::loopSize, 40.0f },
              { ParamId::loopJitter, 0.5f },
              { ParamId::loopScrub, 0.2f },
              { ParamId::velTime, 0.6f },
              { ParamId::maxVoices, 4.0f },
              { ParamId::asrComp, 0.4f },
              { ParamId::asrRate, 1.0f }, // 29.76k
          },
          "0,1,2,3,4", "0,1", "" },
        // 14
        { "Superformula Flower",
          {
              { ParamId::inputMode, 6.0f }, // SUPERFORMULA
              { ParamId::inputGain, 0.5f },
              { ParamId::pitchMode, 2.0f }, // Lock
              { ParamId::pitchRoot, 24.0f }, // note 48
              { ParamId::scale, 2.0f }, // Harm Minor
              { ParamId::mathPitch, 261.6f },
              { ParamId::superM, 7.0f },
              { ParamId::superN1, 0.3f },
              { ParamId::superN2, 1.7f },
              { ParamId::superN3, 1.7f },
              { ParamId::mathDrift, 0.15f },
              { ParamId::echoTime, 3.8f },
              { ParamId::echoFeedback, 0.35f },
              { ParamId::reverbWet, 0.45f },
              { ParamId::reverbDecay, 6.0f },
              { ParamId::eqCenterFreq, 900.0f },
              { ParamId::eqResonance, 0.4f },
              { ParamId::lfoDepth, 0.15f },
              { ParamId::modalMix, 0.35f },
              { ParamId::resonatorType, 1.0f }, // Modal
              { ParamId::modalSpacing, 0.0f }, // Harmonic
              { ParamId::modalModes, 10.0f },
              { ParamId::modalDecay, 2.0f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::adsrAttackMin, 0.005f },
              { ParamId::adsrAttackMax, 0.02f },
              { ParamId::adsrDecayMin, 0.3f },
              { ParamId::adsrDecayMax, 1.2f },
              { ParamId::adsrSustain, 0.2f },
              { ParamId::adsrReleaseMin, 0.4f },
              { ParamId::adsrReleaseMax, 1.0f },
              { ParamId::readReach, 3.0f },
              { ParamId::readSpread, 0.3f },
              { ParamId::maxVoices, 6.0f },
              { ParamId::asrComp, 0.3f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 15
        { "Spiro Mandala",
          {
              { ParamId::inputMode, 7.0f }, // SPIROGRAPH
              { ParamId::inputGain, 0.6f },
              { ParamId::pitchMode, 2.0f }, // Lock
              { ParamId::pitchRoot, 24.0f }, // note 48
              { ParamId::scale, 4.0f }, // Octaves
              { ParamId::mathPitch, 130.8f },
              { ParamId::spiroGear, 6.0f },
              { ParamId::spiroArm, 0.3f },
              { ParamId::mathDrift, 0.05f },
              { ParamId::echoTime, 2.0f },
              { ParamId::echoFeedback, 0.5f },
              { ParamId::reverbWet, 0.4f },
              { ParamId::reverbDecay, 4.0f },
              { ParamId::modalMix, 0.25f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::reverseProb, 0.1f },
              { ParamId::adsrDecayMin, 0.1f },
              { ParamId::adsrDecayMax, 0.5f },
              { ParamId::adsrSustain, 0.0f },
              { ParamId::velTime, 0.5f },
              { ParamId::maxVoices, 6.0f },
              { ParamId::bounceMix, 0.35f },
              { ParamId::bounceTime, 320.0f },
              { ParamId::bounceAccel, 0.8f },
              { ParamId::asrComp, 0.4f },
              { ParamId::asrRate, 1.0f }, // 29.76k
          },
          "0,1,2,3,4", "0,1", "" },
        // 16
        { "Moire Waves",
          {
              { ParamId::inputMode, 8.0f }, // MOIRE
              { ParamId::inputGain, 0.5f },
              { ParamId::mathPitch, 55.0f },
              { ParamId::mathRatio, 1.5f },
              { ParamId::moireZoom, 6.0f },
              { ParamId::moireOffset, 0.35f },
              { ParamId::mathDrift, 0.12f },
              { ParamId::echoTime, 11.0f },
              { ParamId::echoFeedback, 0.6f },
              { ParamId::reverbWet, 0.6f },
              { ParamId::reverbDecay, 8.0f },
              { ParamId::reverbDamping, 0.5f },
              { ParamId::eqCenterFreq, 1200.0f },
              { ParamId::eqResonance, 1.5f },
              { ParamId::lfoShape, 1.0f }, // Clifford
              { ParamId::lfoRate, 0.25f },
              { ParamId::lfoDepth, 0.5f },
              { ParamId::lfoQDepth, 0.3f },
              { ParamId::modalMix, 0.2f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::scale, 2.0f }, // Harm Minor
              { ParamId::adsrAttackMin, 0.02f },
              { ParamId::adsrAttackMax, 0.1f },
              { ParamId::adsrDecayMin, 0.4f },
              { ParamId::adsrDecayMax, 1.5f },
              { ParamId::adsrSustain, 0.3f },
              { ParamId::adsrReleaseMin, 0.6f },
              { ParamId::adsrReleaseMax, 2.0f },
              { ParamId::readReach, 5.0f },
              { ParamId::readSpread, 0.5f },
              { ParamId::maxVoices, 5.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 17
        { "Chord Cloud",
          {
              { ParamId::pitchMode, 2.0f }, // Lock
              { ParamId::pitchRoot, 24.0f }, // note 48
              { ParamId::scale, 14.0f }, // Min9
              { ParamId::stack, 3.0f },
              { ParamId::inputMode, 0.0f }, // NOISE
              { ParamId::inputGain, 0.35f },
              { ParamId::resonatorType, 1.0f }, // Modal
              { ParamId::modalSpacing, 0.0f }, // Harmonic
              { ParamId::modalModes, 12.0f },
              { ParamId::modalDecay, 2.5f },
              { ParamId::modalBright, 0.6f },
              { ParamId::modalMix, 0.7f },
              { ParamId::echoTime, 6.0f },
              { ParamId::echoFeedback, 0.45f },
              { ParamId::reverbWet, 0.5f },
              { ParamId::reverbDecay, 6.0f },
              { ParamId::pitchRandMin, 1.0f },
              { ParamId::pitchRandMax, 2.8f },
              { ParamId::reverseProb, 0.1f },
              { ParamId::adsrAttackMin, 0.08f },
              { ParamId::adsrAttackMax, 0.4f },
              { ParamId::adsrDecayMin, 0.8f },
              { ParamId::adsrDecayMax, 2.0f },
              { ParamId::adsrSustain, 0.5f },
              { ParamId::adsrReleaseMin, 1.0f },
              { ParamId::adsrReleaseMax, 2.5f },
              { ParamId::readReach, 4.0f },
              { ParamId::readSpread, 0.4f },
              { ParamId::velTime, 0.3f },
              { ParamId::maxVoices, 9.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 18
        { "Key Synth",
          {
              { ParamId::pitchMode, 3.0f }, // Play
              { ParamId::keyRelease, 0.35f },
              { ParamId::directLevel, 0.6f },
              { ParamId::inputMode, 3.0f }, // FM
              { ParamId::inputGain, 0.5f },
              { ParamId::fmSpread, 0.0f },
              { ParamId::fmRatio, 2.0f },
              { ParamId::fmIndex, 2.5f },
              { ParamId::fmDecay, 0.5f },
              { ParamId::fmSweep, 3.0f },
              { ParamId::clickInterval, 0.3f },
              { ParamId::resonatorType, 1.0f }, // Modal
              { ParamId::modalSpacing, 0.0f }, // Harmonic
              { ParamId::modalModes, 8.0f },
              { ParamId::modalDecay, 1.0f },
              { ParamId::modalMix, 0.35f },
              { ParamId::echoTime, 9.0f },
              { ParamId::echoFeedback, 0.5f },
              { ParamId::reverbWet, 0.35f },
              { ParamId::reverbDecay, 3.5f },
              { ParamId::pitchRandMin, 1.0f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::scale, 8.0f }, // Maj Chord
              { ParamId::adsrAttackMin, 0.01f },
              { ParamId::adsrAttackMax, 0.05f },
              { ParamId::adsrDecayMin, 0.3f },
              { ParamId::adsrDecayMax, 0.9f },
              { ParamId::adsrSustain, 0.2f },
              { ParamId::adsrReleaseMin, 0.3f },
              { ParamId::adsrReleaseMax, 0.8f },
              { ParamId::readReach, 2.0f },
              { ParamId::readSpread, 0.2f },
              { ParamId::voiceGain, 0.5f },
              { ParamId::maxVoices, 4.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 19
        { "Struck Bells",
          {
              { ParamId::pitchMode, 2.0f }, // Lock
              { ParamId::pitchRoot, 24.0f }, // note 48
              { ParamId::scale, 7.0f }, // Pent Minor
              { ParamId::inputMode, 1.0f }, // CLICK
              { ParamId::inputGain, 0.8f },
              { ParamId::clickInterval, 0.45f },
              { ParamId::clickLength, 0.003f },
              { ParamId::resonatorType, 1.0f }, // Modal
              { ParamId::modalSpacing, 4.0f }, // Bell
              { ParamId::modalModes, 12.0f },
              { ParamId::modalDecay, 3.5f },
              { ParamId::modalBright, 0.85f },
              { ParamId::modalMix, 0.95f },
              { ParamId::echoTime, 30.0f },
              { ParamId::echoFeedback, 0.35f },
              { ParamId::reverbWet, 0.35f },
              { ParamId::reverbDecay, 5.0f },
              { ParamId::pitchRandMin, 1.0f },
              { ParamId::pitchRandMax, 4.0f },
              { ParamId::adsrAttackMin, 0.002f },
              { ParamId::adsrAttackMax, 0.01f },
              { ParamId::adsrDecayMin, 1.0f },
              { ParamId::adsrDecayMax, 3.0f },
              { ParamId::adsrSustain, 0.0f },
              { ParamId::adsrReleaseMin, 1.0f },
              { ParamId::adsrReleaseMax, 2.5f },
              { ParamId::readReach, 3.0f },
              { ParamId::readSpread, 0.3f },
              { ParamId::maxVoices, 8.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 20
        { "Hollow Pipes",
          {
              { ParamId::pitchMode, 3.0f }, // Play
              { ParamId::keyRelease, 0.5f },
              { ParamId::directLevel, 0.6f },
              { ParamId::inputMode, 0.0f }, // NOISE
              { ParamId::inputGain, 0.5f },
              { ParamId::resonatorType, 3.0f }, // Pipe
              { ParamId::modalDecay, 2.5f },
              { ParamId::modalBright, 0.6f },
              { ParamId::modalMix, 0.9f },
              { ParamId::echoTime, 14.0f },
              { ParamId::echoFeedback, 0.4f },
              { ParamId::reverbWet, 0.4f },
              { ParamId::reverbDecay, 4.0f },
              { ParamId::pitchRandMin, 0.5f },
              { ParamId::pitchRandMax, 1.0f },
              { ParamId::scale, 4.0f }, // Octaves
              { ParamId::adsrAttackMin, 0.05f },
              { ParamId::adsrAttackMax, 0.2f },
              { ParamId::adsrDecayMin, 0.5f },
              { ParamId::adsrDecayMax, 1.5f },
              { ParamId::adsrSustain, 0.4f },
              { ParamId::adsrReleaseMin, 0.5f },
              { ParamId::adsrReleaseMax, 1.2f },
              { ParamId::readReach, 2.0f },
              { ParamId::readSpread, 0.2f },
              { ParamId::voiceGain, 0.5f },
              { ParamId::maxVoices, 6.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 21
        { "Glitch Rolls",
          {
              { ParamId::inputMode, 3.0f }, // FM
              { ParamId::inputGain, 0.6f },
              { ParamId::clickInterval, 0.11f },
              { ParamId::fmPitch, 880.0f },
              { ParamId::fmRatio, 3.41f },
              { ParamId::fmIndex, 4.0f },
              { ParamId::fmSweep, 18.0f },
              { ParamId::fmFeedback, 0.35f },
              { ParamId::fmDecay, 0.06f },
              { ParamId::fmSpread, 12.0f },
              { ParamId::shiftHz, 140.0f },
              { ParamId::ringFreq, 1320.0f },
              { ParamId::ringMix, 0.3f },
              { ParamId::echoTime, 3.0f },
              { ParamId::echoFeedback, 0.45f },
              { ParamId::echoDrive, 0.3f },
              { ParamId::reverbWet, 0.12f },
              { ParamId::reverbDecay, 1.5f },
              { ParamId::resonatorType, 1.0f }, // Modal
              { ParamId::modalSpacing, 6.0f }, // Beam
              { ParamId::modalModes, 8.0f },
              { ParamId::modalDecay, 0.4f },
              { ParamId::modalMix, 0.3f },
              { ParamId::arpOn, 1.0f },
              { ParamId::arpRate, 9.0f }, // 1/16
              { ParamId::arpGate, 0.3f },
              { ParamId::arpLength, 16.0f },
              { ParamId::arpLenVel, 7.0f },
              { ParamId::arpLenRatchet, 5.0f },
              { ParamId::arpLenChance, 13.0f },
              { ParamId::arpOctaves, 2.0f },
              { ParamId::arpMode, 7.0f }, // Random
              { ParamId::stutterOn, 1.0f },
              { ParamId::stutterRate, 3.0f }, // 1/32
              { ParamId::stutterChance, 0.22f },
              { ParamId::stutterRepeats, 6.0f },
              { ParamId::stutterPitch, -2.0f },
              { ParamId::stutterShrink, 0.45f },
              { ParamId::asrRate, 1.0f }, // 29.76k
              { ParamId::asrBits, 12.0f },
              { ParamId::asrComp, 0.6f },
              { ParamId::asrDrive, 0.25f },
              { ParamId::pitchRandMin, 1.0f },
              { ParamId::pitchRandMax, 2.0f },
              { ParamId::scale, 3.0f }, // Dark
              { ParamId::reverseProb, 0.15f },
              { ParamId::adsrAttackMin, 0.001f },
              { ParamId::adsrAttackMax, 0.004f },
              { ParamId::adsrDecayMin, 0.04f },
              { ParamId::adsrDecayMax, 0.15f },
              { ParamId::adsrSustain, 0.0f },
              { ParamId::adsrReleaseMin, 0.02f },
              { ParamId::adsrReleaseMax, 0.08f },
              { ParamId::readReach, 2.0f },
              { ParamId::readSpread, 0.6f },
              { ParamId::maxVoices, 3.0f },
          },
          "0,1,2,3,4", "0,1",
          // steps 1..16 as on,velocity,ratchet,chance
          "1,1.0,1,1;1,0.5,3,0.8;0,0.6,1,1;1,0.7,2,1;"
          "1,0.9,1,1;1,0.4,4,0.6;1,0.6,1,0.9;0,0.5,1,1;"
          "1,1.0,2,1;1,0.5,1,0.7;1,0.65,3,1;0,0.5,1,1;"
          "1,0.85,1,1;1,0.45,4,0.5;1,0.6,1,1;1,0.7,2,0.8" },
    };
    // clang-format on
}
} // namespace

// Hands every caller the same vector by const reference rather than a copy, so a preset's number
// is simply its index. Callers can keep the reference or pointers into it, because the vector is
// never changed after it is built.
const std::vector<FactoryPreset>& getFactoryPresets()
{
    // A function-local static is built on the first call only. C++11 makes that first
    // initialisation thread-safe, so two threads racing on the first call still build the table
    // once. Only that first call allocates the names, pair lists and strings; every later call
    // just returns the existing table.
    static const std::vector<FactoryPreset> presets = makeFactoryPresets();
    // The reference stays valid until static objects are destroyed at program exit, because the
    // vector has static storage duration rather than living on the stack.
    return presets;
}
