#include "SignalPathStillLayer.h"

#include "SignalPathGeometry.h"
#include "SignalPathTilePainter.h"

#include "ui/look/BrimColours.h"
#include "ui/render/DeviceTransform.h"
#include "ui/render/OpaqueImageCopy.h"

#include <cstring>

using namespace SignalPathGeometry;

namespace
{
/** Fills a trace into an opaque image of the target's pixels from origin on, as the renderer
    fills it on the target with transform device. */
void fillTraceInto (juce::Image& image, juce::Point<int> origin, const juce::RectangleList<float>& scopeColumns,
                    const juce::AffineTransform& device, juce::Colour colour, RectangleListFill& fill)
{
    if (scopeColumns.getNumRectangles() >= 2)
    {
        fill.fill (image, origin, scopeColumns, device, colour);
        return;
    }

    // The renderer fills a single rectangle its own way: let it, where the image lies.
    juce::Graphics k (imageAtDevicePosition (image, origin));
    k.reduceClipRegion (image.getBounds() + origin);
    k.addTransform (device);
    k.setColour (colour);
    k.fillRectList (scopeColumns);
}
} // namespace

void SignalPathStillLayer::clearBand() { std::fill (scopePixels.begin(), scopePixels.end(), juce::Rectangle<int>()); }

void SignalPathStillLayer::refresh (const SignalPathState& s, juce::Rectangle<int> bounds,
                                    const juce::AffineTransform& device, const BrimPalette& palette)
{
    // The image covers every target pixel the view touches; drawn with the view's transform less
    // the whole pixels, it holds what drawing straight onto the target would give.
    const auto pixels = devicePixelsOf (bounds.toFloat(), device);
    const auto toImage = device.translated (-(float) pixels.getX(), -(float) pixels.getY());

    // Everything the layer's pixels depend on.
    stillLayer.beginKey()
        .add ({ (std::uint32_t) bounds.getWidth(), (std::uint32_t) bounds.getHeight(),
                (std::uint32_t) pixels.getWidth(), (std::uint32_t) pixels.getHeight(), (std::uint32_t) s.hoverIndex,
                (std::uint32_t) s.shownMonitorPoint, (std::uint32_t) palette.theme })
        .add (toImage.mat00)
        .add (toImage.mat02)
        .add (toImage.mat12)
        .add (s.lampMask());
    const auto& lcd = palette.lcd;
    const auto surfaces = SignalPathTiles::surfacesOf (palette);
    for (const auto& colour : { surfaces.frame, surfaces.panel, surfaces.body, lcd.text, lcd.dim, lcd.faint, lcd.grid,
                                lcd.track, lcd.amber })
        stillLayer.add (colour);
    for (int i : s.displayOrder)
        stillLayer.add ((std::uint32_t) i);

    if (! stillLayer.isStale())
        return;

    ++stillGeneration;
    {
        juce::Graphics g (stillLayer.replace (pixels.getWidth(), pixels.getHeight()));
        g.addTransform (toImage);
        SignalPathTiles::paintPanel (g, (float) bounds.getWidth(), (float) bounds.getHeight(), palette);
        juce::RectangleList<float> columns; // the still parts draw no scope
        const size_t n = s.positions();
        for (size_t p = 0; p < n; ++p)
            SignalPathTiles::paint (g, s, s.displayOrder[p], s.tileBounds[p], false, SignalPathTiles::Layer::still, {},
                                    columns, palette);
    }
    split (bounds, toImage);
}

void SignalPathStillLayer::split (juce::Rectangle<int> viewBounds, const juce::AffineTransform& toImage)
{
    // Laid down pixel by pixel, an opaque pixel of the image gives its own value whatever lies
    // beneath: its rows copied onto the target give the same, at a fraction of the cost. The
    // opaque part is the view but its outermost unit and the rounded corners of 5 units; the
    // pixels the view covers only in part, and the corners, are blended from the image.
    const auto& image = stillLayer.get();
    const auto bounds = viewBounds.toFloat();
    const float w = bounds.getWidth(), h = bounds.getHeight();
    const auto inside = [&toImage] (juce::Rectangle<float> r)
    { return r.transformedBy (toImage).getLargestIntegerWithin(); };

    stillOpaqueAreas.clear();
    for (const auto& area : { inside ({ 1.0f, 5.0f, w - 2.0f, h - 10.0f }), inside ({ 5.0f, 1.0f, w - 10.0f, 4.0f }),
                              inside ({ 5.0f, h - 5.0f, w - 10.0f, 4.0f }) })
        stillOpaqueAreas.add (area.getIntersection (image.getBounds()));

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (const auto& area : stillOpaqueAreas)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha() != 255)
                {
                    // A theme's translucent display: everything is blended.
                    stillOpaqueAreas.clear();
                    stillBlendedAreas = juce::RectangleList<int> (image.getBounds());
                    return;
                }

    stillBlendedAreas = juce::RectangleList<int> (image.getBounds());
    stillBlendedAreas.subtract (stillOpaqueAreas);
}

void SignalPathStillLayer::drawImage (juce::Graphics& g, juce::Point<int> topLeft, const juce::AffineTransform& device)
{
    // One image pixel on one target pixel, laid on them by whole steps: nothing is resampled.
    g.setOpacity (1.0f);
    for (const auto& area : stillBlendedAreas)
        g.drawImageTransformed (stillLayer.get().getClippedImage (area),
                                onDevicePixels (topLeft + area.getPosition(), device));
    // Where the scopes lie the band holds these pixels with the traces in them: only it is laid.
    stillLaid = stillOpaqueAreas;
    if (! scopeBandPixels.isEmpty())
        stillLaid.subtract (scopeBandPixels - topLeft);
    // The layer's own pixels there are opaque: its rows are copied onto the target's.
    for (const auto& area : stillLaid)
        opaqueimage::lay (g, stillLayer.get(), area, onDevicePixels (topLeft + area.getPosition(), device));
    if (! scopeBandPixels.isEmpty())
        opaqueimage::lay (g, scopeBand, onDevicePixels (scopeBandPixels.getPosition(), device));
}

