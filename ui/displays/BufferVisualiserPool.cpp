#include "BufferVisualiserPool.h"

#include "ui/look/BrimColours.h"
#include "ui/render/DeviceTransform.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Nearest integer with halves to the even neighbour. */
int roundHalfEven (double v) noexcept { return (int) std::nearbyint (v); }

/** Draws one column of the pool image at a time, from the peaks. */
struct ColumnDrawing
{
    const std::vector<float>& peaks;
    juce::Image::BitmapData data;
    int n, ih, mid, emax;
    float s;
    double scale;
    juce::PixelARGB body, edge;

    ColumnDrawing (juce::Image& image, const std::vector<float>& peakColumns, int columns, int innerH,
                   float scaleFactor, juce::Colour ink)
        : peaks (peakColumns)
        , data (image, juce::Image::BitmapData::readWrite)
        , n (columns)
        , ih (image.getHeight())
        , mid ((int) ((float) ih * 0.5f))
        , emax (ih / 2 - 1)
        , s (scaleFactor)
        , scale ((double) innerH * 0.5 * 0.88 * (double) scaleFactor)
        , body (ink.withAlpha (0.3f).getPixelARGB())
        , // premultiplied
        edge (ink.withAlpha (0.75f).getPixelARGB())
    {
    }

    juce::PixelARGB* pixel (int x, int y) { return reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y)); }

    int extent (int x) const
    {
        float p = peaks[(size_t) juce::jmin ((int) ((float) x / s), n - 1)];
        p = std::isfinite (p) ? juce::jlimit (0.0f, 1.0f, p) : 0.0f;
        return juce::jlimit (0, emax, roundHalfEven ((double) p * scale));
    }

    void clear (int x)
    {
        for (int y = 0; y < ih; ++y)
            pixel (x, y)->setARGB (0, 0, 0, 0);
    }

    void draw (int x)
    {
        const int e = extent (x);
        const int prev = x > 0 ? extent (x - 1) : e;
        for (int y = mid - e; y <= juce::jmin (mid + e, ih - 1); ++y)
            *pixel (x, y) = body;

        // The outline joins this column's extent to the previous one's.
        const int lo = juce::jmin (prev, e);
        const int hi = juce::jmax (prev, e);
        for (int y = juce::jmax (mid - hi, 0); y <= juce::jmin (mid - lo, ih - 1); ++y)
            pixel (x, y)->blend (edge);
        for (int y = juce::jmax (mid + lo, 0); y <= juce::jmin (mid + hi, ih - 1); ++y)
            pixel (x, y)->blend (edge);
    }
};
} // namespace

void BufferVisualiserPool::noteChanged (int cols, const std::vector<juce::Range<int>>& runs)
{
    changedColumns.resize ((size_t) cols, 0);
    for (const auto& run : runs)
    {
        std::fill (changedColumns.begin() + run.getStart(), changedColumns.begin() + run.getEnd(), (juce::uint8) 1);
        dirty = true;
    }
}

void BufferVisualiserPool::noteChangedWhole (int cols)
{
    changedColumns.assign ((size_t) cols, 0);
    dirty = true;
    needsFullRedraw = true;
}

