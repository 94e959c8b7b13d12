#include "EditorTestHelpers.h"

#include "ui/look/BrimvatLookAndFeel.h"
#include "ui/look/KnobProperties.h"

using editortest::shown;
using editortest::useTheme;

using editortest::paintImage;
using editortest::pixelIs;

namespace
{
// The editor's knobs sweep from 1.25π to 2.75π: the start points down-left, the middle up.
constexpr float startAngle = 1.25f * juce::MathConstants<float>::pi;
constexpr float endAngle = 2.75f * juce::MathConstants<float>::pi;

struct Knob
{
    explicit Knob (bool bipolar = false, bool enabled = true)
    {
        slider.setLookAndFeel (&lnf);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setSize (80, 80);
        if (bipolar)
            slider.getProperties().set (KnobProperties::bipolar, true);
        slider.setEnabled (enabled);
    }

    ~Knob() { slider.setLookAndFeel (nullptr); }

    // The knob drawn into (10, 10, size, size) of an image 20 larger, so that scale marks drawn
    // outside the knob's body land inside the image.
    juce::Image draw (float pos, int size = 60, float scale = 1.0f)
    {
        return paintImage (size + 20, size + 20, scale,
                           [&] (juce::Graphics& g)
                           { lnf.drawRotarySlider (g, 10, 10, size, size, pos, startAngle, endAngle, slider); });
    }

    BrimvatLookAndFeel lnf { shown().theme };
    juce::Slider slider;
};
} // namespace

TEST (RotaryKnob, TooSmallForItsScaleDrawsNothing)
{
    for (int theme : { Theme::dark, Theme::constructivist })
    {
        useTheme (theme);
        Knob knob;
        EXPECT_EQ (editortest::countVisiblePixels (knob.draw (0.5f, 28)), 0) << "28 × 28, theme " << theme;
        EXPECT_GT (editortest::countVisiblePixels (knob.draw (0.5f, 30)), 150) << "30 × 30, theme " << theme;
    }
}

TEST (RotaryKnob, RoundedLookColours)
{
    // 60 × 60 at (10, 10): centre (40, 40), radius 24, body R 23, cap 17.94, ring 17.34..18.54.
    // At the middle of the travel the pointer points straight up, from y 34.25 to y 18.84.
    struct Case
    {
        int theme;
        bool enabled;
        juce::Point<int> probe;
        std::function<juce::Colour()> expected;
        const char* what;
    };
    const auto disabledBody = [] { return shown().knobBody.interpolatedWith (shown().panel, 0.6f); };
    const Case cases[] = {
        { Theme::dark, true, { 32, 40 }, [] { return shown().knobBody.brighter (0.16f); }, "cap" },
        { Theme::dark, true, { 40, 60 }, [] { return shown().knobBody; }, "body below the ring" },
        { Theme::dark, true, { 40, 25 }, [] { return juce::Colour (0xfff4f3ef); }, "pointer" },
        { Theme::dark, false, { 32, 40 }, [=] { return disabledBody().brighter (0.08f); }, "disabled cap" },
        { Theme::dark, false, { 40, 60 }, disabledBody, "disabled body" },
        { Theme::dark,
          false,
          { 40, 25 },
          [] { return juce::Colour (0xfff4f3ef).interpolatedWith (shown().panel, 0.6f); },
          "disabled pointer" },
        { Theme::light, true, { 32, 40 }, [] { return shown().knobBody.brighter (0.16f); }, "light cap" },
        { Theme::light, false, { 40, 60 }, disabledBody, "light disabled body" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        useTheme (c.theme);
        Knob knob (false, c.enabled);
        for (int scale : { 1, 2 })
            EXPECT_TRUE (
                pixelIs (knob.draw (0.5f, 60, (float) scale), c.probe.x * scale, c.probe.y * scale, c.expected()))
                << "scale " << scale;
    }
}

TEST (RotaryKnob, RingTakesTheSlidersFillColourAtItsAlpha)
{
    // Drawn at ×2 so that the 1.2 px ring covers whole device pixels: straight up from the
    // centre (80, 80) it spans rows 42.9..45.3. Between a white and a black fill colour that
    // pixel differs by the ring's alpha; nothing outside the ring changes.
    for (bool enabled : { true, false })
    {
        useTheme (Theme::dark);
        Knob knob (false, enabled);
        knob.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::white);
        const auto white = knob.draw (0.0f, 60, 2.0f);
        knob.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::black);
        const auto black = knob.draw (0.0f, 60, 2.0f);

        const int alpha = enabled ? 0xe6 : 0x4c;
        for (int row : { 43, 44 })
        {
            const int difference = (int) editortest::rawPixel (white, 80, row).getRed()
                                   - (int) editortest::rawPixel (black, 80, row).getRed();
            EXPECT_NEAR (difference, alpha, 1) << (enabled ? "enabled" : "disabled") << ", row " << row;
        }

        const auto changed = editortest::differingArea (white, black);
        EXPECT_TRUE (juce::Rectangle<int> (80 - 38, 80 - 38, 76, 76).contains (changed)) << changed.toString();
        for (int y = 50; y < 110; ++y)
            EXPECT_EQ (white.getPixelAt (80, y), black.getPixelAt (80, y)) << "inside the ring, row " << y;
    }

    // Without a colour of its own the knob takes the look and feel's: the theme's accent.
    useTheme (Theme::dark);
    Knob knob;
    const auto themed = knob.draw (0.0f, 60, 2.0f);
    knob.slider.setColour (juce::Slider::rotarySliderFillColourId, BrimColours::accent);
    EXPECT_TRUE (editortest::differingArea (themed, knob.draw (0.0f, 60, 2.0f)).isEmpty());
}

