#include "XYScopeComponent.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/DeviceTransform.h"
#include "ui/look/TextLayouts.h"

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
    if (changed || ! juce::exactlyEqual (range, oldRange))
        repaint();
}

void XYScopeComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (BrimColours::display);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    g.setColour (Lcd::grid);
    const juce::Rectangle<float> frameBounds (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0));
    const auto device = deviceTransformOf (g);
    if (device.has_value())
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
    else
    {
        g.drawRoundedRectangle (frameBounds, 4.0f, 1.0f);
    }

    const float r = juce::jmax ((float) juce::jmin (w, h) / 2.0f - 5.0f, 4.0f);
    const float cx = (float) w / 2.0f;
    const float cy = (float) h / 2.0f;

    g.setColour (Lcd::track.withAlpha (0.5f));
    g.fillRect (cx - r, std::nearbyint (cy), 2.0f * r, 1.0f);
    g.fillRect (std::nearbyint (cx), cy - r, 1.0f, 2.0f * r);

    // The range is never below the largest copied sample: every point lies within r.
    const float k = r / range;
    const auto traceColour = Lcd::text.withAlpha (0.85f);
    if (device.has_value())
    {
        paintTraceInPixels (g, *device, cx, cy, k, traceColour);
    }
    else
    {
        g.setColour (traceColour);
        paintTraceAsPath (g, cx, cy, k);
    }

    g.setFont (headingFont (9.5f));
    g.setColour (legibleOn (Lcd::dim, Lcd::bg));
    TextLayouts::drawText (g, "XY",
                           juce::Rectangle<int> (6, 3, juce::jmax (w - 12, 0), juce::jmax (h - 6, 0)).toFloat(),
                           juce::Justification::topLeft, true);
}

namespace
{
// A stroked path's outline is filled by the nonzero rule, which adds the coverage of every pass
// of the figure over a pixel: a figure that keeps passing near itself draws a bolder line than
// one pass of a one-unit line would. A ramp reaching 3/4 of a pixel past the line's edge, a
// fifth stronger, gives the path's ink within a few percent for slow (retraced) and fast
// (scattered) figures alike.
constexpr float coverageRamp = 0.65f;
constexpr float coverageGain = 1.3f;

/** A window of the trace's pixels: the coordinates are those of the whole trace, so that every
    pixel's coverage comes out of the same arithmetic whatever window it is drawn in; data holds
    the window's pixels only, row by row. */
struct CoverageRaster
{
    juce::uint8* data;
    juce::Rectangle<int> window;
    // The pixels the segments drawn so far may have covered (a bounding box of what they
    // visited, in the trace's coordinates): only there does the coverage need laying on.
    int touchedLeft = std::numeric_limits<int>::max(), touchedTop = std::numeric_limits<int>::max();
    int touchedRight = std::numeric_limits<int>::min(), touchedBottom = std::numeric_limits<int>::min();

    void touch (int left, int top, int right, int bottom) noexcept // inclusive
    {
        touchedLeft = juce::jmin (touchedLeft, left);
        touchedTop = juce::jmin (touchedTop, top);
        touchedRight = juce::jmax (touchedRight, right);
        touchedBottom = juce::jmax (touchedBottom, bottom);
    }

    juce::Rectangle<int> touched() const noexcept
    {
        if (touchedLeft > touchedRight || touchedTop > touchedBottom)
            return {};
        return juce::Rectangle<int>::leftTopRightBottom (touchedLeft, touchedTop, touchedRight + 1, touchedBottom + 1);
    }

    /** Whether the segment a-b, drawn with reach, can cover a pixel of the window. */
    bool mayReach (juce::Point<float> a, juce::Point<float> b, float reach) const noexcept
    {
        // A pixel is covered only where its centre lies within reach of the segment; one pixel
        // more on either side keeps this test far from the rounding of the drawing's own bounds.
        const float slack = reach + 1.0f;
        return juce::jmax (a.x, b.x) + slack >= (float) window.getX()
               && juce::jmin (a.x, b.x) - slack <= (float) window.getRight()
               && juce::jmax (a.y, b.y) + slack >= (float) window.getY()
               && juce::jmin (a.y, b.y) - slack <= (float) window.getBottom();
    }
};

/** Raises the coverage of the pixels within reach of the segment a-b (pixel coordinates of the
    raster) to how far inside that reach their centres lie, times coverageGain and at most full:
    an anti-aliased line with round ends (steps of no length draw nothing). Where segments
    overlap the larger coverage stays. Walks the segment's longer direction one pixel at a time
    and visits, across it, only the pixels near the line. */
void drawCoverageSegment (CoverageRaster& bits, juce::Point<float> a, juce::Point<float> b, float reach)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    if (! (length2 > 0.0f))
        return; // as a stroked path, a step of no length draws nothing
    const float inverse = 1.0f / length2;
    // In IEEE arithmetic sqrt (x * x) is x again: a squared distance of at least reach2 is a
    // distance of at least reach, which covers nothing, and needs no square root to tell.
    const float reach2 = reach * reach;

