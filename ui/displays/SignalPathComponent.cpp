#include "SignalPathComponent.h"

#include "processor/OrderCode.h"
#include "processor/ParameterIds.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/LedText.h"
#include "ui/look/LevelGlow.h"
#include "ui/look/TextFit.h"
#include "ui/look/TextLayouts.h"
#include "ui/render/DeviceClip.h"
#include "ui/render/DeviceTransform.h"
#include "ui/render/OpaqueImageCopy.h"
#include "ui/render/SoftwareRendererState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int numGenSlots = GenBlock::count;
constexpr int numOutSlots = OutBlock::count;
constexpr int lastScope = ScopePoint::output;

// Tiles: a margin of 6 left and right, 5 top and bottom, a gap of 20 for each arrow.
constexpr float sideMargin = 6.0f;
constexpr float arrowGap = 20.0f;

// The flow phase wraps at a multiple of both stripe periods (26 on the tiles, 6 on the arrows).
constexpr float flowPhaseWrap = 1664.0f;

struct NodeRow
{
    const char* name;
    int tap;
    int monitorPoint;
    const char* onParamId;
    int zone, group, blockIndex;
};

namespace MP = MonitorPoint;
constexpr int noTap = -1;   // a node with no scope of its own
constexpr int noBlock = -1; // a node that is not a re-orderable block

// The generation block b is node b + 1, the output block b is node b + 9; the output tile is
// drawn after the stutter, so table order and display order differ at the end.
// clang-format off
constexpr NodeRow nodeTable[] = {
    { "Source",     ScopePoint::source,    MP::Source,    "",                   0, 0, noBlock },
    { "Shift/Ring", ScopePoint::shiftRing, MP::ShiftRing, ParamId::ringOn,      0, 1, GenBlock::shiftRing },
    { "Echo",       ScopePoint::echo,      MP::Echo,      ParamId::echoOn,      0, 1, GenBlock::echo },
    { "Reverb",     ScopePoint::reverb,    MP::Reverb,    ParamId::reverbOn,    0, 1, GenBlock::reverb },
    { "Filter",     ScopePoint::filter,    MP::Filter,    ParamId::filterOn,    0, 1, GenBlock::filter },
    { "Resonator",  ScopePoint::resonator, MP::Resonator, ParamId::resonatorOn, 0, 1, GenBlock::resonator },
    { "Limiter",    ScopePoint::capture,   MP::Capture,   ParamId::limiterOn,   0, 0, noBlock },
    { "Buffer",     noTap,                 MP::Capture,   "",                   1, 0, noBlock },
    { "Voices",     ScopePoint::voices,    MP::Off,       "",                   2, 0, noBlock },
    { "Bounce",     ScopePoint::bounce,    MP::Off,       ParamId::bounceOn,    2, 2, OutBlock::bounce },
    { "ASR",        ScopePoint::asr,       MP::Off,       ParamId::asrOn,       2, 2, OutBlock::asr },
    { "Output",     ScopePoint::output,    MP::Off,       "",                   2, 0, noBlock },
    { "Stutter",    ScopePoint::stutter,   MP::Off,       ParamId::stutterOn,   2, 0, noBlock },
};
// clang-format on

constexpr int bufferNode = 7;

juce::Colour accentFor (int zone) { return zone == 0 ? Lcd::text : (zone == 1 ? Lcd::dim : Lcd::amber); }

juce::Colour zoneColourFor (int zone) { return zone == 2 ? Lcd::amber : Lcd::text; }

/** The integer rectangle from (floor left, floor top) to (ceil right, ceil bottom). */
juce::Rectangle<int> outerPixels (float left, float top, float right, float bottom)
{
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (left), (int) std::floor (top),
                                                     (int) std::ceil (right), (int) std::ceil (bottom));
}

juce::Rectangle<int> outerPixels (juce::Rectangle<float> r)
{
    return outerPixels (r.getX(), r.getY(), r.getRight(), r.getBottom());
}

/** The scope's vertical position of a sample: positive values go up, the square root lifts
    quiet signals. */
