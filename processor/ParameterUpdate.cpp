// Turns the parameter values into the block-rate settings of the engine's units.
// Audio thread only: runs at every block start and again when a Play-mode key changes.
#include "BrimvatAudioProcessor.h"
#include "dsp/DspHelpers.h"

namespace
{
using Dsp::blendTowards;
using Dsp::clamp01;
using Dsp::nearestEven;

// Choice and integer parameters are read as floats; ties go to the even neighbour.
inline float noteToHz (float note) noexcept { return 440.0f * std::exp2 ((note - 69.0f) / 12.0f); }

// A NaN on either side counts as a change, so a unit never keeps a setting it cannot compare.
inline bool changed (float stored, float value) noexcept { return ! juce::exactlyEqual (stored, value); }

template <typename T>
inline void setIfChanged (T& stored, T value, bool& dirty) noexcept
{
    if (changed ((float) stored, (float) value))
    {
        stored = value;
        dirty = true;
    }
}
} // namespace

void BrimvatAudioProcessor::updateParameters()
{
    const auto P = [] (const std::atomic<float>* p) noexcept { return p->load (std::memory_order_relaxed); };
    const auto fs = (float) sampleRate;

    // 1. Macros: every formula below and in the renderer reads these snapshots.
    chaosAmount = P (macroChaosParam);
    spaceAmount = P (macroSpaceParam);
    gritAmount = P (macroGritParam);
    bodyAmount = P (macroBodyParam);

    // 2. Pitch mode.
    const int m = (int) P (pitchModeParam);
    pitchModeIndex = juce::jlimit ((int) PitchMode::free, (int) PitchMode::play, m);
    if (m < PitchMode::play)
    {
        gateMode = GateMode::none;
        heldKeyCount = 0; // leaving Play mode forgets the held keys
    }
    else
    {
        gateMode = P (keyGateParam) > 0.5f ? GateMode::playGated : GateMode::playOpen;
    }
    scaleKeyed = pitchModeIndex == PitchMode::key || pitchModeIndex == PitchMode::lock;
    keyLocked = pitchModeIndex == PitchMode::lock || pitchModeIndex == PitchMode::play;

    // 3. Source gate: 60 dB in 3 ms up, in "keyRelease" down.
    gateAttackCoef = 1.0f - std::exp (-6.9078f / (0.003f * fs));
    gateReleaseCoef = 1.0f - std::exp (-6.9078f / (juce::jmax (P (keyReleaseParam), 0.005f) * fs));

    // 4. Key.
    rootNote = nearestEven (P (pitchRootParam)) + 24;
    keyNote = (gateMode != GateMode::none && lastPlayedKey >= 0) ? (float) lastPlayedKey : (float) rootNote;
    const float keyHz = noteToHz (keyNote);
    captureBuffer.recordKey = keyLocked ? keyNote : -1.0f;

    // 5. Echo time, locked to whole multiples of the key frequency or whole key periods.
    float echoMs = P (echoTimeParam);
    if (keyLocked)
    {
        const float f = 1000.0f / juce::jmax (echoMs, 0.01f);
        if (f >= keyHz)
            echoMs = 1000.0f / (std::round (f / keyHz) * keyHz);
        else
            echoMs = juce::jmax (std::round (echoMs * 0.001f * keyHz), 1.0f) * 1000.0f / keyHz;
    }

    // 6. FM ping frequency: the key moved by whole octaves next to "fmPitch" (the key itself in Play).
    if (gateMode == GateMode::none)
        fmKeyHz = keyHz * std::exp2 (std::round (std::log2 (juce::jmax (P (fmPitchParam), 1.0f) / keyHz)));
    else
        fmKeyHz = keyHz;

    // 7. Math figures.
    {
        auto& s = mathSettings;
        const float mathPitch = P (mathPitchParam);
        if (gateMode != GateMode::none)
            s.pitchHz = keyHz;
        else if (pitchModeIndex == PitchMode::lock)
            s.pitchHz = keyHz * std::exp2 (std::round (std::log2 (mathPitch / keyHz)));
        else
            s.pitchHz = mathPitch;

        s.drift = P (mathDriftParam);
        const float ratio = P (mathRatioParam);
        s.ratio = keyLocked ? juce::jmax (std::round (2.0f * ratio) * 0.5f, 0.5f) : ratio;
        s.harmPhase = P (harmPhaseParam);
        s.harmDecay = P (harmDecayParam);
        s.attrA = P (attrAParam);
        s.attrB = P (attrBParam);
        s.attrC = P (attrCParam);
        s.attrD = P (attrDParam);
        s.attrSmooth = P (attrSmoothParam);
        s.superM = nearestEven (P (superMParam));
        s.superN1 = P (superN1Param);
        s.superN2 = P (superN2Param);
        s.superN3 = P (superN3Param);
        const float gear = P (spiroGearParam);
        s.spiroGear = ! keyLocked ? gear : (std::abs (gear) >= 0.5f ? std::round (gear) : std::copysign (1.0f, gear));
        s.spiroArm = P (spiroArmParam);
        s.moireZoom = P (moireZoomParam);
        s.moireOffset = P (moireOffsetParam);
        s.flowType = nearestEven (P (flowTypeParam));
        s.flowMorph = P (flowMorphParam);
    }

    // 8. Echo.
    {
        echo.setDelayMs (echoMs);
        const float fb = P (echoFeedbackParam);
        echo.feedback = blendTowards (fb, 0.6f * spaceAmount, 0.8f);
        echo.damping = 0.95f * P (echoReverbDecayParam);
        echo.modRate = P (echoModRateParam);
        echo.modDepth = P (echoModDepthParam);
        echo.pitchLocked = keyLocked;
        echo.setDrive (clamp01 (blendTowards (P (echoDriveParam), gritAmount, 1.0f)));
    }

    // 9. Switches of the generation blocks; a block back on after sitting skipped starts clean.
    for (int block = 0; block < GenBlock::count; ++block)
        if (bypass[(size_t) BlockSwitch::forGenBlock (block)].update())
            resetGenBlock (block);

    // 10. A new resonator kind starts from silence, even while the block is off.
    const int rt = (int) P (resonatorTypeParam);
    if (rt != resonatorType)
    {
        resetResonator();
        resonatorType = rt;
    }

    // 11. Modal banks and waveguides.
    {
        const float root = keyLocked ? keyHz : P (modalRootParam);
        const float body = 2.0f * bodyAmount + 1.0f;

        for (auto* bank : { &modalL, &modalR })
        {
            const float r = root < 20.0f ? 20.0f : juce::jmin (root, 20000.0f);
            if (changed (bank->targetRoot, r))
                bank->targetRoot = r;

            setIfChanged (bank->spacing, juce::jlimit (0, 7, (int) P (modalSpacingParam)), bank->dirty);
            setIfChanged (bank->numModes, juce::jlimit (1, 32, (int) P (modalModesParam)), bank->dirty);
            setIfChanged (bank->decay, juce::jlimit (0.02f, 5.0f, body * P (modalDecayParam)), bank->dirty);
            const float b = juce::jlimit (0.3f, 1.0f, P (modalBrightParam));
            setIfChanged (bank->bright, b < 0.8f ? 0.55f + 0.5f * (b - 0.3f) : b, bank->dirty);
        }

        for (auto& w : waveguides)
        {
            setIfChanged (w.pipe, rt == ResonatorType::pipe ? 1 : 0, w.dirty);
            const float f = root < 20.0f ? 20.0f : juce::jmin (0.24f * w.sampleRate, root);
            if (changed (w.targetFreq, f))
                w.targetFreq = f;
            setIfChanged (w.decay, juce::jlimit (0.02f, 10.0f, body * P (modalDecayParam)), w.dirty);
            setIfChanged (w.bright, clamp01 ((P (modalBrightParam) - 0.3f) / 0.7f), w.dirty);
        }
    }

    // 12. Switches of the limiter and the output blocks.
    if (bypass[BlockSwitch::limiter].update())
        limiter.reset();
    if (bypass[BlockSwitch::bounce].update())
        bounce.reset();
    if (bypass[BlockSwitch::asr].update())
        asr.reset();
    if (bypass[BlockSwitch::stutter].update())
        stutter.reset();

    // 13. Shift/Ring, locked to multiples of the key.
    {
        const float shift = P (shiftHzParam);
        ringShift.shiftHz = keyLocked ? std::round (shift / keyHz) * keyHz : shift;
        const float ring = P (ringFreqParam);
        ringShift.ringFreq = keyLocked ? juce::jmax (std::round (ring / keyHz), 1.0f) * keyHz : ring;
        ringShift.ringMix = clamp01 (blendTowards (P (ringMixParam), 0.5f * gritAmount, 0.5f));
    }

    // 14. Bounce: the tap table follows its three inputs and is rebuilt only when they change.
    {
        bounce.mix = clamp01 (blendTowards (P (bounceMixParam), 0.6f * spaceAmount, 0.5f));
        const float t = P (bounceTimeParam), a = P (bounceAccelParam), d = P (bounceDecayParam);
        if (changed (bounce.lastTime, t) || changed (bounce.lastAccel, a) || changed (bounce.lastDecay, d))
        {
            bounce.lastTime = t;
            bounce.lastAccel = a;
            bounce.lastDecay = d;
            bounce.buildTaps (t, a, d);
        }
    }

    // 15. ASR; grit pulls the drive up and the bit depth towards 6.
    {
        const float g8 = clamp01 (0.8f * gritAmount);
        asr.comp = clamp01 (P (asrCompParam));
        const float drive = P (asrDriveParam);
        asr.drive = clamp01 (drive + g8 * (1.0f - drive));
        const float bits = P (asrBitsParam);
        asr.bits = juce::jlimit (4.0f, 16.0f, bits + g8 * (6.0f - bits));
        const int rateIndex = juce::jlimit (0, 3, (int) P (asrRateParam));
        if (rateIndex != asr.rateIndex)
        {
            asr.rateIndex = rateIndex;
            if (rateIndex != 0)
                asr.buildFilter();
        }
    }

    // 16. Reverb and limiter; the costly ones only when their inputs change.
    {
        // A setting goes to its unit only when it differs from the one remembered.
        const auto whenChanged = [] (float& remembered, float value, auto&& apply) noexcept
        {
            if (changed (remembered, value))
            {
                apply (value);
                remembered = value;
            }
        };

        whenChanged (lastReverbDecay, juce::jmin ((1.0f + 3.0f * spaceAmount) * P (reverbDecayParam), 20.0f),
                     [this] (float t60) { reverb.setDecay (t60); });
        whenChanged (lastReverbDamping, P (reverbDampingParam), [this] (float d) { reverb.setDamping (d); });
        whenChanged (lastFeedbackGain, P (feedbackGainParam), [this] (float g) { reverb.setFeedbackGain (g); });
        whenChanged (lastLimiterThreshold, P (limiterThresholdParam),
                     [this] (float db) { limiter.setThresholdDb (db); });
        whenChanged (lastLimiterRelease, P (limiterReleaseParam), [this] (float ms) { limiter.setReleaseMs (ms); });
    }

    // 17. Targets of the smoothed values.
    filterBlock.setTargets (P (eqCenterFreqParam), P (eqResonanceParam));
    if (gateMode != GateMode::none && retrigger)
        modalRootSmoothed.setCurrentAndTargetValue (keyHz); // retrigger stays set for the source stage
    else
        modalRootSmoothed.setTargetValue (keyLocked ? keyHz : P (modalRootParam));
    const float resonance = P (modalResonanceParam);
    modalResonanceSmoothed.setTargetValue (blendTowards (resonance, 0.6f * bodyAmount, 0.97f));
    combBrightnessSmoothed.setTargetValue (P (combBrightnessParam));
}
