/*
 * Draws one tile of the signal path view from its state, split into a still part (frame, caption,
 * grip, tracks) and a moving part (comet, scope, level bar, read-out, or the buffer tile's gauge),
 * picked by Layer; whole draws both. paint works out a TileLook once, then calls the helpers in
 * stacking order, bottom to top. A node with a tap gets paintTap; any other node gets
 * paintBufferGauge. Moving parts are drawn only where the clip reaches them, and texts are laid
 * from kept images when Kept supplies them. Scope columns go into the caller's scratch, or come
 * from the still layer's band when it built them.
 */
#include "SignalPathTilePainter.h"

#include "SignalPathGeometry.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/LedText.h"
#include "ui/look/LevelGlow.h"
#include "ui/look/TextFit.h"
#include "ui/render/DeviceTransform.h"

#include <cmath>

using namespace SignalPathGeometry;
using SignalPathKeptDrawing::TileText;

namespace
{
// Generation tiles take the LCD text colour, buffer tiles the dim one, and every other zone amber.
juce::Colour accentFor (BlockFacts::Zone zone, const LcdPalette& lcd)
{
    return zone == BlockFacts::Zone::generation ? lcd.text : (zone == BlockFacts::Zone::buffer ? lcd.dim : lcd.amber);
}

// Only playback tiles are amber; every other zone uses the text colour.
juce::Colour zoneColourFor (BlockFacts::Zone zone, const LcdPalette& lcd)
{
    return zone == BlockFacts::Zone::playback ? lcd.amber : lcd.text;
}

/** How a tile is drawn in its state: its palette's LCD colours, its own colours, switched on,
    listened to, under the mouse. */
struct TileLook
{
    const LcdPalette& lcd;
    juce::Colour body, accent, zoneColour;
    bool on, listened, hot;
};

// hot is true for the hovered tile and for the floating one. body comes from surfacesOf, so the
// texts' background matches the one the tests check.
TileLook lookOf (const SignalPathState& s, int index, bool floating, const BrimPalette& palette)
{
    const auto& node = s.nodes[(size_t) index];
    return { palette.lcd,
             SignalPathTiles::surfacesOf (palette).body,
             accentFor (node.zone, palette.lcd),
             zoneColourFor (node.zone, palette.lcd),
             node.isOn(),
             s.isListened (node),
             index == s.hoverIndex || floating };
}

// On and listened gives the zone colour, on but not listened gives text at 0.75 alpha, and off
// gives faint at 0.5 alpha, whatever the other flags are.
juce::Colour traceColourOf (const TileLook& look)
{
    return look.on ? (look.listened ? look.zoneColour : look.lcd.text.withAlpha (0.75f))
                   : look.lcd.faint.withAlpha (0.5f);
}

/** The scope's vertical position of a sample: positive values go up, the square root lifts
    quiet signals. */
float sampleY (float v, float mid, float half)
{
    // NaN or infinite samples are drawn as silence.
    if (! std::isfinite (v))
        v = 0.0f;
    // The clamp keeps the trace within ±half. For example, v = 0.25 gives magnitude 0.5, so y =
    // mid − 0.5·half; v = −0.25 gives mid + 0.5·half.
    const float magnitude = std::sqrt (std::min (std::abs (v), 1.0f));
    return mid - (v > 0.0f ? magnitude : (v < 0.0f ? -magnitude : 0.0f)) * half;
}

void buildColumns (const SignalPathState::Node& node, const Tile& t, float scale,
                   juce::RectangleList<float>& scopeColumns)
{
    // px is one device pixel in view units. Scales below 1 count as 1, so a column is never wider
    // than a unit. For example, scale 2 gives px 0.5, and a 100-unit scope gets 200 columns.
    const float px = 1.0f / std::max (1.0f, scale);
    const int columns = std::max (1, (int) (t.sw / px));
    // Snaps the first column to the device pixel grid so every column covers whole pixels.
    const float x0 = std::round (t.sx / px) * px;

    scopeColumns.clear();
    float previousY = t.mid;
    for (int c = 0; c < columns; ++c)
    {
        // Each column takes its share of the ring by integer division, which spreads the
        // remainder. With more columns than samples, last forces at least one sample, so samples
        // repeat across columns.
        const int first = c * Scope::ringSize / columns;
        const int last = std::max (first + 1, (c + 1) * Scope::ringSize / columns);

        // Starting lo and hi at the previous column's last y stretches each column back to its
        // neighbour, so steep jumps leave no gaps.
        float lo = previousY, hi = previousY, lastY = t.mid;
        for (int k = first; k < last; ++k)
        {
            lastY = sampleY (node.scope[k], t.mid, t.half);
            lo = std::min (lo, lastY);
            hi = std::max (hi, lastY);
        }
        // The first column has no neighbour, so it drops the mid start and covers only its own
        // last sample.
        if (c == 0)
            lo = hi = lastY; // the trace starts with a dot

        // Pads half a unit above and below and rounds outward to device pixels, so a flat trace is
        // still at least a unit tall.
        const float top = std::floor ((lo - 0.5f) / px) * px;
        const float bottom = std::ceil ((hi + 0.5f) / px) * px;
        if (bottom - top > 0.0f)
            scopeColumns.addWithoutMerging ({ x0 + (float) c * px, top, px, bottom - top });
        previousY = lastY;
    }
}

// One tile's layers, bottom to top.

void paintFrame (juce::Graphics& g, const Tile& t, const TileLook& look, bool floating)
{
    // The floating tile is the brightest, and a hovered one is lifted slightly.
    g.setColour (floating ? look.body.brighter (0.12f) : (look.hot ? look.body.brighter (0.05f) : look.body));
    g.fillRoundedRectangle (t.x, t.y, t.w, t.h, 4.0f);

    // Outline priority: floating uses accent, listened uses the zone colour, otherwise the grid
    // colour (brighter on hover). Floating and listened tiles also get the thicker 1.5 stroke.
    if (floating)
        g.setColour (look.accent);
    else if (look.listened)
        g.setColour (look.zoneColour);
    else
        g.setColour (look.hot ? look.lcd.grid.brighter (0.3f) : look.lcd.grid);
    g.drawRoundedRectangle (t.x, t.y, t.w, t.h, 4.0f, floating || look.listened ? 1.5f : 1.0f);

    // The top bar, lit while the block is on.
    g.setColour (look.accent.withAlpha (look.on ? 0.8f : 0.3f));
    // The width is clamped at zero so tiles narrower than 8 units draw nothing.
    g.fillRoundedRectangle (t.x + 4.0f, t.y + 2.0f, std::max (0.0f, t.w - 8.0f), 2.0f, 1.0f);
}

void paintComet (juce::Graphics& g, const Tile& t, const TileLook& look, float flow, float phase)
{
    // A three-step comet runs along the top bar every 26 pixels, faster the louder the tap.
    juce::Graphics::ScopedSaveState saved (g);
    // Clipped to the top bar's band, so segments running past its ends are cut off.
    g.reduceClipRegion (outerPixels (t.x + 4.0f, t.y + 1.5f, t.right - 4.0f, t.y + 4.5f));
    // Alpha rises from 0.4 at flow 0 to 1 at flow 1.
    const auto c = look.accent.brighter (0.6f).withAlpha (juce::jlimit (0.0f, 1.0f, 0.4f + 0.6f * flow));
    // Starting one 26-unit period to the left, offset by phase, lets comets scroll in from the
    // left as phase grows. For example, phase 30 gives offset 4, so the first d is x − 18.
    for (float d = t.x + 4.0f - 26.0f + std::fmod (phase, 26.0f); d < t.right - 4.0f; d += 26.0f)
    {
        // Three 4-unit segments, each brighter toward the leading end.
        g.setColour (c.withMultipliedAlpha (1.0f / 3.0f));
        g.fillRect (d, t.y + 1.5f, 4.0f, 3.0f);
        g.setColour (c.withMultipliedAlpha (2.0f / 3.0f));
        g.fillRect (d + 4.0f, t.y + 1.5f, 4.0f, 3.0f);
        g.setColour (c);
        g.fillRect (d + 8.0f, t.y + 1.5f, 4.0f, 3.0f);
    }
}

void paintCaption (juce::Graphics& g, const SignalPathState::Node& node, const Tile& t, const TileLook& look,
                   const BrimPalette& palette)
{
    g.setFont (headingFont (10.5f, palette));
    // A movable block's name ends before its grip (right - 12 onwards).
    const float labelRight = node.showGrip ? t.right - 15.0f : t.right - 6.0f;
    // The width is clamped so very narrow tiles get an empty label area rather than a negative
    // one.
    const juce::Rectangle<float> labelArea (t.x + 6.0f, t.y + 6.0f, std::max (0.0f, labelRight - t.x - 6.0f), 12.0f);
    if (look.on)
    {
        drawLedText (g, node.label, labelArea, juce::Justification::centredLeft, look.zoneColour, true);
    }
    else
    {
        // Dimmed, and still readable: which block is off is worth reading.
        g.setColour (legibleOn (look.lcd.dim, look.body));
        // Drawn plainly, without the LED text effect, in the current heading font.
        TextFit::drawLine (g, node.label, labelArea, juce::Justification::centredLeft, g.getCurrentFont());
    }
}

void paintGrip (juce::Graphics& g, const Tile& t, const TileLook& look)
{
    g.setColour (look.hot ? look.lcd.dim : look.lcd.faint);
    // Two columns by three rows of dots, 3 units apart, 12 units in from the right edge.
    const float gx = t.right - 12.0f;
    const float gy = t.y + 8.0f;
    for (float dy : { 0.0f, 3.0f, 6.0f })
        for (float dx : { 0.0f, 3.0f })
            g.fillEllipse (gx + dx, gy + dy, 1.6f, 1.6f);
}

/** Draws a tile's trace, or only works out its columns when the still layer's band already
    holds it (inBand). */
void paintScope (juce::Graphics& g, const SignalPathState::Node& node, const Tile& t, const TileLook& look,
                 juce::RectangleList<float>& scopeColumns, bool inBand)
{
    // Columns are always built at the target's physical pixel scale, even when the band holds the
    // trace, because the read-out needs them to keep clear of it.
    buildColumns (node, t, g.getInternalContext().getPhysicalPixelScaleFactor(), scopeColumns);
    if (inBand)
        return;
    g.setColour (traceColourOf (look));
    g.fillRectList (scopeColumns);
}

/** What a tile's read-out shows: the level's text and colour, or "OFF" for a block switched off. */
TileText readoutOf (float level, const TileLook& look, juce::Rectangle<float> box)
{
    // Any level at or below −59.9 dB reads "-inf". A block that is off reads "OFF" whatever its
    // level.
    const float db = LevelGlow::toDb (level);
    if (! look.on)
        return { "OFF", box, juce::Justification::centredRight, legibleOn (look.lcd.dim, look.body), false };
    return { db <= -59.9f ? juce::String ("-inf") : juce::String (juce::roundToInt (db)), box,
             juce::Justification::centredRight, legibleOn (look.zoneColour.withAlpha (0.85f), look.body), true };
}

/** A text laid from its kept image where the painter keeps one and it can, else drawn. */
void paintText (juce::Graphics& g, const TileText& text, const SignalPathTiles::Kept& kept,
                SignalPathKeptDrawing::Surroundings around)
{
    // Direct drawing is the fallback when no keeping or kept text is given, or when the kept paint
    // does not lay it.
    const bool laid = kept.keeping != nullptr && kept.text != nullptr
                      && SignalPathKeptDrawing::paint (g, *kept.keeping, *kept.text, *kept.inks, text, around);
    if (! laid)
        text.draw (g);
}

void paintTap (juce::Graphics& g, const SignalPathState::Node& node, juce::Rectangle<float> r, const Tile& t,
               const TileLook& look, bool still, bool moving, juce::RectangleList<float>& scopeColumns,
               const SignalPathTiles::Kept& kept)
{
    // Each moving part only where the clip lets something of it through.
    const auto areas = tapAreas (r, node.level, node.level);
    // The scope counts only in the moving layer, and only when the clip reaches its pixels.
    const bool scopeDrawn = moving && clipReaches (g, outerPixels (areas.scope));
    // A scope the still layer's band holds has its columns worked out already.
    const auto& columns = kept.scopeInBand && kept.bandColumns != nullptr ? *kept.bandColumns : scopeColumns;
    // With band columns nothing is built or drawn. With scopeInBand but no band columns,
    // paintScope builds the scratch and returns before filling it.
    if (scopeDrawn && &columns == &scopeColumns)
        paintScope (g, node, t, look, scopeColumns, kept.scopeInBand);

    const float db = LevelGlow::toDb (node.level);
    if (still)
    {
        g.setColour (look.lcd.track.withAlpha (0.6f));
        g.fillRoundedRectangle (t.x + 5.0f, t.bottom - 7.0f, t.trackWidth, 2.5f, 1.0f);
    }
    if (! moving)
        return;

    // Maps −60…0 dB onto 0…trackWidth, so −30 dB fills half the track. Anything below −60 dB gives
    // zero width.
    const juce::Rectangle<float> bar (t.x + 5.0f, t.bottom - 7.0f, std::max (0.0f, (db + 60.0f) / 60.0f * t.trackWidth),
                                      2.5f);
    const bool barDrawn = clipReaches (g, outerPixels (areas.level));
    if (barDrawn)
    {
        g.setColour ((look.on ? look.accent : look.lcd.faint).withAlpha (0.9f));
        g.fillRoundedRectangle (bar, 1.0f);
    }

    if (clipReaches (g, outerPixels (areas.readout)))
    {
        const auto box = readoutBox (t);
        SignalPathKeptDrawing::Surroundings around;
        around.reach = box.expanded (readoutReach);
        around.within = belowComet (r);
        if (kept.keeping != nullptr)
            around.movingPixels = barDrawn ? devicePixelsOf (bar, kept.keeping->device) : juce::Rectangle<int>();
        // The text learns of scope columns only when the scope was drawn.
        around.scopeColumns = scopeDrawn ? &columns : nullptr;
        paintText (g, readoutOf (node.level, look, box), kept, around);
    }
}

void paintBufferGauge (juce::Graphics& g, const Tile& t, const TileLook& look, bool still, bool moving,
                       float recordedSeconds, const SignalPathTiles::Kept& kept)
{
    // The capture buffer's tile: how much of its 20 seconds is recorded.
    if (still)
    {
        g.setColour (look.lcd.track.withAlpha (0.6f));
        g.fillRoundedRectangle (t.sx, t.mid - 3.0f, t.sw, 6.0f, 2.0f);
    }
    if (! moving)
        return;

    // The recorded share of the buffer's length, clamped to 0…1, scales the gauge's width.
    const juce::Rectangle<float> bar (
        t.sx, t.mid - 3.0f, juce::jlimit (0.0f, 1.0f, recordedSeconds / CircularAudioBuffer::lengthSeconds) * t.sw,
        6.0f);
    g.setColour (look.accent);
    g.fillRoundedRectangle (bar, 2.0f);

    // Seconds are shown to one decimal and capped at the buffer's length.
    const auto text = juce::String (std::min (CircularAudioBuffer::lengthSeconds, recordedSeconds), 1) + " / 20 s";
    // The text area runs from just below the gauge to the bottom of the scope area, or has zero
    // height when none is left.
    const juce::Rectangle<float> area (t.sx, t.mid + 4.0f, t.sw, std::max (0.0f, t.top + t.sh - (t.mid + 4.0f)));
    SignalPathKeptDrawing::Surroundings around;
    around.reach = area.expanded (readoutReach);
    // The tile's outline is grown by half a unit on each side.
    around.within = belowComet ({ t.x - 0.5f, t.y - 0.5f, t.w + 1.0f, t.h + 1.0f });
    if (kept.keeping != nullptr)
        around.movingPixels = devicePixelsOf (bar, kept.keeping->device);
    // The bar's rows are drawn apart only where the text's line fits its area: a taller line's
    // glyphs lie outside it, where a drawing clipped to those rows leaves them out.
    around.rowsApart = area.getHeight() >= BrimFonts::regular (10.5f).getHeight();
    paintText (g, { text, area, juce::Justification::centred, look.lcd.text, true }, kept, around);
}
} // namespace

