#include "BufferVisualiserLayers.h"

#include "BufferVisualiserRepaintPlan.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/LedText.h"
#include "ui/render/DeviceClip.h"
#include "ui/render/DeviceTransform.h"
#include "ui/render/OwnBox.h"

#include <cmath>

namespace
{
constexpr double markLifeMs = 4000.0;
} // namespace

juce::Colour BufferVisualiserShown::frameColour() const
{
    return dragHighlight ? palette.lcd.amber : palette.panelBorder.darker (0.35f);
}

juce::AffineTransform BufferVisualiserLayers::onImageAt (const juce::AffineTransform& device, juce::Point<int> topLeft)
{
    // The whole pixels of a view's place on the target differ from paint to paint (a window
    // paints into an image of the area it repaints), and with them the last bits of the
    // fraction: it is held to 1/4096 of a pixel, so that the same place draws the same.
    const auto held = [] (float v) { return (float) std::lround (v * 4096.0f) / 4096.0f; };
    return juce::AffineTransform::scale (device.mat00)
        .translated (held (device.getTranslationX() - (float) topLeft.x),
                     held (device.getTranslationY() - (float) topLeft.y));
}

void BufferVisualiserLayers::paintBackground (juce::Graphics& g, const BufferVisualiserShown& v)
{
    g.setColour (v.palette.display);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) v.width, (float) v.height, 4.0f);
}

void BufferVisualiserLayers::clipToInner (juce::Graphics& g, int innerW, int innerH)
{
    // Away from the rounded corners the rounded clip lets every pixel of the inner area
    // through whole: a rectangle clips the same there, and keeps the renderer's clip a
    // list of rectangles (the strips of a tick), far cheaper to fill than a path's.
    const int cornerW = juce::jmin (5, innerW), cornerH = juce::jmin (5, innerH);
    bool nearCorner = false;
    for (const auto& corner : { juce::Rectangle<int> (1, 1, cornerW, cornerH),
                                juce::Rectangle<int> (1 + innerW - cornerW, 1, cornerW, cornerH),
                                juce::Rectangle<int> (1, 1 + innerH - cornerH, cornerW, cornerH),
                                juce::Rectangle<int> (1 + innerW - cornerW, 1 + innerH - cornerH, cornerW, cornerH) })
        nearCorner = nearCorner || g.clipRegionIntersects (corner);

    if (nearCorner)
    {
        juce::Path clip;
        clip.addRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, (float) innerW, (float) innerH), 3.5f);
        g.reduceClipRegion (clip);
    }
    else
    {
        g.reduceClipRegion (1, 1, innerW, innerH);
    }
}

void BufferVisualiserLayers::paintStill (juce::Graphics& g, const BufferVisualiserShown& v,
                                         const BufferVisualiserPool& pool)
{
    const int innerW = v.innerW(), innerH = v.innerH();

    // The time axis: a line per second, stronger every five (the labels go on top of the
    // heads, paintLabels), and the centre line.
    for (int t = 1; t < 20; ++t)
    {
        const float x = 1.0f + (float) t * (float) innerW / 20.0f;
        g.setColour (t % 5 == 0 ? v.palette.lcd.grid : v.palette.lcd.grid.withAlpha (0.45f));
        g.fillRect (x, 1.0f, 1.0f, (float) innerH);
    }

    g.setColour (v.palette.lcd.grid.withAlpha (0.6f));
    g.fillRect (1.0f, (float) (1 + innerH / 2), (float) innerW, 1.0f);

    // The imported file, stretched over the whole buffer whatever its own length.
    if (v.fileShown())
    {
        g.setColour (v.palette.lcd.dim.withAlpha (0.22f));
        v.thumbnail->drawChannels (g, { 1, 9, innerW, juce::jmax (innerH - 16, 0) }, 0.0, v.thumbnail->getTotalLength(),
                                   1.0f);
    }

    pool.draw (g, innerW, innerH);
}

void BufferVisualiserLayers::paintMoving (juce::Graphics& g, const BufferVisualiserShown& v)
{
    const auto reach = paintReach (g, v);
    if (v.state.captureLength > 0)
        paintVoices (g, v);
    paintWriteHead (g, v);
    paintLabels (g, v, reach);
    paintDropHint (g, v);
}

