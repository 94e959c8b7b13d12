#include "OpaqueImageCopy.h"

#include "SoftwareRendererState.h"

#include <cmath>
#include <cstring>

namespace
{
#if BRIMVATTER_RENDERER_INTERNALS
using Format = juce::Image::PixelFormat;

bool copyable (const juce::Image::BitmapData& data)
{
    return (data.pixelFormat == juce::Image::RGB && data.pixelStride == 3)
           || (data.pixelFormat == juce::Image::ARGB && data.pixelStride == 4);
}

/** Whether an RGB pixel's bytes lie in the order of an ARGB pixel's first three, its 32 bits
    read as a little-endian word with alpha at the top. */
constexpr bool sameColourOrder = juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1
                                 && juce::PixelRGB::indexR == 2 && juce::PixelARGB::indexB == 0
                                 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2
                                 && juce::PixelARGB::indexA == 3 && ! juce::ByteOrder::isBigEndian();

/** One row of width pixels (at least one). An ARGB source is opaque: its colour bytes are the pixel. */
void copyRow (juce::uint8* to, Format toFormat, const juce::uint8* from, Format fromFormat, int width) noexcept
{
    if (toFormat == fromFormat)
    {
        std::memcpy (to, from, (size_t) width * (toFormat == juce::Image::ARGB ? 4u : 3u));
        return;
    }

    if (toFormat == juce::Image::ARGB) // from RGB
    {
        if constexpr (sameColourOrder)
        {
            // Four bytes read from a pixel hold its three colours and the next pixel's first:
            // the fourth becomes the opaque alpha. The last pixel is read on its own, as the
            // row may end with the image.
            for (int x = 0; x + 1 < width; ++x)
            {
                juce::uint32 value;
                std::memcpy (&value, from + 3 * x, 4);
                value |= 0xff000000u;
                std::memcpy (to + 4 * x, &value, 4);
            }
            const auto* last = from + 3 * (width - 1);
            const juce::uint32 value =
                0xff000000u | (juce::uint32) last[0] | ((juce::uint32) last[1] << 8) | ((juce::uint32) last[2] << 16);
            std::memcpy (to + 4 * (width - 1), &value, 4);
            return;
        }

        auto* out = reinterpret_cast<juce::PixelARGB*> (to);
        const auto* in = reinterpret_cast<const juce::PixelRGB*> (from);
        for (int x = 0; x < width; ++x)
            out[x].set (in[x]);
        return;
    }

    // From ARGB.
    if constexpr (sameColourOrder)
    {
        // A pixel's four bytes written whole: the fourth lands on the next pixel's first byte,
        // which the next pixel writes again. The last pixel's three are written on their own.
        for (int x = 0; x + 1 < width; ++x)
            std::memcpy (to + 3 * x, from + 4 * x, 4);
        std::memcpy (to + 3 * (width - 1), from + 4 * (width - 1), 3);
        return;
    }

    auto* out = reinterpret_cast<juce::PixelRGB*> (to);
    const auto* in = reinterpret_cast<const juce::PixelARGB*> (from);
    for (int x = 0; x < width; ++x)
        out[x].set (in[x]);
}

/** Copies the rows where the renderer would lay them; false where it must draw them itself. */
bool copyInto (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
               const juce::AffineTransform& placement)
{
    auto* renderer = SoftwareRendererState::exactly (g);
    if (renderer == nullptr)
        return false;

    // Only read: a save that Graphics still holds pending shares this state unchanged.
    auto& state = SoftwareRendererState::of (*renderer);
    if (state.clip == nullptr)
        return true; // nothing is let through
    if (! state.fillType.isColour() || state.fillType.colour.getAlpha() != 255)
        return false;
    const auto* list = dynamic_cast<const SoftwareRendererState::ListRegion*> (state.clip.get());
    if (list == nullptr)
        return false;

    // Where the renderer places an image: a transform that only moves it (to its tolerance),
    // rounded to whole pixels as it rounds it. A move by a fraction it would resample is left
    // to it.
    const auto t = state.transform.getTransformWith (placement);
    constexpr float tolerance = 0.002f;
    if (! (std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance
           && std::abs (t.mat11 - 1.0f) < tolerance))
        return false;
    auto tx = (int) (t.getTranslationX() * 256.0f);
    auto ty = (int) (t.getTranslationY() * 256.0f);
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;

    auto& target = state.image; // its pixels are written, the state stays as it is
    const auto placed =
        juce::Rectangle<int> (tx, ty, area.getWidth(), area.getHeight()).getIntersection (target.getBounds());
    if (placed.isEmpty())
        return true;

    const juce::Image::BitmapData from (image, area.getX() + placed.getX() - tx, area.getY() + placed.getY() - ty,
                                        placed.getWidth(), placed.getHeight());
    const juce::Image::BitmapData to (target, placed.getX(), placed.getY(), placed.getWidth(), placed.getHeight(),
                                      juce::Image::BitmapData::readWrite);
    if (! copyable (from) || ! copyable (to))
        return false;

    for (const auto& rectangle : list->clip)
    {
        const auto part = rectangle.getIntersection (placed) - placed.getPosition();
        if (part.isEmpty())
            continue; // a rectangle beside the image meets it in a line of no width
        for (int y = part.getY(); y < part.getBottom(); ++y)
            copyRow (to.getPixelPointer (part.getX(), y), to.pixelFormat, from.getPixelPointer (part.getX(), y),
                     from.pixelFormat, part.getWidth());
    }
    return true;
}
#else
bool copyInto (juce::Graphics&, const juce::Image&, juce::Rectangle<int>, const juce::AffineTransform&)
{
    return false;
}
#endif
} // namespace

namespace opaqueimage
{
void lay (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
          const juce::AffineTransform& placement)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty() || copyInto (g, image, area, placement))
        return;
    g.drawImageTransformed (area == image.getBounds() ? image : image.getClippedImage (area), placement);
}

juce::Image::PixelFormat targetFormat (const juce::Graphics& g)
{
#if BRIMVATTER_RENDERER_INTERNALS
    if (auto* renderer = SoftwareRendererState::exactly (g))
        if (const auto format = SoftwareRendererState::of (*renderer).image.getFormat(); format == juce::Image::RGB)
            return format;
#else
    juce::ignoreUnused (g);
#endif
    return juce::Image::ARGB;
}

void lay (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    lay (g, image, image.getBounds(), placement);
}
} // namespace opaqueimage
