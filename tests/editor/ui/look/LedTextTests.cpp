#include "EditorTestHelpers.h"

#include "ui/look/BrimFonts.h"
#include "ui/look/LedText.h"
#include "ui/look/TextFit.h"

using editortest::shown;
using editortest::useTheme;

using editortest::EditorTest;
using editortest::paintImage;
using editortest::pixelIs;

namespace
{
struct LedText : EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        ledTextCache().clear();
    }

    // Draws one LED text into a 200 × 100 image at the given pixel scale and returns the image.
    static juce::Image draw (const juce::String& text, juce::Rectangle<float> area, juce::Font font, float scale = 1.0f,
                             juce::Colour colour = shown().lcd.text, bool fitted = false,
                             juce::Justification justification = juce::Justification::centredLeft)
    {
        return paintImage (200, 100, scale,
                           [&] (juce::Graphics& g)
                           {
                               g.setFont (font);
                               drawLedText (g, text, area, justification, colour, fitted);
                           });
    }

    static juce::String onlyKey()
    {
        EXPECT_EQ (ledTextCache().size(), 1u);
        return ledTextCache().empty() ? juce::String() : ledTextCache().begin()->first;
    }
};
} // namespace

TEST_F (LedText, KeyHoldsEverythingThatChangesTheImage)
{
    const auto font = BrimFonts::lcd (12.0f);
    const auto just = juce::Justification (juce::Justification::centredLeft);

    // Padded size: 60.4 + 4 and 12.6 + 4, exactly.
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, font);
    auto key = onlyKey();
    const auto partPrefix = "440 Hz|" + TextFit::exactly (60.4f + 4.0f) + "x" + TextFit::exactly (12.6f + 4.0f) + "|"
                            + juce::String (just.getFlags()) + "|" + shown().lcd.text.toString() + "|"
                            + font.getTypefaceName() + ";" + font.getTypefaceStyle() + ";"
                            + TextFit::exactly (font.getHeight());
    const auto oneTimes = "|" + TextFit::exactly (1.0f);
    EXPECT_TRUE (key.startsWith (partPrefix)) << key << "\nexpected to start with " << partPrefix;
    EXPECT_TRUE (key.endsWith (oneTimes)) << key;

    ledTextCache().clear();
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, font, 1.0f, shown().lcd.text, true);
    EXPECT_TRUE (onlyKey().endsWith (oneTimes + "|f")) << onlyKey();

    // Each of these differs from the first draw in one thing only and must get its own entry,
    // the font's extra kerning and horizontal scale included.
    ledTextCache().clear();
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, font);
    draw ("441 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, font);
    draw ("440 Hz", { 10.3f, 5.0f, 61.6f, 12.6f }, font);
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 13.6f }, font);
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, font, 1.0f, shown().lcd.dim);
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, font, 1.0f, shown().lcd.text, true);
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, font, 1.0f, shown().lcd.text, false, juce::Justification::centred);
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, BrimFonts::lcd (13.0f));
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, BrimFonts::regular (12.0f));
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, font.withExtraKerningFactor (0.1f));
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, font.withHorizontalScale (0.8f));
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, font, 2.0f);
    // Sizes a rounded key would merge draw different halos: what is drawn must not depend on
    // which of them came first.
    draw ("440 Hz", { 10.3f, 5.0f, 60.2f, 12.6f }, font);
    draw ("440 Hz", { 10.3f, 5.0f, 60.4f, 12.6f }, BrimFonts::lcd (12.04f));
    EXPECT_EQ (ledTextCache().size(), 14u);

    // The same look again, anywhere, hits.
    draw ("440 Hz", { 50.0f, 60.0f, 60.4f, 12.6f }, font);
    EXPECT_EQ (ledTextCache().size(), 14u);
}

TEST_F (LedText, SameTextAtAnotherPositionIsOneEntryDrawnAtBoth)
{
    const auto font = BrimFonts::lcd (14.0f);
    const auto image = paintImage (200, 100, 1.0f,
                                   [&] (juce::Graphics& g)
                                   {
                                       g.setFont (font);
                                       drawLedText (g, "REACH 4.0 s", { 10.0f, 10.0f, 90.0f, 16.0f },
                                                    juce::Justification::centredLeft, shown().lcd.text, false);
                                       g.setFont (font);
                                       drawLedText (g, "REACH 4.0 s", { 100.0f, 70.0f, 90.0f, 16.0f },
                                                    juce::Justification::centredLeft, shown().lcd.text, false);
                                   });
    EXPECT_EQ (ledTextCache().size(), 1u);

    // Both copies, halo included (2 units round the area), are the same pixels.
    const auto first = image.getClippedImage ({ 8, 8, 94, 20 }).createCopy();
    const auto second = image.getClippedImage ({ 98, 68, 94, 20 }).createCopy();
    EXPECT_GT (editortest::countVisiblePixels (first), 50);
    EXPECT_TRUE (editortest::differingArea (first, second).isEmpty());
}

