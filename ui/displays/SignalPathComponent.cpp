#include "SignalPathComponent.h"

#include "SignalPathGeometry.h"
#include "SignalPathRepaintPlan.h"

#include "processor/OrderCode.h"
#include "processor/ParameterIds.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/DeviceClip.h"
#include "ui/look/DeviceTransform.h"
#include "ui/look/LedText.h"
#include "ui/look/LevelGlow.h"
#include "ui/look/OpaqueImageCopy.h"
#include "ui/look/SoftwareRendererState.h"
#include "ui/look/TextFit.h"
#include "ui/look/TextLayouts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace SignalPathGeometry;
using TileGeometry = SignalPathGeometry::Tile;

namespace
{
constexpr int numGenSlots = SignalPathState::genSlots;
constexpr int numOutSlots = SignalPathState::outSlots;

juce::Colour accentFor (int zone) { return zone == 0 ? Lcd::text : (zone == 1 ? Lcd::dim : Lcd::amber); }

juce::Colour zoneColourFor (int zone) { return zone == 2 ? Lcd::amber : Lcd::text; }

/** The scope's vertical position of a sample: positive values go up, the square root lifts
    quiet signals. */
float sampleY (float v, float mid, float half)
{
    if (! std::isfinite (v))
        v = 0.0f;
    const float magnitude = std::sqrt (std::min (std::abs (v), 1.0f));
    return mid - (v > 0.0f ? magnitude : (v < 0.0f ? -magnitude : 0.0f)) * half;
}

/** How a tile is drawn in its state: its colours, switched on, listened to, under the mouse. */
struct TileLook
{
    juce::Colour accent, zoneColour;
    bool on, listened, hot;
};

// One tile's layers, bottom to top.

void paintTileFrame (juce::Graphics& g, const TileGeometry& t, const TileLook& look, bool floating)
{
    g.setColour (floating ? Lcd::bg2.brighter (0.12f) : (look.hot ? Lcd::bg2.brighter (0.05f) : Lcd::bg2));
    g.fillRoundedRectangle (t.x, t.y, t.w, t.h, 4.0f);

    if (floating)
        g.setColour (look.accent);
    else if (look.listened)
        g.setColour (look.zoneColour);
    else
        g.setColour (look.hot ? Lcd::grid.brighter (0.3f) : Lcd::grid);
    g.drawRoundedRectangle (t.x, t.y, t.w, t.h, 4.0f, floating || look.listened ? 1.5f : 1.0f);

    // The top bar, lit while the block is on.
    g.setColour (look.accent.withAlpha (look.on ? 0.8f : 0.3f));
    g.fillRoundedRectangle (t.x + 4.0f, t.y + 2.0f, std::max (0.0f, t.w - 8.0f), 2.0f, 1.0f);
}

void paintTileComet (juce::Graphics& g, const TileGeometry& t, const TileLook& look, float flow, float phase)
{
    // A three-step comet runs along the top bar every 26 pixels, faster the louder the tap.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (outerPixels (t.x + 4.0f, t.y + 1.5f, t.right - 4.0f, t.y + 4.5f));
    const auto c = look.accent.brighter (0.6f).withAlpha (juce::jlimit (0.0f, 1.0f, 0.4f + 0.6f * flow));
    for (float d = t.x + 4.0f - 26.0f + std::fmod (phase, 26.0f); d < t.right - 4.0f; d += 26.0f)
    {
        g.setColour (c.withMultipliedAlpha (1.0f / 3.0f));
        g.fillRect (d, t.y + 1.5f, 4.0f, 3.0f);
        g.setColour (c.withMultipliedAlpha (2.0f / 3.0f));
        g.fillRect (d + 4.0f, t.y + 1.5f, 4.0f, 3.0f);
        g.setColour (c);
        g.fillRect (d + 8.0f, t.y + 1.5f, 4.0f, 3.0f);
    }
}

void paintTileCaption (juce::Graphics& g, const SignalPathComponent::Node& node, const TileGeometry& t,
                       const TileLook& look)
{
    g.setFont (headingFont (10.5f));
    // A movable block's name ends before its grip (right - 12 onwards).
    const float labelRight = node.showGrip ? t.right - 15.0f : t.right - 6.0f;
    const juce::Rectangle<float> labelArea (t.x + 6.0f, t.y + 6.0f, std::max (0.0f, labelRight - t.x - 6.0f), 12.0f);
    if (look.on)
    {
        drawLedText (g, node.label, labelArea, juce::Justification::centredLeft, look.zoneColour, true);
    }
    else
    {
        // Dimmed, and still readable: which block is off is worth reading.
        g.setColour (legibleOn (Lcd::dim, Lcd::bg2));
        TextFit::drawLine (g, node.label, labelArea, juce::Justification::centredLeft, g.getCurrentFont());
    }
}

void paintTileGrip (juce::Graphics& g, const TileGeometry& t, const TileLook& look)
{
    g.setColour (look.hot ? Lcd::dim : Lcd::faint);
    const float gx = t.right - 12.0f;
    const float gy = t.y + 8.0f;
    for (float dy : { 0.0f, 3.0f, 6.0f })
        for (float dx : { 0.0f, 3.0f })
            g.fillEllipse (gx + dx, gy + dy, 1.6f, 1.6f);
}

/** A tile's trace: one rectangle per device-pixel column (scale: the device pixels per unit),
    spanning the samples that fall on it and joined to the column before. */
void buildScopeColumns (const SignalPathComponent::Node& node, const TileGeometry& t, float scale,
                        juce::RectangleList<float>& scopeColumns)
{
    const float px = 1.0f / std::max (1.0f, scale);
    const int columns = std::max (1, (int) (t.sw / px));
    const float x0 = std::round (t.sx / px) * px;

    scopeColumns.clear();
    float previousY = t.mid;
    for (int c = 0; c < columns; ++c)
    {
        const int first = c * Scope::ringSize / columns;
        const int last = std::max (first + 1, (c + 1) * Scope::ringSize / columns);

        float lo = previousY, hi = previousY, lastY = t.mid;
        for (int k = first; k < last; ++k)
        {
            lastY = sampleY (node.scope[k], t.mid, t.half);
            lo = std::min (lo, lastY);
            hi = std::max (hi, lastY);
        }
        if (c == 0)
            lo = hi = lastY; // the trace starts with a dot

        const float top = std::floor ((lo - 0.5f) / px) * px;
        const float bottom = std::ceil ((hi + 0.5f) / px) * px;
        if (bottom - top > 0.0f)
            scopeColumns.addWithoutMerging ({ x0 + (float) c * px, top, px, bottom - top });
        previousY = lastY;
    }
}

juce::Colour scopeColourOf (const TileLook& look)
{
    return look.on ? (look.listened ? look.zoneColour : Lcd::text.withAlpha (0.75f)) : Lcd::faint.withAlpha (0.5f);
}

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

/** Draws a tile's trace, or only works out its columns when the still layer's band already
    holds it (inBand). */
void paintTileScope (juce::Graphics& g, const SignalPathComponent::Node& node, const TileGeometry& t,
                     const TileLook& look, juce::RectangleList<float>& scopeColumns, bool inBand)
{
    buildScopeColumns (node, t, g.getInternalContext().getPhysicalPixelScaleFactor(), scopeColumns);
    if (inBand)
        return;
    g.setColour (scopeColourOf (look));
    g.fillRectList (scopeColumns);
}

/** What a tile's read-out shows: its text and colour, or "OFF" for a block switched off. */
struct ReadoutLook
{
    juce::String text;
    juce::Colour colour;
    bool on;
    int code; // readoutCode of the level shown
};

ReadoutLook readoutLookOf (float level, const TileLook& look)
{
    const float db = LevelGlow::toDb (level);
    if (! look.on)
        return { "OFF", legibleOn (Lcd::dim, Lcd::bg2), false, 0 };
    return { db <= -59.9f ? juce::String ("-inf") : juce::String (juce::roundToInt (db)),
             legibleOn (look.zoneColour.withAlpha (0.85f), Lcd::bg2), true, readoutCode (level) };
}

void drawReadout (juce::Graphics& g, const ReadoutLook& shown, juce::Rectangle<float> box)
{
    g.setFont (BrimFonts::regular (10.5f));
    if (shown.on)
    {
        drawLedText (g, shown.text, box, juce::Justification::centredRight, shown.colour, false);
    }
    else
    {
        g.setColour (shown.colour);
        TextLayouts::drawText (g, shown.text, box, juce::Justification::centredRight, true);
    }
}

/** Lays a drawing that lies within reach (a read-out, the buffer's seconds) from its kept image
    on the target's pixels, drawing the image first when it does not show this drawing (text,
    colour, whether on) on this still layer at this scale and fraction of a pixel. The image
    holds the still layer's pixels beneath with the drawing over them as on the target, so
    laying down the pixels the drawing reaches gives the pixels drawing it would give, as long
    as nothing moving was drawn into those pixels before: nothing outside `within` (the
    tile's own area without its comet) and, within it, not the scope columns or movingPixels
    (a level bar). With rowsApart, the rows movingPixels spans are drawn directly over it and
    the image gives the rest, where nothing moving lies. False when it cannot: the caller then
    draws it directly. */
template <typename Draw>
bool paintKept (juce::Graphics& g, const SignalPathComponent::ReadoutKeeping& keeping,
                SignalPathComponent::KeptDrawing& kept, SignalPathComponent::InkCache& inks,
                juce::Rectangle<float> reach, juce::Rectangle<float> within, const juce::String& text,
                juce::Colour colour, bool on, juce::Rectangle<int> movingPixels,
                const juce::RectangleList<float>& scopeColumns, bool rowsApart, Draw&& draw)
{
    // Where the drawing lies on the still layer's pixels, from the scale and the fraction of a
    // pixel at which the view lies, that fraction counted in 1/1024: a window paints regions
    // at many whole-pixel offsets, and the float sums of the same fraction at other offsets
    // differ in their last bits. One image serves them all.
    const auto& device = keeping.device;
    const auto steps = [] (float v) { return (int) std::lround ((v - std::floor (v)) * 1024.0); };
    const int stepsX = steps (device.mat02), stepsY = steps (device.mat12);
    const juce::AffineTransform onStill (device.mat00, 0.0f, (float) stepsX / 1024.0f, 0.0f, device.mat11,
                                         (float) stepsY / 1024.0f);
    const auto inStill = devicePixelsOf (reach, onStill);
    const auto pixels = inStill + keeping.stillPixels.getPosition();

    // Everything else moving (arrows, other tiles, the comet) lies outside within: the pixels
    // wholly inside it hold none of it.
    if (! within.transformedBy (device).getLargestIntegerWithin().contains (pixels))
        return false;

    // Only on the still layer's opaque part, clear of its corners.
    if (! keeping.opaquePixels.contains (pixels))
        return false;
    for (const auto& corner : keeping.corners)
        if (corner.intersects (pixels))
            return false;

    auto& image = kept.image;
    image.beginKey()
        .add ({ keeping.stillGeneration, (std::uint32_t) inStill.getX(), (std::uint32_t) inStill.getY(),
                (std::uint32_t) inStill.getWidth(), (std::uint32_t) inStill.getHeight(), (std::uint32_t) stepsX,
                (std::uint32_t) stepsY, (std::uint32_t) on, (std::uint32_t) BrimColours::theme,
                (std::uint32_t) text.length() })
        .add (device.mat00)
        .add (device.mat11)
        .add (colour);
    for (auto c = text.getCharPointer(); ! c.isEmpty();)
        image.add ((std::uint32_t) c.getAndAdvance());

    if (image.isStale())
    {
        // Drawn whole even when the clip lets only part of it through (a tick's repaint often
        // ends inside it): the pixels the clip lets through are those of the whole drawing.
        // The target must hold all of it to draw it where it lies.
        if (pixels.getX() < 0 || pixels.getY() < 0)
        {
            image.reset();
            return false;
        }

        auto& pixelsKept = image.replace (pixels.getWidth(), pixels.getHeight());
        {
            // The still layer's pixels, all opaque here: on the target they are exactly these.
            const juce::Image::BitmapData from (keeping.still, inStill.getX(), inStill.getY(), pixels.getWidth(),
                                                pixels.getHeight());
            juce::Image::BitmapData to (pixelsKept, juce::Image::BitmapData::writeOnly);
            bool opaque = true;
            for (int y = 0; y < pixels.getHeight(); ++y)
                for (int x = 0; x < pixels.getWidth(); ++x)
                {
                    const auto& p = *reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (x, y));
                    opaque = opaque && p.getAlpha() == 255;
                    *reinterpret_cast<juce::PixelARGB*> (to.getPixelPointer (x, y)) = p;
                }
            if (! opaque) // a theme's translucent display: what lies beneath shows through
            {
                image.reset();
                return false;
            }
        }

        // Drawn where it lies on the target, with the target's transform: the same arithmetic.
        {
            juce::Graphics k (imageAtDevicePosition (pixelsKept, pixels.getPosition()));
            k.reduceClipRegion (pixels);
            k.addTransform (device);
            draw (k);
        }

        // The pixels the drawing changed on the still layer: where nothing moving lies beneath,
        // laying them down gives what drawing gives, and the rest hold the still layer already.
        {
            const juce::Image::BitmapData from (keeping.still, inStill.getX(), inStill.getY(), pixels.getWidth(),
                                                pixels.getHeight());
            const juce::Image::BitmapData drawn (pixelsKept, juce::Image::BitmapData::readOnly);
            kept.changed = {};
            for (int y = 0; y < pixels.getHeight(); ++y)
            {
                int first = pixels.getWidth(), last = -1;
                for (int x = 0; x < pixels.getWidth(); ++x)
                {
                    const auto& still = *reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (x, y));
                    const auto& now = *reinterpret_cast<const juce::PixelARGB*> (drawn.getPixelPointer (x, y));
                    if (now.getRed() != still.getRed() || now.getGreen() != still.getGreen()
                        || now.getBlue() != still.getBlue())
                    {
                        first = std::min (first, x);
                        last = x;
                    }
                }
                if (last >= first)
                    kept.changed = kept.changed.getUnion ({ first, y, last - first + 1, 1 });
            }
        }
        kept.inkKnown = false;
        kept.sharedInkKnown = false;
    }

    // Whether something moving was drawn this time within area (the target's pixels): the
    // level bar, a scope's columns. Most columns are far from it: the view's units it spans, a
    // unit to spare.
    const auto crossed = [&] (juce::Rectangle<int> area)
    {
        if (movingPixels.intersects (area))
            return true;
        const auto inView = area.toFloat().transformedBy (device.inverted()).expanded (1.0f);
        for (const auto& column : scopeColumns)
            if (column.intersects (inView) && devicePixelsOf (column, device).intersects (area))
                return true;
        return false;
    };

    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    if (! crossed (pixels))
    {
        // Nothing moving lies beneath: the pixels the drawing changed are laid down, the rest
        // hold the still layer already. Its ink is not needed.
        if (! kept.changed.isEmpty())
            opaqueimage::lay (g, image.get(), kept.changed,
                              onDevicePixels (pixels.getPosition() + kept.changed.getPosition(), device));
        return true;
    }

    if (rowsApart && ! movingPixels.isEmpty())
    {
        // The rows the moving part reaches are drawn directly, through the clip to them, over
        // what it drew; in the others nothing moving lies beneath and the image's pixels are
        // laid. One drawing of the text in all, where working out its ink would take a second.
        const auto shared = pixels.getIntersection (
            { pixels.getX(), movingPixels.getY(), pixels.getWidth(), movingPixels.getHeight() });
        juce::RectangleList<int> rest (pixels);
        rest.subtract (shared);
        bool restClear = true;
        for (const auto& part : rest)
            restClear = restClear && ! crossed (part);
        if (restClear)
        {
            if (! shared.isEmpty() && (! kept.sharedInkKnown || kept.sharedRows != shared - pixels.getPosition()))
            {
                // Whether the drawing gives those rows any coverage, on a clear image: where it
                // gives none, drawing it leaves them as they are, whatever lies beneath.
                juce::Image clear (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
                {
                    juce::Graphics k (imageAtDevicePosition (clear, pixels.getPosition()));
                    k.reduceClipRegion (shared);
                    k.addTransform (device);
                    draw (k);
                }
                const auto rows = shared - pixels.getPosition();
                const juce::Image::BitmapData inked (clear, juce::Image::BitmapData::readOnly);
                kept.sharedInk = false;
                for (int y = rows.getY(); y < rows.getBottom() && ! kept.sharedInk; ++y)
                    for (int x = rows.getX(); x < rows.getRight(); ++x)
                        if (reinterpret_cast<const juce::PixelARGB*> (inked.getPixelPointer (x, y))->getAlpha() != 0)
                            kept.sharedInk = true;
                kept.sharedRows = rows;
                kept.sharedInkKnown = true;
            }
            if (! shared.isEmpty() && kept.sharedInk)
            {
                juce::Graphics::ScopedSaveState sharedState (g);
                if (deviceclip::reduceTo (g, shared))
                    draw (g);
            }
            const auto changed = kept.changed + pixels.getPosition();
            for (const auto& part : rest)
                if (const auto laid = changed.getIntersection (part); ! laid.isEmpty())
                    opaqueimage::lay (g, image.get(), laid - pixels.getPosition(),
                                      onDevicePixels (laid.getPosition(), device));
            return true;
        }
    }

    if (! kept.inkKnown)
    {
        // Its ink: the pixels the same drawing gives any coverage on a clear image. Elsewhere
        // drawing it leaves every pixel as it was, whatever lies beneath.
        std::vector<std::uint32_t> inkKey { (std::uint32_t) inStill.getX(),
                                            (std::uint32_t) inStill.getY(),
                                            (std::uint32_t) inStill.getWidth(),
                                            (std::uint32_t) inStill.getHeight(),
                                            (std::uint32_t) stepsX,
                                            (std::uint32_t) stepsY,
                                            (std::uint32_t) on,
                                            (std::uint32_t) BrimColours::theme,
                                            colour.getARGB() };
        for (const float v : { device.mat00, device.mat11 })
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &v, sizeof (bits));
            inkKey.push_back (bits);
        }
        for (auto c = text.getCharPointer(); ! c.isEmpty();)
            inkKey.push_back ((std::uint32_t) c.getAndAdvance());

        if (auto known = inks.find (inkKey); known != inks.end())
        {
            kept.ink = known->second;
        }
        else
        {
            juce::Image clear (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
            {
                juce::Graphics k (imageAtDevicePosition (clear, pixels.getPosition()));
                k.reduceClipRegion (pixels);
                k.addTransform (device);
                draw (k);
            }
            kept.ink = {};
            const juce::Image::BitmapData inked (clear, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < pixels.getHeight(); ++y)
                for (int x = 0; x < pixels.getWidth(); ++x)
                    if (reinterpret_cast<const juce::PixelARGB*> (inked.getPixelPointer (x, y))->getAlpha() != 0)
                        kept.ink = kept.ink.getUnion ({ x, y, 1, 1 });

            if (inks.size() >= SignalPathComponent::inkCacheMaxEntries)
                inks.clear();
            inks.emplace (std::move (inkKey), kept.ink);
        }
        kept.inkKnown = true;
    }

    // Pixels the level bar or the scope drew this time within the ink would be covered.
    const auto ink = kept.ink + pixels.getPosition();
    if (ink.isEmpty())
        return true;
    if (crossed (ink))
        return false;

    opaqueimage::lay (g, image.get(), kept.ink, onDevicePixels (ink.getPosition(), device));
    return true;
}

