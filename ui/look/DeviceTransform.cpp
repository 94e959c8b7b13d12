#include "DeviceTransform.h"

namespace
{
/** The software renderer keeps its transform in a protected state stack; a pointer to that
    member, formed through a derived class, reads it without copying the renderer. */
struct SoftwareRendererTransform : juce::LowLevelGraphicsSoftwareRenderer
{
    static juce::AffineTransform of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        return (renderer.*(&SoftwareRendererTransform::stack))->transform.getTransform();
    }
};
} // namespace

std::optional<juce::AffineTransform> deviceTransformOf (juce::Graphics& g)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return {};

    const auto t = SoftwareRendererTransform::of (*renderer);
    if (! juce::exactlyEqual (t.mat01, 0.0f) || ! juce::exactlyEqual (t.mat10, 0.0f)
        || ! juce::exactlyEqual (t.mat00, t.mat11) || ! (t.mat00 > 0.0f) || ! std::isfinite (t.mat00)
        || ! std::isfinite (t.mat02) || ! std::isfinite (t.mat12))
        return {};
    return t;
}

juce::Rectangle<int> devicePixelsOf (juce::Rectangle<float> area, const juce::AffineTransform& device)
{
    return area.transformedBy (device).getSmallestIntegerContainer();
}

juce::AffineTransform onDevicePixels (juce::Point<int> topLeft, const juce::AffineTransform& device)
{
    // JUCE copies an image without resampling when the whole transform is a translation whose
    // fraction, cut off towards minus infinity, is below 1/8 of a pixel. Composed with the
    // inverse of the view's transform, a whole step can come out a hair below the whole pixel;
    // placed 1/64 past it, the image is copied and the copy rounds the 1/64 away.
    constexpr float past = 1.0f / 64.0f;
    return juce::AffineTransform::translation ((float) topLeft.x + past, (float) topLeft.y + past)
        .followedBy (device.inverted());
}