TEST_F (LedText, ScaleFactorIsLimitedToOneToFourInKeyAndImage)
{
    // Area 40 × 10: padded 44 × 14 units.
    struct Case
    {
        float scale;
        float keyScale;
        int imageW, imageH;
    };
    const Case cases[] = { { 0.5f, 1.0f, 44, 14 }, { 1.0f, 1.0f, 44, 14 },  { 1.5f, 1.5f, 66, 21 },
                           { 2.0f, 2.0f, 88, 28 }, { 4.0f, 4.0f, 176, 56 }, { 6.0f, 4.0f, 176, 56 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("scale " + std::to_string (c.scale));
        ledTextCache().clear();
        draw ("12.5 %", { 4.0f, 4.0f, 40.0f, 10.0f }, BrimFonts::lcd (10.0f), c.scale);
        const auto key = onlyKey();
        EXPECT_TRUE (key.endsWith ("|" + TextFit::exactly (c.keyScale))) << key;
        const auto& entry = ledTextCache().begin()->second;
        EXPECT_EQ (entry.getWidth(), c.imageW);
        EXPECT_EQ (entry.getHeight(), c.imageH);
        EXPECT_EQ (entry.getFormat(), juce::Image::ARGB);
    }

    // ×1 and ×2 are two entries; ×0.5 shares the ×1 entry.
    ledTextCache().clear();
    for (float scale : { 1.0f, 2.0f, 0.5f })
        draw ("12.5 %", { 4.0f, 4.0f, 40.0f, 10.0f }, BrimFonts::lcd (10.0f), scale);
    EXPECT_EQ (ledTextCache().size(), 2u);
}

TEST_F (LedText, PastTheEntryBoundTheImagesUsedLongestAgoGo)
{
    const auto font = BrimFonts::lcd (10.0f);
    const juce::Image target (juce::Image::ARGB, 60, 20, true);
    juce::Graphics g (target);

    const auto drawNumber = [&] (int n)
    {
        g.setFont (font);
        drawLedText (g, juce::String (n), { 0.0f, 0.0f, 40.0f, 12.0f }, juce::Justification::centredLeft,
                     shown().lcd.text, false);
    };
    const auto holds = [] (int n)
    {
        for (const auto& entry : ledTextCache())
            if (entry.first.startsWith (juce::String (n) + "|"))
                return true;
        return false;
    };

    const int bound = (int) ledTextCacheMaxEntries;
    for (int n = 0; n < bound; ++n)
        drawNumber (n);
    EXPECT_EQ (ledTextCache().size(), ledTextCacheMaxEntries);

    drawNumber (0); // drawn again: now the newest
    drawNumber (bound);
    drawNumber (bound + 1);
    EXPECT_EQ (ledTextCache().size(), ledTextCacheMaxEntries);
    EXPECT_TRUE (holds (0)) << "used lately";
    EXPECT_FALSE (holds (1)) << "the oldest went first";
    EXPECT_FALSE (holds (2));
    EXPECT_TRUE (holds (3));
    EXPECT_TRUE (holds (bound + 1));
}

TEST_F (LedText, PastTheByteBoundTheImagesUsedLongestAgoGoAsFarAsNeeded)
{
    // A read-out as large as a whole view: 2044 × 1020 pads to 2048 × 1024, 8 MiB at ×1.
    const auto font = BrimFonts::lcd (12.0f);
    const juce::Image target (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (target);
    const std::size_t entryBytes = 2048u * 1024u * 4u;
    ASSERT_EQ (ledTextCacheMaxBytes % entryBytes, 0u);
    const auto fit = ledTextCacheMaxBytes / entryBytes;

    const auto drawBig = [&] (int n)
    {
        g.setFont (font);
        drawLedText (g, "WAV take " + juce::String (n), { 0.0f, 0.0f, 2044.0f, 1020.0f }, juce::Justification::topRight,
                     shown().lcd.text, false);
    };

    for (std::size_t n = 0; n < fit; ++n)
        drawBig ((int) n);
    EXPECT_EQ (ledTextCache().size(), fit);
    EXPECT_EQ (ledTextCacheBytes(), ledTextCacheMaxBytes) << "the bound itself is allowed";

    drawBig ((int) fit);
    EXPECT_EQ (ledTextCache().size(), fit) << "one image more: the oldest went";
    EXPECT_EQ (ledTextCacheBytes(), ledTextCacheMaxBytes);

    // Small entries beside the big ones: the oldest big one goes to make room, no more.
    for (int n = 0; n < 50; ++n)
    {
        g.setFont (font);
        drawLedText (g, juce::String (n), { 0.0f, 0.0f, 40.0f, 12.0f }, juce::Justification::centredLeft,
                     shown().lcd.text, false);
    }
    EXPECT_EQ (ledTextCache().size(), fit - 1 + 50);
    EXPECT_LE (ledTextCacheBytes(), ledTextCacheMaxBytes);
}

TEST_F (LedText, NothingForAnEmptyTextOrADegenerateArea)
{
    struct Case
    {
        juce::String text;
        juce::Rectangle<float> area;
        const char* what;
    };
    const Case cases[] = { { "", { 10, 10, 50, 12 }, "empty text" },
                           { "A", { 10, 10, -3.5f, 12 }, "padded width below 1" },
                           { "A", { 10, 10, 50, -3.01f }, "padded height below 1" } };

    draw ("kept", { 0, 0, 30, 10 }, BrimFonts::lcd (10.0f));
    for (const auto& c : cases)
    {
        const auto image = draw (c.text, c.area, BrimFonts::lcd (10.0f));
        EXPECT_EQ (editortest::countVisiblePixels (image), 0) << c.what;
        EXPECT_EQ (ledTextCache().size(), 1u) << c.what << ": the cache is not touched";
    }

    // A padded width of exactly 1 still draws (an empty-looking but valid entry).
    draw ("A", { 10, 10, -3.0f, 12 }, BrimFonts::lcd (10.0f));
    EXPECT_EQ (ledTextCache().size(), 2u);
}

TEST_F (LedText, HaloAndCorePixels)
{
    // A full block glyph gives solid coverage, so single draws can be told apart beside its left
    // edge. Its edge falls between pixels (the glyph starts a little left of its origin), but at
    // ×2 and more each halo band is at least two device pixels wide and holds a whole pixel:
    // just left of the core only the outer halo (alpha × 0.09) reaches, nearer the outer and
    // the inner halo (alpha × 0.22); inside the core the colour brightened by 0.3.
    const juce::String block (juce::CharPointer_UTF8 ("\xe2\x96\x88\xe2\x96\x88"));
    const auto font = BrimFonts::lcd (24.0f);
    const juce::Rectangle<float> area (20.0f, 20.0f, 120.0f, 40.0f);

    for (const juce::Colour colour : { shown().lcd.text, juce::Colour (0xffdd4a2a), juce::Colour (0x80a6d87c) })
    {
        for (int scale : { 1, 2, 4 })
        {
            SCOPED_TRACE (colour.toString().toStdString() + " at scale " + std::to_string (scale));
            // Where a plain draw of the text puts its core: the first fully covered column of
            // the middle row.
            const auto plain = paintImage (200, 100, (float) scale,
                                           [&] (juce::Graphics& g)
                                           {
                                               g.setFont (font);
                                               g.setColour (juce::Colours::white);
                                               g.drawText (block, area, juce::Justification::centredLeft, false);
                                           });
            const int row = 40 * scale;
            int left = 0;
            while (left < plain.getWidth() && editortest::rawPixel (plain, left, row).getAlpha() != 255)
                ++left;
            ASSERT_LT (left, plain.getWidth());

            const auto led = draw (block, area, font, (float) scale, colour);
            if (colour.isOpaque()) // a translucent core shows the halos beneath it
            {
                EXPECT_TRUE (pixelIs (led, left + 1, row, colour.brighter (0.3f))) << "core";
            }

            if (scale == 1)
                continue;

            const auto outer = colour.withMultipliedAlpha (0.09f);
            const auto inner = colour.withMultipliedAlpha (0.22f);
            EXPECT_TRUE (pixelIs (led, left - 2 * scale, row, outer)) << "outer halo only";
            // Inner over outer, both of one hue: alpha ai + ao × (1 − ai), exactly.
            const auto both =
                inner.withAlpha (inner.getFloatAlpha() + outer.getFloatAlpha() * (1.0f - inner.getFloatAlpha()));
            EXPECT_TRUE (pixelIs (led, left - scale, row, both)) << "outer and inner halo";
            EXPECT_EQ (editortest::rawPixel (led, left - 2 * scale - 2, row).getAlpha(), 0)
                << "nothing beyond the halo";
        }
    }

    // Alphas of an opaque colour: 23 (outer) and 56 (inner), rounded as the colour does it.
    EXPECT_EQ (shown().lcd.text.withMultipliedAlpha (0.09f).getAlpha(), 23);
    EXPECT_EQ (shown().lcd.text.withMultipliedAlpha (0.22f).getAlpha(), 56);

    // A transparent colour draws nothing visible, and the caller's translucent current colour
    // does not fade the text.
    EXPECT_EQ (
        editortest::countVisiblePixels (draw (block, area, font, 1.0f, shown().lcd.text.withAlpha ((juce::uint8) 0))),
        0);
    const auto faded =
        paintImage (200, 100, 1.0f,
                    [&] (juce::Graphics& g)
                    {
                        g.setFont (font);
                        g.setColour (juce::Colours::white.withAlpha (0.25f));
                        drawLedText (g, block, area, juce::Justification::centredLeft, shown().lcd.text, false);
                    });
    EXPECT_TRUE (editortest::differingArea (faded, draw (block, area, font)).isEmpty());
}