TEST (RotaryKnob, ScaleTicksAndTheBipolarCentreTick)
{
    // The centre tick points straight up from the centre (80, 80) at ×2: a bipolar knob draws it
    // 1.3 thick out to radius + 6, a plain knob 0.9 thick out to radius + 4; nothing else differs.
    for (int theme : { Theme::dark, Theme::light })
    {
        for (bool enabled : { true, false })
        {
            useTheme (theme);
            Knob plain (false, enabled), bipolar (true, enabled);
            const auto a = plain.draw (0.25f, 60, 2.0f);
            const auto b = bipolar.draw (0.25f, 60, 2.0f);

            const auto tickColour = enabled ? shown().textPrimary : shown().textDim;
            // Bipolar: x 77.4..82.6 and y 20..28 (distance 52..60 at ×2): pixel (79, 22) is covered.
            EXPECT_TRUE (pixelIs (b, 79, 22, tickColour));
            EXPECT_TRUE (pixelIs (b, 80, 22, tickColour));
            EXPECT_EQ (editortest::rawPixel (a, 79, 22).getAlpha(), 0) << "plain: its tick ends at distance 56";

            const auto changed = editortest::differingArea (a, b);
            EXPECT_FALSE (changed.isEmpty());
            EXPECT_TRUE (juce::Rectangle<int> (76, 18, 8, 12).contains (changed)) << changed.toString();
        }
    }
}

TEST (RotaryKnob, ConstructivistPie)
{
    // Disc P = 26 around (40, 40), pie radius 23.92. Probes 12 units from the centre: (31, 31)
    // up-left (7π/4), (34, 29) a little left of straight up, (45, 29) a little right of it,
    // (52, 40) right.
    struct Case
    {
        bool bipolar;
        float pos;
        juce::Point<int> probe;
        bool red;
        const char* what;
    };
    const Case cases[] = {
        { false, 0.0f, { 31, 31 }, false, "plain at its minimum: no pie" },
        { false, 0.0f, { 52, 40 }, false, "plain at its minimum: no pie (right)" },
        { false, 1.0f, { 31, 31 }, true, "plain at its maximum: pie from the start" },
        { false, 0.7f, { 45, 29 }, true, "plain past the middle" },
        { false, 0.45f, { 45, 29 }, false, "plain before the middle" },
        { true, 0.5f, { 34, 29 }, false, "bipolar at its centre: no pie (left)" },
        { true, 0.5f, { 45, 29 }, false, "bipolar at its centre: no pie (right)" },
        { true, 0.25f, { 34, 29 }, true, "bipolar below its centre: pie up to the centre" },
        { true, 0.25f, { 45, 29 }, false, "bipolar below its centre: nothing past the centre" },
        { true, 0.25f, { 31, 31 }, true, "bipolar below its centre: pie from the value" },
        { true, 0.75f, { 45, 29 }, true, "bipolar above its centre" },
        { true, 0.75f, { 34, 29 }, false, "bipolar above its centre: nothing before the centre" },
    };

    useTheme (Theme::constructivist);
    for (bool enabled : { true, false })
    {
        const auto body = enabled ? shown().knobBody : shown().knobBody.interpolatedWith (shown().panel, 0.65f);
        const auto red =
            enabled ? BrimColours::posterRed : BrimColours::posterRed.interpolatedWith (shown().panel, 0.65f);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (enabled ? "" : ", disabled"));
            Knob knob (c.bipolar, enabled);
            EXPECT_TRUE (pixelIs (knob.draw (c.pos), c.probe.x, c.probe.y, c.red ? red : body));
        }
    }

    // The pointer is drawn in the panel colour over the disc, and the fill colour is not used.
    Knob knob;
    const auto image = knob.draw (0.5f);
    EXPECT_TRUE (pixelIs (image, 40, 30, shown().panel));
    EXPECT_TRUE (pixelIs (image, 39, 30, shown().panel));
    knob.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::lime);
    EXPECT_TRUE (editortest::differingArea (image, knob.draw (0.5f)).isEmpty());
}