void SignalPathTiles::paint (juce::Graphics& g, const SignalPathState& s, int index, juce::Rectangle<float> r,
                             bool floating, Layer layer, const Kept& kept, juce::RectangleList<float>& scopeColumns,
                             const BrimPalette& palette)
{
    const auto& node = s.nodes[(size_t) index];
    const Tile t (r);
    const auto look = lookOf (s, index, floating, palette);
    // whole makes both still and moving true.
    const bool still = layer != Layer::moving;
    const bool moving = layer != Layer::still;

    if (still)
        paintFrame (g, t, look, floating);

    // Flow vectors may be shorter than the node list. A missing entry means no flow, so no comet
    // is drawn.
    const float flow = (size_t) index < s.flowLevel.size() ? s.flowLevel[(size_t) index] : 0.0f;
    // No comet on the dragged tile, or when the top bar has no length.
    if (moving && flow > 0.0f && ! floating && t.right - 4.0f > t.x + 4.0f)
        paintComet (g, t, look, flow, (size_t) index < s.flowPhase.size() ? s.flowPhase[(size_t) index] : 0.0f);

    if (still)
    {
        paintCaption (g, node, t, look, palette);
        if (node.showGrip)
            paintGrip (g, t, look);
    }

    if (node.tap >= 0)
        paintTap (g, node, r, t, look, still, moving, scopeColumns, kept);
    else
        paintBufferGauge (g, t, look, still, moving, s.bufferSeconds, kept);
}

