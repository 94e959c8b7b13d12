/*
 * Draws the signal path view from a SignalPathState. `paint` first chooses between laying the
 * still parts from the still layer's image, kept on the target's pixels, and drawing the whole
 * panel directly. It then draws the arrows, then the tiles, then any dragged tile on top. While
 * tiles are painted, `readoutKeeping` tells each tile's texts how to lay themselves from the kept
 * images in `readoutImages` or `bufferText`; it is reset once the tiles are done, so it never
 * outlives that paint. Arrow heads keep their edge tables per position across paints.
 */
#include "SignalPathPainter.h"

#include "SignalPathGeometry.h"

#include "ui/look/BrimColours.h"
#include "ui/render/DeviceTransform.h"
#include "ui/render/EdgeTableFill.h"

using namespace SignalPathGeometry;
using SignalPathTiles::Layer;

void SignalPathPainter::paint (juce::Graphics& g, const SignalPathState& s, juce::Rectangle<int> viewBounds,
                               const BrimPalette& palette)
{
    // Between ticks only the flow, the scopes and the levels change: the rest comes from an
    // image drawn once on the target's pixels, whatever the scale. While a tile is dragged, or
    // on a target whose pixels are not known, everything is drawn directly.
    const auto device = deviceTransformOf (g);
    // The still path is used only when no tile is dragged, the target's pixels are known, the
    // scale lies between 0.25 and 4, and each side of the view exceeds 8 units. For example, a 200
    // by 80 view at scale 2 qualifies; the same view at scale 5 is drawn directly.
    const bool still = ! s.dragging && device.has_value() && device->mat00 >= 0.25f && device->mat00 <= 4.0f
                       && viewBounds.getWidth() > 8 && viewBounds.getHeight() > 8;
    if (still)
    {
        stillLayer.paint (g, s, viewBounds, *device, keepScopes, palette);
    }
    else
    {
        // No still image serves this paint, so the band is cleared and the panel is drawn whole.
        stillLayer.clearBand();
        SignalPathTiles::paintPanel (g, (float) viewBounds.getWidth(), (float) viewBounds.getHeight(), palette);
    }

    // The read-outs lie on the still layer's opaque part: the view but its outermost unit and
    // its rounded corners (drawn directly on whole pixels).
    if (still && keepReadouts)
    {
        const auto bounds = viewBounds.toFloat();
        const float w = bounds.getWidth(), h = bounds.getHeight();
        // `stillPixels` covers the whole view on the device. `opaquePixels` is the view reduced by
        // one unit, rounded inward to whole pixels. The corners are 5-unit squares, so at scale 2
        // each corner rules out 10 by 10 pixels.
        readoutKeeping =
            SignalPathKeptDrawing::Keeping { *device,
                                             stillLayer.image(),
                                             devicePixelsOf (bounds, *device),
                                             bounds.reduced (1.0f).transformedBy (*device).getLargestIntegerWithin(),
                                             { devicePixelsOf ({ 0.0f, 0.0f, 5.0f, 5.0f }, *device),
                                               devicePixelsOf ({ w - 5.0f, 0.0f, 5.0f, 5.0f }, *device),
                                               devicePixelsOf ({ 0.0f, h - 5.0f, 5.0f, 5.0f }, *device),
                                               devicePixelsOf ({ w - 5.0f, h - 5.0f, 5.0f, 5.0f }, *device) },
                                             stillLayer.generation(),
                                             (std::uint32_t) palette.theme };
        // Sized by tiles times slots per tile. While the node count stays the same, the resize
        // leaves the kept images in place from paint to paint.
        readoutImages.resize (s.nodes.size() * readoutImagesPerTile);
    }

    // Arrows are drawn before tiles so that the tiles and their veils lie over the arrows' ends.
    const int soloPosition = s.soloDisplayPosition();
    paintArrows (g, s, soloPosition, palette);
    paintTiles (g, s, soloPosition, still, palette);
    // Nothing outside this paint may lay texts against a still image that a later paint may
    // redraw.
    readoutKeeping.reset();
    stillLayer.clearBand();
    if (s.dragging && s.pressIndex >= 0)
        paintDraggedTile (g, s, viewBounds.getHeight(), palette);
}

int SignalPathPainter::keptReadouts() const noexcept
{
    // Counts the slots holding a valid image, that is, the read-outs currently kept.
    int count = 0;
    for (const auto& kept : readoutImages)
        count += kept.image.get().isValid() ? 1 : 0;
    return count;
}

