// The generation side of a chunk: the five re-orderable blocks in the order in force, each in
// its click-free switch and followed by its tap, the order fade, the limiter, the capture and
// the pitch analysis. Audio thread only.
#include "BrimvatAudioProcessor.h"

namespace
{
// Scope points 1 (source) to 7 (limiter) are tapped within one chunk's generation side and
// fed together at its end, points 9 and 10 (the output blocks) with the post-stutter tap at the
// end of the playback side. Point 8 (voices) is fed at once: renderVoices stands on its own.
constexpr int generationScopePoints = 7;
} // namespace

void BrimvatAudioProcessor::runGenBlock (int block, float* left, float* right, int numSamples, float lfoDepth,
                                         float lfoQDepth, float resonatorMix) noexcept
{
    if (block < 0 || block > 4)
        return;

    runSwitched (bypass[(size_t) block], left, right, numSamples, [&]
    {
        switch (block)
        {
            case 0: ringShift.processStereo (left, right, numSamples); break;
            case 1: echo.processStereoBlock (left, right, numSamples); break;
            case 2:
                reverb.processStereoBlock (left, right, numSamples,
                                           FeedbackDelayNetwork::mixFor (reverbWetParam->load (std::memory_order_relaxed),
                                                                         spaceAmount));
                break;
            case 3: runFilterBlock (left, right, numSamples, lfoDepth, lfoQDepth); break;
            case 4: runResonatorBlock (left, right, numSamples, resonatorMix); break;
            default: break;
        }
    });
}

void BrimvatAudioProcessor::resetGenBlock (int block) noexcept
{
    switch (block)
    {
        case 0: ringShift.reset(); break;
        case 1: echo.reset(); break;
        case 2: reverb.reset(); break;
        case 3: eqFilter.reset(); break;
        case 4: resetResonator(); break;
        default: break;
    }
}

void BrimvatAudioProcessor::runGenerationChain (int numSamples, int monitorPoint, float g0) noexcept
{
    float* L = genBuffer.getWritePointer (0);
    float* R = genBuffer.getWritePointer (1);

    const float lfoDepth = filterLfoDepth (lfoDepthParam->load (std::memory_order_relaxed), chaosAmount);
    const float lfoQDepth = lfoQDepthParam->load (std::memory_order_relaxed);
    const float resonatorMix = blendTowards (modalMixParam->load (std::memory_order_relaxed), 0.8f * bodyAmount, 1.0f);

    for (int k = 0; k < 5; ++k)
    {
        const int b = genSlots[k];
        runGenBlock (b, L, R, numSamples, lfoDepth, lfoQDepth, resonatorMix);

        for (int i = 0; i < numSamples; ++i)
        {
            if (! std::isfinite (L[i]) || ! std::isfinite (R[i]))
            {
                resetGenBlock (b);
                juce::FloatVectorOperations::clear (L, numSamples);
                juce::FloatVectorOperations::clear (R, numSamples);
                break;
            }
        }

        tapScope (b + 2, L, R, numSamples, monitorPoint);
    }

    applyOrderFade (L, R, numSamples, g0);

    // Limiter in its fixed place after the re-orderable blocks.
    runSwitched (bypass[5], L, R, numSamples, [&] { limiter.processStereo (L, R, numSamples); });

    tapScope (7, L, R, numSamples, monitorPoint);
    Scope::tapStaged (scopes.data(), generationScopePoints);

    // Record every frame, then let the pitch analysis see it.
    for (int i = 0; i < numSamples; ++i)
    {
        const int slot = captureBuffer.writePos;
        captureBuffer.writeFrame (L[i], R[i]); // non-finite samples are recorded as 0

        if (pitchDetector.pushFrame (L[i], R[i]))
        {
            captureBuffer.storePitch (slot, pitchDetector.note, pitchDetector.clarity);
            // Note first: a reader that sees the new clarity also sees its note.
            detectedNote.exchange (pitchDetector.note);
            detectedClarity.exchange (pitchDetector.clarity);
        }
    }
}
