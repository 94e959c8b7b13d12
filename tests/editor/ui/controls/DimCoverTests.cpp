#include "ControlTestHelpers.h"

#include "ui/controls/DimCover.h"

#include <limits>

using editortest::shown;
using editortest::useTheme;

using editortest::rawPixel;

namespace
{
struct DimCoverTest : editortest::EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        cover.setSize (100, 40);
    }

    DimCover cover;
};
} // namespace

TEST_F (DimCoverTest, StartsClearAndPassesClicksThrough)
{
    EXPECT_EQ (cover.fillAlpha, 0.0f);
    EXPECT_FALSE (cover.hatched);
    EXPECT_EQ (editortest::countVisiblePixels (editortest::renderComponent (cover)), 0);

    bool self = true, children = true;
    cover.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // Laid over a button, a visible cover leaves the button the target of the mouse.
    juce::Component parent;
    juce::TextButton button ("Under");
    parent.setSize (200, 100);
    parent.setVisible (true); // hit-testing looks only at visible components
    button.setBounds (10, 10, 100, 40);
    cover.setBounds (0, 0, 200, 100);
    cover.fillAlpha = 0.6f;
    cover.hatched = true;
    parent.addAndMakeVisible (button);
    parent.addAndMakeVisible (cover);
    EXPECT_EQ (parent.getComponentAt (50, 30), &button);
    EXPECT_EQ (parent.getComponentAt (150, 80), &parent);
    parent.removeAllChildren();
}

TEST_F (DimCoverTest, FillAlphaBytes)
{
    // clang-format off
    const std::pair<float, int> cases[] = {
        { 0.45f, 115 }, { 0.6f, 153 }, { 0.3f, 76 }, { 1.0f, 255 },
        { 1.5f, 255 }, { -0.3f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 }, // limited to 0..1
        { std::numeric_limits<float>::infinity(), 255 },
    };
    // clang-format on
    for (int theme : Theme::all)
    {
        useTheme (theme);
        for (auto [alpha, byte] : cases)
        {
            cover.fillAlpha = alpha;
            const auto image = editortest::renderComponent (cover);
            EXPECT_TRUE (editortest::pixelIs (image, 4, 20, shown().panel.withAlpha ((juce::uint8) byte)))
                << "alpha " << alpha << ", theme " << theme;
            EXPECT_TRUE (editortest::pixelIs (image, 99, 39, shown().panel.withAlpha ((juce::uint8) byte)));
        }
    }
    useTheme (Theme::dark);
}

TEST_F (DimCoverTest, HatchLines)
{
    // 100 × 40: 18 lines from (x, 40) to (x + 40, 0) for x = -40, -32, … 96. A pixel (px, py)
    // lies on the line of x when px + py = x + 39, half-way between two when px + py + 1 is 4
    // more than a multiple of 8.
    cover.hatched = true;
    const auto image = editortest::renderComponent (cover);
    const auto onLine = [&] (int x, int y)
    {
        const auto alpha = rawPixel (image, x, y).getAlpha();
        return alpha >= 30 && alpha <= 33
               && editortest::pixelIs (image, x, y, shown().textPrimary.withAlpha ((juce::uint8) alpha));
    };

    // Left edge: the lines of x = -32 … 0 cross it at rows 7, 15, 23, 31, 39; bottom edge: the
    // lines of x = 0 … 96 at columns 0, 8, … 96.
    int runs = 0;
    for (int y = 0; y < 40; ++y)
    {
        if (onLine (0, y))
        {
            EXPECT_EQ (y % 8, 7) << y;
            ++runs;
        }
        else
        {
            EXPECT_LT (rawPixel (image, 0, y).getAlpha(), 30) << y;
        }
    }
    for (int x = 1; x < 100; ++x)
        if (onLine (x, 39))
        {
            EXPECT_EQ (x % 8, 0) << x;
            ++runs;
        }
    EXPECT_EQ (runs, 5 + 12);

    // The 18th, x = -40, only grazes the top left corner; the last, x = 96, ends at the right.
    EXPECT_GT (rawPixel (image, 0, 0).getAlpha(), 0);
    EXPECT_TRUE (onLine (99, 36));
    EXPECT_EQ (rawPixel (image, 99, 39).getAlpha(), 0);

    // Half-way between two lines nothing is drawn.
    EXPECT_EQ (rawPixel (image, 50, 25).getAlpha(), 0);
    EXPECT_EQ (rawPixel (image, 10, 1).getAlpha(), 0);
}
