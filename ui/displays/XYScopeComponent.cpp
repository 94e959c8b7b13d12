#include "XYScopeComponent.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextLayouts.h"
#include "ui/render/DeviceTransform.h"
#include "ui/render/TraceCoverage.h"

#include <cmath>
#include <cstddef>
#include <limits>

XYScopeComponent::XYScopeComponent (BrimvatAudioProcessor& p)
    : processor (p)
{
    setInterceptsMouseClicks (false, false);
    figure.preallocateSpace (3 * ringSize + 8);
}

XYScopeComponent::~XYScopeComponent() { stopTimer(); }

void XYScopeComponent::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

void XYScopeComponent::timerCallback()
{
    processor.readXyRing (freshLeft.data(), freshRight.data());
    float peak = 0.0f;
    bool changed = false;

    for (size_t k = 0; k < (size_t) ringSize; ++k)
    {
        float l = freshLeft[k];
        float r = freshRight[k];

        // A value that is not finite would stay in the follower for good and poison the figure.
        l = std::isfinite (l) ? l : 0.0f;
        r = std::isfinite (r) ? r : 0.0f;
        changed = changed || ! juce::exactlyEqual (l, left[k]) || ! juce::exactlyEqual (r, right[k]);
        left[k] = l;
        right[k] = r;
        peak = juce::jmax (peak, std::abs (l), std::abs (r));
    }

    // Jumps up to a new peak at once, otherwise falls by 15 % per tick.
    const float oldRange = range;
    range = juce::jmax (0.001f, juce::jmax (range * 0.85f, peak));

    // A still figure at a still range draws the same picture again: a silent scope costs nothing.
    // The figure lies within the circle about the centre: the frame and the caption stay.
    if (changed || ! juce::exactlyEqual (range, oldRange))
        repaint (traceArea());
}

juce::Rectangle<int> XYScopeComponent::traceArea() const noexcept
{
    if (! (paintedScale > 0.0f))
        return getLocalBounds();
    const int w = getWidth(), h = getHeight();
    const float r = radiusFor (w, h);
    // Every point lies within r of the centre on either axis. The line reaches half a unit
    // beyond, its anti-aliasing the ramp and half a pixel more (a pixel, drawn as a path), and
    // half a unit to spare.
    const float reach = 0.5f + (TraceCoverage::ramp + 0.5f) / paintedScale + 0.5f;
    return juce::Rectangle<float> ((float) w / 2.0f - r, (float) h / 2.0f - r, 2.0f * r, 2.0f * r)
        .expanded (reach)
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

void XYScopeComponent::paint (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const int w = getWidth();
    const int h = getHeight();

    // The frame's stroke lies within a unit of the edges, its rounded corners within five of
    // the corners: a repaint of the figure alone reaches neither.
    const auto clip = g.getClipBounds();
    using Box = juce::Rectangle<int>;
    const bool frameReached = ! getLocalBounds().reduced (2).contains (clip) || clip.intersects (Box (0, 0, 5, 5))
                              || clip.intersects (Box (w - 5, 0, 5, 5)) || clip.intersects (Box (0, h - 5, 5, 5))
                              || clip.intersects (Box (w - 5, h - 5, 5, 5));

    // Where the frame is not reached the rounded background covers every pixel in full: the
    // same pixels as its rounded fill, without the fill's edge table.
    g.setColour (palette.display);
    if (frameReached)
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    else
        g.fillAll();
    g.setColour (palette.lcd.grid);
    const juce::Rectangle<float> frameBounds (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0));
    const auto device = deviceTransformOf (g);
    paintedScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (frameReached && device.has_value())
    {
        // What drawRoundedRectangle does on this renderer: the rounded rectangle stroked at the
        // context's pixel scale, then filled. The stroke is the costly part and the same every
        // tick while the size and scale stay: it is kept.
        const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (frameBounds != frameOutlineBounds || ! juce::exactlyEqual (pixelScale, frameOutlineScale))
        {
            juce::Path frame;
            frame.addRoundedRectangle (frameBounds, 4.0f);
            frameOutline.clear();
            juce::PathStrokeType (1.0f).createStrokedPath (frameOutline, frame, {}, pixelScale);
            frameOutlineBounds = frameBounds;
            frameOutlineScale = pixelScale;
        }
        g.fillPath (frameOutline);
    }
    else if (frameReached)
    {
        g.drawRoundedRectangle (frameBounds, 4.0f, 1.0f);
    }

    const float r = radiusFor (w, h);
    const float cx = (float) w / 2.0f;
    const float cy = (float) h / 2.0f;

    g.setColour (palette.lcd.track.withAlpha (0.5f));
    g.fillRect (cx - r, std::nearbyint (cy), 2.0f * r, 1.0f);
    g.fillRect (std::nearbyint (cx), cy - r, 1.0f, 2.0f * r);

    // The range is never below the largest copied sample: every point lies within r.
    const float k = r / range;
    const auto traceColour = palette.lcd.text.withAlpha (0.85f);
    if (device.has_value())
    {
        paintTraceInPixels (g, *device, cx, cy, k, traceColour);
    }
    else
    {
        g.setColour (traceColour);
        paintTraceAsPath (g, cx, cy, k);
    }

    g.setFont (headingFont (9.5f, palette));
    g.setColour (legibleOn (palette.lcd.dim, palette.lcd.bg));
    TextLayouts::drawText (g, "XY",
                           juce::Rectangle<int> (6, 3, juce::jmax (w - 12, 0), juce::jmax (h - 6, 0)).toFloat(),
                           juce::Justification::topLeft, true);
}