float sampleY (float v, float mid, float half)
{
    if (! std::isfinite (v))
        v = 0.0f;
    const float magnitude = std::sqrt (std::min (std::abs (v), 1.0f));
    return mid - (v > 0.0f ? magnitude : (v < 0.0f ? -magnitude : 0.0f)) * half;
}

/** The level read-out's text as a number: the rounded decibels, or the lowest int for "-inf". */
int readoutCode (float level)
{
    const float db = LevelGlow::toDb (level);
    return db <= -59.9f ? std::numeric_limits<int>::min() : juce::roundToInt (db);
}

/** A tile's drawing grid: its frame half a pixel inside its bounds r, the scope's box and the
    level's track. */
struct TileGeometry
{
    explicit TileGeometry (juce::Rectangle<float> r)
        : x (r.getX() + 0.5f)
        , y (r.getY() + 0.5f)
        , w (std::max (0.0f, r.getWidth() - 1.0f))
        , h (std::max (0.0f, r.getHeight() - 1.0f))
        , right (x + w)
        , bottom (y + h)
        , sx (x + 5.0f)
        , sw (std::max (0.0f, w - 10.0f))
        , top (y + 21.0f)
        , sh (std::max (0.0f, h - 34.0f))
        , mid (top + sh / 2.0f)
        , half (sh / 2.0f)
        , trackWidth (std::max (0.0f, w - 38.0f))
    {
    }

    float x, y, w, h, right, bottom;
    float sx, sw, top, sh, mid, half; // the scope's box, its middle and half height
    float trackWidth;                 // the level's track
};

/** Where paintNode draws the moving parts of a tile with a tap (r: the tile's bounds), each
    with a pixel to spare: the scope, the level bar for the two levels and the read-out with
    its halo. */
struct TapAreas
{
    juce::Rectangle<float> scope, level, readout;
};

TapAreas tapAreas (juce::Rectangle<float> r, float level, float otherLevel)
{
    const TileGeometry t (r);
    const auto barWidth = [&t] (float l)
    { return std::max (0.0f, (LevelGlow::toDb (l) + 60.0f) / 60.0f * t.trackWidth); };
    const float barEnd = t.x + 6.0f + std::max ({ t.trackWidth, barWidth (level), barWidth (otherLevel) });

    using Area = juce::Rectangle<float>;
    return { Area::leftTopRightBottom (t.sx - 1.0f, t.top - 2.0f, std::max (t.sx + 2.0f, t.x + t.w - 4.0f),
                                       t.top + t.sh + 2.0f),
             Area::leftTopRightBottom (t.x + 4.0f, t.bottom - 8.0f, barEnd, t.bottom - 3.0f),
             Area::leftTopRightBottom (t.x + t.w - 34.0f, t.bottom - 15.0f,
                                       std::max (t.x + t.w - 34.0f, t.x + t.w - 2.0f), t.bottom + 3.0f) };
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

/** The read-out's box; the halo reaches beyond it (drawLedText). */
juce::Rectangle<float> readoutBox (const TileGeometry& t)
{
    return { t.right - 31.0f, t.bottom - 11.75f, 26.0f, 12.0f };
}

/** Everything a read-out draws lies within its box grown by this: the halo's two units and one
    to spare for the glyphs' edges. */
constexpr float readoutReach = 3.0f;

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

/** A tile's column (r: its bounds) below the strip its comet runs in, down into the margin
    below the tiles where nothing moves. */
juce::Rectangle<float> belowComet (juce::Rectangle<float> r)
{
    return juce::Rectangle<float>::leftTopRightBottom (r.getX(), r.getY() + 7.0f, r.getRight(), r.getBottom() + 5.0f);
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
    nodes.reserve (std::size (nodeTable));
    for (const auto& row : nodeTable)
    {
        Node node;
        node.name = row.name;
        node.tap = row.tap;
        node.monitorPoint = row.monitorPoint;
        node.onParamId = row.onParamId;
        node.zone = row.zone;
        node.group = row.group;
        node.blockIndex = row.blockIndex;
        node.label = node.name.toUpperCase();
        if (node.onParamId.isNotEmpty())
            node.onValue = processor.apvts.getRawParameterValue (node.onParamId);
        nodes.push_back (std::move (node));
    }

    monitorPointValue = processor.apvts.getRawParameterValue (ParamId::monitorPoint);
    monitorSoloValue = processor.apvts.getRawParameterValue (ParamId::monitorSolo);

    displayOrder.reserve (nodes.size());
    tileBounds.reserve (nodes.size());
    rebuildDisplayOrder();
    startTimer (33);
}

SignalPathComponent::~SignalPathComponent() { stopTimer(); }

//==============================================================================
void SignalPathComponent::rebuildDisplayOrder()
{
    OrderCode::decode (processor.requestedGenOrder.load(), shownGenOrder, numGenSlots);
    OrderCode::decode (processor.requestedOutOrder.load(), shownOutOrder, numOutSlots);

    displayOrder.clear();
    displayOrder.push_back (0);
    for (int block : shownGenOrder)
        displayOrder.push_back (block + 1);
    displayOrder.push_back (6);
    displayOrder.push_back (bufferNode);
    displayOrder.push_back (8);
    for (int block : shownOutOrder)
        displayOrder.push_back (block + 9);
    displayOrder.push_back (12);
    displayOrder.push_back (11);

    resized();
}

void SignalPathComponent::resized()
{
    tileBounds.clear();
    const int n = (int) displayOrder.size();
    if (n < 1)
    {
        repaint();
        return;
    }

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const float tileHeight = std::max (0.0f, h - 10.0f);
    // Below a width of 252 the gaps alone fill the view: the tiles shrink to nothing instead of
    // turning inside out.
    const float tileWidth =
        std::max (0.0f, (std::max (0.0f, w - 2.0f * sideMargin) - arrowGap * (float) (n - 1)) / (float) n);

    for (int p = 0; p < n; ++p)
    {
        const juce::Rectangle<float> tile (sideMargin + (float) p * (tileWidth + arrowGap), 5.0f, tileWidth,
                                           tileHeight);
        tileBounds.push_back (tile);
        nodes[(size_t) displayOrder[(size_t) p]].bounds = tile;
    }

    const auto font = headingFont (10.5f);
    for (auto& node : nodes)
        node.showGrip =
            node.group != 0 && tileWidth - 23.0f > juce::GlyphArrangement::getStringWidth (font, node.label);

    repaint();
}

//==============================================================================
int SignalPathComponent::nodeAt (juce::Point<float> position) const noexcept
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].bounds.contains (position))
            return (int) i;
    return -1;
}