BufferVisualiserLayers::ReachEdge BufferVisualiserLayers::paintReach (juce::Graphics& g, const BufferVisualiserShown& v)
{
    // How far back from the write head voices may start (its label goes on top, paintLabels).
    ReachEdge reach;
    if (v.state.reachFraction >= 0.999f)
        return reach;

    const int innerW = v.innerW(), innerH = v.innerH();
    const float rw = v.state.reachFraction * (float) innerW;
    const float hx = v.state.writeFraction * (float) innerW;
    const float start = 1.0f + hx - rw;
    float edge = start;

    g.setColour (v.palette.lcd.amber.withAlpha (0.08f));
    g.fillRect (juce::jmax (start, 1.0f), 1.0f, juce::jmin (hx, rw), (float) innerH);
    if (start < 1.0f)
    {
        g.fillRect (1.0f + (float) innerW - (rw - hx), 1.0f, rw - hx, (float) innerH);
        edge = 1.0f + (float) innerW + hx - rw;
    }

    g.setColour (v.palette.lcd.amber.withAlpha (0.6f));
    g.fillRect (edge, 1.0f, 1.0f, (float) innerH);
    reach.x = edge;
    reach.labelled = rw > 84.0f;
    return reach;
}

void BufferVisualiserLayers::paintWriteHead (juce::Graphics& g, const BufferVisualiserShown& v)
{
    const float hx = 1.0f + v.state.writeFraction * (float) v.innerW();
    g.setColour (v.palette.lcd.text.withAlpha (0.9f));
    g.fillRect (hx, 1.0f, 1.0f, (float) v.innerH());
    g.fillRect (hx - 2.0f, 1.0f, 5.0f, 2.0f); // its cap
}

void BufferVisualiserLayers::paintVoices (juce::Graphics& g, const BufferVisualiserShown& v)
{
    paintLoopWindows (g, v);
    paintStartMarks (g, v);
    paintHeads (g, v);
}

namespace
{
/** Whether a span of x lies wholly outside the clip: the corners of the view are painted on
    their own, and most heads are far from them. */
bool missed (juce::Rectangle<float> clip, float x0, float x1)
{
    return x1 < clip.getX() - 1.0f || x0 > clip.getRight() + 1.0f;
}
} // namespace

void BufferVisualiserLayers::paintLoopWindows (juce::Graphics& g, const BufferVisualiserShown& v)
{
    // Loop windows with their scrub range.
    const auto& state = v.state;
    const int innerW = v.innerW();
    const float bottom = (float) (1 + v.innerH());
    const auto xOf = [innerW] (float fraction) { return 1.0f + fraction * (float) innerW; };
    const auto clip = g.getClipBounds().toFloat();

    for (const auto& voice : state.voiceInfo)
    {
        if (! voice.active || voice.loopLength <= 0.0)
            continue;

        const float lv = juce::jlimit (0.0f, 1.0f, voice.level);
        if (voice.scrubRange > 1.0)
        {
            const float xa = xOf (state.fractionOf (voice.loopStart - voice.scrubRange));
            const float xb = xOf (state.fractionOf (voice.loopStart + voice.scrubRange + voice.loopLength));
            if (xb > xa) // a scrub range that wraps past the end is left out
            {
                g.setColour (v.palette.lcd.amber.withAlpha (0.3f));
                g.fillRect (xa, bottom - 3.0f, xb - xa, 1.0f);
            }
        }

        const float wx = xOf (state.fractionOf (voice.windowStart));
        const float ww = juce::jmax ((float) (voice.loopLength / (double) state.captureLength) * (float) innerW, 3.0f);
        if (missed (clip, wx, wx + ww))
            continue;
        g.setColour (withClampedAlpha (v.palette.lcd.amber, 0.5f + 0.5f * lv));
        g.fillRect (wx, bottom - 6.0f, ww, 2.5f);
        g.fillRect (wx, bottom - 12.0f, 1.5f, 8.0f);
        g.fillRect (wx + ww - 1.5f, bottom - 12.0f, 1.5f, 8.0f);
    }
}

void BufferVisualiserLayers::paintStartMarks (juce::Graphics& g, const BufferVisualiserShown& v)
{
    // Start marks, fading out over four seconds.
    const float bottom = (float) (1 + v.innerH());
    const auto clip = g.getClipBounds().toFloat();
    const double now = v.clock();
    for (const auto& mark : v.state.startMarks)
    {
        const float fade = (float) (1.0 - (now - mark.timeMs) / markLifeMs);
        if (fade <= 0.0f)
            continue;

        const float x = 1.0f + mark.position * (float) v.innerW();
        if (missed (clip, x - 3.5f, x + 3.5f))
            continue;
        juce::Path triangle;
        triangle.addTriangle (x - 3.5f, bottom, x + 3.5f, bottom, x, bottom - 7.0f);
        g.setColour (withClampedAlpha (v.palette.lcd.text, fade * 0.9f));
        drawInOwnBox (g, triangle.getBounds(), [&] { g.fillPath (triangle); });
    }
}

