#include "BufferVisualiserPainter.h"

#include "ui/look/BrimColours.h"
#include "ui/render/DeviceClip.h"
#include "ui/render/DeviceTransform.h"
#include "ui/render/OpaqueImageCopy.h"

namespace
{
using Layers = BufferVisualiserLayers;

/** Whether the clip holds any of these target pixels. */
bool clipHoldsAnyOf (juce::Graphics& g, const juce::RectangleList<int>& pixels)
{
    for (const auto& r : pixels)
        if (deviceclip::intersects (g, r))
            return true;
    return false;
}
} // namespace

void BufferVisualiserPainter::paint (juce::Graphics& g, const BufferVisualiserShown& v)
{
    pool.update (v.state, v.showPool, v.width, v.height,
                 juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor()), v.palette.lcd.text);

    // On a target whose pixels are known, at a pixel scale of 1 or more (where the pool image is
    // laid on the pixels one to one), the paint is split (paintOnPixels); the corner squares
    // and the frame's bands must not meet, and the frame and the kept image are opaque.
    const auto device = deviceTransformOf (g);
    if (device.has_value() && v.width >= 16 && v.height >= 16 && device->mat00 >= 1.0f && v.palette.display.isOpaque()
        && v.frameColour().isOpaque())
    {
        paintOnPixels (g, *device, v);
        return;
    }

    paintDirectly (g, v);
    g.setColour (v.frameColour());
    g.fillPath (framePathFor (g, v));
}

void BufferVisualiserPainter::paintDirectly (juce::Graphics& g, const BufferVisualiserShown& v)
{
    Layers::paintBackground (g, v);

    // Everything else inside the rounded inner area, bottom to top.
    juce::Graphics::ScopedSaveState state (g);
    Layers::clipToInner (g, v.innerW(), v.innerH());
    Layers::paintStill (g, v, pool);
    layers.paintMoving (g, v);
}

void BufferVisualiserPainter::paintOnPixels (juce::Graphics& g, const juce::AffineTransform& device,
                                             const BufferVisualiserShown& v)
{
    // The target's pixels fall into three parts, each painted on its own, and the frame goes
    // over them:
    // - the core: pixels wholly inside the inner area and clear of the corner squares. Every
    //   layer covers them whole (the background, the rounded clip), so the still layers are
    //   copied from the kept image, and the rest goes on through a clip of rectangles.
    // - the corner squares (6 units, past the rounded background and clip): drawn as ever,
    //   through the rounded clip, into a small image a little larger than the square. JUCE
    //   cuts a path at the clip's bounds one step short of a pixel's edge (the last column
    //   comes out a level fainter): drawn straight through the clip, the square's pixels would
    //   depend on how far the repainted area reaches.
    // - the ring between the core and the view's edges, away from the corners. The opaque
    //   frame covers all of it that an inner layer reaches (within 3 units of the edge, and a
    //   pixel is no wider than a unit), so only the background goes there: a rectangle, as
    //   the rounded one is straight there.
    const float w = (float) v.width, h = (float) v.height;
    PixelParts parts;
    parts.view = devicePixelsOf ({ 0.0f, 0.0f, w, h }, device);
    parts.inner = juce::Rectangle<float> (1.0f, 1.0f, (float) v.innerW(), (float) v.innerH())
                      .transformedBy (device)
                      .getLargestIntegerWithin();
    parts.corners = {
        devicePixelsOf ({ 0.0f, 0.0f, 6.0f, 6.0f }, device).getIntersection (parts.view),
        devicePixelsOf ({ w - 6.0f, 0.0f, 6.0f, 6.0f }, device).getIntersection (parts.view),
        devicePixelsOf ({ 0.0f, h - 6.0f, 6.0f, 6.0f }, device).getIntersection (parts.view),
        devicePixelsOf ({ w - 6.0f, h - 6.0f, 6.0f, 6.0f }, device).getIntersection (parts.view),
    };

    paintRing (g, parts, v);
    paintCorners (g, device, parts, v);
    paintCore (g, device, parts, v);
    paintFrameBands (g, device, parts, v);
}