void paintTileTap (juce::Graphics& g, const SignalPathComponent::Node& node, juce::Rectangle<float> r,
                   const TileGeometry& t, const TileLook& look, bool still, bool moving,
                   juce::RectangleList<float>& scopeColumns, const SignalPathComponent::ReadoutKeeping* keeping,
                   SignalPathComponent::KeptDrawing* keptReadout, SignalPathComponent::InkCache* inks, bool scopeInBand,
                   const juce::RectangleList<float>* bandColumns)
{
    // Each moving part only where the clip lets something of it through.
    const auto areas = tapAreas (r, node.level, node.level);
    const bool scopeDrawn = moving && clipReaches (g, outerPixels (areas.scope));
    // A scope the still layer's band holds has its columns worked out already.
    const auto& columns = scopeInBand && bandColumns != nullptr ? *bandColumns : scopeColumns;
    if (scopeDrawn && &columns == &scopeColumns)
        paintTileScope (g, node, t, look, scopeColumns, scopeInBand);

    const float db = LevelGlow::toDb (node.level);
    if (still)
    {
        g.setColour (Lcd::track.withAlpha (0.6f));
        g.fillRoundedRectangle (t.x + 5.0f, t.bottom - 7.0f, t.trackWidth, 2.5f, 1.0f);
    }
    if (! moving)
        return;

    const juce::Rectangle<float> bar (t.x + 5.0f, t.bottom - 7.0f, std::max (0.0f, (db + 60.0f) / 60.0f * t.trackWidth),
                                      2.5f);
    const bool barDrawn = clipReaches (g, outerPixels (areas.level));
    if (barDrawn)
    {
        g.setColour ((look.on ? look.accent : Lcd::faint).withAlpha (0.9f));
        g.fillRoundedRectangle (bar, 1.0f);
    }

    if (clipReaches (g, outerPixels (areas.readout)))
    {
        const auto shown = readoutLookOf (node.level, look);
        const auto box = readoutBox (t);
        static const juce::RectangleList<float> none;
        const bool kept = keeping != nullptr && keptReadout != nullptr
                          && paintKept (g, *keeping, *keptReadout, *inks, box.expanded (readoutReach), belowComet (r),
                                        shown.text, shown.colour, shown.on,
                                        barDrawn ? devicePixelsOf (bar, keeping->device) : juce::Rectangle<int>(),
                                        scopeDrawn ? columns : none, false,
                                        [&shown, box] (juce::Graphics& k) { drawReadout (k, shown, box); });
        if (! kept)
            drawReadout (g, shown, box);
    }
}

