// What the stages share: the scope taps with the monitor copy, and the order fade that hides
// a change of block order (out over one chunk's worth of ramp, swap, back in). Called by the
// source, generation and playback stages; calls none of them. Audio thread only.
#include "BrimvatAudioProcessor.h"
#include "OrderCode.h"

void BrimvatAudioProcessor::applyRequestedOrders() noexcept
{
    // The raw codes are remembered so an unchanged request never starts a fade; the slots
    // fall back to the identity for a code that is not a permutation.
    activeGenOrder = requestedGenOrder.load();
    activeOutOrder = requestedOutOrder.load();
    OrderCode::decode (activeGenOrder, genSlots, GenBlock::count);
    OrderCode::decode (activeOutOrder, outSlots, OutBlock::count);
}

void BrimvatAudioProcessor::tapScope (int point, const float* left, const float* right, int numSamples,
                                      int monitorPoint) noexcept
{
    auto& scope = scopes[(size_t) point];
    if (point == ScopePoint::voices)
        scope.tap (left, right, numSamples);
    else
        scope.stage (left, right, numSamples);

    if (monitorPoint != MonitorPoint::Off && monitorPoint == MonitorPoint::atScope (point))
    {
        monitorBuffer.copyFrom (0, 0, left, numSamples);
        monitorBuffer.copyFrom (1, 0, right, numSamples);
    }
}

float BrimvatAudioProcessor::orderFadeSlope() const noexcept
{
    return orderFadeState == OrderFade::fadingOut ? -orderFadeStep : orderFadeStep;
}

void BrimvatAudioProcessor::applyOrderFade (float* left, float* right, int numSamples, float g0) const noexcept
{
    if (orderFadeState == OrderFade::idle)
        return;

    const float s = orderFadeSlope();
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = juce::jlimit (0.0f, 1.0f, g0 + (float) (i + 1) * s);
        left[i] *= g;
        right[i] *= g;
    }
}

void BrimvatAudioProcessor::finishOrderFade (int numSamples, float g0) noexcept
{
    if (orderFadeState == OrderFade::idle)
        return;

    orderFadeGain = juce::jlimit (0.0f, 1.0f, g0 + (float) numSamples * orderFadeSlope());
    if (orderFadeState == OrderFade::fadingOut && orderFadeGain <= 0.0f)
    {
        applyRequestedOrders(); // the latest request wins
        orderFadeState = OrderFade::fadingIn;
    }
    else if (orderFadeState == OrderFade::fadingIn && orderFadeGain >= 1.0f)
    {
        orderFadeState = OrderFade::idle;
        orderFadeGain = 1.0f;
    }
}