void BufferVisualiserLayers::paintHeads (juce::Graphics& g, const BufferVisualiserShown& v)
{
    // Read heads, with their trails, markers and rings.
    const float innerH = (float) v.innerH();
    const float cy = (float) (1 + v.innerH() / 2);
    const auto clip = g.getClipBounds().toFloat();
    for (const auto& voice : v.state.voiceInfo)
    {
        const auto look = v.state.headLookOf (voice, v.width);
        if (! look.shown)
            continue;

        const float x = look.x;
        const auto reach = look.reach();
        if (missed (clip, reach.getStart(), reach.getEnd()))
            continue;

        if (look.trail > 0.0f)
        {
            const float band = look.trail / 5.0f;
            for (int i = 1; i <= 5; ++i)
            {
                const float bx = look.dir > 0.0f ? x - (float) i * band : x + (float) (i - 1) * band;
                g.setColour (withClampedAlpha (v.palette.lcd.amber, look.bandAlphas[(size_t) i - 1]));
                g.fillRect (bx, 1.0f, band, innerH);
            }
        }

        g.setColour (withClampedAlpha (v.palette.lcd.amber, look.lineAlpha));
        g.fillRect (x - 0.5f, 1.0f, 1.5f, innerH);

        const float s = look.top;
        const float d = look.middle;
        juce::Path markers;
        markers.addTriangle (x - s, 1.0f, x + s, 1.0f, x, 1.0f + 1.4f * s);
        markers.addTriangle (x, cy - d, x, cy + d, x + look.dir * 1.6f * d, cy);
        g.setColour (v.palette.lcd.amber.brighter (0.2f));
        drawInOwnBox (g, markers.getBounds(), [&] { g.fillPath (markers); });

        if (look.ring >= 0.0f)
        {
            const float diameter = 2.0f * (18.0f * look.ring + 4.0f);
            const juce::Rectangle<float> circle { x - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter };
            g.setColour (withClampedAlpha (v.palette.lcd.amber, (1.0f - look.ring) * 0.8f));
            drawInOwnBox (g, circle.expanded (1.0f), [&] { g.drawEllipse (circle, 2.0f); });
        }
    }
}

void BufferVisualiserLayers::paintLabels (juce::Graphics& g, const BufferVisualiserShown& v, ReachEdge reach)
{
    // Over the heads and the waveform: the time axis at 0, 5, 10 and 15 s and the reach, each on
    // a backing of the display's colour, then the imported file's name.
    // Most repaints are narrow strips around the heads: a label they miss is left out. Under a
    // scaled transform Graphics answers from the clip's bounds alone, which span every strip.
    const int innerW = v.innerW(), innerH = v.innerH();
    const auto device = deviceTransformOf (g);
    const auto clipReachesArea = [&] (juce::Rectangle<float> area)
    {
        return device.has_value() ? deviceclip::intersects (g, devicePixelsOf (area, *device))
                                  : g.clipRegionIntersects (area.getSmallestIntegerContainer());
    };

    const auto backedLabel =
        [&] (size_t index, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour)
    {
        if (! clipReachesArea (area.expanded (3.0f)))
            return;

        const float width = juce::jmin (area.getWidth(), labelWidth (g.getCurrentFont(), text));
        drawLabel (g, index, area.expanded (4.0f), text, colour, v.palette,
                   [&] (juce::Graphics& lg)
                   {
                       lg.setColour (v.palette.lcd.bg.withAlpha (0.75f));
                       lg.fillRect (area.withWidth (width).expanded (3.0f, 0.0f).getSmallestIntegerContainer());
                       drawLedText (lg, text, area, juce::Justification::centredLeft, colour, false);
                   });
    };

    g.setFont (BrimFonts::regular (11.0f));
    for (int t = 0; t < 20; t += 5)
        backedLabel ((size_t) t / 5, juce::String (t) + " s",
                     BufferVisualiserRepaintPlan::timeLabelArea (t, innerW, innerH),
                     v.palette.lcd.text.withAlpha (0.8f));

    if (reach.labelled)
    {
        // Beside the reach's edge, on the side with room for it.
        g.setFont (headingFont (10.0f, v.palette));
        const auto text =
            "REACH " + juce::String (v.state.reachFraction * BufferVisualiserState::bufferSeconds, 1) + " s";
        const float width = juce::jmin (71.0f, labelWidth (g.getCurrentFont(), text));
        const float x = reach.x + 7.0f + width <= (float) innerW - 2.0f ? reach.x + 7.0f : reach.x - 7.0f - width;
        backedLabel (4, text, { x, 4.0f, 71.0f, 13.0f }, v.palette.lcd.text);
    }

    if (v.wavName.isNotEmpty())
    {
        g.setFont (BrimFonts::lcd (11.0f));
        const juce::Rectangle<float> area { 9.0f, 6.0f, (float) juce::jmax (innerW - 16, 0),
                                            (float) juce::jmax (innerH - 10, 0) };
        const auto around = wavNameArea (v.wavName, innerW, innerH);
        if (clipReachesArea (around))
        {
            // The halo's image spans the whole area, transparent away from the text: drawn only
            // around the text, it leaves the same pixels.
            const auto text = "WAV " + v.wavName;
            drawLabel (g, 5, around, text, v.palette.lcd.text, v.palette,
                       [&] (juce::Graphics& lg)
                       {
                           juce::Graphics::ScopedSaveState state (lg);
                           lg.reduceClipRegion (around.getSmallestIntegerContainer());
                           drawLedText (lg, text, area, juce::Justification::topRight, v.palette.lcd.text, false);
                       });
        }
    }
}