    const auto stride = (std::ptrdiff_t) bits.window.getWidth();
    const auto origin = (std::ptrdiff_t) bits.window.getY() * stride + (std::ptrdiff_t) bits.window.getX();
    const auto cover = [&] (int x, int y)
    {
        auto* pixel = bits.data + (std::ptrdiff_t) y * stride + (std::ptrdiff_t) x - origin;
        if (*pixel == 255)
            return; // already fully covered: nothing can raise it
        const float px = (float) x + 0.5f, py = (float) y + 0.5f;
        const float t = juce::jlimit (0.0f, 1.0f, ((px - a.x) * dx + (py - a.y) * dy) * inverse);
        const float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
        const float distance2 = ex * ex + ey * ey;
        if (distance2 >= reach2)
            return;
        const float c = reach - std::sqrt (distance2);
        if (c <= 0.0f)
            return;
        const auto value = (juce::uint8) juce::jmin (255, (int) (c * coverageGain * 255.0f + 0.5f));
        *pixel = juce::jmax (*pixel, value);
    };

    // Along the longer direction (u), across it (v); the band the line crosses at each step is
    // reach / cos(angle) wide on either side.
    const bool alongX = std::abs (dx) >= std::abs (dy);
    const float au = alongX ? a.x : a.y, bu = alongX ? b.x : b.y;
    const float av = alongX ? a.y : a.x, bv = alongX ? b.y : b.x;
    const float du = bu - au, dv = bv - av;
    const int uFirst = alongX ? bits.window.getX() : bits.window.getY();
    const int vFirst = alongX ? bits.window.getY() : bits.window.getX();
    const int uLimit = (alongX ? bits.window.getRight() : bits.window.getBottom()) - 1;
    const int vLimit = (alongX ? bits.window.getBottom() : bits.window.getRight()) - 1;
    const float band = reach * std::sqrt (length2) / std::abs (du); // du is the longer side: never 0
    const float vLow = juce::jmin (av, bv) - reach, vHigh = juce::jmax (av, bv) + reach;

    // Only pixels whose centres lie within the band: a centre farther out lies farther than
    // reach from the line, so the line covers none of it. The margin keeps every pixel whose
    // coverage the float arithmetic could still find above zero.
    constexpr float margin = 1.0f / 64.0f;
    const int u0 = juce::jmax (uFirst, (int) std::ceil (juce::jmin (au, bu) - reach - 0.5f - margin));
    const int u1 = juce::jmin (uLimit, (int) std::floor (juce::jmax (au, bu) + reach - 0.5f + margin));
    {
        // Every pixel visited below lies within these columns and rows.
        const int vMin = juce::jmax (vFirst, (int) std::ceil (vLow - 0.5f - margin));
        const int vMax = juce::jmin (vLimit, (int) std::floor (vHigh - 0.5f + margin));
        if (u0 > u1 || vMin > vMax)
            return;
        if (alongX)
            bits.touch (u0, vMin, u1, vMax);
        else
            bits.touch (vMin, u0, vMax, u1);
    }
    for (int u = u0; u <= u1; ++u)
    {
        const float centre = (float) u + 0.5f;
        const float v = av + (juce::jlimit (juce::jmin (au, bu), juce::jmax (au, bu), centre) - au) * dv / du;
        const int v0 = juce::jmax (vFirst, (int) std::ceil (juce::jmax (vLow, v - band) - 0.5f - margin));
        const int v1 = juce::jmin (vLimit, (int) std::floor (juce::jmin (vHigh, v + band) - 0.5f + margin));
        for (int w = v0; w <= v1; ++w)
        {
            if (alongX)
                cover (u, w);
            else
                cover (w, u);
        }
    }
}
} // namespace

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
    const float reach = 0.5f * device.mat00 + coverageRamp;
    CoverageRaster raster { coverage.data(), window - pixels.getPosition() };
    const bool whole = window == pixels; // every segment lies within the view's pixels
    auto previous = juce::Point<float> (cx + left[0] * k, cy - right[0] * k).transformedBy (toPixels);
    for (size_t i = 1; i < (size_t) ringSize; ++i)
    {
        const auto next = juce::Point<float> (cx + left[i] * k, cy - right[i] * k).transformedBy (toPixels);
        if (whole || raster.mayReach (previous, next, reach))
            drawCoverageSegment (raster, previous, next, reach);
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
        const juce::Image::BitmapData bits (trace, juce::Image::BitmapData::writeOnly);
        const auto argb = colour.getPixelARGB(); // premultiplied
        for (int y = reached.getY(); y < reached.getBottom(); ++y)
        {
            auto* row = reinterpret_cast<juce::PixelARGB*> (bits.getLinePointer (y));
            const auto* cover = coverage.data() + (size_t) y * (size_t) width;
            for (int x = reached.getX(); x < reached.getRight(); ++x)
            {
                row[x] = argb;
                row[x].multiplyAlpha (cover[x]);
            }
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
