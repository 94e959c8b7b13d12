#include "EditorTestHelpers.h"

#include "ui/look/BrimFonts.h"
#include "ui/look/TextLayouts.h"

#include <malloc.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

using editortest::shown;
using editortest::useTheme;

using editortest::paintImage;

namespace
{
struct TextLayoutsTest : ::testing::Test
{
    void SetUp() override { TextLayouts::clearCache(); }
    void TearDown() override { TextLayouts::clearCache(); }
};

::testing::AssertionResult samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}
} // namespace

// The cached layout must draw what Graphics::drawText draws, pixel for pixel: the same line,
// cut with an ellipsis or not, placed the same way in every justification, at fractional
// positions and pixel scales, the second time (from the cache) as the first, and when the line
// was measured just before (its layout is then made from the measured line).
TEST_F (TextLayoutsTest, DrawsExactlyWhatGraphicsDrawTextDraws)
{
    struct Case
    {
        const char* text;
        juce::Rectangle<float> area;
        int justification;
        bool ellipsis;
        float scale;
    };
    const Case cases[] = {
        { "CUTOFF", { 10.0f, 5.0f, 80.0f, 14.0f }, juce::Justification::centred, true, 1.0f },
        { "-inf", { 10.3f, 5.6f, 26.0f, 12.0f }, juce::Justification::centredRight, true, 1.6f },
        { "A caption far too long for its box",
          { 4.0f, 30.0f, 60.0f, 14.0f },
          juce::Justification::centredLeft,
          true,
          1.0f },
        { "A caption far too long for its box",
          { 4.0f, 30.0f, 60.0f, 14.0f },
          juce::Justification::centredLeft,
          false,
          2.0f },
        { "440 Hz", { 120.25f, 60.5f, 70.0f, 30.0f }, juce::Justification::bottomRight, true, 0.6f },
        { "3.0 / 20 s", { 7.0f, 70.0f, 100.0f, 20.0f }, juce::Justification::topLeft, true, 1.5f },
    };

    for (const auto& c : cases)
    {
        for (const auto& font : { BrimFonts::regular (10.5f), headingFont (12.0f, shown()), BrimFonts::lcd (11.0f) })
        {
            const auto draw = [&] (bool cached)
            {
                return paintImage (200, 100, c.scale,
                                   [&] (juce::Graphics& g)
                                   {
                                       g.setFont (font);
                                       g.setColour (juce::Colours::white);
                                       if (cached)
                                           TextLayouts::drawText (g, c.text, c.area, c.justification, c.ellipsis);
                                       else
                                           g.drawText (c.text, c.area, c.justification, c.ellipsis);
                                   });
            };
            const auto reference = draw (false);
            EXPECT_TRUE (samePixels (draw (true), reference)) << c.text << " at x" << c.scale << " (laid out)";
            EXPECT_TRUE (samePixels (draw (true), reference)) << c.text << " at x" << c.scale << " (from the cache)";

            // Measured first, as a fitted text is: the layout is made from the measured line.
            TextLayouts::clearCache();
            EXPECT_FLOAT_EQ (TextLayouts::lineWidth (font, c.text),
                             juce::GlyphArrangement::getStringWidth (font, c.text));
            EXPECT_TRUE (samePixels (draw (true), reference)) << c.text << " at x" << c.scale << " (measured first)";
        }
    }
    EXPECT_GT (TextLayouts::cacheSize(), 0u);
}

// A paint on another thread draws the same text without touching the message thread's cache.
TEST_F (TextLayoutsTest, APaintOffTheMessageThreadLeavesTheCacheAlone)
{
    const juce::Rectangle<float> area (5.0f, 5.0f, 90.0f, 16.0f);
    const auto paint = [&] (bool cached)
    {
        return paintImage (100, 30, 1.0f,
                           [&] (juce::Graphics& g)
                           {
                               g.setFont (BrimFonts::regular (12.0f));
                               g.setColour (juce::Colours::white);
                               if (cached)
                                   TextLayouts::drawText (g, "OFF THREAD", area, juce::Justification::centred, true);
                               else
                                   g.drawText ("OFF THREAD", area, juce::Justification::centred, true);
                           });
    };

    const auto reference = paint (false); // the typeface is loaded here, on the message thread
    juce::Image offThread;
    std::thread painter ([&] { offThread = paint (true); });
    painter.join();
    EXPECT_EQ (TextLayouts::cacheSize(), 0u);
    EXPECT_TRUE (samePixels (offThread, reference));
}

// A read-out whose text changes on every tick (a level, a detected pitch) must not make the
// cache grow for as long as the editor is open: past its bounds the layouts used longest ago go.
// The heap is what the host sees grow.
TEST_F (TextLayoutsTest, ChangingTextsLeaveTheHeapFlatPastTheCachesBound)
{
    juce::Image image (juce::Image::ARGB, 80, 20, true);
    juce::Graphics g (image);
    g.setFont (BrimFonts::regular (10.0f));
    const juce::Rectangle<float> area (0.0f, 0.0f, 80.0f, 20.0f);
    const auto draw = [&] (const juce::String& text)
    { TextLayouts::drawText (g, text, area, juce::Justification::centred, true); };
    const auto paintTick = [&] (int tick)
    {
        for (int k = 0; k < 40; ++k)
            draw ("CAPTION " + juce::String (k)); // the still texts of a paint
        draw (juce::String (tick) + " Hz");       // and a read-out that changes
    };

    // Past the bound (a thousand ticks or so here) the heap stays where it is, tick after tick.
    int tick = 0;
    for (; tick < (int) TextLayouts::cacheMaxEntries + 500; ++tick)
        paintTick (tick);
    std::size_t least = SIZE_MAX, most = 0;
    for (; tick < 6000; ++tick)
    {
        paintTick (tick);
        if (tick % 250 == 0)
        {
            const auto heap = (std::size_t) mallinfo2().uordblks;
            least = std::min (least, heap);
            most = std::max (most, heap);
        }
    }

    EXPECT_LE (TextLayouts::cacheBytes(), TextLayouts::cacheMaxBytes);
    EXPECT_LE (TextLayouts::cacheSize(), TextLayouts::cacheMaxEntries);
    EXPECT_LE (most - least, 64u * 1024u) << "the heap went from " << least << " to " << most << " bytes";
}

// A plug-in lays out text inside its host's process. Shaping asks for the user's language, which
// the environment names; the process's locale is the host's (a host that writes numbers into its
// session files relies on it) and must stay as the host set it.
TEST_F (TextLayoutsTest, LayingOutTextLeavesTheProcessLocaleAsTheHostSetIt)
{
    const std::string hostLocale = std::setlocale (LC_ALL, nullptr);
    const char* const userLocale = std::getenv ("LC_ALL");
    const std::string savedUserLocale = userLocale != nullptr ? userLocale : "";
    ::setenv ("LC_ALL", "C.UTF-8", 1); // the user's environment names a locale other than the process's
    std::setlocale (LC_ALL, "C");

    paintImage (
        100, 30, 1.0f,
        [] (juce::Graphics& g)
        {
            g.setFont (BrimFonts::regular (12.0f));
            TextLayouts::drawText (g, "Locale 1.5", { 0.0f, 0.0f, 100.0f, 30.0f }, juce::Justification::centred, true);
        });
    const std::string after = std::setlocale (LC_ALL, nullptr);

    if (userLocale != nullptr)
        ::setenv ("LC_ALL", savedUserLocale.c_str(), 1);
    else
        ::unsetenv ("LC_ALL");
    std::setlocale (LC_ALL, hostLocale.c_str());
    EXPECT_EQ (after, "C");
}
