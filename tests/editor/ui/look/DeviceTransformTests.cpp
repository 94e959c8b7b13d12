/*
 * Checks `deviceTransformOf` and `devicePixelsOf`. `deviceTransformOf` is expected to give a
 * software-rendered context's map to device pixels only when that map is a positive uniform scale
 * plus an offset, and nothing for a stretch, rotation, mirror or wrapping context.
 * `devicePixelsOf` is expected to give the whole pixels an area covers.
 */
#include "EditorTestHelpers.h"
#include "TextRecorder.h"

#include "ui/look/DeviceTransform.h"

using namespace editortest;

TEST (DeviceTransform, TellsTheSoftwareRenderersScaleAndOffsetAndNothingElse)
{
    struct Case
    {
        const char* name;
        juce::AffineTransform transform;
        // Whether `deviceTransformOf` must return a value for this transform.
        bool known;
    };
    const Case cases[] = {
        { "none", {}, true },
        { "moved by whole pixels", juce::AffineTransform::translation (7.0f, -3.0f), true },
        { "x2", juce::AffineTransform::scale (2.0f), true },
        { "x1.6 at a fraction of a pixel", juce::AffineTransform::scale (1.6f).translated (12.8f, 291.2f), true },
        { "x0.6", juce::AffineTransform::scale (0.6f).translated (3.3f, 0.0f), true },
        { "stretched", juce::AffineTransform::scale (2.0f, 1.0f), false },
        { "rotated", juce::AffineTransform::rotation (0.3f), false },
        { "mirrored", juce::AffineTransform::scale (-1.0f, -1.0f), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (image);
        g.setOrigin ({ 2, 5 });
        g.addTransform (c.transform);
        const auto device = deviceTransformOf (g);
        ASSERT_EQ (device.has_value(), c.known);
        if (! c.known)
            continue;

        // The origin set before the transform shifts after it, so the device map is the transform
        // followed by (2, 5).
        const auto expected = c.transform.translated (2.0f, 5.0f);
        // The origin shows the offset; an off-grid point also shows the scale.
        for (const auto p : { juce::Point<float> (0.0f, 0.0f), juce::Point<float> (10.5f, -4.25f) })
        {
            EXPECT_NEAR (p.transformedBy (*device).x, p.transformedBy (expected).x, 1.0e-4f);
            EXPECT_NEAR (p.transformedBy (*device).y, p.transformedBy (expected).y, 1.0e-4f);
        }
    }

    // A context that is not the software renderer itself, even one that hands on to it.
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    TextRecordingContext recorder (image);
    juce::Graphics wrapped (recorder);
    EXPECT_FALSE (deviceTransformOf (wrapped).has_value());
}

TEST (DeviceTransform, PixelsOfAnAreaAreEveryPixelItTouches)
{
    const auto device = juce::AffineTransform::scale (1.6f).translated (12.8f, 0.5f);
    // x runs 12.8 to 28.8, so pixels 12 to 29 (width 17); y runs 0.5 to 16.5, so pixels 0 to 17.
    EXPECT_EQ (devicePixelsOf ({ 0.0f, 0.0f, 10.0f, 10.0f }, device), juce::Rectangle<int> (12, 0, 17, 17));
    EXPECT_EQ (devicePixelsOf ({ 0.0f, 0.0f, 10.0f, 10.0f }, juce::AffineTransform::scale (2.0f)),
               juce::Rectangle<int> (0, 0, 20, 20));
}
