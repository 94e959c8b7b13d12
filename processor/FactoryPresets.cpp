// The table of factory programs. Values are plain values; a choice's label or a note
// follows in a comment. Parameters a program does not name stay at their defaults.
#include "FactoryPresets.h"

namespace
{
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
              { "inputMode", 3.0f }, // FM
              { "clickInterval", 0.11f },
              { "inputGain", 0.6f },
              { "fmPitch", 1400.0f },
              { "fmRatio", 3.41f },
              { "fmIndex", 4.5f },
              { "fmSweep", 30.0f },
              { "fmFeedback", 0.25f },
              { "fmDecay", 0.07f },
              { "echoTime", 0.8f },
              { "echoFeedback", 0.4f },
              { "echoReverbDecay", 0.3f },
              { "reverbDecay", 2.5f },
              { "reverbWet", 0.3f },
              { "feedbackGain", 0.9f },
              { "eqCenterFreq", 2500.0f },
              { "eqResonance", 0.7f },
              { "lfoDepth", 0.1f },
              { "modalMix", 0.2f },
              { "resonatorType", 1.0f }, // Modal
              { "modalSpacing", 2.0f }, // Random
              { "modalModes", 10.0f },
              { "modalDecay", 0.25f },
              { "modalBright", 0.7f },
              { "modalRoot", 420.0f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 2.0f },
              { "scale", 4.0f }, // Octaves
              { "reverseProb", 0.15f },
              { "adsrAttackMin", 0.001f },
              { "adsrAttackMax", 0.003f },
              { "adsrDecayMin", 0.05f },
              { "adsrDecayMax", 0.25f },
              { "adsrSustain", 0.0f },
              { "adsrReleaseMin", 0.02f },
              { "adsrReleaseMax", 0.1f },
              { "velTime", 0.6f },
              { "maxVoices", 6.0f },
              { "bounceMix", 0.12f },
              { "bounceTime", 180.0f },
              { "bounceAccel", 0.82f },
              { "asrComp", 0.55f },
              { "asrRate", 1.0f }, // 29.76k
          },
          "0,1,2,3,4", "0,1", "" },
        // 2
        { "Radiator",
          {
              { "inputMode", 1.0f }, // CLICK
              { "clickInterval", 0.07f },
              { "clickLength", 0.015f },
              { "inputGain", 0.7f },
              { "shiftHz", 170.0f },
              { "ringFreq", 620.0f },
              { "ringMix", 0.65f },
              { "echoTime", 3.0f },
              { "echoFeedback", 0.5f },
              { "reverbWet", 0.2f },
              { "reverbDecay", 1.5f },
              { "modalMix", 0.25f },
              { "modalRoot", 180.0f },
              { "pitchRandMin", 0.75f },
              { "pitchRandMax", 1.33f },
              { "scale", 3.0f }, // Dark
              { "adsrDecayMin", 0.03f },
              { "adsrDecayMax", 0.2f },
              { "adsrSustain", 0.0f },
              { "velTime", 0.5f },
              { "maxVoices", 4.0f },
              { "asrComp", 0.8f },
              { "asrDrive", 0.2f },
              { "asrRate", 1.0f }, // 29.76k
          },
          "0,1,2,3,4", "0,1", "" },
        // 3
        { "Bouncing Ball",
          {
              { "inputMode", 3.0f }, // FM
              { "clickInterval", 0.6f },
              { "fmPitch", 220.0f },
              { "fmRatio", 1.5f },
              { "fmIndex", 2.0f },
              { "fmSweep", 12.0f },
              { "fmDecay", 0.3f },
              { "reverbWet", 0.45f },
              { "reverbDecay", 5.0f },
              { "adsrDecayMin", 0.1f },
              { "adsrDecayMax", 0.4f },
              { "adsrSustain", 0.0f },
              { "maxVoices", 8.0f },
              { "bounceMix", 0.7f },
              { "bounceTime", 450.0f },
              { "bounceAccel", 0.78f },
              { "bounceDecay", 0.9f },
              { "asrComp", 0.3f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 4
        { "Bells",
          {
              { "inputMode", 3.0f }, // FM
              { "clickInterval", 0.9f },
              { "fmPitch", 880.0f },
              { "fmRatio", 3.5f },
              { "fmIndex", 1.4f },
              { "fmSweep", 0.0f },
              { "fmFeedback", 0.0f },
              { "fmDecay", 1.6f },
              { "reverbWet", 0.7f },
              { "reverbDecay", 9.0f },
              { "reverbDamping", 0.5f },
              { "modalMix", 0.45f },
              { "modalRoot", 220.0f },
              { "resonatorType", 1.0f }, // Modal
              { "modalSpacing", 1.0f }, // Inharmonic
              { "modalModes", 12.0f },
              { "modalDecay", 2.5f },
              { "modalBright", 0.75f },
              { "eqCenterFreq", 3000.0f },
              { "eqResonance", 0.5f },
              { "lfoDepth", 0.05f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 2.0f },
              { "scale", 2.0f }, // Harm Minor
              { "adsrAttackMin", 0.005f },
              { "adsrAttackMax", 0.02f },
              { "adsrDecayMin", 0.5f },
              { "adsrDecayMax", 1.5f },
              { "adsrSustain", 0.3f },
              { "adsrReleaseMin", 0.8f },
              { "adsrReleaseMax", 2.0f },
              { "maxVoices", 6.0f },
              { "asrComp", 0.2f },
              { "asrRate", 1.0f }, // 29.76k
          },
          "0,1,2,3,4", "0,1", "" },
        // 5
        { "Crunch",
          {
              { "inputMode", 0.0f }, // NOISE
              { "inputGain", 0.4f },
              { "eqCenterFreq", 600.0f },
              { "eqResonance", 4.0f },
              { "lfoDepth", 0.4f },
              { "lfoRate", 0.15f },
              { "reverbWet", 0.3f },
              { "reverbDecay", 4.0f },
              { "feedbackGain", 0.95f },
              { "modalMix", 0.4f },
              { "modalRoot", 90.0f },
              { "modalResonance", 0.9f },
              { "combBrightness", 0.6f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 1.0f },
              { "scale", 4.0f }, // Octaves
              { "loopSize", 60.0f },
              { "loopJitter", 0.5f },
              { "loopScrub", 0.3f },
              { "velTime", 0.7f },
              { "maxVoices", 3.0f },
              { "asrBits", 10.0f },
              { "asrRate", 3.0f }, // 14.88k
              { "asrComp", 0.7f },
              { "asrDrive", 0.4f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 6
        { "In Key (Pitch Lock)",
          {
              { "pitchMode", 2.0f }, // Lock
              { "pitchRoot", 24.0f }, // note 48
              { "scale", 2.0f }, // Harm Minor
              { "inputMode", 0.0f }, // NOISE
              { "inputGain", 0.4f },
              { "resonatorType", 1.0f }, // Modal
              { "modalSpacing", 0.0f }, // Harmonic
              { "modalModes", 10.0f },
              { "modalDecay", 1.5f },
              { "modalBright", 0.75f },
              { "modalMix", 0.65f },
              { "echoTime", 4.0f },
              { "echoFeedback", 0.6f },
              { "reverbWet", 0.4f },
              { "reverbDecay", 4.0f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 2.0f },
              { "adsrAttackMin", 0.005f },
              { "adsrAttackMax", 0.02f },
              { "adsrDecayMin", 0.3f },
              { "adsrDecayMax", 1.2f },
              { "adsrSustain", 0.2f },
              { "adsrReleaseMin", 0.3f },
              { "adsrReleaseMax", 0.8f },
              { "readReach", 3.0f },
              { "readSpread", 0.3f },
              { "velTime", 0.4f },
              { "maxVoices", 6.0f },
              { "asrComp", 0.3f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 7
        { "Tuned Space (reordered)",
          {
              { "pitchMode", 2.0f }, // Lock
              { "pitchRoot", 24.0f }, // note 48
              { "scale", 3.0f }, // Dark
              { "inputMode", 0.0f }, // NOISE
              { "inputGain", 0.35f },
              { "eqCenterFreq", 1200.0f },
              { "eqResonance", 1.0f },
              { "lfoDepth", 0.2f },
              { "resonatorType", 1.0f }, // Modal
              { "modalSpacing", 0.0f }, // Harmonic
              { "modalModes", 12.0f },
              { "modalDecay", 2.0f },
              { "modalMix", 0.7f },
              { "reverbWet", 0.6f },
              { "reverbDecay", 7.0f },
              { "echoTime", 5.0f },
              { "echoFeedback", 0.5f },
              { "ringFreq", 392.0f },
              { "ringMix", 0.35f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 2.0f },
              { "adsrAttackMin", 0.01f },
              { "adsrAttackMax", 0.05f },
              { "adsrDecayMin", 0.4f },
              { "adsrDecayMax", 1.5f },
              { "adsrSustain", 0.25f },
              { "adsrReleaseMin", 0.4f },
              { "adsrReleaseMax", 1.2f },
              { "readReach", 4.0f },
              { "readSpread", 0.4f },
              { "maxVoices", 6.0f },
              { "bounceMix", 0.25f },
              { "bounceTime", 300.0f },
              { "asrRate", 1.0f }, // 29.76k
              { "asrComp", 0.4f },
          },
          "3,4,2,1,0", "1,0", "" },
        // 8
        { "Metal Tail (reordered)",
          {
              { "inputMode", 3.0f }, // FM
              { "clickInterval", 0.35f },
              { "fmPitch", 900.0f },
              { "fmRatio", 2.4f },
              { "fmIndex", 3.0f },
              { "fmSweep", 18.0f },
              { "fmDecay", 0.15f },
              { "echoTime", 2.5f },
              { "echoFeedback", 0.6f },
              { "reverbWet", 0.5f },
              { "reverbDecay", 5.0f },
              { "modalMix", 0.3f },
              { "shiftHz", 230.0f },
              { "ringFreq", 700.0f },
              { "ringMix", 0.5f },
              { "adsrDecayMin", 0.08f },
              { "adsrDecayMax", 0.4f },
              { "adsrSustain", 0.0f },
              { "maxVoices", 6.0f },
              { "asrComp", 0.5f },
              { "asrRate", 1.0f }, // 29.76k
          },
          "1,2,3,4,0", "0,1", "" },
        // 9
        { "Lorenz Wings",
          {
              { "inputMode", 9.0f }, // FLOW
              { "flowType", 0.0f }, // Lorenz
              { "mathPitch", 180.0f },
              { "flowMorph", 0.5f },
              { "mathDrift", 0.05f },
              { "inputGain", 0.6f },
              { "eqCenterFreq", 160.0f },
              { "eqResonance", 1.0f },
              { "lfoShape", 4.0f }, // Aizawa
              { "lfoRate", 0.2f },
              { "lfoDepth", 0.35f },
              { "lfoQDepth", 0.3f },
              { "resonatorType", 1.0f }, // Modal
              { "modalSpacing", 0.0f }, // Harmonic
              { "modalMix", 0.4f },
              { "modalDecay", 1.2f },
              { "reverbWet", 0.45f },
              { "reverbDecay", 5.0f },
              { "adsrDecayMin", 0.2f },
              { "adsrDecayMax", 0.8f },
              { "adsrSustain", 0.2f },
              { "adsrReleaseMin", 0.2f },
              { "adsrReleaseMax", 0.6f },
              { "maxVoices", 6.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 10
        { "Thomas Garden",
          {
              { "inputMode", 9.0f }, // FLOW
              { "flowType", 3.0f }, // Thomas
              { "mathPitch", 40.0f },
              { "flowMorph", 0.3f },
              { "mathDrift", 0.1f },
              { "inputGain", 0.6f },
              { "eqCenterFreq", 300.0f },
              { "eqResonance", 0.7f },
              { "lfoShape", 9.0f }, // Sprott
              { "lfoRate", 0.1f },
              { "lfoDepth", 0.5f },
              { "reverbWet", 0.6f },
              { "reverbDecay", 8.0f },
              { "loopSize", 40.0f },
              { "loopJitter", 0.5f },
              { "loopScrub", 0.3f },
              { "scale", 3.0f }, // Dark
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 2.0f },
              { "adsrDecayMin", 0.3f },
              { "adsrDecayMax", 1.2f },
              { "adsrSustain", 0.3f },
              { "maxVoices", 5.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 11
        { "Drone Mangler",
          {
              { "inputMode", 0.0f }, // NOISE
              { "inputGain", 0.5f },
              { "echoTime", 12.0f },
              { "echoFeedback", 1.1f },
              { "echoModRate", 3.0f },
              { "echoModDepth", 0.5f },
              { "reverbWet", 0.6f },
              { "feedbackGain", 1.0f },
              { "modalMix", 0.5f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 2.0f },
              { "scale", 3.0f }, // Dark
              { "adsrDecayMin", 0.1f },
              { "adsrDecayMax", 0.8f },
              { "adsrSustain", 0.0f },
              { "loopSize", 25.0f },
              { "loopJitter", 0.7f },
              { "loopScrub", 0.4f },
              { "velTime", 0.8f },
              { "maxVoices", 3.0f },
              { "asrDrive", 0.35f },
              { "asrComp", 0.4f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 12
        { "Harmonograph (2:3)",
          {
              { "inputMode", 4.0f }, // HARMONOGRAPH
              { "inputGain", 0.6f },
              { "pitchMode", 2.0f }, // Lock
              { "pitchRoot", 24.0f }, // note 48
              { "scale", 2.0f }, // Harm Minor
              { "mathPitch", 130.8f },
              { "mathRatio", 1.5f },
              { "harmPhase", 0.25f },
              { "harmDecay", 2.5f },
              { "mathDrift", 0.07f },
              { "echoTime", 7.6f },
              { "echoFeedback", 0.45f },
              { "reverbWet", 0.5f },
              { "reverbDecay", 7.0f },
              { "modalMix", 0.2f },
              { "resonatorType", 1.0f }, // Modal
              { "modalSpacing", 0.0f }, // Harmonic
              { "modalDecay", 1.5f },
              { "eqCenterFreq", 400.0f },
              { "eqResonance", 0.4f },
              { "lfoDepth", 0.2f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 2.0f },
              { "adsrAttackMin", 0.01f },
              { "adsrAttackMax", 0.04f },
              { "adsrDecayMin", 0.5f },
              { "adsrDecayMax", 1.5f },
              { "adsrSustain", 0.3f },
              { "adsrReleaseMin", 0.5f },
              { "adsrReleaseMax", 1.5f },
              { "readReach", 4.0f },
              { "readSpread", 0.3f },
              { "maxVoices", 6.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 13
        { "Clifford Smoke",
          {
              { "inputMode", 5.0f }, // ATTRACTOR
              { "inputGain", 0.6f },
              { "mathPitch", 260.0f },
              { "attrSmooth", 0.7f },
              { "echoTime", 9.0f },
              { "echoFeedback", 0.7f },
              { "echoModRate", 1.5f },
              { "echoModDepth", 0.25f },
              { "reverbWet", 0.55f },
              { "reverbDecay", 5.0f },
              { "eqCenterFreq", 900.0f },
              { "eqResonance", 3.0f },
              { "lfoShape", 1.0f }, // Clifford
              { "lfoRate", 0.8f },
              { "lfoDepth", 0.6f },
              { "lfoQDepth", 0.4f },
              { "modalMix", 0.3f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 2.0f },
              { "scale", 3.0f }, // Dark
              { "reverseProb", 0.3f },
              { "adsrDecayMin", 0.08f },
              { "adsrDecayMax", 0.6f },
              { "adsrSustain", 0.0f },
              { "loopSize", 40.0f },
              { "loopJitter", 0.5f },
              { "loopScrub", 0.2f },
              { "velTime", 0.6f },
              { "maxVoices", 4.0f },
              { "asrComp", 0.4f },
              { "asrRate", 1.0f }, // 29.76k
          },
          "0,1,2,3,4", "0,1", "" },
        // 14
        { "Superformula Flower",
          {
              { "inputMode", 6.0f }, // SUPERFORMULA
              { "inputGain", 0.5f },
              { "pitchMode", 2.0f }, // Lock
              { "pitchRoot", 24.0f }, // note 48
              { "scale", 2.0f }, // Harm Minor
              { "mathPitch", 261.6f },
              { "superM", 7.0f },
              { "superN1", 0.3f },
              { "superN2", 1.7f },
              { "superN3", 1.7f },
              { "mathDrift", 0.15f },
              { "echoTime", 3.8f },
              { "echoFeedback", 0.35f },
              { "reverbWet", 0.45f },
              { "reverbDecay", 6.0f },
              { "eqCenterFreq", 900.0f },
              { "eqResonance", 0.4f },
              { "lfoDepth", 0.15f },
              { "modalMix", 0.35f },
              { "resonatorType", 1.0f }, // Modal
              { "modalSpacing", 0.0f }, // Harmonic
              { "modalModes", 10.0f },
              { "modalDecay", 2.0f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 2.0f },
              { "adsrAttackMin", 0.005f },
              { "adsrAttackMax", 0.02f },
              { "adsrDecayMin", 0.3f },
              { "adsrDecayMax", 1.2f },
              { "adsrSustain", 0.2f },
              { "adsrReleaseMin", 0.4f },
              { "adsrReleaseMax", 1.0f },
              { "readReach", 3.0f },
              { "readSpread", 0.3f },
              { "maxVoices", 6.0f },
              { "asrComp", 0.3f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 15
        { "Spiro Mandala",
          {
              { "inputMode", 7.0f }, // SPIROGRAPH
              { "inputGain", 0.6f },
              { "pitchMode", 2.0f }, // Lock
              { "pitchRoot", 24.0f }, // note 48
              { "scale", 4.0f }, // Octaves
              { "mathPitch", 130.8f },
              { "spiroGear", 6.0f },
              { "spiroArm", 0.3f },
              { "mathDrift", 0.05f },
              { "echoTime", 2.0f },
              { "echoFeedback", 0.5f },
              { "reverbWet", 0.4f },
              { "reverbDecay", 4.0f },
              { "modalMix", 0.25f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 2.0f },
              { "reverseProb", 0.1f },
              { "adsrDecayMin", 0.1f },
              { "adsrDecayMax", 0.5f },
              { "adsrSustain", 0.0f },
              { "velTime", 0.5f },
              { "maxVoices", 6.0f },
              { "bounceMix", 0.35f },
              { "bounceTime", 320.0f },
              { "bounceAccel", 0.8f },
              { "asrComp", 0.4f },
              { "asrRate", 1.0f }, // 29.76k
          },
          "0,1,2,3,4", "0,1", "" },
        // 16
        { "Moire Waves",
          {
              { "inputMode", 8.0f }, // MOIRE
              { "inputGain", 0.5f },
              { "mathPitch", 55.0f },
              { "mathRatio", 1.5f },
              { "moireZoom", 6.0f },
              { "moireOffset", 0.35f },
              { "mathDrift", 0.12f },
              { "echoTime", 11.0f },
              { "echoFeedback", 0.6f },
              { "reverbWet", 0.6f },
              { "reverbDecay", 8.0f },
              { "reverbDamping", 0.5f },
              { "eqCenterFreq", 1200.0f },
              { "eqResonance", 1.5f },
              { "lfoShape", 1.0f }, // Clifford
              { "lfoRate", 0.25f },
              { "lfoDepth", 0.5f },
              { "lfoQDepth", 0.3f },
              { "modalMix", 0.2f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 2.0f },
              { "scale", 2.0f }, // Harm Minor
              { "adsrAttackMin", 0.02f },
              { "adsrAttackMax", 0.1f },
              { "adsrDecayMin", 0.4f },
              { "adsrDecayMax", 1.5f },
              { "adsrSustain", 0.3f },
              { "adsrReleaseMin", 0.6f },
              { "adsrReleaseMax", 2.0f },
              { "readReach", 5.0f },
              { "readSpread", 0.5f },
              { "maxVoices", 5.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 17
        { "Chord Cloud",
          {
              { "pitchMode", 2.0f }, // Lock
              { "pitchRoot", 24.0f }, // note 48
              { "scale", 14.0f }, // Min9
              { "stack", 3.0f },
              { "inputMode", 0.0f }, // NOISE
              { "inputGain", 0.35f },
              { "resonatorType", 1.0f }, // Modal
              { "modalSpacing", 0.0f }, // Harmonic
              { "modalModes", 12.0f },
              { "modalDecay", 2.5f },
              { "modalBright", 0.6f },
              { "modalMix", 0.7f },
              { "echoTime", 6.0f },
              { "echoFeedback", 0.45f },
              { "reverbWet", 0.5f },
              { "reverbDecay", 6.0f },
              { "pitchRandMin", 1.0f },
              { "pitchRandMax", 2.8f },
              { "reverseProb", 0.1f },
              { "adsrAttackMin", 0.08f },
              { "adsrAttackMax", 0.4f },
              { "adsrDecayMin", 0.8f },
              { "adsrDecayMax", 2.0f },
              { "adsrSustain", 0.5f },
              { "adsrReleaseMin", 1.0f },
              { "adsrReleaseMax", 2.5f },
              { "readReach", 4.0f },
              { "readSpread", 0.4f },
              { "velTime", 0.3f },
              { "maxVoices", 9.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 18
        { "Key Synth",
          {
              { "pitchMode", 3.0f }, // Play
              { "keyRelease", 0.35f },
              { "directLevel", 0.6f },
              { "inputMode", 3.0f }, // FM
              { "inputGain", 0.5f },
              { "fmSpread", 0.0f },
              { "fmRatio", 2.0f },
              { "fmIndex", 2.5f },
              { "fmDecay", 0.5f },
              { "fmSweep", 3.0f },
              { "clickInterval", 0.3f },
              { "resonatorType", 1.0f }, // Modal
              { "modalSpacing", 0.0f }, // Harmonic
              { "modalModes", 8.0f },
              { "modalDecay", 1.0f },
              { "modalMix", 0.35f },
              { "echoTime", 9.0f },
              { "echoFeedback", 0.5f },
              { "reverbWet", 0.35f },
              { "reverbDecay", 3.5f },
              { "pitchRandMin", 1.0f },
              { "pitchRandMax", 2.0f },
              { "scale", 8.0f }, // Maj Chord
              { "adsrAttackMin", 0.01f },
              { "adsrAttackMax", 0.05f },
              { "adsrDecayMin", 0.3f },
              { "adsrDecayMax", 0.9f },
              { "adsrSustain", 0.2f },
              { "adsrReleaseMin", 0.3f },
              { "adsrReleaseMax", 0.8f },
              { "readReach", 2.0f },
              { "readSpread", 0.2f },
              { "voiceGain", 0.5f },
              { "maxVoices", 4.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 19
        { "Struck Bells",
          {
              { "pitchMode", 2.0f }, // Lock
              { "pitchRoot", 24.0f }, // note 48
              { "scale", 7.0f }, // Pent Minor
              { "inputMode", 1.0f }, // CLICK
              { "inputGain", 0.8f },
              { "clickInterval", 0.45f },
              { "clickLength", 0.003f },
              { "resonatorType", 1.0f }, // Modal
              { "modalSpacing", 4.0f }, // Bell
              { "modalModes", 12.0f },
              { "modalDecay", 3.5f },
              { "modalBright", 0.85f },
              { "modalMix", 0.95f },
              { "echoTime", 30.0f },
              { "echoFeedback", 0.35f },
              { "reverbWet", 0.35f },
              { "reverbDecay", 5.0f },
              { "pitchRandMin", 1.0f },
              { "pitchRandMax", 4.0f },
              { "adsrAttackMin", 0.002f },
              { "adsrAttackMax", 0.01f },
              { "adsrDecayMin", 1.0f },
              { "adsrDecayMax", 3.0f },
              { "adsrSustain", 0.0f },
              { "adsrReleaseMin", 1.0f },
              { "adsrReleaseMax", 2.5f },
              { "readReach", 3.0f },
              { "readSpread", 0.3f },
              { "maxVoices", 8.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 20
        { "Hollow Pipes",
          {
              { "pitchMode", 3.0f }, // Play
              { "keyRelease", 0.5f },
              { "directLevel", 0.6f },
              { "inputMode", 0.0f }, // NOISE
              { "inputGain", 0.5f },
              { "resonatorType", 3.0f }, // Pipe
              { "modalDecay", 2.5f },
              { "modalBright", 0.6f },
              { "modalMix", 0.9f },
              { "echoTime", 14.0f },
              { "echoFeedback", 0.4f },
              { "reverbWet", 0.4f },
              { "reverbDecay", 4.0f },
              { "pitchRandMin", 0.5f },
              { "pitchRandMax", 1.0f },
              { "scale", 4.0f }, // Octaves
              { "adsrAttackMin", 0.05f },
              { "adsrAttackMax", 0.2f },
              { "adsrDecayMin", 0.5f },
              { "adsrDecayMax", 1.5f },
              { "adsrSustain", 0.4f },
              { "adsrReleaseMin", 0.5f },
              { "adsrReleaseMax", 1.2f },
              { "readReach", 2.0f },
              { "readSpread", 0.2f },
              { "voiceGain", 0.5f },
              { "maxVoices", 6.0f },
          },
          "0,1,2,3,4", "0,1", "" },
        // 21
        { "Glitch Rolls",
          {
              { "inputMode", 3.0f }, // FM
              { "inputGain", 0.6f },
              { "clickInterval", 0.11f },
              { "fmPitch", 880.0f },
              { "fmRatio", 3.41f },
              { "fmIndex", 4.0f },
              { "fmSweep", 18.0f },
              { "fmFeedback", 0.35f },
              { "fmDecay", 0.06f },
              { "fmSpread", 12.0f },
              { "shiftHz", 140.0f },
              { "ringFreq", 1320.0f },
              { "ringMix", 0.3f },
              { "echoTime", 3.0f },
              { "echoFeedback", 0.45f },
              { "echoDrive", 0.3f },
              { "reverbWet", 0.12f },
              { "reverbDecay", 1.5f },
              { "resonatorType", 1.0f }, // Modal
              { "modalSpacing", 6.0f }, // Beam
              { "modalModes", 8.0f },
              { "modalDecay", 0.4f },
              { "modalMix", 0.3f },
              { "arpOn", 1.0f },
              { "arpRate", 9.0f }, // 1/16
              { "arpGate", 0.3f },
              { "arpLength", 16.0f },
              { "arpLenVel", 7.0f },
              { "arpLenRatchet", 5.0f },
              { "arpLenChance", 13.0f },
              { "arpOctaves", 2.0f },
              { "arpMode", 7.0f }, // Random
              { "stutterOn", 1.0f },
              { "stutterRate", 3.0f }, // 1/32
              { "stutterChance", 0.22f },
              { "stutterRepeats", 6.0f },
              { "stutterPitch", -2.0f },
              { "stutterShrink", 0.45f },
              { "asrRate", 1.0f }, // 29.76k
              { "asrBits", 12.0f },
              { "asrComp", 0.6f },
              { "asrDrive", 0.25f },
              { "pitchRandMin", 1.0f },
              { "pitchRandMax", 2.0f },
              { "scale", 3.0f }, // Dark
              { "reverseProb", 0.15f },
              { "adsrAttackMin", 0.001f },
              { "adsrAttackMax", 0.004f },
              { "adsrDecayMin", 0.04f },
              { "adsrDecayMax", 0.15f },
              { "adsrSustain", 0.0f },
              { "adsrReleaseMin", 0.02f },
              { "adsrReleaseMax", 0.08f },
              { "readReach", 2.0f },
              { "readSpread", 0.6f },
              { "maxVoices", 3.0f },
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

const std::vector<FactoryPreset>& getFactoryPresets()
{
    static const std::vector<FactoryPreset> presets = makeFactoryPresets();
    return presets;
}
