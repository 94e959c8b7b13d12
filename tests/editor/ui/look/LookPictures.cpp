/*
 * Paints a 600 × 400 sheet of the look's pieces for each theme, at scales 1 and 2, and writes each
 * one out as a picture for a person to inspect; nothing is asserted. paintSheet draws from fixed
 * coordinates with colours from shown(), so useTheme must run, and a BrimvatLookAndFeel must be
 * built for that theme, before each call. JUCE components are made on the stack only to carry
 * state (enabled, toggled, colours, properties) into the look's drawing methods, and each is
 * detached from the look before it goes.
 */
#include "EditorTestHelpers.h"

#include "ui/look/BrimFonts.h"
#include "ui/look/BrimvatLookAndFeel.h"
#include "ui/look/KnobProperties.h"

using editortest::shown;
using editortest::useTheme;

// Paints a sheet of the look in each theme (knobs, chips, buttons, selects, a menu and LED
// read-outs) for a person to look at. Runs only when BRIMVATTER_TEST_PICTURES names a folder:
//   BRIMVATTER_TEST_PICTURES=/tmp/look xvfb-run -a build/tests/editor/BrimvatterEditorTests --gtest_filter='LookPictures*'

namespace
{
// The same sweep as the editor's knobs, 1.5π in all, so position 0.5 points straight up.
constexpr float knobStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float knobEnd = 2.75f * juce::MathConstants<float>::pi;

void paintSheet (juce::Graphics& g, BrimvatLookAndFeel& lnf)
{
    g.fillAll (shown().background);
    g.setColour (shown().panel);
    g.fillRect (10, 10, 580, 380);
    g.setColour (shown().panelBorder);
    g.drawRect (10, 10, 580, 380);

    // Knobs: plain at 0, 0.3, 1; bipolar at 0.25, 0.5, 0.8; a generation-coloured one; disabled.
    struct KnobSetting
    {
        float pos;
        bool bipolar, enabled, generate;
    };
    // Seven knobs 80 apart, x 20 to 500, each 64 wide: the last ends at 564, inside the panel's
    // right edge at 590.
    const KnobSetting knobs[] = { { 0.0f, false, true, false }, { 0.3f, false, true, false },
                                  { 1.0f, false, true, false }, { 0.25f, true, true, false },
                                  { 0.5f, true, true, false },  { 0.8f, true, true, true },
                                  { 0.6f, false, false, true } };
    int x = 20;
    for (const auto& k : knobs)
    {
        juce::Slider slider;
        // The slider is never shown; it only carries the property, enabled state and fill colour
        // that drawRotarySlider reads.
        slider.setLookAndFeel (&lnf);
        slider.getProperties().set (KnobProperties::bipolar, k.bipolar);
        slider.setEnabled (k.enabled);
        if (k.generate)
            slider.setColour (juce::Slider::rotarySliderFillColourId, shown().generate);
        lnf.drawRotarySlider (g, x, 20, 64, 64, k.pos, knobStart, knobEnd, slider);
        g.setFont (headingFont (10.5f, shown()));
        g.setColour (k.enabled ? shown().textPrimary : shown().textDim);
        g.drawText (k.bipolar ? "BIPOLAR" : "LEVEL", x, 86, 64, 14, juce::Justification::centred);
        // Detaches lnf before the slider is destroyed at the end of the iteration, while lnf lives
        // on for the next knob.
        slider.setLookAndFeel (nullptr);
        x += 80;
    }

    // Chips: up, over, down, disabled; then text buttons off and on, toggles off, on, disabled.
    x = 20;
    for (auto [down, over, enabled] :
         { std::tuple { false, false, true }, { false, true, true }, { true, false, true }, { false, false, false } })
    {
        // Four chips 70 apart, at x 20, 90, 160 and 230; after the loop x is 300, where the two
        // text buttons start.
        BrimvatLookAndFeel::drawChip (g, { (float) x + 0.5f, 110.5f, 59.0f, 23.0f }, down, over, enabled, shown());
        x += 70;
    }
    for (bool on : { false, true })
    {
        juce::TextButton button ("Random");
        button.setLookAndFeel (&lnf);
        button.setBounds (x, 110, 80, 24);
        button.setToggleState (on, juce::dontSendNotification);
        // Moving the origin to the button's position lets it paint in its own coordinates;
        // restoreState undoes the move for the next piece.
        g.saveState();
        g.setOrigin (button.getPosition());
        button.paintEntireComponent (g, true);
        g.restoreState();
        button.setLookAndFeel (nullptr);
        x += 90;
    }
    x = 20;
    for (auto [on, enabled] : { std::pair { false, true }, { true, true }, { true, false } })
    {
        juce::ToggleButton toggle ("Key gate");
        toggle.setLookAndFeel (&lnf);
        toggle.setBounds (x, 145, 110, 24);
        toggle.setToggleState (on, juce::dontSendNotification);
        toggle.setEnabled (enabled);
        g.saveState();
        g.setOrigin (toggle.getPosition());
        toggle.paintEntireComponent (g, true);
        g.restoreState();
        toggle.setLookAndFeel (nullptr);
        x += 120;
    }

    // Selects: the poster select (up, over, disabled, 20 high) and the theme's combo box.
    drawPosterSelect (g, { 20, 180, 120, 24 }, true, false, shown());
    drawPosterSelect (g, { 150, 180, 120, 24 }, true, true, shown());
    drawPosterSelect (g, { 280, 180, 120, 24 }, false, false, shown());
    // Two lower and 20 high, this select is centred on the same 24-high row as the other three.
    drawPosterSelect (g, { 410, 182, 120, 20 }, true, false, shown());
    {
        juce::ComboBox box;
        box.setSize (150, 24);
        g.saveState();
        g.setOrigin (20, 212);
        // The button area is the whole 150 × 24 box and it is not pressed; the box is only sized,
        // so the origin alone places it.
        lnf.drawComboBox (g, 150, 24, false, 0, 0, 150, 24, box);
        g.restoreState();
    }

    // A popup menu: header, items (ticked, highlighted, inactive, own colour, sub-menu), separator.
    {
        g.saveState();
        g.setOrigin (200, 212);
        // Without this clip, the background's fillAll would paint over the whole sheet.
        g.reduceClipRegion (0, 0, 200, 168); // a menu window paints its background with fillAll
        lnf.drawPopupMenuBackground (g, 200, 168);
        const juce::Colour own (0xff3b6c9b);
        lnf.drawPopupMenuSectionHeader (g, { 3, 3, 194, 22 }, "Factory");
        // Flags follow JUCE's order (separator, active, highlighted, ticked, sub-menu); this item
        // is ticked and shows a shortcut.
        lnf.drawPopupMenuItem (g, { 3, 25, 194, 22 }, false, true, false, true, false, "Glass Harp", "F1", nullptr,
                               nullptr);
        lnf.drawPopupMenuItem (g, { 3, 47, 194, 22 }, false, true, true, false, false, "Night Engine", {}, nullptr,
                               nullptr);
        lnf.drawPopupMenuItem (g, { 3, 69, 194, 22 }, false, false, false, false, false, "Inactive", {}, nullptr,
                               nullptr);
        lnf.drawPopupMenuItem (g, { 3, 91, 194, 22 }, false, true, false, false, false, "Own colour", {}, nullptr,
                               &own);
        // A separator row 12 high, with no text.
        lnf.drawPopupMenuItem (g, { 3, 113, 194, 12 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        lnf.drawPopupMenuItem (g, { 3, 125, 194, 22 }, false, true, false, false, true, "Theme", {}, nullptr, nullptr);
        g.restoreState();
    }

    // LED read-outs on a display.
    g.setColour (shown().display);
    g.fillRect (420, 212, 160, 168);
    // Sets the font, then draws one line in a 144 × 18 box at x 428, 8 in from the display's left
    // edge.
    const auto led = [&] (const juce::Font& font, const juce::String& text, float y, juce::Colour colour, bool fitted)
    {
        g.setFont (font);
        drawLedText (g, text, { 428.0f, y, 144.0f, 18.0f }, juce::Justification::centredLeft, colour, fitted);
    };
    led (BrimFonts::lcd (13.0f), "REACH 4.0 s", 220.0f, shown().lcd.text, false);
    // The only line drawn fitted.
    led (BrimFonts::lcd (13.0f), "WAV harp_take_03.wav", 244.0f, shown().lcd.text, true);
    led (BrimFonts::bold (12.0f), "440.0 Hz", 268.0f, shown().lcd.dim, false);
    led (BrimFonts::regular (12.0f), "x 1.50", 292.0f, shown().lcd.amber, false);
    led (BrimFonts::poster (12.0f), "RESONATOR", 316.0f, shown().lcd.text, false);
}
} // namespace

TEST (LookPictures, SheetPerThemeAtOneAndTwoTimes)
{
    // Without the folder the test skips, so ordinary runs paint nothing.
    if (std::getenv ("BRIMVATTER_TEST_PICTURES") == nullptr)
        GTEST_SKIP() << "set BRIMVATTER_TEST_PICTURES to a folder to get the pictures";

    // Indexed by the theme's value, so the values in Theme::all must be 0, 1 and 2, in this order.
    const char* names[] = { "dark", "light", "constructivist" };
    for (int theme : Theme::all)
    {
        useTheme (theme);
        BrimvatLookAndFeel lnf { shown().theme };
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image =
                editortest::paintImage (600, 400, scale, [&] (juce::Graphics& g) { paintSheet (g, lnf); });
            // Gives file names such as look-light-x2, one for each theme and scale.
            editortest::writePictureIfAsked (image,
                                             juce::String ("look-") + names[theme] + "-x" + juce::String ((int) scale));
        }
    }
    // Clears the LED text cache filled while painting the read-outs and leaves the dark theme
    // shown, so later tests start from the same state.
    ledTextCache().clear();
    useTheme (Theme::dark);
}