juce::Rectangle<float> BufferVisualiserLayers::wavNameArea (const juce::String& wavName, int innerW, int innerH)
{
    // Set against the right end of its area, no wider than the text or the area, with room for
    // the halo and the glyphs' overhang around it.
    const auto font = BrimFonts::lcd (11.0f);
    const juce::Rectangle<float> area { 9.0f, 6.0f, (float) juce::jmax (innerW - 16, 0),
                                        (float) juce::jmax (innerH - 10, 0) };
    const float width = juce::jmin (area.getWidth(), labelWidth (font, "WAV " + wavName));
    return area.withLeft (area.getRight() - width).withHeight (font.getHeight()).expanded (6.0f);
}

void BufferVisualiserLayers::drawLabel (juce::Graphics& g, size_t index, juce::Rectangle<float> box,
                                        const juce::String& text, juce::Colour colour, const BrimPalette& palette,
                                        const std::function<void (juce::Graphics&)>& draw)
{
    // On known pixels at a scale of 1 or more, a label is drawn once into an image on the
    // target's pixels around it and laid from there, one image pixel on one target pixel: the
    // text is not shaped and rasterised again for every strip that passes, and the label comes
    // out the same however the repainted area cuts it (a halo drawn at a fractional scale is
    // resampled from where each run of the clip begins).
    const auto device = deviceTransformOf (g);
    if (! device.has_value() || device->mat00 < 1.0f)
    {
        draw (g);
        return;
    }

    const auto pixels = devicePixelsOf (box, *device);
    const auto toImage = onImageAt (*device, pixels.getPosition());
    auto& kept = labelImages[index];
    kept.beginKey()
        .add ({ (std::uint32_t) pixels.getWidth(), (std::uint32_t) pixels.getHeight(), (std::uint32_t) palette.theme })
        .add (toImage.mat00)
        .add (toImage.getTranslationX())
        .add (toImage.getTranslationY())
        .add (colour)
        .add (palette.lcd.bg)
        .add (g.getCurrentFont().getHeight());
    for (const auto c : text)
        kept.add ((std::uint32_t) c);

    if (kept.isStale())
    {
        juce::Graphics lg (kept.replace (pixels.getWidth(), pixels.getHeight()));
        lg.addTransform (toImage);
        lg.setFont (g.getCurrentFont());
        draw (lg);
    }

    g.setOpacity (1.0f);
    g.drawImageTransformed (kept.get(), onDevicePixels (pixels.getPosition(), *device));
}

float BufferVisualiserLayers::labelWidth (const juce::Font& font, const juce::String& text)
{
    // Measuring shapes the text anew each time, and the heads sweep across the labels several
    // times a second: the few labels keep their widths.
    for (const auto& known : labelWidths)
        if (known.text == text && known.font == font)
            return known.width;

    if (labelWidths.size() >= maxLabelWidths)
        labelWidths.clear();
    const float width = juce::GlyphArrangement::getStringWidth (font, text);
    labelWidths.push_back ({ text, font, width });
    return width;
}

void BufferVisualiserLayers::paintDropHint (juce::Graphics& g, const BufferVisualiserShown& v)
{
    if (! v.dragHighlight)
        return;

    const auto inner = juce::Rectangle<float> (1.0f, 1.0f, (float) v.innerW(), (float) v.innerH());
    g.setColour (v.palette.display.withAlpha (0.8f));
    g.fillRect (inner);
    g.setColour (v.palette.lcd.text);
    g.setFont (BrimFonts::regular (13.0f));
    g.drawText ("Drop an audio file: it becomes the WAV source", inner, juce::Justification::centred, true);
}