void drawBufferText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    g.setFont (BrimFonts::regular (10.5f));
    drawLedText (g, text, area, juce::Justification::centred, Lcd::text, false);
}

void paintBufferGauge (juce::Graphics& g, const TileGeometry& t, const TileLook& look, bool still, bool moving,
                       float recordedSeconds, const SignalPathComponent::ReadoutKeeping* keeping,
                       SignalPathComponent::KeptDrawing* keptText, SignalPathComponent::InkCache* inks)
{
    // The capture buffer's tile: how much of its 20 seconds is recorded.
    if (still)
    {
        g.setColour (Lcd::track.withAlpha (0.6f));
        g.fillRoundedRectangle (t.sx, t.mid - 3.0f, t.sw, 6.0f, 2.0f);
    }
    if (moving)
    {
        const juce::Rectangle<float> bar (
            t.sx, t.mid - 3.0f, juce::jlimit (0.0f, 1.0f, recordedSeconds / CircularAudioBuffer::lengthSeconds) * t.sw,
            6.0f);
        g.setColour (look.accent);
        g.fillRoundedRectangle (bar, 2.0f);

        const auto text = juce::String (std::min (CircularAudioBuffer::lengthSeconds, recordedSeconds), 1) + " / 20 s";
        const juce::Rectangle<float> area (t.sx, t.mid + 4.0f, t.sw, std::max (0.0f, t.top + t.sh - (t.mid + 4.0f)));
        static const juce::RectangleList<float> none;
        // The bar's rows are drawn apart only where the text's line fits its area: a taller
        // line's glyphs lie outside it, where a drawing clipped to those rows leaves them out.
        const bool rowsApart = area.getHeight() >= BrimFonts::regular (10.5f).getHeight();
        const bool kept = keeping != nullptr && keptText != nullptr
                          && paintKept (g, *keeping, *keptText, *inks, area.expanded (readoutReach),
                                        belowComet ({ t.x - 0.5f, t.y - 0.5f, t.w + 1.0f, t.h + 1.0f }), text,
                                        Lcd::text, true, devicePixelsOf (bar, keeping->device), none, rowsApart,
                                        [&text, area] (juce::Graphics& k) { drawBufferText (k, text, area); });
        if (! kept)
            drawBufferText (g, text, area);
    }
}
} // namespace

