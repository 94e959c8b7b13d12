// The chunk renderer's playback side: voices, direct signal, preview, output blocks,
// stutter, the output side of the order fade and the monitor mix. Audio thread only.
#include "BrimvatAudioProcessor.h"

namespace
{
// Soft knee above 0.5 so a level-matched monitor signal never leaves +-1.
inline float shapeMonitor (float v) noexcept
{
    const float a = std::abs (v);
    // Values up to 0.5 in magnitude pass through unchanged. Above that, the output approaches 1
    // without reaching it, and the sign is kept. At an input of 1 the output is 0.5 + 0.5 *
    // tanh(1), about 0.88.
    if (a <= 0.5f)
        return v;
    return std::copysign (0.5f + 0.5f * std::tanh (2.0f * (a - 0.5f)), v);
}
} // namespace

void BrimvatAudioProcessor::runOutBlock (int block, float* left, float* right, int numSamples,
                                         int monitorPoint) noexcept
{
    // Any block value other than bounce runs the ASR unit.
    if (block == OutBlock::bounce)
        runSwitched (bypass[BlockSwitch::bounce], left, right, numSamples,
                     [&] { bounce.process (left, right, numSamples); });
    else
        runSwitched (bypass[BlockSwitch::asr], left, right, numSamples, [&] { asr.process (left, right, numSamples); });

    tapScope (ScopePoint::forOutBlock (block), left, right, numSamples, monitorPoint);
}

void BrimvatAudioProcessor::mixMonitor (float* left, float* right, int numSamples, int p) noexcept
{
    if (p == MonitorPoint::Off)
    {
        // Setting the last point to Off makes a later switch to any other point count as new, so
        // its level is measured again.
        lastMonitorPoint = MonitorPoint::Off;
        return;
    }

    const bool solo = monitorSoloParam->load (std::memory_order_relaxed) > 0.5f;
    const float* mL = monitorBuffer.getReadPointer (0);
    const float* mR = monitorBuffer.getReadPointer (1);

    // The Source point is copied before the chain's checks: a non-finite sample there counts
    // as silence so it can never poison the level match.
    const auto power = [] (float l, float r) noexcept
    {
        const float q = 0.5f * (l * l + r * r);
        return std::isfinite (q) ? q : 0.0f;
    };
    const auto targetGain = [] (float meanSquare) noexcept
    { return juce::jlimit (0.01f, 4.0f, 0.1f / juce::jmax (std::sqrt (meanSquare), 1.0e-6f)); };

    // On a new point, the level is measured over the whole chunk first, so the gain starts matched
    // to that point instead of creeping there from the previous point's level. The fade restarts
    // from 0.
    if (p != lastMonitorPoint)
    {
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += (double) power (mL[i], mR[i]);
        // Dividing by jmax keeps a zero-sample chunk from dividing by zero.
        monitorMeanSquare = (float) (sum / (double) juce::jmax (numSamples, 1));
        monitorGain = targetGain (monitorMeanSquare);
        monitorFade = 0.0f;
        lastMonitorPoint = p;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float q = power (mL[i], mR[i]);
        monitorMeanSquare +=
            (q - monitorMeanSquare) * (q > monitorMeanSquare ? monitorPowerAttack : monitorPowerRelease);
        const float target = targetGain (monitorMeanSquare);
        monitorGain += (target - monitorGain) * (monitorGain > target ? monitorGainFall : monitorGainRise);
        monitorFade += (1.0f - monitorFade) * monitorFadeCoef;

        const float g = monitorFade * monitorGain;
        const float l = std::isfinite (mL[i]) ? shapeMonitor (g * mL[i]) : 0.0f;
        const float r = std::isfinite (mR[i]) ? shapeMonitor (g * mR[i]) : 0.0f;
        // Solo replaces the output with the monitor signal; otherwise the monitor signal is added
        // on top.
        if (solo)
        {
            left[i] = l;
            right[i] = r;
        }
        else
        {
            left[i] += l;
            right[i] += r;
        }
    }
}

void BrimvatAudioProcessor::renderPlayback (float* left, float* right, int numSamples, int monitorPoint,
                                            float g0) noexcept
{
    renderVoices (left, right, numSamples, monitorPoint);

    // The two output blocks run in the order given by outSlots.
    runOutBlock (outSlots[0], left, right, numSamples, monitorPoint);
    runOutBlock (outSlots[1], left, right, numSamples, monitorPoint);

    StutterUnit::Settings stutterSettings;
    // Worked example: a rate of 2 gives a division of 1/4.
    stutterSettings.division = 1.0 / std::exp2 (std::nearbyint (stutterRateParam->load (std::memory_order_relaxed)));
    stutterSettings.chance = stutterChanceParam->load (std::memory_order_relaxed);
    stutterSettings.repeats = (int) std::nearbyint (stutterRepeatsParam->load (std::memory_order_relaxed));
    stutterSettings.pitch = stutterPitchParam->load (std::memory_order_relaxed);
    stutterSettings.shrink = stutterShrinkParam->load (std::memory_order_relaxed);
    runSwitched (
        bypass[BlockSwitch::stutter], left, right, numSamples,
        [&] { stutter.process (left, right, numSamples, hostBpm, hostPpq, chunkOffset, stutterSettings, sourceRng); });
    scopes[ScopePoint::stutter].stage (left, right, numSamples);
    // The output blocks' taps, staged above, and this one.
    Scope::tapStaged (scopes.data() + ScopePoint::bounce, ScopePoint::stutter - ScopePoint::bounce + 1);

    // The order fade is applied before the monitor mix, so the monitor signal is never scaled by
    // it.
    applyOrderFade (left, right, numSamples, g0);
    finishOrderFade (numSamples, g0);

    mixMonitor (left, right, numSamples, monitorPoint);
}