void BufferVisualiserPainter::paintRing (juce::Graphics& g, const PixelParts& parts, const BufferVisualiserShown& v)
{
    juce::RectangleList<int> ring (parts.view);
    ring.subtract (parts.inner);
    for (const auto& corner : parts.corners)
        ring.subtract (corner);

    if (! clipHoldsAnyOf (g, ring))
        return;

    juce::Graphics::ScopedSaveState state (g);
    if (deviceclip::reduceTo (g, ring))
    {
        g.setColour (v.palette.display);
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) v.width, (float) v.height));
    }
}

void BufferVisualiserPainter::paintCorners (juce::Graphics& g, const juce::AffineTransform& device,
                                            const PixelParts& parts, const BufferVisualiserShown& v)
{
    const int innerW = v.innerW(), innerH = v.innerH();
    for (const auto& corner : parts.corners)
    {
        if (! deviceclip::intersects (g, corner))
            continue;

        const auto area = corner.expanded (2);
        juce::Image square (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics sg (square);
            sg.addTransform (Layers::onImageAt (device, area.getPosition()));
            Layers::paintBackground (sg, v);
            juce::Path clip;
            clip.addRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, (float) innerW, (float) innerH), 3.5f);
            sg.reduceClipRegion (clip);
            Layers::paintStill (sg, v, pool);
            layers.paintMoving (sg, v);
        }

        juce::Graphics::ScopedSaveState state (g);
        if (deviceclip::reduceTo (g, corner))
        {
            g.setOpacity (1.0f);
            g.drawImageTransformed (square, onDevicePixels (area.getPosition(), device));
        }
    }
}

void BufferVisualiserPainter::paintCore (juce::Graphics& g, const juce::AffineTransform& device,
                                         const PixelParts& parts, const BufferVisualiserShown& v)
{
    juce::RectangleList<int> core (parts.inner);
    for (const auto& corner : parts.corners)
        core.subtract (corner);

    if (! clipHoldsAnyOf (g, core))
        return;

    juce::Graphics::ScopedSaveState state (g);
    if (deviceclip::reduceTo (g, core))
    {
        refreshStillImage (device, parts.inner, v);
        g.setOpacity (1.0f);
        opaqueimage::lay (g, stillImage.get(), onDevicePixels (parts.inner.getPosition(), device));
        layers.paintMoving (g, v);
    }
}

void BufferVisualiserPainter::paintFrameBands (juce::Graphics& g, const juce::AffineTransform& device,
                                               const PixelParts& parts, const BufferVisualiserShown& v)
{
    // The frame covers only pixels within 3 units of an edge, and within 6 of a corner (the
    // inside of its rounded corners): its kept image is laid on those bands alone.
    const float w = (float) v.width, h = (float) v.height;
    const auto top = devicePixelsOf ({ 0.0f, 0.0f, w, 3.0f }, device);
    const auto bottom = devicePixelsOf ({ 0.0f, h - 3.0f, w, 3.0f }, device);
    const auto left = devicePixelsOf ({ 0.0f, 0.0f, 6.0f, h }, device);
    const auto right = devicePixelsOf ({ w - 6.0f, 0.0f, 6.0f, h }, device);
    juce::RectangleList<int> bands;
    for (const auto& band : { top, bottom, left.withTop (top.getBottom()).withBottom (bottom.getY()),
                              right.withTop (top.getBottom()).withBottom (bottom.getY()) })
        if (deviceclip::intersects (g, band))
            bands.addWithoutMerging (band);

    if (bands.isEmpty())
        return;

    // Band by band, each from the part of the image over it: JUCE lays an image through its
    // whole area less every gap of the clip there, row by row, and the tick's strips leave
    // many gaps across the view.
    refreshFrameImage (device, parts.view, v);
    for (const auto& band : bands)
    {
        const auto part = (band - parts.view.getPosition()).getIntersection (frameImage.get().getBounds());
        juce::Graphics::ScopedSaveState state (g);
        if (! part.isEmpty() && deviceclip::reduceTo (g, band))
        {
            g.setOpacity (1.0f);
            g.drawImageTransformed (frameImage.get().getClippedImage (part),
                                    onDevicePixels (parts.view.getPosition() + part.getPosition(), device));
        }
    }
}