void BufferVisualiserPool::update (const BufferVisualiserState& state, bool showPool, int width, int height, float s,
                                   juce::Colour ink)
{
    // A view of 3 px or less has no room for a waveform (its image would have no rows).
    shown = false;
    if (! showPool || state.filledColumns < 2 || height <= 3)
        return;

    const int innerW = juce::jmax (width - 2, 0);
    const int innerH = juce::jmax (height - 2, 0);
    const int n = juce::jmin (state.filledColumns, (int) state.peaks.size(), innerW);
    const int iw = roundHalfEven ((double) innerW * s);
    const int ih = roundHalfEven ((double) innerH * s);
    if (n < 1 || iw < 1 || ih < 2)
        return;

    shown = true;

    // A new size, pixel scale or colour draws every column again; otherwise the columns that
    // changed.
    if (image.beginKey().add ({ (std::uint32_t) iw, (std::uint32_t) ih }).add (s).add (ink).isStale())
    {
        if (image.get().getWidth() != iw || image.get().getHeight() != ih)
            image.replace (iw, ih);
        drawColumns (state, innerH, true, n, s, ink);
    }
    else if (dirty)
    {
        drawColumns (state, innerH, needsFullRedraw, n, s, ink);
    }

    dirty = false;
    needsFullRedraw = false;
    std::fill (changedColumns.begin(), changedColumns.end(), (juce::uint8) 0);
    drawnColumnCount = n;

    // Recording goes on while no paint lays the core: the runs, more than a few, become one.
    if (redrawn.getNumRectangles() > 16)
        redrawn = juce::RectangleList<int> (redrawn.getBounds());
}

void BufferVisualiserPool::draw (juce::Graphics& g, int innerW, int innerH) const
{
    if (! shown)
        return;

    const float s = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int iw = image.get().getWidth();
    const int ih = image.get().getHeight();
    g.setOpacity (1.0f); // the image carries its own alphas

    // Drawn at the target's own scale, the image is laid on its pixels as they are, from the
    // pixel where the waveform's area begins: at a scale such as 1.6 the area's size in pixels
    // is not whole, and stretching the image to it would resample every pixel of it on every
    // paint.
    if (const auto device = deviceTransformOf (g); device.has_value() && juce::exactlyEqual (device->mat00, s))
    {
        const auto area = devicePixelsOf ({ 1.0f, 1.0f, (float) innerW, (float) innerH }, *device);
        g.drawImageTransformed (image.get(), onDevicePixels (area.getPosition(), *device));
        return;
    }

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (image.get(), 1, 1, innerW, innerH, 0, 0, iw, ih);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
}

void BufferVisualiserPool::drawColumns (const BufferVisualiserState& state, int innerH, bool everyColumn, int n,
                                        float s, juce::Colour ink)
{
    auto& target = image.get();
    const int iw = target.getWidth();
    const int cols = (int) state.peaks.size();
    const int xEnd = juce::jmin (iw, roundHalfEven ((double) n * s));

    // Every image column depends only on its own peak, the previous column's peak and whether
    // it lies inside the filled part, so redrawing the changed ones (and the one after each)
    // gives the same pixels as drawing the whole image. Around a changed fill the columns
    // near both ends are redrawn too, as rounding may move the end by a column either way.
    const auto changed = [&] (int x)
    {
        const int c = juce::jmin ((int) ((float) x / s), cols - 1);
        return c >= 0 && changedColumns[(size_t) c] != 0;
    };
    const int oldEnd = juce::jmin (iw, roundHalfEven ((double) drawnColumnCount * s));
    const int forcedFrom = n != drawnColumnCount ? juce::jmin (oldEnd, xEnd) - 2 : iw;
    const int forcedTo = n != drawnColumnCount ? juce::jmax (oldEnd, xEnd) + 2 : -1;

    ColumnDrawing drawing (target, state.peaks, n, innerH, s, ink);

    if (everyColumn)
    {
        target.clear (target.getBounds());
        redrawn = juce::RectangleList<int> ({ 0, 0, iw, 1 });
        for (int x = 0; x < xEnd; ++x)
            drawing.draw (x);
        return;
    }

    int runStart = -1; // the columns drawn again, in runs, for the still image
    for (int x = 0; x <= iw; ++x)
    {
        const bool redraw = x < iw && (changed (x) || (x > 0 && changed (x - 1)) || (x >= forcedFrom && x <= forcedTo));
        if (redraw && runStart < 0)
            runStart = x;
        if (! redraw && runStart >= 0)
        {
            redrawn.add ({ runStart, 0, x - runStart, 1 });
            runStart = -1;
        }
        if (! redraw)
            continue;

        drawing.clear (x);
        if (x < xEnd)
            drawing.draw (x);
    }
}