//==============================================================================
SignalPathComponent::SignalPathComponent (BrimvatAudioProcessor& p)
    : processor (p)
{
    state.nodes = SignalPathState::makeNodes (processor.apvts);
    monitorPointValue = processor.apvts.getRawParameterValue (ParamId::monitorPoint);
    monitorSoloValue = processor.apvts.getRawParameterValue (ParamId::monitorSolo);

    state.displayOrder.reserve (state.nodes.size());
    state.tileBounds.reserve (state.nodes.size());
    rebuildDisplayOrder();
    startTimer (33);
}

SignalPathComponent::~SignalPathComponent() { stopTimer(); }

//==============================================================================
void SignalPathComponent::rebuildDisplayOrder()
{
    state.readBlockOrder (processor);
    resized();
}

void SignalPathComponent::resized()
{
    state.layOut ((float) getWidth(), (float) getHeight());
    repaint();
}

//==============================================================================
void SignalPathComponent::mouseMove (const juce::MouseEvent& e)
{
    const int index = state.nodeAt (e.position);
    if (index == state.hoverIndex)
        return;

    state.hoverIndex = index;

    if (index < 0)
    {
        setTooltip ({});
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
        return;
    }

    const auto& node = state.nodes[(size_t) index];
    juce::String tip;
    if (node.zone == 0)
        tip << node.name << ": output of this block, recorded into the buffer. Click to listen.";
    else if (node.zone == 1)
        tip << "Capture buffer (20 s). Click to listen to what is being recorded.";
    else
        tip << node.name << ": part of what you hear. Click to return to the normal output.";

    if (node.group != 0)
        tip << " Drag to change its position in the chain.";
    tip << " Right-click to reset the order.";

    setTooltip (tip);
    setMouseCursor (node.group != 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void SignalPathComponent::mouseExit (const juce::MouseEvent&)
{
    state.hoverIndex = -1;
    repaint();
}

void SignalPathComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showResetMenu();
        return;
    }

    state.pressIndex = state.nodeAt (e.position);
    state.dragging = false;
    if (state.pressIndex >= 0)
        state.grabOffset = e.position.x - state.nodes[(size_t) state.pressIndex].bounds.getX();
}

void SignalPathComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (state.pressIndex < 0 || state.nodes[(size_t) state.pressIndex].group == 0)
        return;

    // Up to 4 pixels of wobble still count as a click.
    if (! state.dragging && e.getDistanceFromDragStart() < 5)
        return;

    state.dragging = true;
    state.dragX = e.position.x;
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    const auto& pressed = state.nodes[(size_t) state.pressIndex];
    const float draggedCentre = state.dragX - state.grabOffset + pressed.bounds.getWidth() / 2.0f;

    int slot = 0;
    for (size_t k = 0; k < state.displayOrder.size() && k < state.tileBounds.size(); ++k)
    {
        const int i = state.displayOrder[k];
        if (i != state.pressIndex && state.nodes[(size_t) i].group == pressed.group
            && state.tileBounds[k].getCentreX() < draggedCentre)
            ++slot;
    }
    state.dropSlot = slot;

    repaint();
}

void SignalPathComponent::mouseUp (const juce::MouseEvent& e)
{
    const int pressed = state.pressIndex;
    state.pressIndex = -1;

    if (! state.dragging)
    {
        if (pressed >= 0 && state.nodeAt (e.position) == pressed && onListen)
            onListen (state.nodes[(size_t) pressed].monitorPoint);
        return;
    }

    state.dragging = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (pressed >= 0)
        dropDraggedBlock (state.nodes[(size_t) pressed]);

    rebuildDisplayOrder();
    repaint();
}

void SignalPathComponent::dropDraggedBlock (const Node& dragged)
{
    const bool generation = dragged.group == 1;
    const int size = generation ? numGenSlots : numOutSlots;
    const int* shown = generation ? state.shownGenOrder : state.shownOutOrder;

    // The display's own copy of the order (not the processor's, which may have moved meanwhile)
    // without the dragged block, then the block again at the drop place.
    int list[numGenSlots + 1] {};
    int count = 0;
    for (int k = 0; k < size; ++k)
        if (shown[k] != dragged.blockIndex)
            list[count++] = shown[k];

    const int at = generation ? juce::jlimit (0, numGenSlots - 1, state.dropSlot) : (state.dropSlot > 0 ? 1 : 0);
    const int insertAt = std::min (at, count);
    for (int k = count; k > insertAt; --k)
        list[k] = list[k - 1];
    list[insertAt] = dragged.blockIndex;
    ++count;

    // Only a full permutation is written.
    const int code = count == size ? OrderCode::encode (list, size) : -1;
    if (code < 0)
        return;

    (generation ? processor.requestedGenOrder : processor.requestedOutOrder).exchange (code);
}

void SignalPathComponent::showResetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, "Reset block order");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [view = juce::Component::SafePointer<SignalPathComponent> (this)] (int result)
                        { resetMenuFinished (view, result); });
}

void SignalPathComponent::resetMenuFinished (juce::Component::SafePointer<SignalPathComponent> view, int result)
{
    // The menu ends later: the view (and with it the editor) may have closed meanwhile.
    if (view == nullptr || result != 1)
        return;

    view->processor.requestedGenOrder.exchange (OrderCode::genIdentity);
    view->processor.requestedOutOrder.exchange (OrderCode::outIdentity);
}

//==============================================================================
void SignalPathComponent::timerCallback()
{
    SignalPathTick tick;
    tick.wholeView = state.dragging;

    // While a drag is under way the view keeps its own order, whatever happens outside.
    if (! state.dragging && state.blockOrderDiffers (processor))
    {
        rebuildDisplayOrder();
        tick.wholeView = true;
    }
    if (SignalPathRead::switches (state, monitorPointValue, monitorSoloValue))
        tick.wholeView = true;

    SignalPathRead::taps (state, processor, tick);
    SignalPathRead::flow (state, tick);
    SignalPathRead::buffer (state, processor, tick);

    if (tick.wholeView)
        repaint();
    else if (const auto area = SignalPathRepaintPlan::areaOf (state, tick, getLocalBounds()); ! area.isEmpty())
        repaint (area);
}

//==============================================================================
void SignalPathComponent::paintBackground (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (BrimColours::panelBorder.darker (0.35f));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 4.0f);
    g.setColour (Lcd::bg);
    g.fillRoundedRectangle (3.0f, 3.0f, std::max (0.0f, width - 6.0f), std::max (0.0f, height - 6.0f), 2.0f);
}

