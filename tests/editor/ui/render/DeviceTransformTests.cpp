#include "EditorTestHelpers.h"
#include "TextRecorder.h"

#include "FastPathsOnly.h"
#include "ui/render/DeviceTransform.h"

using namespace editortest;

TEST (DeviceTransform, TellsTheSoftwareRenderersScaleAndOffsetAndNothingElse)
{
    SKIP_WITHOUT_FAST_PATHS();
    struct Case
    {
        const char* name;
        juce::AffineTransform transform;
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

        const auto expected = c.transform.translated (2.0f, 5.0f);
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
    EXPECT_EQ (devicePixelsOf ({ 0.0f, 0.0f, 10.0f, 10.0f }, device), juce::Rectangle<int> (12, 0, 17, 17));
    EXPECT_EQ (devicePixelsOf ({ 0.0f, 0.0f, 10.0f, 10.0f }, juce::AffineTransform::scale (2.0f)),
               juce::Rectangle<int> (0, 0, 20, 20));
}

TEST (DeviceTransform, ClipReachesWhatAFillOfTheAreaWouldChange)
{
    SKIP_WITHOUT_FAST_PATHS();
    // A paint of a few strips far apart, moved, scaled as the editor is at its sizes, or not
    // the renderer's own clip: the answer must be true wherever a fill of the area changes a
    // pixel, and at a scale it must be false for an area between the strips.
    struct Case
    {
        const char* name;
        juce::AffineTransform transform;
    };
    const Case cases[] = {
        { "none", {} },
        { "moved", juce::AffineTransform::translation (3.0f, 2.0f) },
        { "x1.6 at a fraction of a pixel", juce::AffineTransform::scale (1.6f).translated (0.8f, 1.3f) },
        { "x2", juce::AffineTransform::scale (2.0f) },
        { "x0.6", juce::AffineTransform::scale (0.6f) },
    };
    const juce::Rectangle<int> strips[] = { { 2, 4, 6, 40 }, { 50, 4, 5, 40 }, { 30, 60, 20, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int x = -4; x < 70; x += 3)
            for (int y = -4; y < 70; y += 5)
            {
                const juce::Rectangle<int> area (x, y, 3, 2);
                juce::Image image (juce::Image::ARGB, 80, 80, true);
                bool reaches = false;
                {
                    juce::Graphics g (image);
                    juce::RectangleList<int> clip;
                    for (const auto& s : strips)
                        clip.add (s);
                    g.reduceClipRegion (clip);
                    g.addTransform (c.transform);
                    reaches = clipReaches (g, area);
                    g.setColour (juce::Colours::white);
                    g.fillRect (area.toFloat());
                }

                bool changed = false;
                for (int py = 0; py < image.getHeight() && ! changed; ++py)
                    for (int px = 0; px < image.getWidth() && ! changed; ++px)
                        changed = image.getPixelAt (px, py).getAlpha() != 0;
                EXPECT_TRUE (reaches || ! changed) << area.toString();
            }
    }

    // Between the strips at a scale, where the clip's bounds alone would say yes.
    juce::Image image (juce::Image::ARGB, 80, 80, true);
    juce::Graphics g (image);
    juce::RectangleList<int> clip;
    for (const auto& s : strips)
        clip.add (s);
    g.reduceClipRegion (clip);
    g.addTransform (juce::AffineTransform::scale (1.6f));
    EXPECT_TRUE (g.clipRegionIntersects ({ 15, 10, 4, 4 }));
    EXPECT_FALSE (clipReaches (g, { 15, 10, 4, 4 }));
    EXPECT_TRUE (clipReaches (g, { 32, 10, 4, 4 }));

    // A clip by a path is not a list of pixels: the answer is JUCE's.
    juce::Path round;
    round.addEllipse (0.0f, 0.0f, 40.0f, 40.0f);
    g.reduceClipRegion (round);
    EXPECT_EQ (clipReaches (g, { 15, 10, 4, 4 }), g.clipRegionIntersects ({ 15, 10, 4, 4 }));

    // A context that only hands on to the renderer answers as JUCE does.
    juce::Image other (juce::Image::ARGB, 16, 16, true);
    TextRecordingContext recorder (other);
    juce::Graphics wrapped (recorder);
    wrapped.reduceClipRegion (juce::Rectangle<int> (0, 0, 4, 4));
    EXPECT_EQ (clipReaches (wrapped, { 8, 8, 2, 2 }), wrapped.clipRegionIntersects ({ 8, 8, 2, 2 }));
}
