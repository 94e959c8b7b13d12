// The generation side of a chunk: the five re-orderable blocks in the order in force, each in
// its click-free switch and followed by its tap, the order fade, the limiter, the capture and
// the pitch analysis. Audio thread only.
#include "BrimvatAudioProcessor.h"
#include "dsp/DspHelpers.h"

bool BrimvatAudioProcessor::runGenBlock (int block, float* left, float* right, int numSamples, float lfoDepth,
                                         float lfoQDepth, float resonatorMix) noexcept
{
    if (block < 0 || block >= GenBlock::count)
        return false;

    // Every unit but the resonator silences a non-finite output itself; a skipped block's
    // output is its input and a crossfade's is a mix the unit never saw.
    const bool ownOutput =
        runSwitched (bypass[(size_t) BlockSwitch::forGenBlock (block)], left, right, numSamples,
                     [&]
                     {
                         switch (block)
                         {
                             case GenBlock::shiftRing: ringShift.process (left, right, numSamples); break;
                             case GenBlock::echo: echo.process (left, right, numSamples); break;
                             case GenBlock::reverb:
                                 reverb.process (left, right, numSamples,
                                                 FeedbackDelayNetwork::mixFor (
                                                     reverbWetParam->load (std::memory_order_relaxed), spaceAmount));
                                 break;
                             case GenBlock::filter:
                                 runFilterBlock (left, right, numSamples, lfoDepth, lfoQDepth);
                                 break;
                             case GenBlock::resonator: runResonatorBlock (left, right, numSamples, resonatorMix); break;
                             default: break;
                         }
                     });

    return ownOutput && block != GenBlock::resonator;
}

void BrimvatAudioProcessor::runFilterBlock (float* left, float* right, int numSamples, float lfoDepth,
                                            float lfoQDepth) noexcept
{
    if (lfoShapeParam == nullptr || lfoRateParam == nullptr)
        return;

    filterBlock.process (left, right, numSamples,
                         { lfoShapeParam->load (std::memory_order_relaxed),
                           lfoRateParam->load (std::memory_order_relaxed), lfoDepth, lfoQDepth });
}

void BrimvatAudioProcessor::resetGenBlock (int block) noexcept
{
    switch (block)
    {
        case GenBlock::shiftRing: ringShift.reset(); break;
        case GenBlock::echo: echo.reset(); break;
        case GenBlock::reverb: reverb.reset(); break;
        case GenBlock::filter: filterBlock.reset(); break;
        case GenBlock::resonator: resetResonator(); break;
        default: break;
    }
}

void BrimvatAudioProcessor::runGenerationChain (int numSamples, int monitorPoint, float g0) noexcept
{
    float* L = genBuffer.getWritePointer (0);
    float* R = genBuffer.getWritePointer (1);

    const float lfoDepth = SweptBandpass::depthWithChaos (lfoDepthParam->load (std::memory_order_relaxed), chaosAmount);
    const float lfoQDepth = lfoQDepthParam->load (std::memory_order_relaxed);
    const float resonatorMix =
        Dsp::blendTowards (modalMixParam->load (std::memory_order_relaxed), 0.8f * bodyAmount, 1.0f);

    for (int k = 0; k < GenBlock::count; ++k)
    {
        const int b = genSlots[k];
        if (! runGenBlock (b, L, R, numSamples, lfoDepth, lfoQDepth, resonatorMix))
            Dsp::silenceIfNotFinite (L, R, numSamples, [this, b] { resetGenBlock (b); });

        tapScope (ScopePoint::forGenBlock (b), L, R, numSamples, monitorPoint);
    }

    applyOrderFade (L, R, numSamples, g0);

    // Limiter in its fixed place after the re-orderable blocks.
    runSwitched (bypass[BlockSwitch::limiter], L, R, numSamples, [&] { limiter.process (L, R, numSamples); });

    // The source's tap and the generation side's, staged since the chunk began, are fed together;
    // the voices' tap is fed at once and the output blocks' with the stutter's.
    tapScope (ScopePoint::capture, L, R, numSamples, monitorPoint);
    Scope::tapStaged (scopes.data() + ScopePoint::source, ScopePoint::capture - ScopePoint::source + 1);

    // Record the chunk (non-finite samples as 0), then let the pitch analysis see it frame by
    // frame: a result lands in the map at the slot of its frame, which the recording has
    // already passed, as it would frame by frame.
    const int firstSlot = captureBuffer.writePos;
    captureBuffer.writeFrames (L, R, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        if (pitchDetector.pushFrame (L[i], R[i]))
        {
            captureBuffer.storePitch (firstSlot + i, pitchDetector.note, pitchDetector.clarity);
            // Note first: a reader that sees the new clarity also sees its note.
            detectedNote.exchange (pitchDetector.note);
            detectedClarity.exchange (pitchDetector.clarity);
        }
    }
}