void SignalPathComponent::refreshStillLayer (const juce::AffineTransform& device)
{
    // The image covers every target pixel the view touches; drawn with the view's transform less
    // the whole pixels, it holds what drawing straight onto the target would give.
    const auto pixels = devicePixelsOf (getLocalBounds().toFloat(), device);
    const auto toImage = device.translated (-(float) pixels.getX(), -(float) pixels.getY());

    // Everything the still layer's pixels depend on.
    stillLayer.beginKey()
        .add ({ (std::uint32_t) getWidth(), (std::uint32_t) getHeight(), (std::uint32_t) pixels.getWidth(),
                (std::uint32_t) pixels.getHeight(), (std::uint32_t) state.hoverIndex,
                (std::uint32_t) state.shownMonitorPoint, (std::uint32_t) BrimColours::theme })
        .add (toImage.mat00)
        .add (toImage.mat02)
        .add (toImage.mat12)
        .add (state.lampMask());
    for (const auto& colour : { BrimColours::panelBorder, Lcd::bg, Lcd::bg2, Lcd::text, Lcd::dim, Lcd::faint, Lcd::grid,
                                Lcd::track, Lcd::amber })
        stillLayer.add (colour);
    for (int i : state.displayOrder)
        stillLayer.add ((std::uint32_t) i);

    if (! stillLayer.isStale())
        return;

    ++stillGeneration;
    {
        juce::Graphics g (stillLayer.replace (pixels.getWidth(), pixels.getHeight()));
        g.addTransform (toImage);
        paintBackground (g);
        const size_t n = std::min (state.displayOrder.size(), state.tileBounds.size());
        for (size_t p = 0; p < n; ++p)
            paintNode (g, state.displayOrder[p], state.tileBounds[p], false, Layer::still);
    }
    splitStillLayer (toImage);
}

void SignalPathComponent::splitStillLayer (const juce::AffineTransform& toImage)
{
    // Laid down pixel by pixel, an opaque pixel of the image gives its own value whatever lies
    // beneath: its rows copied onto the target give the same, at a fraction of the cost. The
    // opaque part is the view but its outermost unit and the rounded corners of 5 units; the
    // pixels the view covers only in part, and the corners, are blended from the image.
    const auto& image = stillLayer.get();
    const auto bounds = getLocalBounds().toFloat();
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

void SignalPathComponent::drawStillImage (juce::Graphics& g, juce::Point<int> topLeft,
                                          const juce::AffineTransform& device)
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

void SignalPathComponent::placeScopeBand (const juce::AffineTransform& device)
{
    std::fill (scopePixels.begin(), scopePixels.end(), juce::Rectangle<int>());
    scopeBandPixels = {};
    if (! keepScopes || stillOpaqueAreas.isEmpty())
        return;

    scopePixels.resize (state.nodes.size());
    const auto stillOrigin = devicePixelsOf (getLocalBounds().toFloat(), device).getPosition();
    const size_t n = std::min (state.displayOrder.size(), state.tileBounds.size());
    for (size_t p = 0; p < n; ++p)
    {
        const auto i = (size_t) state.displayOrder[p];
        if (state.nodes[i].tap < 0)
            continue;
        // Only where nothing else moving (arrows, neighbours, the comet) reaches its pixels.
        const auto pixels = devicePixelsOf (tapAreas (state.tileBounds[p], 0.0f, 0.0f).scope, device);
        if (! pixels.isEmpty() && stillOpaqueAreas.containsRectangle (pixels - stillOrigin)
            && belowComet (state.tileBounds[p]).transformedBy (device).getLargestIntegerWithin().contains (pixels))
        {
            scopePixels[i] = pixels;
            scopeBandPixels = scopeBandPixels.isEmpty() ? pixels : scopeBandPixels.getUnion (pixels);
        }
    }

    if (! stillOpaqueAreas.containsRectangle (scopeBandPixels - stillOrigin))
    {
        std::fill (scopePixels.begin(), scopePixels.end(), juce::Rectangle<int>());
        scopeBandPixels = {};
    }
}

void SignalPathComponent::fillScopeBand (juce::Graphics& g, const juce::AffineTransform& device)
{
    // The still layer's pixels across the scopes, each trace the clip lets through filled in.
    // Laid with the still layer, beneath the arrows and everything else that moves: nothing
    // of that reaches a scope's pixels.
    scopesInBand = 0;
    bandColumns.resize (state.nodes.size());
    bandColumnsBuilt.assign (state.nodes.size(), false);
    if (scopeBandPixels.isEmpty())
        return;

    const auto& band = scopeBandPixels;
    if (scopeBand.getWidth() != band.getWidth() || scopeBand.getHeight() != band.getHeight())
        scopeBand = juce::Image (juce::Image::ARGB, band.getWidth(), band.getHeight(), false);
    {
        const auto from = band - devicePixelsOf (getLocalBounds().toFloat(), device).getPosition();
        const juce::Image::BitmapData still (stillLayer.get(), from.getX(), from.getY(), from.getWidth(),
                                             from.getHeight());
        juce::Image::BitmapData to (scopeBand, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < band.getHeight(); ++y)
            std::memcpy (to.getLinePointer (y), still.getLinePointer (y),
                         (size_t) band.getWidth() * (size_t) to.pixelStride);
    }

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const size_t n = std::min (state.displayOrder.size(), state.tileBounds.size());
    for (size_t p = 0; p < n; ++p)
    {
        const auto i = (size_t) state.displayOrder[p];
        if (i >= scopePixels.size() || scopePixels[i].isEmpty())
            continue;
        ++scopesInBand;
        const auto& tile = state.tileBounds[p];
        if (! clipReaches (g, outerPixels (tapAreas (tile, 0.0f, 0.0f).scope)))
            continue;

        const auto& node = state.nodes[i];
        const TileLook look { accentFor (node.zone), zoneColourFor (node.zone), node.isOn(), state.isListened (node),
                              (int) i == state.hoverIndex };
        buildScopeColumns (node, TileGeometry (tile), scale, bandColumns[i]);
        bandColumnsBuilt[i] = true;
        fillTraceInto (scopeBand, band.getPosition(), bandColumns[i], device, scopeColourOf (look), columnFill);
    }
}

void SignalPathComponent::paintStillLayer (juce::Graphics& g, const juce::AffineTransform& device)
{
    // One image pixel on one target pixel, laid on them by whole steps: nothing is resampled.
    refreshStillLayer (device);
    placeScopeBand (device);
    fillScopeBand (g, device);
    const auto pixels = devicePixelsOf (getLocalBounds().toFloat(), device);

    // On whole pixels the corners, which blend with what lies behind the view, are drawn
    // directly, as a paint without the image would draw them to the last bit. Where the view's
    // edges cut pixels the image blends its corners itself: a corner's area then covers pixels
    // only in part, and drawing them both ways would draw them twice.
    const bool wholePixels = juce::exactlyEqual (device.mat00, std::round (device.mat00))
                             && juce::exactlyEqual (device.mat02, std::round (device.mat02))
                             && juce::exactlyEqual (device.mat12, std::round (device.mat12));
    if (! wholePixels)
    {
        drawStillImage (g, pixels.getPosition(), device);
        return;
    }

    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<int> corners[] = {
        { 0, 0, 5, 5 }, { w - 5, 0, 5, 5 }, { 0, h - 5, 5, 5 }, { w - 5, h - 5, 5, 5 }
    };
    {
        juce::Graphics::ScopedSaveState saved (g);
        for (const auto& corner : corners)
            g.excludeClipRegion (corner);
        drawStillImage (g, pixels.getPosition(), device);
    }
    for (const auto& corner : corners)
    {
        if (clipReaches (g, corner))
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (corner);
            paintBackground (g);
        }
    }
}

