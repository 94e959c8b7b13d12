#pragma once

// A view kept on a window's pixels the way the window keeps it: after each step only what the
// view invalidated is painted again, over what the earlier paints left there. Its pixels must
// equal those of a fresh, whole paint of the same view in the same state: a view that invalidates
// too little leaves stale pixels behind, one that draws less than its clip leaves holes.
//
// JUCE's renderer blends the first and last pixels of a span of a partly covered row by other
// arithmetic than the rest of the span, and a repaint's clip starts and ends spans where a whole
// paint has none: there a pixel may come out a level or two off. A view whose repaints must cut
// anti-aliased rows (a keyboard's outlines run across every key) is held to two levels; a stale
// pixel (a key left lit, an outline left behind) is farther off.

#include "RepaintRecorder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <utility>

namespace editortest
{
class PartialRepaintTarget
{
public:
    /** Places the view (moved to its parent's origin) under placement (a scale and an offset, as
        the editor's content transform and the view's position give it) on a target of the
        backdrop's colour, and paints it whole once. */
    PartialRepaintTarget (juce::Component& viewToKeep, juce::AffineTransform placementToUse,
                          juce::Colour backdropColour)
        : view (viewToKeep)
        , recorder (viewToKeep)
        , placement (placementToUse)
        , backdrop (backdropColour)
    {
        const auto bounds = deviceBounds();
        target = juce::Image (juce::Image::ARGB, bounds.getRight(), bounds.getBottom(), true);
        paintWithin (target, bounds);
        recorder.clear();
    }

    /** Paints again what the view invalidated since the last call, as a window does: each area in
        the target's whole pixels that contain it. Returns the area painted. */
    juce::RectangleList<int> paintInvalidated()
    {
        juce::RectangleList<int> pixels;
        for (const auto& area : recorder.regions())
            pixels.add (area.toFloat().transformedBy (placement).getSmallestIntegerContainer());
        recorder.clear();
        if (! pixels.isEmpty())
            paintWithin (target, pixels);
        return pixels;
    }

    /** A new target with the view painted whole in its present state. */
    juce::Image freshWholePaint() const
    {
        const auto bounds = deviceBounds();
        juce::Image image (juce::Image::ARGB, bounds.getRight(), bounds.getBottom(), true);
        paintWithin (image, bounds);
        return image;
    }

    /** The number of pixels where the kept target differs from a fresh whole paint, and their
        bounds; with levels, pixels may differ by that many levels in each channel. */
    std::pair<int, juce::Rectangle<int>> differencesFromFresh (int levels = 0) const
    {
        const auto fresh = freshWholePaint();
        int count = 0;
        juce::Rectangle<int> area;
        for (int y = 0; y < fresh.getHeight(); ++y)
            for (int x = 0; x < fresh.getWidth(); ++x)
                if (differ (fresh.getPixelAt (x, y), target.getPixelAt (x, y), levels))
                {
                    ++count;
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : area.getUnion (juce::Rectangle<int> (x, y, 1, 1));
                }
        return { count, area };
    }

    const juce::Image& image() const noexcept { return target; }
    RepaintRecorder& invalidations() noexcept { return recorder; }

private:
    static bool differ (juce::Colour a, juce::Colour b, int levels)
    {
        const auto far = [levels] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v) > levels; };
        return far (a.getRed(), b.getRed()) || far (a.getGreen(), b.getGreen()) || far (a.getBlue(), b.getBlue())
               || far (a.getAlpha(), b.getAlpha());
    }

    juce::Rectangle<int> deviceBounds() const
    {
        return view.getLocalBounds().toFloat().transformedBy (placement).getSmallestIntegerContainer();
    }

    /** What a window does within its clip: the parent's background, then the view clipped to its
        own bounds under the transform. */
    void paintWithin (juce::Image& image, const juce::RectangleList<int>& clip) const
    {
        juce::Graphics g (image);
        if (! g.reduceClipRegion (clip))
            return;
        g.fillAll (backdrop);
        g.addTransform (placement);
        if (g.reduceClipRegion (view.getLocalBounds()))
            view.paintEntireComponent (g, true);
    }

    juce::Component& view;
    RepaintRecorder recorder;
    juce::AffineTransform placement;
    juce::Colour backdrop;
    juce::Image target;
};
} // namespace editortest
