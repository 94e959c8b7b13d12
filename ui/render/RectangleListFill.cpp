#include "RectangleListFill.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int scale = 256; // sub-pixel steps per pixel, as in the renderer's edge tables

/** Writes one line's coverage into RGB or ARGB pixels as the renderer's solid colour filler
    does. */
template <typename Pixel>
struct LineWriter
{
    Pixel* line = nullptr;
    int left = 0, width = 0; // target pixels the image holds: left .. left + width
    juce::PixelARGB colour;

    void pixel (int x, int alpha) const noexcept
    {
        if (x >= left && x < left + width)
            line[x - left].blend (colour, (juce::uint32) alpha);
    }

    void pixelFull (int x) const noexcept
    {
        if (x >= left && x < left + width)
            line[x - left].blend (colour);
    }

    void run (int x, int count, int alpha) const noexcept
    {
        auto p = colour;
        p.multiplyAlpha (alpha);
        const int from = std::max (x, left), to = std::min (x + count, left + width);
        for (int i = from; i < to; ++i)
        {
            if (p.getAlpha() >= 0xff)
                line[i - left].set (p);
            else
                line[i - left].blend (p);
        }
    }
};
} // namespace

void RectangleListFill::fill (juce::Image& image, juce::Point<int> origin, const juce::RectangleList<float>& rectangles,
                              const juce::AffineTransform& device, juce::Colour colour)
{
    jassert (image.getFormat() == juce::Image::RGB || image.getFormat() == juce::Image::ARGB);
    if (rectangles.getNumRectangles() < 2 || ! image.isValid())
        return;

    // The rectangles on the target's pixels, with the renderer's arithmetic: a whole-pixel
    // translation offsets them, any other transform maps their corners.
    const bool translation = juce::exactlyEqual (device.mat00, 1.0f) && juce::exactlyEqual (device.mat11, 1.0f)
                             && juce::exactlyEqual (device.mat01, 0.0f) && juce::exactlyEqual (device.mat10, 0.0f)
                             && juce::exactlyEqual (device.mat02, std::round (device.mat02))
                             && juce::exactlyEqual (device.mat12, std::round (device.mat12));
    const auto onTarget = [&] (juce::Rectangle<float> r)
    { return translation ? r + juce::Point<float> (device.mat02, device.mat12) : r.transformedBy (device); };

    // The table's bounds: those of the mapped list, as the list computes them.
    mapped.clear();
    for (const auto& r : rectangles)
        mapped.addWithoutMerging (onTarget (r));
    const auto bounds = mapped.getBounds().getSmallestIntegerContainer();
    const int lines = bounds.getHeight() + 1;

    // Each rectangle's edges, rounded as the edge table rounds them.
    edges.clear();
    for (const auto& t : mapped)
    {
        const int x1 = juce::roundToInt ((float) scale * t.getX());
        const int x2 = juce::roundToInt ((float) scale * t.getRight());
        const int y1 = juce::roundToInt ((float) scale * t.getY()) - bounds.getY() * scale;
        const int y2 = juce::roundToInt ((float) scale * t.getBottom()) - bounds.getY() * scale;
        if (x2 > x1 && y2 > y1)
            edges.push_back ({ x1, x2, y1, y2 });
    }

    // Each line's edge points: two per rectangle crossing it, with the rectangle's coverage of
    // the line as their winding.
    lineStart.assign ((size_t) lines + 1, 0);
    for (const auto& e : edges)
        for (int y = e.y1 / scale; y <= e.y2 / scale && y < lines; ++y)
            lineStart[(size_t) y + 1] += 2;
    for (int y = 0; y < lines; ++y)
        lineStart[(size_t) y + 1] += lineStart[(size_t) y];
    items.resize ((size_t) lineStart[(size_t) lines]);
    {
        fillAt.assign (lineStart.begin(), lineStart.end() - 1);
        const auto add = [this] (int y, int x1, int x2, int level)
        {
            // A full line of a rectangle that starts where the last one on the line ends, as
            // a trace's columns do, continues that one's run: a run of full coverage gives the
            // same pixels however it is cut, and joined it costs one point, not two per column.
            auto& at = fillAt[(size_t) y];
            if (level == 255 && at > lineStart[(size_t) y])
            {
                auto& last = items[(size_t) at - 1];
                if (last.x == x1 && last.level == -255)
                {
                    last.x = x2;
                    return;
                }
            }
            items[(size_t) at++] = { x1, level };
            items[(size_t) at++] = { x2, -level };
        };
        for (const auto& e : edges)
        {
            int y = e.y1 / scale;
            const int lastLine = e.y2 / scale;
            if (y == lastLine)
            {
                add (y, e.x1, e.x2, e.y2 - e.y1);
            }
            else
            {
                add (y++, e.x1, e.x2, 255 - (e.y1 & 255));
                while (y < lastLine)
                    add (y++, e.x1, e.x2, 255);
                add (y, e.x1, e.x2, e.y2 & 255);
            }
        }
    }

    if (image.getFormat() == juce::Image::ARGB)
        writeLines<juce::PixelARGB> (image, origin, bounds, lines, colour);
    else
        writeLines<juce::PixelRGB> (image, origin, bounds, lines, colour);
}