void SignalPathPainter::paintArrows (juce::Graphics& g, const SignalPathState& s, int soloPosition,
                                     const BrimPalette& palette)
{
    const int n = (int) s.positions();
    const auto device = deviceTransformOf (g);
    // One arrow joins each pair of neighbouring positions, so n positions give n - 1 arrows.
    for (int p = 0; p + 1 < n; ++p)
    {
        const auto& from = s.tileBounds[(size_t) p];
        const auto& to = s.tileBounds[(size_t) p + 1];
        const float start = from.getRight() + 2.0f;
        const float end = to.getX() - 2.0f;
        const float mid = from.getY() + from.getHeight() / 2.0f;
        // The shaft stops 6 units short of the tip, inside the 7-unit-long head, so the head
        // covers its end.
        const float lineEnd = end - 6.0f;

        // The arrow's strip reaches 7 units above and below the middle; arrows outside the clip
        // are skipped.
        if (! clipReaches (g, outerPixels (start, mid - 7.0f, end, mid + 7.0f)))
            continue;

        // An arrow is heard when it leaves a position before the soloed one. Its colour follows
        // the zone of the tile it points into, and an unheard arrow is drawn at a quarter of the
        // alpha.
        const bool heard = p < soloPosition;
        const auto base =
            (s.nodes[(size_t) s.displayOrder[(size_t) p + 1]].zone == BlockFacts::Zone::playback ? palette.lcd.amber
                                                                                                 : palette.lcd.text)
                .withMultipliedAlpha (heard ? 1.0f : 0.25f);
        const auto fromNode = (size_t) s.displayOrder[(size_t) p];
        // The flow is that of the node the arrow leaves. An unheard arrow, or a node outside the
        // flow data, gets zero and a solid line.
        const float f = heard && fromNode < s.flowLevel.size() ? s.flowLevel[fromNode] : 0.0f;

        if (f > 0.0f)
        {
            // A dashed line running with the flow.
            g.setColour (base.withMultipliedAlpha (0.25f));
            g.fillRect (start, mid - 1.0f, std::max (0.0f, lineEnd - start), 2.0f);

            g.setColour (base.withMultipliedAlpha (0.55f + 0.45f * f));
            const float phase = fromNode < s.flowPhase.size() ? s.flowPhase[fromNode] : 0.0f;
            // Dashes 3.5 units long repeat every 6 units, shifted by the phase. For example, a
            // phase of 8.5 gives 2.5, so the first d lies 3.5 before start; its dash clamps to
            // zero width and is skipped, and the next begins at start + 2.5.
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

        // The head brightens with the flow, from 0.75 to 1.0; without flow it sits at 0.7.
        g.setColour (base.withMultipliedAlpha (f > 0.0f ? 0.75f + 0.25f * f : 0.7f));
        fillArrowHead (g, device, (size_t) p, (size_t) n, end, mid);
    }
}

void SignalPathPainter::fillArrowHead (juce::Graphics& g, const std::optional<juce::AffineTransform>& device,
                                       size_t position, size_t arrows, float end, float mid)
{
    juce::Path head;
    // The head is 7 units long and 10 high, with its tip at end.
    head.addTriangle (end - 7.0f, mid - 5.0f, end - 7.0f, mid + 5.0f, end, mid);
    if (! device.has_value())
    {
        g.fillPath (head);
        return;
    }

    // The renderer's own edge table of the head, over its whole box: filled through the clip it
    // gives the pixels fillPath gives, without flattening the path every tick.
    arrowHeads.resize (arrows);
    auto& kept = arrowHeads[position];
    // The table is rebuilt only when the transform or the head's place changes. The resize keeps
    // the tables already built at their positions.
    if (! kept.table.has_value() || kept.device != *device || ! juce::exactlyEqual (kept.end, end)
        || ! juce::exactlyEqual (kept.mid, mid))
    {
        kept.table.emplace (devicePixelsOf (head.getBounds(), *device).expanded (1), head, *device);
        kept.device = *device;
        kept.end = end;
        kept.mid = mid;
    }
    // Falls back to filling the path when the edge table cannot be filled on this target.
    if (! fillEdgeTableOnTarget (g, *kept.table))
        g.fillPath (head);
}

void SignalPathPainter::paintTiles (juce::Graphics& g, const SignalPathState& s, int soloPosition, bool moving,
                                    const BrimPalette& palette)
{
    const int n = (int) s.positions();
    for (int p = 0; p < n; ++p)
    {
        const int i = s.displayOrder[(size_t) p];
        const auto& tile = s.tileBounds[(size_t) p];

        // Tiles outside the clip are skipped, except while dragging.
        if (! s.dragging && ! clipReaches (g, outerPixels (tile)))
            continue;

        if (s.dragging && i == s.pressIndex)
        {
            // The dragged block's own place stays as an empty slot.
            g.setColour (palette.lcd.grid);
            g.drawRoundedRectangle (tile.getX() + 0.5f, tile.getY() + 0.5f, std::max (0.0f, tile.getWidth() - 1.0f),
                                    std::max (0.0f, tile.getHeight() - 1.0f), 4.0f, 1.0f);
        }
        else
        {
            // On the still path only the tile's moving parts are drawn here, over the still image.
            paintNode (g, s, i, tile, false, moving ? Layer::moving : Layer::whole, palette);
        }

        if (p > soloPosition)
        {
            // A veil with diagonal hatching over a tile after the soloed point: not heard.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (outerPixels (tile));
            g.setColour (SignalPathTiles::surfacesOf (palette).panel.withAlpha ((juce::uint8) 0x99));
            g.fillRect (tile);
            g.setColour (palette.lcd.dim.withAlpha ((juce::uint8) 0x59));
            // The lines rise at 45 degrees, 7 units apart. They start one tile height to the left
            // so that they cover every corner of the clipped tile.
            for (float d = tile.getX() - tile.getHeight(); d < tile.getRight(); d += 7.0f)
                g.drawLine (d, tile.getBottom(), d + tile.getHeight(), tile.getY(), 1.0f);
        }
    }
}

void SignalPathPainter::paintDraggedTile (juce::Graphics& g, const SignalPathState& s, int height,
                                          const BrimPalette& palette)
{
    const int n = (int) s.positions();
    const auto& dragged = s.nodes[(size_t) s.pressIndex];

    // The other tiles of the dragged block's chain, left to right.
    juce::Rectangle<float> others[SignalPathState::genSlots];
    int count = 0;
    // Collects at most genSlots other tiles of the dragged block's chain, in display order.
    for (int p = 0; p < n && count < SignalPathState::genSlots; ++p)
        if (s.displayOrder[(size_t) p] != s.pressIndex
            && s.nodes[(size_t) s.displayOrder[(size_t) p]].chain == dragged.chain)
            others[count++] = s.tileBounds[(size_t) p];

    // The drop marker: before the tile the block would land in front of, or after the last.
    float markerX = dragged.bounds.getCentreX();
    // A negative dropSlot counts as 0. With four others, a dropSlot of 4 puts the marker 7 units
    // past the last tile; with no others it stays at the dragged block's own centre.
    if (count > 0)
        markerX = std::max (0, s.dropSlot) < count ? others[std::max (0, s.dropSlot)].getX() - 7.0f
                                                   : others[count - 1].getRight() + 7.0f;

    g.setColour (dragged.chain == BlockFacts::Chain::generation ? palette.lcd.text : palette.lcd.amber);
    g.fillRoundedRectangle (markerX - 1.5f, 2.0f, 3.0f, std::max (0.0f, (float) height - 4.0f), 1.5f);

    const auto& b = dragged.bounds;
    // The dragged tile follows the pointer by its grab offset, floats 2 units above its row, and
    // is drawn whole.
    paintNode (g, s, s.pressIndex, { s.dragX - s.grabOffset, b.getY() - 2.0f, b.getWidth(), b.getHeight() }, true,
               Layer::whole, palette);
}

void SignalPathPainter::paintNode (juce::Graphics& g, const SignalPathState& s, int index, juce::Rectangle<float> r,
                                   bool floating, Layer layer, const BrimPalette& palette)
{
    const auto& node = s.nodes[(size_t) index];
    // Kept images serve only tiles in their place on the moving layer, never the floating dragged
    // tile.
    const bool fromKept = layer == Layer::moving && ! floating;
    SignalPathTiles::Kept kept;
    kept.inks = &inks;

    if (node.tap >= 0)
    {
        // A level hovers about a few values: each tile keeps the read-outs of several, by the
        // last bits of the rounded decibels.
        const auto slot =
            (size_t) index * readoutImagesPerTile + ((size_t) readoutCode (node.level) & (readoutImagesPerTile - 1));
        if (fromKept && readoutKeeping.has_value() && slot < readoutImages.size())
        {
            kept.keeping = &*readoutKeeping;
            kept.text = &readoutImages[slot];
        }
        kept.scopeInBand = fromKept && stillLayer.holdsScope (index);
        kept.bandColumns = kept.scopeInBand ? stillLayer.bandColumnsOf (index) : nullptr;
    }
    else if (fromKept && readoutKeeping.has_value())
    {
        kept.keeping = &*readoutKeeping;
        kept.text = &bufferText;
    }

    SignalPathTiles::paint (g, s, index, r, floating, layer, kept, scopeColumns, palette);
}