void BufferVisualiserPainter::refreshFrameImage (const juce::AffineTransform& device, juce::Rectangle<int> viewPixels,
                                                 const BufferVisualiserShown& v)
{
    // Laid over the target, the frame's image gives the pixels that filling the outline there
    // gives: each pixel of it is the colour at the outline's coverage, blended the same way.
    const auto toImage = Layers::onImageAt (device, viewPixels.getPosition());
    if (! frameImage.beginKey()
              .add ({ (std::uint32_t) v.width, (std::uint32_t) v.height, (std::uint32_t) viewPixels.getWidth(),
                      (std::uint32_t) viewPixels.getHeight() })
              .add (toImage.mat00)
              .add (toImage.getTranslationX())
              .add (toImage.getTranslationY())
              .add (v.frameColour())
              .isStale())
        return;

    juce::Graphics fg (frameImage.replace (viewPixels.getWidth(), viewPixels.getHeight()));
    fg.addTransform (toImage);
    fg.setColour (v.frameColour());
    fg.fillPath (framePathFor (fg, v));
}

void BufferVisualiserPainter::refreshStillImage (const juce::AffineTransform& device, juce::Rectangle<int> innerPixels,
                                                 const BufferVisualiserShown& v)
{
    // Drawn on the target's pixels of the inner area: the background covers all of them, so it
    // fills the image.
    const auto toImage = Layers::onImageAt (device, innerPixels.getPosition());
    const bool fileShown = v.fileShown();
    const auto fileKey =
        fileShown ? v.thumbnail->getHashCode() + v.thumbnail->getNumSamplesFinished() : (juce::int64) -1;
    stillImage.beginKey()
        .add ({ (std::uint32_t) v.width, (std::uint32_t) v.height, (std::uint32_t) innerPixels.getWidth(),
                (std::uint32_t) innerPixels.getHeight(), (std::uint32_t) pool.isShown(), (std::uint32_t) fileShown,
                (std::uint32_t) fileKey, (std::uint32_t) (fileKey >> 32) })
        .add (toImage.mat00)
        .add (toImage.getTranslationX())
        .add (toImage.getTranslationY())
        .add (fileShown ? (float) v.thumbnail->getTotalLength() : 0.0f)
        .add (v.palette.display)
        .add (v.palette.lcd.grid)
        .add (v.palette.lcd.dim);

    auto& redrawn = pool.columnsRedrawn();
    if (stillImage.isStale())
    {
        redrawn.clear();
        juce::Graphics sg (stillImage.replace (innerPixels.getWidth(), innerPixels.getHeight()));
        sg.fillAll (v.palette.display);
        sg.addTransform (toImage);
        Layers::paintStill (sg, v, pool);
        return;
    }

    if (redrawn.isEmpty())
        return;

    // The pool columns drawn again, with everything beneath them: the image's pixels there, one
    // more on each side. Nothing of these layers is a path, so nothing depends on how far the
    // clip reaches.
    const float s = juce::jmax (1.0f, device.mat00);
    juce::RectangleList<int> columns;
    for (const auto& r : redrawn)
    {
        const auto logical = juce::Rectangle<float> (1.0f + (float) r.getX() / s, 1.0f, (float) r.getWidth() / s, 1.0f);
        const auto pixels = devicePixelsOf (logical, toImage);
        columns.add (juce::Rectangle<int> (pixels.getX() - 1, 0, pixels.getWidth() + 2, stillImage.get().getHeight()));
    }
    columns.clipTo (stillImage.get().getBounds());
    redrawn.clear();

    juce::Graphics sg (stillImage.get());
    if (deviceclip::reduceTo (sg, columns))
    {
        sg.fillAll (v.palette.display);
        sg.addTransform (toImage);
        Layers::paintStill (sg, v, pool);
    }
}

const juce::Path& BufferVisualiserPainter::framePathFor (juce::Graphics& g, const BufferVisualiserShown& v)
{
    // Stroked as drawRoundedRectangle strokes it, once per size and scale.
    const int w = v.width;
    const int h = v.height;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! juce::exactlyEqual (frameKey[0], (float) w) || ! juce::exactlyEqual (frameKey[1], (float) h)
        || ! juce::exactlyEqual (frameKey[2], scale))
    {
        juce::Path outline;
        outline.addRoundedRectangle (1.5f, 1.5f, (float) juce::jmax (w - 3, 0), (float) juce::jmax (h - 3, 0), 4.0f);
        framePath.clear();
        juce::PathStrokeType (3.0f).createStrokedPath (framePath, outline, {}, scale);
        frameKey = { (float) w, (float) h, scale };
    }
    return framePath;
}