template <typename Pixel>
void RectangleListFill::writeLines (juce::Image& image, juce::Point<int> origin, juce::Rectangle<int> bounds, int lines,
                                    juce::Colour colour)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    LineWriter<Pixel> writer;
    writer.left = origin.x;
    writer.width = image.getWidth();
    writer.colour = colour.getPixelARGB();

    for (int y = 0; y < lines; ++y)
    {
        auto* begin = items.data() + lineStart[(size_t) y];
        auto* end = items.data() + fillAt[(size_t) y];
        if (begin == end)
            continue;

        // Sorted by x (the rectangles come nearly in order), then the windings summed into
        // levels, points at one x joined, non-zero winding full: the table's own clean-up.
        for (auto* i = begin + 1; i < end; ++i)
        {
            const auto item = *i;
            auto* j = i;
            for (; j > begin && (j - 1)->x > item.x; --j)
                *j = *(j - 1);
            *j = item;
        }
        auto* out = begin;
        int level = 0;
        for (auto* src = begin; src < end;)
        {
            level += src->level;
            const int x = src->x;
            ++src;
            while (src < end && src->x == x)
                level += (src++)->level;
            int corrected = std::abs (level);
            if (corrected / scale)
                corrected = 255;
            *out++ = { x, corrected };
        }
        (out - 1)->level = 0;
        const int count = (int) (out - begin);

        const int targetY = bounds.getY() + y;
        if (targetY < origin.y || targetY >= origin.y + image.getHeight() || count < 2)
            continue;
        writer.line = reinterpret_cast<Pixel*> (pixels.getLinePointer (targetY - origin.y));

        // The table's iteration: partial pixels accumulate, whole runs go at once.
        int x = begin[0].x;
        int accumulated = 0;
        for (int k = 0; k + 1 < count; ++k)
        {
            const int lineLevel = begin[k].level;
            const int endX = begin[k + 1].x;
            const int endOfRun = endX / scale;
            if (endOfRun == x / scale)
            {
                accumulated += (endX - x) * lineLevel;
            }
            else
            {
                accumulated += (0x100 - (x & 0xff)) * lineLevel;
                accumulated /= scale;
                x /= scale;
                if (accumulated > 0)
                {
                    if (accumulated >= 255)
                        writer.pixelFull (x);
                    else
                        writer.pixel (x, accumulated);
                }
                if (lineLevel > 0)
                {
                    const int numPix = endOfRun - ++x;
                    if (numPix > 0)
                        writer.run (x, numPix, lineLevel);
                }
                accumulated = (endX & 0xff) * lineLevel;
            }
            x = endX;
        }
        accumulated /= scale;
        if (accumulated > 0)
        {
            x /= scale;
            if (accumulated >= 255)
                writer.pixelFull (x);
            else
                writer.pixel (x, accumulated);
        }
    }
}