void XYScopeComponent::paintTraceInPixels (juce::Graphics& g, const juce::AffineTransform& device, float cx, float cy,
                                           float k, juce::Colour colour)
{
    const auto pixels = devicePixelsOf (getLocalBounds().toFloat(), device);
    // Only the target's pixels the paint may change are drawn and laid on: the clip's bounds in
    // the paint's coordinates contain the clip, and so do the pixels they touch. A view beneath
    // an opaque sheet is asked for a narrow strip and costs that strip.
    const auto window = pixels.getIntersection (devicePixelsOf (g.getClipBounds().toFloat(), device));
    if (window.isEmpty())
        return;

    const int width = window.getWidth(), height = window.getHeight();
    coverage.assign ((size_t) width * (size_t) height, 0);
    // The trace's coordinates start at the view's first pixel whatever the window, so that a
    // pixel comes out the same in a repaint of any part as in a full one.
    const auto toPixels = device.translated (-(float) pixels.getX(), -(float) pixels.getY());
    // A line one unit wide at the paint's scale, as the path's stroke is.
    const float reach = 0.5f * device.mat00 + TraceCoverage::ramp;
    TraceCoverage::Raster raster { coverage.data(), window - pixels.getPosition() };
    // Every point lies within the range's square about the centre, and a segment covers only
    // pixels whose centres lie within reach of it: when the window holds all of those (a
    // repaint of the figure does), no segment needs testing against it. The segments clip
    // themselves to the window in any case.
    const float extent = range * k;
    const bool whole =
        raster.window.contains (juce::Rectangle<float> (cx - extent, cy - extent, 2.0f * extent, 2.0f * extent)
                                    .transformedBy (toPixels)
                                    .expanded (reach + 0.5f)
                                    .getSmallestIntegerContainer());
    auto previous = juce::Point<float> (cx + left[0] * k, cy - right[0] * k).transformedBy (toPixels);
    for (size_t i = 1; i < (size_t) ringSize; ++i)
    {
        const auto next = juce::Point<float> (cx + left[i] * k, cy - right[i] * k).transformedBy (toPixels);
        if (whole || raster.mayReach (previous, next, reach))
            TraceCoverage::drawSegment (raster, previous, next, reach);
        previous = next;
    }

    // Beyond what the segments reached the coverage is nought, and a transparent pixel laid on
    // the target leaves it as it is: only the reached part is coloured and laid on.
    const auto reached = raster.touched().getIntersection (raster.window) - raster.window.getPosition();
    if (reached.isEmpty())
        return;

    if (trace.getWidth() != width || trace.getHeight() != height)
        trace = juce::Image (juce::Image::ARGB, width, height, false);
    {
        // The colour at each pixel's coverage, premultiplied as the image keeps it: laid over
        // the target it blends as a fill of that colour at that coverage does.
        if (colour != shadesColour)
        {
            for (int level = 0; level < 256; ++level)
            {
                shades[(size_t) level] = colour.getPixelARGB(); // premultiplied
                shades[(size_t) level].multiplyAlpha (level);
            }
            shadesColour = colour;
        }
        const juce::Image::BitmapData bits (trace, juce::Image::BitmapData::writeOnly);
        for (int y = reached.getY(); y < reached.getBottom(); ++y)
        {
            auto* row = reinterpret_cast<juce::PixelARGB*> (bits.getLinePointer (y));
            const auto* cover = coverage.data() + (size_t) y * (size_t) width;
            for (int x = reached.getX(); x < reached.getRight(); ++x)
                row[x] = shades[cover[x]];
        }
    }
    g.setOpacity (1.0f);
    g.drawImageTransformed (reached == trace.getBounds() ? trace : trace.getClippedImage (reached),
                            onDevicePixels (window.getPosition() + reached.getPosition(), device));
}

void XYScopeComponent::paintTraceAsPath (juce::Graphics& g, float cx, float cy, float k)
{
    figure.clear();
    figure.startNewSubPath (cx + left[0] * k, cy - right[0] * k);
    for (size_t i = 1; i < (size_t) ringSize; ++i)
        figure.lineTo (cx + left[i] * k, cy - right[i] * k);

    // Bevelled joints: a signal with equal (or opposite) channels draws a line that turns back
    // on itself at every peak, and JUCE's rounded joint fails its own check (a rounding error)
    // on a turn of exactly half a circle. On a one-pixel line the two look alike, but for such a
    // peak's tip, which ends flat instead of half a pixel further round.
    // What g.strokePath does, into a path that keeps its storage from paint to paint.
    juce::PathStrokeType (1.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt)
        .createStrokedPath (outline, figure, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.fillPath (outline);
}
