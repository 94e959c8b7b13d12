#include "DeviceTransform.h"

#include "SoftwareRendererState.h"

std::optional<juce::AffineTransform> deviceTransformOf (juce::Graphics& g)
{
#if BRIMVATTER_RENDERER_INTERNALS
    auto* renderer = SoftwareRendererState::rendererOf (g);
    if (renderer == nullptr)
        return {};

    const auto t = SoftwareRendererState::of (*renderer).transform.getTransform();
    if (! juce::exactlyEqual (t.mat01, 0.0f) || ! juce::exactlyEqual (t.mat10, 0.0f)
        || ! juce::exactlyEqual (t.mat00, t.mat11) || ! (t.mat00 > 0.0f) || ! std::isfinite (t.mat00)
        || ! std::isfinite (t.mat02) || ! std::isfinite (t.mat12))
        return {};
    return t;
#else
    juce::ignoreUnused (g);
    return {};
#endif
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

bool clipReaches (const juce::Graphics& g, juce::Rectangle<int> area)
{
#if BRIMVATTER_RENDERER_INTERNALS
    if (auto* renderer = SoftwareRendererState::exactly (g))
    {
        const auto& state = SoftwareRendererState::of (*renderer);
        if (state.clip == nullptr)
            return false;
        if (! state.transform.isOnlyTranslated)
            if (const auto* list = dynamic_cast<const SoftwareRendererState::ListRegion*> (state.clip.get()))
                return list->clip.intersectsRectangle (
                    area.toFloat().transformedBy (state.transform.getTransform()).getSmallestIntegerContainer());
    }
#endif
    return g.clipRegionIntersects (area);
}

bool softwareRendererClip (const juce::Graphics& g, juce::RectangleList<int>& clip)
{
#if BRIMVATTER_RENDERER_INTERNALS
    auto* renderer = SoftwareRendererState::exactly (g);
    if (renderer == nullptr)
        return false;

    const auto& region = SoftwareRendererState::of (*renderer).clip;
    clip.clear();
    if (region == nullptr)
        return true;
    if (const auto* list = dynamic_cast<const SoftwareRendererState::ListRegion*> (region.get()))
    {
        clip = list->clip;
        return true;
    }
#else
    juce::ignoreUnused (g, clip);
#endif
    return false;
}