bool SignalPathComponent::isOn (const Node& node) const noexcept
{
    return node.onValue == nullptr || node.onValue->load (std::memory_order_relaxed) > 0.5f;
}

void SignalPathComponent::mouseMove (const juce::MouseEvent& e)
{
    const int index = nodeAt (e.position);
    if (index == hoverIndex)
        return;

    hoverIndex = index;

    if (index < 0)
    {
        setTooltip ({});
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
        return;
    }

    const auto& node = nodes[(size_t) index];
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
    hoverIndex = -1;
    repaint();
}

void SignalPathComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showResetMenu();
        return;
    }

    pressIndex = nodeAt (e.position);
    dragging = false;
    if (pressIndex >= 0)
        grabOffset = e.position.x - nodes[(size_t) pressIndex].bounds.getX();
}

void SignalPathComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (pressIndex < 0 || nodes[(size_t) pressIndex].group == 0)
        return;

    // Up to 4 pixels of wobble still count as a click.
    if (! dragging && e.getDistanceFromDragStart() < 5)
        return;

    dragging = true;
    dragX = e.position.x;
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    const auto& pressed = nodes[(size_t) pressIndex];
    const float draggedCentre = dragX - grabOffset + pressed.bounds.getWidth() / 2.0f;

    int slot = 0;
    for (size_t k = 0; k < displayOrder.size() && k < tileBounds.size(); ++k)
    {
        const int i = displayOrder[k];
        if (i != pressIndex && nodes[(size_t) i].group == pressed.group && tileBounds[k].getCentreX() < draggedCentre)
            ++slot;
    }
    dropSlot = slot;

    repaint();
}