void SignalPathComponent::paint (juce::Graphics& g)
{
    // Between ticks only the flow, the scopes and the levels change: the rest comes from an
    // image drawn once on the target's pixels, whatever the scale. While a tile is dragged, or
    // on a target whose pixels are not known, everything is drawn directly.
    const auto device = deviceTransformOf (g);
    const bool still = ! state.dragging && device.has_value() && device->mat00 >= 0.25f && device->mat00 <= 4.0f
                       && getWidth() > 8 && getHeight() > 8;
    if (still)
    {
        paintStillLayer (g, *device);
    }
    else
    {
        std::fill (scopePixels.begin(), scopePixels.end(), juce::Rectangle<int>());
        paintBackground (g);
    }

    // The read-outs lie on the still layer's opaque part: the view but its outermost unit and
    // its rounded corners (drawn directly on whole pixels).
    if (still && keepReadouts)
    {
        const auto bounds = getLocalBounds().toFloat();
        const float w = bounds.getWidth(), h = bounds.getHeight();
        readoutKeeping = ReadoutKeeping { *device,
                                          stillLayer.get(),
                                          devicePixelsOf (bounds, *device),
                                          bounds.reduced (1.0f).transformedBy (*device).getLargestIntegerWithin(),
                                          { devicePixelsOf ({ 0.0f, 0.0f, 5.0f, 5.0f }, *device),
                                            devicePixelsOf ({ w - 5.0f, 0.0f, 5.0f, 5.0f }, *device),
                                            devicePixelsOf ({ 0.0f, h - 5.0f, 5.0f, 5.0f }, *device),
                                            devicePixelsOf ({ w - 5.0f, h - 5.0f, 5.0f, 5.0f }, *device) },
                                          stillGeneration };
        readoutImages.resize (state.nodes.size() * readoutImagesPerTile);
    }

    const int soloPosition = state.soloDisplayPosition();
    paintArrows (g, soloPosition);
    paintTiles (g, soloPosition, still ? Layer::moving : Layer::whole);
    readoutKeeping.reset();
    std::fill (scopePixels.begin(), scopePixels.end(), juce::Rectangle<int>());
    if (state.dragging && state.pressIndex >= 0)
        paintDraggedTile (g);
}

void SignalPathComponent::paintArrows (juce::Graphics& g, int soloPosition)
{
    const int n = (int) std::min (state.displayOrder.size(), state.tileBounds.size());
    const auto device = deviceTransformOf (g);
    for (int p = 0; p + 1 < n; ++p)
    {
        const auto& from = state.tileBounds[(size_t) p];
        const auto& to = state.tileBounds[(size_t) p + 1];
        const float start = from.getRight() + 2.0f;
        const float end = to.getX() - 2.0f;
        const float mid = from.getY() + from.getHeight() / 2.0f;
        const float lineEnd = end - 6.0f;

        if (! clipReaches (g, outerPixels (start, mid - 7.0f, end, mid + 7.0f)))
            continue;

        const bool heard = p < soloPosition;
        const auto base = (state.nodes[(size_t) state.displayOrder[(size_t) p + 1]].zone == 2 ? Lcd::amber : Lcd::text)
                              .withMultipliedAlpha (heard ? 1.0f : 0.25f);
        const auto fromNode = (size_t) state.displayOrder[(size_t) p];
        const float f = heard && fromNode < state.flowLevel.size() ? state.flowLevel[fromNode] : 0.0f;

        if (f > 0.0f)
        {
            // A dashed line running with the flow.
            g.setColour (base.withMultipliedAlpha (0.25f));
            g.fillRect (start, mid - 1.0f, std::max (0.0f, lineEnd - start), 2.0f);

            g.setColour (base.withMultipliedAlpha (0.55f + 0.45f * f));
            const float phase = fromNode < state.flowPhase.size() ? state.flowPhase[fromNode] : 0.0f;
            for (float d = start - 6.0f + std::fmod (phase, 6.0f); d < lineEnd; d += 6.0f)
            {
                const float left = std::max (d, start);
                const float dashWidth = std::min (d + 3.5f, lineEnd) - left;
                if (dashWidth > 0.0f)
                    g.fillRect (left, mid - 1.5f, dashWidth, 3.0f);
            }
        }
        else
        {
            g.setColour (base.withMultipliedAlpha (0.55f));
            g.fillRect (start, mid - 1.25f, std::max (0.0f, lineEnd - start), 2.5f);
        }

        g.setColour (base.withMultipliedAlpha (f > 0.0f ? 0.75f + 0.25f * f : 0.7f));
        juce::Path head;
        head.addTriangle (end - 7.0f, mid - 5.0f, end - 7.0f, mid + 5.0f, end, mid);
        auto* renderer = device.has_value() ? SoftwareRendererState::rendererOf (g) : nullptr;
        if (renderer == nullptr)
        {
            g.fillPath (head);
            continue;
        }

        // The renderer's own edge table of the head, over its whole box: filled through the
        // clip it gives the pixels fillPath gives, without flattening the path every tick.
        arrowHeads.resize ((size_t) n);
        auto& kept = arrowHeads[(size_t) p];
        if (! kept.table.has_value() || kept.device != *device || ! juce::exactlyEqual (kept.end, end)
            || ! juce::exactlyEqual (kept.mid, mid))
        {
            kept.table.emplace (devicePixelsOf (head.getBounds(), *device).expanded (1), head, *device);
            kept.device = *device;
            kept.end = end;
            kept.mid = mid;
        }
        SoftwareRendererState::of (*renderer).fillEdgeTable (*kept.table, 0.0f, 0);
    }
}

