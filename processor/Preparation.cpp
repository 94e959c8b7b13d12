// Sizes every buffer and unit for a rate and block size, so the audio thread never allocates.
#include "BrimvatAudioProcessor.h"
#include "OrderCode.h"

namespace
{
void setRampedValue (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& v, float initial, double fs,
                     double seconds)
{
    // reset() with a ramp length in frames leaves current = target and no ramp running.
    v.reset (juce::jmax (0, (int) std::floor (seconds * fs)));
    v.setCurrentAndTargetValue (initial);
}

float onePoleCoef (double seconds, double fs) { return (float) (1.0 - std::exp (-1.0 / (seconds * fs))); }

void sizeScratch (juce::AudioBuffer<float>& b, int frames)
{
    // Keeps the allocation when the size is unchanged; a new size is allocated zeroed.
    if (b.getNumChannels() != 2 || b.getNumSamples() != frames)
        b.setSize (2, frames, false, true, false);
}
} // namespace

void BrimvatAudioProcessor::prepareUnits()
{
    // Fixed order: every unit sized and cleared for the rate before the first parameter update.
    const double fs = sampleRate;
    filterBlock.prepare (fs, blockSize);
    combBank.prepare (fs);
    for (auto* bank : { &modalL, &modalR })
    {
        bank->prepare (fs);
        bank->drive = 1.0f;
        bank->driveNorm = 1.0f / std::tanh (1.0f);
    }
    for (auto& w : waveguides)
        w.prepare (fs);
    resonatorType = -1; // the first parameter update resets every resonator
    ringShift.prepare (fs);
    echo.prepare (fs);
    combBank.reset();
    bounce.prepare (fs);
    asr.prepare (fs);
    stutter.prepare (fs);
    reverb.prepare (fs);
    limiter.prepare (fs);

    // NaN never equals a setting, so the first update always builds the taps.
    bounce.lastTime = bounce.lastAccel = bounce.lastDecay = std::numeric_limits<float>::quiet_NaN();
}

void BrimvatAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // A host that reports no usable rate still gets a working (silent until sane) engine
    // instead of divisions by zero in every coefficient below.
    const double fs = (newSampleRate > 0.0 && std::isfinite (newSampleRate)) ? newSampleRate : 44100.0;
    sampleRate = fs;
    sampleRateForDisplay.store (fs, std::memory_order_relaxed);
    blockSize = samplesPerBlock;

    prepareUnits();

    const int frames = juce::jmax (1, samplesPerBlock);
    for (auto* b : { &genBuffer, &reverbDryBuffer, &bypassDryBuffer, &resonatorDry, &monitorBuffer })
        sizeScratch (*b, frames);

    for (auto& s : scopes)
        s.prepare (fs);

    xyRingL.fill (0.0f);
    xyRingR.fill (0.0f);
    xyRingIndex.store (0);

    mathSource.sampleRate = fs;
    mathSource.dcCoef = (float) (1.0 - 62.83185307179586 / fs);
    mathSource.flow.prepare (fs);
    mathSource.reset();
    mathSource.harmDecayFor = -1.0f; // the decay factor depends on the rate: rebuild it

    currentInputMode = -1;

    captureBuffer.prepare (fs);

    setRampedValue (modalRootSmoothed, 120.0f, fs, 0.05);
    setRampedValue (modalResonanceSmoothed, 0.85f, fs, 0.05);
    setRampedValue (combBrightnessSmoothed, 0.3f, fs, 0.05);
    setRampedValue (directLevelRamp, 0.0f, fs, 0.02);

    heldKeyCount = 0;
    lastPlayedKey = -1;
    gateGain = 0.0f;
    keyChanged = false;
    retrigger = false;

    for (int c = 0; c < 2; ++c)
        dcPrevIn[c] = dcPrevOut[c] = 0.0f;

    previewActive.store (false);
    previewStartRequest.store (false);
    previewStopRequest.store (false);
    previewGain = 0.0f;
    previewReleasing = false;

    applyRequestedOrders();
    orderFadeState = OrderFade::idle;
    orderFadeGain = 1.0f;
    orderFadeStep = (float) (1.0 / (0.01 * fs));

    lastMonitorPoint = MonitorPoint::Off;
    monitorMeanSquare = 0.0f;
    monitorGain = 1.0f;
    monitorFade = 0.0f;
    monitorPowerAttack = onePoleCoef (0.010, fs);
    monitorPowerRelease = onePoleCoef (0.300, fs);
    monitorGainFall = onePoleCoef (0.010, fs);
    monitorGainRise = onePoleCoef (0.400, fs);
    monitorFadeCoef = onePoleCoef (0.006, fs);

    clickSource.prepare (fs);
    fmSource.prepare (fs);

    for (auto& v : voices)
        v = Voice();
    activeVoiceCount.store (0);

    // NaN marks "unknown": it never equals a setting, so the next update applies every one.
    lastReverbDecay = lastReverbDamping = lastFeedbackGain = std::numeric_limits<float>::quiet_NaN();
    lastLimiterThreshold = lastLimiterRelease = std::numeric_limits<float>::quiet_NaN();

    cacheParameterPointers();

    pitchDetector.prepare (fs);

    arp.prepare (fs);

    for (auto& b : bypass)
        b.prepare (fs);

    publishResonatorReadings(); // the display starts from the cleared levels
}

void BrimvatAudioProcessor::cacheParameterPointers()
{
#define BRIMVAT_CACHE_POINTER(id, facts) id##Param = apvts.getRawParameterValue (ParamId::id);
#define BRIMVAT_NO_POINTER(id, facts)
    BRIMVAT_FOR_EACH_PARAMETER (BRIMVAT_CACHE_POINTER, BRIMVAT_NO_POINTER)
#undef BRIMVAT_CACHE_POINTER
#undef BRIMVAT_NO_POINTER

    static_assert (ParameterIds::blockSwitches.size() == BlockSwitch::count, "one switch parameter per bypass record");
    for (size_t i = 0; i < bypass.size(); ++i)
        bypass[i].onParam = apvts.getRawParameterValue (ParameterIds::blockSwitches[i]);

    parameterPointersCached.store (true, std::memory_order_release);
}