void SignalPathComponent::mouseUp (const juce::MouseEvent& e)
{
    const int pressed = pressIndex;
    pressIndex = -1;

    if (! dragging)
    {
        if (pressed >= 0 && nodeAt (e.position) == pressed && onListen)
            onListen (nodes[(size_t) pressed].monitorPoint);
        return;
    }

    dragging = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (pressed >= 0)
        dropDraggedBlock (nodes[(size_t) pressed]);

    rebuildDisplayOrder();
    repaint();
}

void SignalPathComponent::dropDraggedBlock (const Node& dragged)
{
    const bool generation = dragged.group == 1;
    const int size = generation ? numGenSlots : numOutSlots;
    const int* shown = generation ? shownGenOrder : shownOutOrder;

    // The display's own copy of the order (not the processor's, which may have moved meanwhile)
    // without the dragged block, then the block again at the drop place.
    int list[numGenSlots + 1] {};
    int count = 0;
    for (int k = 0; k < size; ++k)
        if (shown[k] != dragged.blockIndex)
            list[count++] = shown[k];

    const int at = generation ? juce::jlimit (0, numGenSlots - 1, dropSlot) : (dropSlot > 0 ? 1 : 0);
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
void SignalPathComponent::repaintGrown (juce::Rectangle<float> r)
{
    repaintStrip (std::floor (r.getX()) - 1.0f, std::floor (r.getY()) - 1.0f, std::ceil (r.getRight()) + 1.0f,
                  std::ceil (r.getBottom()) + 1.0f);
}

void SignalPathComponent::repaintStrip (float left, float top, float right, float bottom)
{
    const auto area = outerPixels (left, top, right, bottom).getIntersection (getLocalBounds());
    if (! area.isEmpty())
        pendingRepaint = pendingRepaint.isEmpty() ? area : pendingRepaint.getUnion (area);
}

void SignalPathComponent::timerCallback()
{
    bool repaintAll = dragging;

    // While a drag is under way the view keeps its own order, whatever happens outside.
    if (! dragging && pollBlockOrder())
        repaintAll = true;
    if (pollSwitches())
        repaintAll = true;

    pollTaps (repaintAll);
    advanceFlow (repaintAll);
    pollBuffer (repaintAll);

    // One rectangle around everything that changed: the software renderer pays for every
    // rectangle of a fragmented clip again in each rounded shape, path and image it draws, and
    // so does everything else the window paints in the same pass. Each changed area on its own
    // (sparing the read-outs whose text stayed) cost the open editor more, not less.
    if (repaintAll)
        repaint();
    else if (! pendingRepaint.isEmpty())
        repaint (pendingRepaint);
    pendingRepaint = {};
}

bool SignalPathComponent::pollBlockOrder()
{
    int gen[numGenSlots], out[numOutSlots];
    OrderCode::decode (processor.requestedGenOrder.load(), gen, numGenSlots);
    OrderCode::decode (processor.requestedOutOrder.load(), out, numOutSlots);

    if (std::equal (gen, gen + numGenSlots, shownGenOrder) && std::equal (out, out + numOutSlots, shownOutOrder))
        return false;

    rebuildDisplayOrder();
    return true;
}

bool SignalPathComponent::pollSwitches()
{
    const int monitorPoint =
        monitorPointValue != nullptr ? juce::roundToInt (monitorPointValue->load (std::memory_order_relaxed)) : MP::Off;
    const bool solo = monitorSoloValue != nullptr && monitorSoloValue->load (std::memory_order_relaxed) > 0.5f;
    const auto mask = lampMask();

    if (monitorPoint == shownMonitorPoint && solo == shownSolo && mask == onMask)
        return false;

    shownMonitorPoint = monitorPoint;
    shownSolo = solo;
    onMask = mask;
    return true;
}

std::uint32_t SignalPathComponent::lampMask() const noexcept
{
    std::uint32_t mask = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (isOn (nodes[i]))
            mask |= 1u << i;
    return mask;
}

void SignalPathComponent::pollTaps (bool repaintAll)
{
    for (auto& node : nodes)
    {
        if (node.tap < 0)
            continue;

        const auto& scope = processor.scopes[(size_t) std::min (node.tap, lastScope)];
        float fresh[Scope::ringSize];
        scope.readOldestFirst (fresh);
        const float level = scope.rms.load (std::memory_order_relaxed);

        const bool scopeChanged = ! std::equal (std::begin (fresh), std::end (fresh), node.scope);
        const bool levelChanged = ! juce::exactlyEqual (level, node.level);
        if (! scopeChanged && ! levelChanged)
            continue;

        // Only what moved is drawn again: the scope, the level bar, the read-out when its text
        // changes.
        if (! repaintAll)
        {
            const auto areas = tapAreas (node.bounds, node.level, level);
            if (scopeChanged)
                repaintStrip (areas.scope.getX(), areas.scope.getY(), areas.scope.getRight(), areas.scope.getBottom());
            if (levelChanged)
                repaintStrip (areas.level.getX(), areas.level.getY(), areas.level.getRight(), areas.level.getBottom());
            if (readoutCode (level) != readoutCode (node.level))
                repaintStrip (areas.readout.getX(), areas.readout.getY(), areas.readout.getRight(),
                              areas.readout.getBottom());
        }

        std::copy (std::begin (fresh), std::end (fresh), node.scope);
        node.level = level;
    }
}

void SignalPathComponent::advanceFlow (bool repaintAll)
{
    flowLevel.resize (nodes.size(), 0.0f);
    flowPhase.resize (nodes.size(), 0.0f);

    float previous = 0.0f;
    const size_t positions = std::min (displayOrder.size(), tileBounds.size());
    for (size_t p = 0; p < positions; ++p)
    {
        const auto i = (size_t) displayOrder[p];
        const auto& node = nodes[i];

        float target = 0.0f;
        if (BrimColours::motion)
        {
            if (node.tap >= 0)
                target = LevelGlow::glow (node.level, 50.0f);
            else
                target = previous; // the buffer carries the limiter's flow on to the voices
        }

        const float old = flowLevel[i];
        float fresh = old + (target - old) * (target > old ? 0.5f : 0.12f);
        if (! (fresh >= 0.01f))
            fresh = 0.0f;
        flowLevel[i] = fresh;
        previous = fresh;
        flowPhase[i] = std::fmod (flowPhase[i] + (60.0f * fresh + 20.0f) / 30.0f, flowPhaseWrap);

        if (! repaintAll && (fresh > 0.0f || old > 0.0f))
        {
            const auto& t = tileBounds[p];
            repaintStrip (t.getX(), t.getY(), t.getRight(), t.getY() + 7.0f);
            if (p + 1 < positions)
            {
                const float mid = t.getY() + t.getHeight() / 2.0f;
                repaintStrip (t.getRight(), mid - 7.0f, tileBounds[p + 1].getX(), mid + 7.0f);
            }
        }
    }
}

void SignalPathComponent::pollBuffer (bool repaintAll)
{
    // The lock only keeps a resize away; the audio thread never takes it, so a busy lock means
    // the recording is being prepared: keep the last value for this tick.
    const auto& capture = processor.captureBuffer;
    const juce::ScopedTryLock lock (capture.lock);
    if (! lock.isLocked())
        return;

    const auto rate = (float) std::max (processor.sampleRateForDisplay.load (std::memory_order_relaxed), 1.0);
    const float seconds = (float) capture.filledForDisplay() / rate;
    if (std::abs (seconds - bufferSeconds) < 0.05f)
        return;

    bufferSeconds = seconds;
    if (! repaintAll)
        for (const auto& node : nodes)
            if (node.tap < 0)
                repaintGrown (node.bounds);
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
                (std::uint32_t) pixels.getHeight(), (std::uint32_t) hoverIndex, (std::uint32_t) shownMonitorPoint,
                (std::uint32_t) BrimColours::theme })
        .add (toImage.mat00)
        .add (toImage.mat02)
        .add (toImage.mat12)
        .add (lampMask());
    for (const auto& colour : { BrimColours::panelBorder, Lcd::bg, Lcd::bg2, Lcd::text, Lcd::dim, Lcd::faint, Lcd::grid,
                                Lcd::track, Lcd::amber })
        stillLayer.add (colour);
    for (int i : displayOrder)
        stillLayer.add ((std::uint32_t) i);

    if (! stillLayer.isStale())
        return;

    ++stillGeneration;
    {
        juce::Graphics g (stillLayer.replace (pixels.getWidth(), pixels.getHeight()));
        g.addTransform (toImage);
        paintBackground (g);
        const size_t n = std::min (displayOrder.size(), tileBounds.size());
        for (size_t p = 0; p < n; ++p)
            paintNode (g, displayOrder[p], tileBounds[p], false, Layer::still);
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

    scopePixels.resize (nodes.size());
    const auto stillOrigin = devicePixelsOf (getLocalBounds().toFloat(), device).getPosition();
    const size_t n = std::min (displayOrder.size(), tileBounds.size());
    for (size_t p = 0; p < n; ++p)
    {
        const auto i = (size_t) displayOrder[p];
        if (nodes[i].tap < 0)
            continue;
        // Only where nothing else moving (arrows, neighbours, the comet) reaches its pixels.
        const auto pixels = devicePixelsOf (tapAreas (tileBounds[p], 0.0f, 0.0f).scope, device);
        if (! pixels.isEmpty() && stillOpaqueAreas.containsRectangle (pixels - stillOrigin)
            && belowComet (tileBounds[p]).transformedBy (device).getLargestIntegerWithin().contains (pixels))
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
    bandColumns.resize (nodes.size());
    bandColumnsBuilt.assign (nodes.size(), false);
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
    const size_t n = std::min (displayOrder.size(), tileBounds.size());
    for (size_t p = 0; p < n; ++p)
    {
        const auto i = (size_t) displayOrder[p];
        if (i >= scopePixels.size() || scopePixels[i].isEmpty())
            continue;
        ++scopesInBand;
        const auto& tile = tileBounds[p];
        if (! clipReaches (g, outerPixels (tapAreas (tile, 0.0f, 0.0f).scope)))
            continue;

        const auto& node = nodes[i];
        const TileLook look { accentFor (node.zone), zoneColourFor (node.zone), isOn (node),
                              shownMonitorPoint != MP::Off && node.monitorPoint == shownMonitorPoint,
                              (int) i == hoverIndex };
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
        juce::Graphics::ScopedSaveState state (g);
        for (const auto& corner : corners)
            g.excludeClipRegion (corner);
        drawStillImage (g, pixels.getPosition(), device);
    }
    for (const auto& corner : corners)
    {
        if (clipReaches (g, corner))
        {
            juce::Graphics::ScopedSaveState state (g);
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
    const bool still = ! dragging && device.has_value() && device->mat00 >= 0.25f && device->mat00 <= 4.0f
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
        readoutImages.resize (nodes.size() * readoutImagesPerTile);
    }

    const int soloPosition = soloDisplayPosition();
    paintArrows (g, soloPosition);
    paintTiles (g, soloPosition, still ? Layer::moving : Layer::whole);
    readoutKeeping.reset();
    std::fill (scopePixels.begin(), scopePixels.end(), juce::Rectangle<int>());
    if (dragging && pressIndex >= 0)
        paintDraggedTile (g);
}

int SignalPathComponent::soloDisplayPosition() const noexcept
{
    // Tiles behind the soloed point are not heard: everything after its last tile is dimmed.
    const int n = (int) std::min (displayOrder.size(), tileBounds.size());
    int soloPosition = n;
    if (shownSolo && shownMonitorPoint != MP::Off)
        for (int p = 0; p < n; ++p)
            if (nodes[(size_t) displayOrder[(size_t) p]].monitorPoint == shownMonitorPoint)
                soloPosition = p;
    return soloPosition;
}

void SignalPathComponent::paintArrows (juce::Graphics& g, int soloPosition)
{
    const int n = (int) std::min (displayOrder.size(), tileBounds.size());
    const auto device = deviceTransformOf (g);
    for (int p = 0; p + 1 < n; ++p)
    {
        const auto& from = tileBounds[(size_t) p];
        const auto& to = tileBounds[(size_t) p + 1];
        const float start = from.getRight() + 2.0f;
        const float end = to.getX() - 2.0f;
        const float mid = from.getY() + from.getHeight() / 2.0f;
        const float lineEnd = end - 6.0f;

        if (! clipReaches (g, outerPixels (start, mid - 7.0f, end, mid + 7.0f)))
            continue;

        const bool heard = p < soloPosition;
        const auto base = (nodes[(size_t) displayOrder[(size_t) p + 1]].zone == 2 ? Lcd::amber : Lcd::text)
                              .withMultipliedAlpha (heard ? 1.0f : 0.25f);
        const auto fromNode = (size_t) displayOrder[(size_t) p];
        const float f = heard && fromNode < flowLevel.size() ? flowLevel[fromNode] : 0.0f;

        if (f > 0.0f)
        {
            // A dashed line running with the flow.
            g.setColour (base.withMultipliedAlpha (0.25f));
            g.fillRect (start, mid - 1.0f, std::max (0.0f, lineEnd - start), 2.0f);

            g.setColour (base.withMultipliedAlpha (0.55f + 0.45f * f));
            const float phase = fromNode < flowPhase.size() ? flowPhase[fromNode] : 0.0f;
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
    const int n = (int) std::min (displayOrder.size(), tileBounds.size());
    for (int p = 0; p < n; ++p)
    {
        const int i = displayOrder[(size_t) p];
        const auto& tile = tileBounds[(size_t) p];
        const auto tilePixels = outerPixels (tile);

        if (! dragging && ! clipReaches (g, tilePixels))
            continue;

        if (dragging && i == pressIndex)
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
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (outerPixels (tile));
    g.setColour (Lcd::bg.withAlpha ((juce::uint8) 0x99));
    g.fillRect (tile);
    g.setColour (Lcd::dim.withAlpha ((juce::uint8) 0x59));
    for (float d = tile.getX() - tile.getHeight(); d < tile.getRight(); d += 7.0f)
        g.drawLine (d, tile.getBottom(), d + tile.getHeight(), tile.getY(), 1.0f);
}

void SignalPathComponent::paintDraggedTile (juce::Graphics& g)
{
    const int n = (int) std::min (displayOrder.size(), tileBounds.size());
    const auto& dragged = nodes[(size_t) pressIndex];

    // The other tiles of the dragged block's chain, left to right.
    juce::Rectangle<float> others[numGenSlots];
    int count = 0;
    for (int p = 0; p < n && count < numGenSlots; ++p)
        if (displayOrder[(size_t) p] != pressIndex && nodes[(size_t) displayOrder[(size_t) p]].group == dragged.group)
            others[count++] = tileBounds[(size_t) p];

    // The drop marker: before the tile the block would land in front of, or after the last.
    float markerX = dragged.bounds.getCentreX();
    if (count > 0)
        markerX = std::max (0, dropSlot) < count ? others[std::max (0, dropSlot)].getX() - 7.0f
                                                 : others[count - 1].getRight() + 7.0f;

    g.setColour (dragged.group == 1 ? Lcd::text : Lcd::amber);
    g.fillRoundedRectangle (markerX - 1.5f, 2.0f, 3.0f, std::max (0.0f, (float) getHeight() - 4.0f), 1.5f);

    const auto& b = dragged.bounds;
    paintNode (g, pressIndex, { dragX - grabOffset, b.getY() - 2.0f, b.getWidth(), b.getHeight() }, true);
}

//==============================================================================
void SignalPathComponent::paintNode (juce::Graphics& g, int index, juce::Rectangle<float> r, bool floating, Layer layer)
{
    const auto& node = nodes[(size_t) index];
    const TileGeometry t (r);
    const TileLook look { accentFor (node.zone), zoneColourFor (node.zone), isOn (node),
                          shownMonitorPoint != MP::Off && node.monitorPoint == shownMonitorPoint,
                          index == hoverIndex || floating };
    const bool still = layer != Layer::moving;
    const bool moving = layer != Layer::still;

    if (still)
        paintTileFrame (g, t, look, floating);

    const float flow = (size_t) index < flowLevel.size() ? flowLevel[(size_t) index] : 0.0f;
    if (moving && flow > 0.0f && ! floating && t.right - 4.0f > t.x + 4.0f)
        paintTileComet (g, t, look, flow, (size_t) index < flowPhase.size() ? flowPhase[(size_t) index] : 0.0f);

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
        paintBufferGauge (g, t, look, still, moving, bufferSeconds, fromImage ? &*readoutKeeping : nullptr,
                          fromImage ? &bufferText : nullptr, &inks);
    }
}