void SignalPathComponent::paintTiles (juce::Graphics& g, int soloPosition, Layer layer)
{
    const int n = (int) std::min (state.displayOrder.size(), state.tileBounds.size());
    for (int p = 0; p < n; ++p)
    {
        const int i = state.displayOrder[(size_t) p];
        const auto& tile = state.tileBounds[(size_t) p];
        const auto tilePixels = outerPixels (tile);

        if (! state.dragging && ! clipReaches (g, tilePixels))
            continue;

        if (state.dragging && i == state.pressIndex)
        {
            // The dragged block's own place stays as an empty slot.
            g.setColour (Lcd::grid);
            g.drawRoundedRectangle (tile.getX() + 0.5f, tile.getY() + 0.5f, std::max (0.0f, tile.getWidth() - 1.0f),
                                    std::max (0.0f, tile.getHeight() - 1.0f), 4.0f, 1.0f);
        }
        else
        {
            paintNode (g, i, tile, false, layer);
        }

        if (p > soloPosition)
            paintNotHeard (g, tile);
    }
}

void SignalPathComponent::paintNotHeard (juce::Graphics& g, juce::Rectangle<float> tile)
{
    // A veil with diagonal hatching over a tile after the soloed point.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (outerPixels (tile));
    g.setColour (Lcd::bg.withAlpha ((juce::uint8) 0x99));
    g.fillRect (tile);
    g.setColour (Lcd::dim.withAlpha ((juce::uint8) 0x59));
    for (float d = tile.getX() - tile.getHeight(); d < tile.getRight(); d += 7.0f)
        g.drawLine (d, tile.getBottom(), d + tile.getHeight(), tile.getY(), 1.0f);
}

void SignalPathComponent::paintDraggedTile (juce::Graphics& g)
{
    const int n = (int) std::min (state.displayOrder.size(), state.tileBounds.size());
    const auto& dragged = state.nodes[(size_t) state.pressIndex];

    // The other tiles of the dragged block's chain, left to right.
    juce::Rectangle<float> others[numGenSlots];
    int count = 0;
    for (int p = 0; p < n && count < numGenSlots; ++p)
        if (state.displayOrder[(size_t) p] != state.pressIndex
            && state.nodes[(size_t) state.displayOrder[(size_t) p]].group == dragged.group)
            others[count++] = state.tileBounds[(size_t) p];

    // The drop marker: before the tile the block would land in front of, or after the last.
    float markerX = dragged.bounds.getCentreX();
    if (count > 0)
        markerX = std::max (0, state.dropSlot) < count ? others[std::max (0, state.dropSlot)].getX() - 7.0f
                                                       : others[count - 1].getRight() + 7.0f;

    g.setColour (dragged.group == 1 ? Lcd::text : Lcd::amber);
    g.fillRoundedRectangle (markerX - 1.5f, 2.0f, 3.0f, std::max (0.0f, (float) getHeight() - 4.0f), 1.5f);

    const auto& b = dragged.bounds;
    paintNode (g, state.pressIndex, { state.dragX - state.grabOffset, b.getY() - 2.0f, b.getWidth(), b.getHeight() },
               true);
}

//==============================================================================
void SignalPathComponent::paintNode (juce::Graphics& g, int index, juce::Rectangle<float> r, bool floating, Layer layer)
{
    const auto& node = state.nodes[(size_t) index];
    const TileGeometry t (r);
    const TileLook look { accentFor (node.zone), zoneColourFor (node.zone), node.isOn(), state.isListened (node),
                          index == state.hoverIndex || floating };
    const bool still = layer != Layer::moving;
    const bool moving = layer != Layer::still;

    if (still)
        paintTileFrame (g, t, look, floating);

    const float flow = (size_t) index < state.flowLevel.size() ? state.flowLevel[(size_t) index] : 0.0f;
    if (moving && flow > 0.0f && ! floating && t.right - 4.0f > t.x + 4.0f)
        paintTileComet (g, t, look, flow,
                        (size_t) index < state.flowPhase.size() ? state.flowPhase[(size_t) index] : 0.0f);

    if (still)
    {
        paintTileCaption (g, node, t, look);
        if (node.showGrip)
            paintTileGrip (g, t, look);
    }

    if (node.tap >= 0)
    {
        // A level hovers about a few values: each tile keeps the read-outs of several, by the
        // last bits of the rounded decibels.
        const auto slot =
            (size_t) index * readoutImagesPerTile + ((size_t) readoutCode (node.level) & (readoutImagesPerTile - 1));
        const bool fromImage =
            layer == Layer::moving && ! floating && readoutKeeping.has_value() && slot < readoutImages.size();
        const bool scopeInBand = layer == Layer::moving && ! floating && (size_t) index < scopePixels.size()
                                 && ! scopePixels[(size_t) index].isEmpty();
        const bool columnsBuilt =
            scopeInBand && (size_t) index < bandColumnsBuilt.size() && bandColumnsBuilt[(size_t) index];
        paintTileTap (g, node, r, t, look, still, moving, scopeColumns, fromImage ? &*readoutKeeping : nullptr,
                      fromImage ? &readoutImages[slot] : nullptr, &inks, scopeInBand,
                      columnsBuilt ? &bandColumns[(size_t) index] : nullptr);
    }
    else
    {
        const bool fromImage = layer == Layer::moving && ! floating && readoutKeeping.has_value();
        paintBufferGauge (g, t, look, still, moving, state.bufferSeconds, fromImage ? &*readoutKeeping : nullptr,
                          fromImage ? &bufferText : nullptr, &inks);
    }
}
