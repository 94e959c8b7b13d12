#include "ControlTestHelpers.h"

#include "ui/controls/PowerButton.h"

using editortest::shown;
using editortest::useTheme;

using editortest::rawPixel;

namespace
{
struct PowerButtonTest : editortest::EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        button.setSize (40, 24); // lamp centred on (20, 12)
        button.setVisible (true);
    }

    // A button's mouse and key handlers are protected; the component's are public.
    juce::Component& mouse() { return button; }

    PowerButton button;
};

/** The bounding box of the visible pixels. */
juce::Rectangle<int> visibleArea (const juce::Image& image)
{
    return editortest::differingArea (image,
                                      juce::Image (juce::Image::ARGB, image.getWidth(), image.getHeight(), true));
}
} // namespace

TEST_F (PowerButtonTest, ClickTogglesAndNoText)
{
    EXPECT_TRUE (button.getButtonText().isEmpty());
    EXPECT_TRUE (button.getClickingTogglesState());

    const auto down = juce::ModifierKeys::leftButtonModifier;
    mouse().mouseDown (editortest::mouseEventAt (button, { 20, 12 }, down));
    mouse().mouseUp (editortest::mouseEventAt (button, { 20, 12 }));
    EXPECT_TRUE (button.getToggleState());
    mouse().mouseDown (editortest::mouseEventAt (button, { 20, 12 }, down));
    mouse().mouseUp (editortest::mouseEventAt (button, { 20, 12 }));
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (PowerButtonTest, HaloOnlyWhenOnAndTheLampKeepsItsSize)
{
    for (int theme : Theme::all)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);

        button.setToggleState (false, juce::dontSendNotification);
        const auto off = editortest::renderComponent (button);
        button.setToggleState (true, juce::dontSendNotification);
        const auto on = editortest::renderComponent (button);

        // Off: only the 14-pixel lamp (with its outline's half pixel) around (20, 12).
        EXPECT_TRUE (juce::Rectangle<int> (12, 4, 16, 16).contains (visibleArea (off))) << visibleArea (off).toString();

        // On: a halo of radius 12 (the smaller side's half) around the same lamp: it reaches
        // the top and bottom edges but not x 7 or x 32 (12.5 from the centre).
        for (auto [x, y] : { std::pair { 10, 12 }, { 29, 12 }, { 20, 1 }, { 20, 22 } })
        {
            EXPECT_GT (rawPixel (on, x, y).getAlpha(), 0) << x << ", " << y;
            EXPECT_EQ (rawPixel (off, x, y).getAlpha(), 0) << x << ", " << y;
        }
        for (auto [x, y] : { std::pair { 7, 12 }, { 32, 12 }, { 0, 0 } })
            EXPECT_EQ (rawPixel (on, x, y).getAlpha(), 0) << x << ", " << y;

        // Green halo: 217 at the centre falling to 0 at the rim, so about 217 × 3.5 / 12 at x 11.
        const auto halo = rawPixel (on, 11, 12);
        EXPECT_NEAR (halo.getAlpha(), 63, 4);
        EXPECT_GT (halo.getGreen(), halo.getRed());
    }
    useTheme (Theme::dark);
}

TEST_F (PowerButtonTest, HoverOnlyDeepensTheSocket)
{
    // Pixel (14, 12) lies between the lens (radius 5) and the socket's rim (radius 7).
    const auto socketAt = [&] (juce::Button::ButtonState state)
    {
        button.setState (state);
        return rawPixel (editortest::renderComponent (button), 14, 12);
    };

    EXPECT_TRUE (editortest::pixelIs (editortest::renderComponent (button), 14, 12, juce::Colour (0xd91b1c1a)));
    const auto normal = socketAt (juce::Button::buttonNormal);
    const auto over = socketAt (juce::Button::buttonOver);
    EXPECT_EQ (normal.getAlpha(), 0xd9);
    EXPECT_EQ (over.getAlpha(), 0xf2);

    // Pressed draws like hovered: the down flag is not used.
    button.setState (juce::Button::buttonOver);
    const auto hovered = editortest::renderComponent (button);
    button.setState (juce::Button::buttonDown);
    EXPECT_TRUE (editortest::differingArea (hovered, editortest::renderComponent (button)).isEmpty());
}
