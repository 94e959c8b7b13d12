// The voices read the recording back; the direct signal and the capture preview join them.
// Audio thread only: no allocation, no lock.
#include "BrimvatAudioProcessor.h"
#include "VoiceRendering.h"

// Voices and the preview add into left and right. The Voices scope taps the sum before the direct
// signal joins it. MonitorPoint::atScope gives Off for the voices point, so the monitor copy in
// tapScope never fires here.
void BrimvatAudioProcessor::renderVoices (float* left, float* right, int numSamples, int monitorPoint) noexcept
{
    const auto P = [] (const std::atomic<float>* p) noexcept { return p->load (std::memory_order_relaxed); };
    const VoiceRendering::CaptureReader reader (captureBuffer);
    const int len = reader.len;

    // With an empty recording no voice or preview plays, but the tap and the direct signal still
    // run.
    if (len > 0)
    {
        const float fs = (float) sampleRate;
        const float gainV = P (voiceGainParam);
        // The age in samples after which renderVoice sends a voice still in attack, decay or
        // sustain into release: at 48 kHz, 720000.
        const int maxAge = (int) (15.0 * sampleRate);
        const float tuneAmount = P (tuneAmountParam);
        const bool tuneOn = pitchModeIndex == PitchMode::key && tuneAmount > 0.001f;
        const float tuneSpeed = P (tuneSpeedParam);
        // A one-pole step with tuneSpeed seconds as its time constant: 0.01 s at 48 kHz gives 1 -
        // exp(-1/480), about 0.0021. At 0.0005 s or less it is 1, so the offset jumps straight to
        // its target.
        const float tuneCoef = tuneSpeed <= 0.0005f ? 1.0f : 1.0f - std::exp (-1.0f / (tuneSpeed * fs));
        const float tuneThreshold = P (tuneThresholdParam);

        for (auto& v : voices)
            if (v.state != VoiceState::idle)
                renderVoice (v, left, right, numSamples, len, gainV, maxAge, tuneOn, tuneCoef, tuneAmount,
                             tuneThreshold);

        if (previewActive.load())
            renderPreview (left, right, numSamples, len);
    }

    tapScope (ScopePoint::voices, left, right, numSamples, monitorPoint);

    addDirectSignal (left, right, numSamples);
}

void BrimvatAudioProcessor::renderVoice (Voice& v, float* left, float* right, int numSamples, int len, float gainV,
                                         int maxAge, bool tuneOn, float tuneCoef, float tuneAmount,
                                         float tuneThreshold) noexcept
{
    // len is passed but not used.
    juce::ignoreUnused (len); // the renderer reads the length from the capture itself
    VoiceRendering::ChunkSettings settings;
    settings.gainV = gainV;
    settings.maxAge = maxAge;
    settings.tuneOn = tuneOn;
    settings.tuneCoef = tuneCoef;
    settings.tuneAmount = tuneAmount;
    settings.tuneThreshold = tuneThreshold;

    // The lambda captures nothing, so it can sit in DrawSource beside the owner pointer. It gives
    // loop jitter its random draws from voiceDraw.
    const VoiceRendering::DrawSource draw { this, [] (void* owner) noexcept
                                            { return static_cast<BrimvatAudioProcessor*> (owner)->voiceDraw(); } };
    VoiceRendering::renderVoice (v, captureBuffer, settings, draw, left, right, numSamples);
}

void BrimvatAudioProcessor::renderPreview (float* left, float* right, int numSamples, int len) noexcept
{
    const VoiceRendering::CaptureReader reader (captureBuffer);
    const float fs = (float) sampleRate;
    // A 5 ms attack and a 50 ms release at the current rate. At 48 kHz the step is about 0.0042
    // and the factor about 0.99958.
    const float attackStep = 1.0f - std::exp (-1.0f / (0.005f * fs));
    const float releaseFactor = std::exp (-1.0f / (0.05f * fs));
    const bool releasing = previewReleasing;

    for (int i = 0; i < numSamples; ++i)
    {
        if (releasing)
        {
            previewGain *= releaseFactor;
            // Below this level the preview stops partway through the chunk. Clearing previewActive
            // keeps renderVoices from calling it again.
            if (previewGain < 0.0001f)
            {
                previewGain = 0.0f;
                previewReleasing = false;
                previewActive.store (false);
                return;
            }
        }
        else
        {
            previewGain += (1.0f - previewGain) * attackStep;
        }

        float yL, yR;
        reader.read (previewPos, yL, yR);
        left[i] += yL * previewGain;
        right[i] += yR * previewGain;

        // The preview reads at the recording's own speed, one frame per sample.
        previewPos += 1.0;
        if (previewPos >= (double) len)
            previewPos -= (double) len;
    }
}

void BrimvatAudioProcessor::addDirectSignal (float* left, float* right, int numSamples) noexcept
{
    directLevelRamp.setTargetValue (directLevelParam->load (std::memory_order_relaxed));

    // A direct level at zero with its ramp settled adds nothing, so the loop is skipped.
    if (directLevelRamp.getTargetValue() <= 0.0f && ! directLevelRamp.isSmoothing())
        return;

    const float* gL = genBuffer.getReadPointer (0);
    const float* gR = genBuffer.getReadPointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = directLevelRamp.getNextValue();
        // The same guard as the recording: what is recorded as silence is heard as silence.
        const float l = std::isfinite (gL[i]) ? gL[i] : 0.0f;
        const float r = std::isfinite (gR[i]) ? gR[i] : 0.0f;
        left[i] += l * g;
        right[i] += r * g;
    }
}
