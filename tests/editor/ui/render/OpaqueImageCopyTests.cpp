// An opaque image laid by copying its rows must give, to the bit, what drawImageTransformed
// gives: through whole and fragmented clips, at the scales the editor is shown at, in every
// pairing of RGB and ARGB images, for parts of images and images reaching past the target.
// Where the copy cannot stand in for the renderer (a path in the clip, a fractional move, a
// translucent opacity) the image must still come out as the renderer draws it.
#include "EditorTestHelpers.h"

#include "ui/render/DeviceTransform.h"
#include "ui/render/OpaqueImageCopy.h"

using namespace editortest;

namespace
{
/** Pixels of every value; an ARGB image's premultiplied, translucent too unless opaque. */
juce::Image noise (juce::Image::PixelFormat format, int width, int height, bool opaque, juce::Random& random)
{
    juce::Image image (format, width, height, false);
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto alpha = opaque ? (juce::uint8) 255 : (juce::uint8) random.nextInt (256);
            const auto part = [&] { return (juce::uint8) random.nextInt ((int) alpha + 1); };
            const juce::PixelARGB pixel (alpha, part(), part(), part());
            if (format == juce::Image::ARGB)
                *reinterpret_cast<juce::PixelARGB*> (bits.getPixelPointer (x, y)) = pixel;
            else
                reinterpret_cast<juce::PixelRGB*> (bits.getPixelPointer (x, y))->set (pixel);
        }
    return image;
}

struct Clip
{
    const char* name;
    std::function<void (juce::Graphics&)> apply; // in the paint's coordinates
};
} // namespace

TEST (OpaqueImageCopy, GivesTheRenderersPixels)
{
    struct Context
    {
        const char* name;
        juce::AffineTransform transform; // the paint's coordinates to the target's pixels
    };
    const Context contexts[] = {
        { "none", {} },
        { "moved", juce::AffineTransform::translation (3.0f, 5.0f) },
        { "x1.6 at a fraction", juce::AffineTransform::scale (1.6f).translated (12.8f, 11.2f) },
        { "x2", juce::AffineTransform::scale (2.0f).translated (4.0f, 2.0f) },
        { "x1.25 at a fraction", juce::AffineTransform::scale (1.25f).translated (10.3f, 7.9f) },
    };
    const Clip clips[] = {
        { "whole", [] (juce::Graphics&) {} },
        { "strips",
          [] (juce::Graphics& g)
          {
              juce::RectangleList<int> strips;
              strips.addWithoutMerging ({ 2, 0, 7, 60 });
              strips.addWithoutMerging ({ 14, 3, 3, 50 });
              strips.addWithoutMerging ({ 20, 10, 30, 4 });
              strips.addWithoutMerging ({ 40, 30, 12, 12 });
              g.reduceClipRegion (strips);
          } },
        { "a hole",
          [] (juce::Graphics& g) {
              g.excludeClipRegion ({ 10, 8, 9, 11 });
          } },
        { "a path",
          [] (juce::Graphics& g)
          {
              juce::Path rounded;
              rounded.addRoundedRectangle (3.0f, 2.0f, 40.0f, 30.0f, 6.0f);
              g.reduceClipRegion (rounded);
          } },
        { "nothing", [] (juce::Graphics& g) { g.reduceClipRegion (0, 0, 0, 0); } },
    };
    struct Lay
    {
        const char* name;
        juce::Point<int> topLeft; // the target pixel the part's first pixel goes on
        juce::Point<float> nudge; // a move on top, in the target's pixels
        float opacity;
        bool part;
    };
    const Lay lays[] = {
        { "whole image", { 4, 3 }, {}, 1.0f, false },
        { "a part", { 9, 6 }, {}, 1.0f, true },
        { "reaching past the target", { -7, 40 }, {}, 1.0f, false },
        { "moved within the renderer's rounding", { 4, 3 }, { 0.1f, 0.05f }, 1.0f, false },
        { "moved by a fraction it resamples", { 4, 3 }, { 0.4f, 0.3f }, 1.0f, false },
        { "translucent", { 4, 3 }, {}, 0.5f, false },
    };
    const juce::Image::PixelFormat formats[] = { juce::Image::RGB, juce::Image::ARGB };

    juce::Random random (7);
    for (const auto targetFormat : formats)
        for (const auto imageFormat : formats)
        {
            SCOPED_TRACE (juce::String ("target ") + (targetFormat == juce::Image::RGB ? "RGB" : "ARGB") + ", image "
                          + (imageFormat == juce::Image::RGB ? "RGB" : "ARGB"));
            const auto target = noise (targetFormat, 90, 70, false, random);
            const auto image = noise (imageFormat, 37, 41, true, random);
            const juce::Rectangle<int> part (5, 7, 20, 23);

            for (const auto& context : contexts)
                for (const auto& clip : clips)
                    for (const auto& lay : lays)
                    {
                        SCOPED_TRACE (juce::String (context.name) + ", " + clip.name + ", " + lay.name);
                        const auto draw = [&] (bool copied)
                        {
                            auto result = target.createCopy();
                            juce::Graphics g (result);
                            g.addTransform (context.transform);
                            clip.apply (g);
                            g.setOpacity (lay.opacity);
                            const auto placement =
                                onDevicePixels (lay.topLeft, context.transform).translated (lay.nudge.x, lay.nudge.y);
                            const auto area = lay.part ? part : image.getBounds();
                            if (copied)
                                opaqueimage::lay (g, image, area, placement);
                            else
                                g.drawImageTransformed (image.getClippedImage (area), placement);
                            return result;
                        };
                        const auto expected = draw (false);
                        const auto laid = draw (true);
                        EXPECT_TRUE (differingArea (expected, laid).isEmpty())
                            << "differs at " << differingArea (expected, laid).toString();
                    }
        }
}
