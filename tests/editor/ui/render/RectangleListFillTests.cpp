// Rectangles filled straight into pixels must give, to the bit, what the software renderer's
// fillRectList gives on the same opaque pixels: at whole and fractional scales and positions,
// for joined columns like a scope's trace, for rectangles that overlap or touch, in opaque and
// translucent colours, into RGB and opaque ARGB pixels.
#include "EditorTestHelpers.h"

#include "FastPathsOnly.h"
#include "ui/render/DeviceTransform.h"
#include "ui/render/RectangleListFill.h"

using namespace editortest;

namespace
{
/** A trace of joined columns, one target pixel wide at the given pixel size, as a scope draws
    it: each column spans the values that fall on it and reaches the one before. */
juce::RectangleList<float> traceColumns (juce::Random& random, float left, float top, float height, float px,
                                         int columns, bool flat)
{
    juce::RectangleList<float> list;
    const float x0 = std::round (left / px) * px;
    float previous = top + height / 2.0f;
    for (int c = 0; c < columns; ++c)
    {
        const float y = flat ? top + height / 3.0f + 0.3f : top + random.nextFloat() * height;
        const float lo = std::min (previous, y), hi = std::max (previous, y);
        const float t = std::floor ((lo - 0.5f) / px) * px;
        const float b = std::ceil ((hi + 0.5f) / px) * px;
        list.addWithoutMerging ({ x0 + (float) c * px, t, px, b - t });
        previous = y;
    }
    return list;
}

/** Rectangles anywhere, overlapping and touching, at any fraction. */
juce::RectangleList<float> looseRectangles (juce::Random& random, int count)
{
    juce::RectangleList<float> list;
    for (int i = 0; i < count; ++i)
        list.addWithoutMerging ({ 2.0f + random.nextFloat() * 50.0f, 2.0f + random.nextFloat() * 30.0f,
                                  0.1f + random.nextFloat() * 12.0f, 0.1f + random.nextFloat() * 9.0f });
    return list;
}
} // namespace

TEST (RectangleListFill, GivesTheSoftwareRenderersPixels)
{
    SKIP_WITHOUT_FAST_PATHS();
    struct Placement
    {
        const char* name;
        juce::AffineTransform transform;
    };
    const Placement placements[] = {
        { "none", {} },
        { "whole pixels", juce::AffineTransform::translation (3.0f, 5.0f) },
        { "x2", juce::AffineTransform::scale (2.0f).translated (4.0f, 2.0f) },
        { "x1.6 at a fraction", juce::AffineTransform::scale (1.6f).translated (12.8f, 291.2f - 280.0f) },
        { "x1.25 at a fraction", juce::AffineTransform::scale (1.25f).translated (10.3f, 7.9f) },
        { "x0.6 at a fraction", juce::AffineTransform::scale (0.6f).translated (4.8f, 1.2f) },
        { "x3.3", juce::AffineTransform::scale (3.3f).translated (0.45f, 0.7f) },
    };
    const juce::Colour colours[] = { juce::Colour (0xbfd0e8f0), juce::Colour (0x7f808080), juce::Colour (0xff30c040),
                                     juce::Colour (0x08ffffff) };

    juce::Random random (42);
    for (const auto& placement : placements)
    {
        SCOPED_TRACE (placement.name);
        const float scale = std::max (1.0f, placement.transform.mat00);
        const float px = 1.0f / scale;

        std::vector<juce::RectangleList<float>> lists;
        for (int k = 0; k < 6; ++k)
            lists.push_back (traceColumns (random, 3.3f, 4.0f, 30.0f, px, 40 + k * 7, false));
        lists.push_back (traceColumns (random, 3.3f, 4.0f, 30.0f, px, 50, true));
        for (int k = 0; k < 6; ++k)
            lists.push_back (looseRectangles (random, 2 + k * 5));

        for (const auto& colour : colours)
            for (size_t l = 0; l < lists.size(); ++l)
            {
                SCOPED_TRACE ("list " + juce::String ((int) l) + ", colour " + colour.toString());
                const auto& list = lists[l];

                // An opaque, uneven background, the same in both.
                juce::Image background (juce::Image::RGB, 200, 140, false);
                for (int y = 0; y < background.getHeight(); ++y)
                    for (int x = 0; x < background.getWidth(); ++x)
                        background.setPixelAt (
                            x, y,
                            juce::Colour ((juce::uint8) (x * 7 + y), (juce::uint8) (y * 3), (juce::uint8) (x ^ y)));

                for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
                {
                    auto rendered = background.createCopy().convertedToFormat (format);
                    juce::AffineTransform device;
                    {
                        juce::Graphics g (rendered);
                        g.addTransform (placement.transform);
                        device = *deviceTransformOf (g);
                        g.setColour (colour);
                        g.fillRectList (list);
                    }

                    // Into a part of the target's pixels, as a view fills its own area.
                    const juce::Point<int> origin (1, 2);
                    auto part = background.getClippedImage ({ origin.x, origin.y, 190, 130 })
                                    .createCopy()
                                    .convertedToFormat (format);
                    RectangleListFill fill;
                    fill.fill (part, origin, list, device, colour);

                    for (int y = 0; y < part.getHeight(); ++y)
                        for (int x = 0; x < part.getWidth(); ++x)
                        {
                            const auto want = rendered.getPixelAt (x + origin.x, y + origin.y);
                            const auto got = part.getPixelAt (x, y);
                            ASSERT_EQ (want.getPixelARGB().getInARGBMaskOrder(),
                                       got.getPixelARGB().getInARGBMaskOrder())
                                << "at (" << x + origin.x << ", " << y + origin.y << ")";
                        }
                }
            }
    }
}