SignalPathTiles::Surfaces SignalPathTiles::surfacesOf (const BrimPalette& palette)
{
    // The frame is the panel border darkened, the panel is the LCD background, and a tile's body
    // is the second LCD background.
    return { palette.panelBorder.darker (0.35f), palette.lcd.bg, palette.lcd.bg2 };
}

void SignalPathTiles::paintPanel (juce::Graphics& g, float width, float height, const BrimPalette& palette)
{
    const auto surfaces = surfacesOf (palette);
    g.setColour (surfaces.frame);
    // The frame fill, then the panel inset by 3 units with tighter corners, leaving a 3-unit
    // frame.
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 4.0f);
    g.setColour (surfaces.panel);
    g.fillRoundedRectangle (3.0f, 3.0f, std::max (0.0f, width - 6.0f), std::max (0.0f, height - 6.0f), 2.0f);
}

void SignalPathTiles::buildScopeColumns (const SignalPathState::Node& node, juce::Rectangle<float> tile, float scale,
                                         juce::RectangleList<float>& scopeColumns)
{
    // The same builder the moving layer uses, so band columns match the ones paintScope would
    // make.
    buildColumns (node, Tile (tile), scale, scopeColumns);
}

juce::Colour SignalPathTiles::scopeColourOf (const SignalPathState& s, int index, const BrimPalette& palette)
{
    // floating is false, so only hover could change the look, and hover does not affect the trace
    // colour.
    return traceColourOf (lookOf (s, index, false, palette));
}