void SignalPathStillLayer::placeScopeBand (const SignalPathState& s, juce::Rectangle<int> bounds,
                                           const juce::AffineTransform& device, bool keepScopes)
{
    clearBand();
    scopeBandPixels = {};
    if (! keepScopes || stillOpaqueAreas.isEmpty())
        return;

    scopePixels.resize (s.nodes.size());
    const auto stillOrigin = devicePixelsOf (bounds.toFloat(), device).getPosition();
    const size_t n = s.positions();
    for (size_t p = 0; p < n; ++p)
    {
        const auto i = (size_t) s.displayOrder[p];
        if (s.nodes[i].tap < 0)
            continue;
        // Only where nothing else moving (arrows, neighbours, the comet) reaches its pixels.
        const auto pixels = devicePixelsOf (tapAreas (s.tileBounds[p], 0.0f, 0.0f).scope, device);
        if (! pixels.isEmpty() && stillOpaqueAreas.containsRectangle (pixels - stillOrigin)
            && belowComet (s.tileBounds[p]).transformedBy (device).getLargestIntegerWithin().contains (pixels))
        {
            scopePixels[i] = pixels;
            scopeBandPixels = scopeBandPixels.isEmpty() ? pixels : scopeBandPixels.getUnion (pixels);
        }
    }

    if (! stillOpaqueAreas.containsRectangle (scopeBandPixels - stillOrigin))
    {
        clearBand();
        scopeBandPixels = {};
    }
}

void SignalPathStillLayer::fillScopeBand (juce::Graphics& g, const SignalPathState& s, juce::Rectangle<int> bounds,
                                          const juce::AffineTransform& device, const BrimPalette& palette)
{
    // The layer's pixels across the scopes, each trace the clip lets through filled in. Laid
    // with the layer, beneath the arrows and everything else that moves: nothing of that
    // reaches a scope's pixels.
    bandScopes = 0;
    bandColumns.resize (s.nodes.size());
    bandColumnsBuilt.assign (s.nodes.size(), false);
    if (scopeBandPixels.isEmpty())
        return;

    const auto& band = scopeBandPixels;
    if (scopeBand.getWidth() != band.getWidth() || scopeBand.getHeight() != band.getHeight())
        scopeBand = juce::Image (juce::Image::ARGB, band.getWidth(), band.getHeight(), false);
    {
        const auto from = band - devicePixelsOf (bounds.toFloat(), device).getPosition();
        const juce::Image::BitmapData still (stillLayer.get(), from.getX(), from.getY(), from.getWidth(),
                                             from.getHeight());
        juce::Image::BitmapData to (scopeBand, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < band.getHeight(); ++y)
            std::memcpy (to.getLinePointer (y), still.getLinePointer (y),
                         (size_t) band.getWidth() * (size_t) to.pixelStride);
    }

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const size_t n = s.positions();
    for (size_t p = 0; p < n; ++p)
    {
        const auto i = (size_t) s.displayOrder[p];
        if (i >= scopePixels.size() || scopePixels[i].isEmpty())
            continue;
        ++bandScopes;
        const auto& tile = s.tileBounds[p];
        if (! clipReaches (g, outerPixels (tapAreas (tile, 0.0f, 0.0f).scope)))
            continue;

        SignalPathTiles::buildScopeColumns (s.nodes[i], tile, scale, bandColumns[i]);
        bandColumnsBuilt[i] = true;
        fillTraceInto (scopeBand, band.getPosition(), bandColumns[i], device,
                       SignalPathTiles::scopeColourOf (s, (int) i, palette), columnFill);
    }
}

void SignalPathStillLayer::paint (juce::Graphics& g, const SignalPathState& s, juce::Rectangle<int> bounds,
                                  const juce::AffineTransform& device, bool keepScopes, const BrimPalette& palette)
{
    // One image pixel on one target pixel, laid on them by whole steps: nothing is resampled.
    refresh (s, bounds, device, palette);
    placeScopeBand (s, bounds, device, keepScopes);
    fillScopeBand (g, s, bounds, device, palette);
    const auto pixels = devicePixelsOf (bounds.toFloat(), device);

    // On whole pixels the corners, which blend with what lies behind the view, are drawn
    // directly, as a paint without the image would draw them to the last bit. Where the view's
    // edges cut pixels the image blends its corners itself: a corner's area then covers pixels
    // only in part, and drawing them both ways would draw them twice.
    const bool wholePixels = juce::exactlyEqual (device.mat00, std::round (device.mat00))
                             && juce::exactlyEqual (device.mat02, std::round (device.mat02))
                             && juce::exactlyEqual (device.mat12, std::round (device.mat12));
    if (! wholePixels)
    {
        drawImage (g, pixels.getPosition(), device);
        return;
    }

    const int w = bounds.getWidth(), h = bounds.getHeight();
    const juce::Rectangle<int> corners[] = {
        { 0, 0, 5, 5 }, { w - 5, 0, 5, 5 }, { 0, h - 5, 5, 5 }, { w - 5, h - 5, 5, 5 }
    };
    {
        juce::Graphics::ScopedSaveState saved (g);
        for (const auto& corner : corners)
            g.excludeClipRegion (corner);
        drawImage (g, pixels.getPosition(), device);
    }
    for (const auto& corner : corners)
    {
        if (clipReaches (g, corner))
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (corner);
            SignalPathTiles::paintPanel (g, (float) w, (float) h, palette);
        }
    }
}
