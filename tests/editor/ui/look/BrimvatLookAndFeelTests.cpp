/*
 * Checks what `BrimvatLookAndFeel` writes into JUCE colour IDs and what its drawing routines put
 * on screen, by painting into images and probing single pixels. Each case first calls `useTheme`
 * so that `shown()` returns the palette for that case. It then builds the look or calls the static
 * drawer with the same theme and compares pixels with colours read from that palette. The
 * constructivist theme is drawn in a flat poster style; the others use rounded chips with a key
 * edge. Probe coordinates come from the geometry noted beside each table, and some cases render at
 * ×1 and ×2 to cover device scaling.
 */
#include "EditorTestHelpers.h"

#include "ui/look/BrimFonts.h"
#include "ui/look/BrimvatLookAndFeel.h"

using editortest::shown;
using editortest::useTheme;

using editortest::paintImage;
using editortest::pixelIs;
using editortest::renderComponent;

namespace
{
// Picks the expected colour by the current theme: the first for constructivist, the second for the
// rounded themes.
juce::Colour poster (juce::Colour posterLook, juce::Colour roundedLook)
{
    return shown().isConstructivist ? posterLook : roundedLook;
}
} // namespace

TEST (BrimvatLookAndFeel, RefreshColoursWritesTheThemeIntoTheColourIds)
{
    // One colour ID, a name for failure messages, and the colour it should hold, computed only
    // when checked.
    struct Row
    {
        int id;
        const char* name;
        // Evaluated at check time so it reads `shown()` after the current theme switch.
        std::function<juce::Colour()> expected;
    };
    const Row rows[] = {
        { juce::ResizableWindow::backgroundColourId, "window background", [] { return shown().background; } },
        { juce::Slider::rotarySliderFillColourId, "knob fill", [] { return BrimColours::accent; } },
        { juce::ToggleButton::tickColourId, "tick", [] { return BrimColours::accent; } },
        { juce::Slider::rotarySliderOutlineColourId, "knob outline", [] { return shown().track; } },
        { juce::TextButton::buttonColourId, "button", [] { return shown().control; } },
        { juce::TextButton::textColourOffId, "button text off", [] { return shown().textPrimary; } },
        { juce::TextButton::textColourOnId, "button text on", [] { return BrimColours::accent; } },
        { juce::ComboBox::backgroundColourId, "combo background", [] { return shown().control; } },
        { juce::ComboBox::textColourId, "combo text", [] { return poster (shown().textPrimary, shown().lcd.text); } },
        { juce::ComboBox::outlineColourId, "combo outline", [] { return shown().panelBorder; } },
        { juce::ComboBox::arrowColourId, "combo arrow", [] { return shown().textSecondary; } },
        { juce::PopupMenu::backgroundColourId, "menu background", [] { return shown().control; } },
        { juce::PopupMenu::textColourId, "menu text", [] { return shown().textPrimary; } },
        { juce::PopupMenu::highlightedBackgroundColourId, "menu highlight",
          [] { return poster (BrimColours::posterRed, BrimColours::accent.withAlpha ((juce::uint8) 0x38)); } },
        { juce::PopupMenu::highlightedTextColourId, "menu highlighted text",
          [] { return poster (shown().panel, shown().textPrimary); } },
        { juce::Label::textColourId, "label text", [] { return shown().textSecondary; } },
        { juce::PopupMenu::headerTextColourId, "menu header",
          [] { return poster (BrimColours::posterRed, shown().textSecondary); } },
        { juce::AlertWindow::backgroundColourId, "alert background", [] { return shown().panel; } },
        { juce::AlertWindow::textColourId, "alert text", [] { return shown().textPrimary; } },
        { juce::AlertWindow::outlineColourId, "alert outline", [] { return shown().panelBorder.darker (0.3f); } },
        { juce::TextEditor::backgroundColourId, "editor background", [] { return shown().lcd.bg; } },
        { juce::TextEditor::textColourId, "editor text", [] { return shown().lcd.text; } },
        { juce::TextEditor::highlightColourId, "editor highlight",
          [] { return shown().lcd.text.withAlpha ((juce::uint8) 76); } },
        { juce::TextEditor::highlightedTextColourId, "editor highlighted text", [] { return shown().lcd.text; } },
        { juce::TextEditor::outlineColourId, "editor outline", [] { return shown().panelBorder.darker (0.35f); } },
        { juce::TextEditor::focusedOutlineColourId, "editor focus", [] { return BrimColours::accent; } },
        { juce::CaretComponent::caretColourId, "caret", [] { return shown().lcd.text; } },
        { juce::TooltipWindow::backgroundColourId, "tooltip background", [] { return shown().control; } },
        { juce::TooltipWindow::textColourId, "tooltip text", [] { return shown().textPrimary; } },
        { juce::TooltipWindow::outlineColourId, "tooltip outline", [] { return shown().panelBorder; } },
    };

    // The constructor applies the theme it is given; setTheme follows later switches in both
    // directions. The expected colours are those of the palette the tests choose (shown), set
    // to the same theme.
    const auto expectColourIds = [&] (const BrimvatLookAndFeel& lnf, const std::string& context)
    {
        // The look's palette must be on the same theme as `shown()` before comparing any colours.
        EXPECT_EQ (lnf.getPalette().theme, shown().theme) << context;
        for (const auto& row : rows)
            EXPECT_EQ (lnf.findColour (row.id).toString(), row.expected().toString()) << row.name << ", " << context;
    };

    // `shown()` must be switched together with the look, or the expected colours would come from
    // another theme.
    useTheme (Theme::constructivist);
    BrimvatLookAndFeel lnf (Theme::constructivist);
    expectColourIds (lnf, "constructed constructivist");

    // This sequence switches from every theme and includes both orders between dark and light.
    for (int theme : { Theme::light, Theme::dark, Theme::constructivist, Theme::dark, Theme::light })
    {
        useTheme (theme);
        lnf.setTheme (theme);
        expectColourIds (lnf, "switched to theme " + std::to_string (theme));
    }

    // Spot checks against the raw values, so that a wrong theme field cannot hide here.
    useTheme (Theme::dark);
    lnf.setTheme (Theme::dark);
    // The dark accent with alpha 0x38 and the dark LCD text with alpha 76 (0x4c), built from the
    // colour table's raw values.
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0x38c4701fu);
    EXPECT_EQ (lnf.findColour (juce::TextEditor::highlightColourId).getARGB(), 0x4ca6d87cu);
    // Built from the dark `panelBorder` value rather than `shown()`, for the same reason.
    EXPECT_EQ (lnf.findColour (juce::AlertWindow::outlineColourId), juce::Colour (0xff47494e).darker (0.3f));
}

TEST (BrimvatLookAndFeel, ChipFacesAtTheirCoordinates)
{
    // A 60 × 24 component's half-pixel bounds. Rounded look: up, the face covers rows 0..21 and
    // the key edge shows in row 22; down, the face drops 1 and covers row 22. Poster look: a flat
    // fill inside a 1.5 px border (rows 0..1 are border).
    const juce::Rectangle<float> bounds (0.5f, 0.5f, 59.0f, 23.0f);

    struct Case
    {
        int theme;
        // Chip state flags, passed straight through to `drawChip`.
        bool down, over, enabled;
        // A pixel in logical coordinates; it is scaled with the image below.
        juce::Point<int> probe;
        // Hover brightens the rounded chip by 0.06 and disabling darkens it by 0.08. In the poster
        // look, hover darkens by 0.07, pressing uses `knobBody`, and disabling mixes halfway to
        // `panel`.
        std::function<juce::Colour()> expected;
        const char* what;
    };
    // clang-format off
    const Case cases[] = {
        { Theme::dark, false, false, true, { 30, 10 }, [] { return shown().control; }, "dark face" },
        { Theme::dark, false, false, true, { 30, 22 }, [] { return shown().keyEdge; }, "dark key edge below an up face" },
        { Theme::dark, true, false, true, { 30, 22 }, [] { return shown().control; }, "dark down face covers the bottom" },
        { Theme::dark, false, true, true, { 30, 10 }, [] { return shown().control.brighter (0.06f); }, "dark over" },
        { Theme::dark, true, true, true, { 30, 10 }, [] { return shown().control.brighter (0.06f); }, "down keeps the colour" },
        { Theme::dark, false, true, false, { 30, 10 }, [] { return shown().control.darker (0.08f); }, "dark disabled" },
        { Theme::light, false, false, true, { 30, 22 }, [] { return shown().keyEdge; }, "light key edge" },
        { Theme::light, false, false, false, { 30, 10 }, [] { return shown().control.darker (0.08f); }, "light disabled" },
        { Theme::constructivist, false, false, true, { 30, 12 }, [] { return shown().control; }, "poster face" },
        { Theme::constructivist, false, false, true, { 30, 1 }, [] { return shown().panelBorder; }, "poster border" },
        { Theme::constructivist, true, false, true, { 30, 12 }, [] { return shown().knobBody; }, "poster down" },
        { Theme::constructivist, false, true, true, { 30, 12 }, [] { return shown().control.darker (0.07f); }, "poster over" },
        { Theme::constructivist,
          true,
          true,
          false,
          { 30, 12 },
          [] { return shown().control.interpolatedWith (shown().panel, 0.5f); },
          "poster disabled" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // `drawChip` is static and takes the palette as an argument, so `shown()` chooses the
        // theme.
        useTheme (c.theme);
        // Both device scales must give the same colours at the same logical point.
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image =
                paintImage (60, 24, scale,
                            [&] (juce::Graphics& g)
                            { BrimvatLookAndFeel::drawChip (g, bounds, c.down, c.over, c.enabled, shown()); });
            // At ×2 the probe's two device rows both lie inside the same logical pixel.
            EXPECT_TRUE (
                pixelIs (image, (int) ((float) c.probe.x * scale), (int) ((float) c.probe.y * scale), c.expected()))
                << "scale " << scale;
        }
    }
}

// In `drawPosterSelect`, the block width is the smallest of 18, the inner height and the inner
// width, and it ends at the inner right edge. With a 120 × 24 box and a 1.5 px border, the inner
// box is 117 × 21 and ends at 118.5, so the block starts at 100.5.
TEST (BrimvatLookAndFeel, PosterSelectBoxAndItsRedBlock)
{
    // The `fill` and `red` lambdas read `shown()` only when called, so each case's own `useTheme`
    // call decides their colours.
    useTheme (Theme::constructivist);
    const auto fill = [] { return shown().control; };
    const auto red = [] { return BrimColours::posterRed; };

    struct Case
    {
        int theme;
        // Box to draw; the image is always 120 × 24, so shorter or narrower boxes leave the rest
        // untouched.
        juce::Rectangle<float> box;
        // Disabled mixes both the fill and the block halfway toward `panel`; hover darkens the
        // fill by 0.07.
        bool enabled, over;
        juce::Point<int> probe;
        // The dark and light cases show that `drawPosterSelect` draws the poster shape in any
        // theme, with that theme's colours.
        std::function<juce::Colour()> expected;
        const char* what;
    };
    // clang-format off
    const Case cases[] = {
        // 120 × 24: inner 117 × 21, block 18 wide from x 100.5; triangle around (109.5, 12).
        { Theme::constructivist, { 0, 0, 120, 24 }, true, false, { 50, 12 }, fill, "fill" },
        { Theme::constructivist, { 0, 0, 120, 24 }, true, false, { 50, 0 }, [] { return shown().panelBorder; }, "border" },
        { Theme::constructivist, { 0, 0, 120, 24 }, true, false, { 101, 5 }, red, "block" },
        { Theme::constructivist, { 0, 0, 120, 24 }, true, false, { 99, 12 }, fill, "left of an 18 px block" },
        { Theme::constructivist, { 0, 0, 120, 24 }, true, false, { 109, 11 }, [] { return shown().panel; }, "triangle" },
        { Theme::constructivist, { 0, 0, 120, 24 }, true, true, { 50, 12 }, [] { return shown().control.darker (0.07f); }, "over" },
        { Theme::constructivist,
          { 0, 0, 120, 24 },
          false,
          true,
          { 50, 12 },
          [] { return shown().control.interpolatedWith (shown().panel, 0.5f); },
          "disabled fill" },
        { Theme::constructivist,
          { 0, 0, 120, 24 },
          false,
          false,
          { 101, 5 },
          [] { return BrimColours::posterRed.interpolatedWith (shown().panel, 0.5f); },
          "disabled block" },
        // 20 high: the block is as wide as the inner height, 17, so it starts at x 101.5.
        { Theme::constructivist, { 0, 0, 120, 20 }, true, false, { 100, 10 }, fill, "20 high: x 100 is still fill" },
        { Theme::constructivist, { 0, 0, 120, 20 }, true, false, { 102, 4 }, red, "20 high: block from 101.5" },
        // 14 wide: the inner width, 11, limits the block, which then fills the inner box.
        { Theme::constructivist, { 0, 0, 14, 24 }, true, false, { 2, 5 }, red, "narrow: block fills the inside" },
        // The same box in the other themes.
        { Theme::dark, { 0, 0, 120, 24 }, true, false, { 101, 5 }, red, "dark block" },
        { Theme::light, { 0, 0, 120, 24 }, true, false, { 50, 12 }, fill, "light fill" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        useTheme (c.theme);
        // Painted at ×1 only; the probes sit inside fills, away from edges.
        const auto image = paintImage (
            120, 24, 1.0f, [&] (juce::Graphics& g) { drawPosterSelect (g, c.box, c.enabled, c.over, shown()); });
        EXPECT_TRUE (pixelIs (image, c.probe.x, c.probe.y, c.expected()));
    }
}

// Geometry from the comment above: the text button's LED spans 7..12 by 9..14, so probe (10, 11)
// is inside it. The toggle's LED box spans 8.5..15.5, so (12, 12) is inside.
TEST (BrimvatLookAndFeel, ButtonChipsAndLeds)
{
    // Text button 100 × 24: toggled on, it is drawn pressed with its LED (6 × 6 at x 7,
    // y 9) lit. Toggle button 120 × 24: its LED box is 7 × 7 at (8.5, 8.5); being on lights
    // the LED only and leaves the chip up.
    struct Case
    {
        int theme;
        // `textButton` selects a `TextButton` or a `ToggleButton`; `on` is the toggle state and
        // `enabled` the enabled state.
        bool textButton, on, enabled;
        juce::Point<int> probe;
        // A toggled-on text button is drawn pressed, so row 22 shows the face instead of the key
        // edge. A toggle button stays up and only its LED changes.
        std::function<juce::Colour()> expected;
        const char* what;
    };
    // clang-format off
    const Case cases[] = {
        { Theme::dark, true, true, true, { 10, 11 }, [] { return BrimColours::ledRed; }, "dark text button LED" },
        { Theme::dark, true, true, true, { 50, 22 }, [] { return shown().control; }, "dark text button pressed face" },
        { Theme::dark, true, false, true, { 50, 22 }, [] { return shown().keyEdge; }, "dark text button up" },
        { Theme::dark, true, false, true, { 10, 11 }, [] { return shown().control; }, "dark text button off: no LED" },
        { Theme::light, true, true, false, { 10, 11 }, [] { return BrimColours::ledRed; }, "disabled and on keeps its LED" },
        { Theme::light, true, true, false, { 50, 20 }, [] { return shown().control.darker (0.08f); }, "disabled face" },
        { Theme::constructivist, true, true, true, { 8, 10 }, [] { return BrimColours::posterRed; }, "poster LED is square" },
        { Theme::constructivist, true, true, true, { 80, 12 }, [] { return shown().knobBody; }, "poster pressed face" },
        { Theme::dark, false, true, true, { 12, 12 }, [] { return BrimColours::ledRed; }, "dark toggle on" },
        { Theme::dark, false, false, true, { 12, 12 }, [] { return juce::Colour (0xff5e5c58); }, "dark toggle off" },
        { Theme::dark, false, true, true, { 60, 22 }, [] { return shown().keyEdge; }, "a toggle that is on stays up" },
        { Theme::constructivist, false, true, true, { 12, 12 }, [] { return BrimColours::posterRed; }, "poster toggle on" },
        { Theme::constructivist, false, false, true, { 12, 12 }, [] { return shown().panel; }, "poster toggle off" },
        { Theme::constructivist, false, true, true, { 100, 12 }, [] { return shown().control; }, "poster toggle on stays up" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        useTheme (c.theme);
        // Built from `shown().theme`, which `useTheme` has just set to the case's theme.
        BrimvatLookAndFeel lnf { shown().theme };

        std::unique_ptr<juce::Button> button;
        if (c.textButton)
        {
            button = std::make_unique<juce::TextButton> ("Echo");
            button->setSize (100, 24);
        }
        else
        {
            button = std::make_unique<juce::ToggleButton> ("Echo");
            button->setSize (120, 24);
        }
        // Drawing goes through the component, so the look must be attached to it.
        button->setLookAndFeel (&lnf);
        // `dontSendNotification`: the test only needs the state, not listener callbacks.
        button->setToggleState (c.on, juce::dontSendNotification);
        button->setEnabled (c.enabled);

        // Renders the whole component at ×1 and ×2, with the probe scaled to match.
        for (int scale : { 1, 2 })
            EXPECT_TRUE (
                pixelIs (renderComponent (*button, (float) scale), c.probe.x * scale, c.probe.y * scale, c.expected()))
                << "scale " << scale;

        // The poster LED's 1 px outline covers whole device pixels only at ×2 (x 8.5..9.5).
        if (c.theme == Theme::constructivist && ! c.textButton)
        {
            // At ×2 the box's left edge at x 8.5 covers device columns 17 and 18. Row 24 lies
            // inside the box's rows 17..31, so pixel (17, 24) is pure outline.
            EXPECT_TRUE (pixelIs (renderComponent (*button, 2.0f), 17, 24, shown().panelBorder));
        }

        // Detaches the look before it goes out of scope at the end of this iteration.
        button->setLookAndFeel (nullptr);
    }
}

// The chip is painted from the palette alone, so per-button colour IDs set on `coloured` must
// leave the two renders identical.
TEST (BrimvatLookAndFeel, AButtonsOwnColourIdsNeverChangeTheChip)
{
    for (int theme : Theme::all)
    {
        useTheme (theme);
        BrimvatLookAndFeel lnf { shown().theme };
        for (bool on : { false, true })
        {
            // Both buttons are rebuilt for each toggle state and look the same apart from the
            // colour IDs set below.
            juce::TextButton plain ("Play"), coloured ("Play");
            for (auto* b : { &plain, &coloured })
            {
                b->setLookAndFeel (&lnf);
                b->setSize (100, 24);
                b->setToggleState (on, juce::dontSendNotification);
            }
            coloured.setColour (juce::TextButton::buttonColourId, juce::Colours::hotpink);
            coloured.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lime);

            const auto a = renderComponent (plain);
            const auto b = renderComponent (coloured);
            // An empty differing area means the two renders match pixel for pixel.
            EXPECT_TRUE (editortest::differingArea (a, b).isEmpty()) << "theme " << theme << (on ? ", on" : ", off");
            // Near the top, a pressed poster button shows `knobBody`; every other case shows
            // `control`.
            EXPECT_TRUE (pixelIs (b, 50, 4, on && theme == Theme::constructivist ? shown().knobBody : shown().control));

            // Detached before `lnf`, which lives for the whole theme iteration, is replaced.
            plain.setLookAndFeel (nullptr);
            coloured.setLookAndFeel (nullptr);
        }
    }
}

TEST (BrimvatLookAndFeel, PopupMenuBackgroundAndItems)
{
    // Items 200 × 24 on a transparent image: the inset highlight spans x 2..197 and y 1..22 with
    // a 2 px bar at its left; the tick is the square (10, 8, 8, 8); the sub-menu arrow spans
    // x 184..191 around y 12 and is drawn in the item's text colour.
    struct Item
    {
        // The flags map to `drawPopupMenuItem`'s `isActive`, `isHighlighted` and `isTicked`
        // arguments.
        int theme;
        bool active, highlighted, ticked;
        // Passed as the item's own text colour; null means none is set.
        const juce::Colour* ownColour;
        // Probe (186, 12) lies on the sub-menu arrow, which is drawn in the item's text colour, so
        // it shows that colour.
        juce::Point<int> probe;
        std::function<juce::Colour()> expected;
        const char* what;
    };
    // Static so that `own` can be used from the capture-free lambda in the table.
    static const juce::Colour own (0xff2080f0);
    // Probes outside anything drawn must stay transparent, because the image starts clear.
    const auto clear = [] { return juce::Colours::transparentBlack; };
    // clang-format off
    const Item items[] = {
        { Theme::dark, true, false, false, nullptr, { 186, 12 }, [] { return shown().lcd.text; }, "text colour" },
        { Theme::dark,
          true,
          true,
          false,
          nullptr,
          { 186, 12 },
          [] { return shown().lcd.text.brighter (0.3f); },
          "highlighted text" },
        { Theme::dark, true, false, false, &own, { 186, 12 }, [] { return own; }, "own colour shows when not highlighted" },
        { Theme::dark,
          true,
          true,
          false,
          &own,
          { 186, 12 },
          [] { return shown().lcd.text.brighter (0.3f); },
          "not while highlighted" },
        { Theme::dark, false, true, false, &own, { 186, 12 }, [] { return shown().lcd.faint; }, "inactive" },
        { Theme::dark,
          true,
          true,
          false,
          nullptr,
          { 150, 12 },
          [] { return shown().lcd.text.withAlpha ((juce::uint8) 0x29); },
          "highlight" },
        { Theme::dark,
          true,
          true,
          false,
          nullptr,
          { 3, 12 },
          []
          {
              // At x 3 the 2 px bar, at alpha 0xcc, lies over the highlight at alpha 0x29, so the
              // expected colour is the one composited on top of the other.
              return shown()
                  .lcd.text.withAlpha ((juce::uint8) 0x29)
                  .overlaidWith (shown().lcd.text.withAlpha ((juce::uint8) 0xcc));
          },
          "highlight bar over the highlight" },
        { Theme::dark, true, true, false, nullptr, { 150, 0 }, clear, "highlight leaves the top row" },
        { Theme::dark, false, true, false, nullptr, { 150, 12 }, clear, "an inactive item gets no highlight" },
        { Theme::dark, true, false, true, nullptr, { 14, 12 }, [] { return shown().lcd.amber; }, "tick" },
        { Theme::light, true, false, true, nullptr, { 14, 12 }, [] { return shown().lcd.amber; }, "light tick" },
        { Theme::constructivist, true, false, false, nullptr, { 186, 12 }, [] { return shown().textPrimary; }, "poster text" },
        { Theme::constructivist, true, true, false, nullptr, { 186, 12 }, [] { return shown().panel; }, "poster highlighted text" },
        { Theme::constructivist, false, false, false, nullptr, { 186, 12 }, [] { return shown().textDim; }, "poster inactive" },
        { Theme::constructivist, true, true, false, nullptr, { 150, 0 }, [] { return BrimColours::posterRed; }, "poster highlight" },
        { Theme::constructivist, true, false, true, nullptr, { 14, 12 }, [] { return BrimColours::posterRed; }, "poster tick" },
        { Theme::constructivist, true, true, true, nullptr, { 14, 12 }, [] { return shown().panel; }, "poster highlighted tick" },
    };
    // clang-format on

    for (const auto& c : items)
    {
        SCOPED_TRACE (c.what);
        useTheme (c.theme);
        BrimvatLookAndFeel lnf { shown().theme };
        const auto image = paintImage (200, 24, 1.0f,
                                       [&] (juce::Graphics& g)
                                       {
                                           // The arguments are: not a separator, the case's
                                           // active, highlighted and ticked flags, and a sub-menu
                                           // so the arrow is drawn. Then text, no shortcut, no
                                           // icon and the case's own colour.
                                           lnf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, c.active, c.highlighted,
                                                                  c.ticked, true, "Item", {}, nullptr, c.ownColour);
                                       });
        EXPECT_TRUE (pixelIs (image, c.probe.x, c.probe.y, c.expected()));
    }

    // `drawPopupMenuBackground` draws the LCD background with a rounded border in the rounded
    // themes. In the poster look it draws a panel with a border and a red strip below it.
    struct Background
    {
        int theme;
        juce::Point<int> probe;
        std::function<juce::Colour()> expected;
        const char* what;
    };
    // clang-format off
    const Background backgrounds[] = {
        { Theme::dark, { 50, 30 }, [] { return shown().lcd.bg; }, "LCD background" },
        { Theme::dark, { 1, 30 }, [] { return shown().panelBorder.darker (0.35f); }, "rounded border" },
        { Theme::light, { 50, 30 }, [] { return shown().lcd.bg; }, "light keeps the LCD background" },
        { Theme::constructivist, { 50, 30 }, [] { return shown().panel; }, "poster background" },
        { Theme::constructivist, { 50, 2 }, [] { return BrimColours::posterRed; }, "poster red strip below the border" },
        { Theme::constructivist, { 50, 1 }, [] { return shown().panelBorder; }, "poster border" },
    };
    // clang-format on
    for (const auto& c : backgrounds)
    {
        SCOPED_TRACE (c.what);
        useTheme (c.theme);
        BrimvatLookAndFeel lnf { shown().theme };
        const auto image =
            paintImage (100, 60, 1.0f, [&] (juce::Graphics& g) { lnf.drawPopupMenuBackground (g, 100, 60); });
        EXPECT_TRUE (pixelIs (image, c.probe.x, c.probe.y, c.expected()));
        // The look reports a 3 px popup menu border.
        EXPECT_EQ (lnf.getPopupMenuBorderSize(), 3);
    }

    // Separators and section headers.
    useTheme (Theme::dark);
    BrimvatLookAndFeel lnf { shown().theme };
    auto image = paintImage (
        200, 12, 1.0f,
        [&] (juce::Graphics& g) {
            // Draws a separator: `isSeparator` is true and there is no text.
            lnf.drawPopupMenuItem (g, { 0, 0, 200, 12 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        });
    // A 1 px bar from x 6, 188 wide, centred on row boundary 6: it half covers rows 5 and 6.
    EXPECT_EQ (editortest::countVisiblePixels (image, { 6, 5, 188, 2 }), 2 * 188);
    EXPECT_EQ (editortest::countVisiblePixels (image), 2 * 188);
    // Half coverage gives alpha near 128, allowing for rounding.
    EXPECT_NEAR (editortest::rawPixel (image, 100, 5).getAlpha(), 128, 1);

    useTheme (Theme::constructivist);
    // The same `lnf` is reused; `setTheme` must change how it draws separators as well as its
    // colours.
    lnf.setTheme (Theme::constructivist);
    image = paintImage (
        200, 12, 1.0f,
        [&] (juce::Graphics& g) {
            lnf.drawPopupMenuItem (g, { 0, 0, 200, 12 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        });
    // The poster separator is 2 px solid from one row above the centre, so rows 5 and 6 are fully
    // covered.
    EXPECT_TRUE (pixelIs (image, 100, 5, shown().panelBorder)) << "poster separator: 2 px from cy - 1";
    EXPECT_TRUE (pixelIs (image, 100, 6, shown().panelBorder));

    image = paintImage (200, 24, 1.0f,
                        [&] (juce::Graphics& g) {
                            lnf.drawPopupMenuSectionHeader (g, { 0, 0, 200, 24 }, "Factory");
                        });
    // The band starts 4 px in and 2 px down; probes at x 3 and at row 1 fall outside it.
    EXPECT_TRUE (pixelIs (image, 6, 3, shown().panelBorder)) << "poster header band inset by 4 and 2";
    EXPECT_TRUE (pixelIs (image, 3, 3, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (image, 6, 1, juce::Colours::transparentBlack));
}

TEST (BrimvatLookAndFeel, ComboBoxInEachLook)
{
    struct Case
    {
        // Only the theme and the enabled state vary; the box is always 120 × 24 and never pressed.
        int theme;
        bool enabled;
        juce::Point<int> probe;
        std::function<juce::Colour()> expected;
        const char* what;
    };
    // clang-format off
    const Case cases[] = {
        { Theme::dark, true, { 40, 12 }, [] { return shown().lcd.bg; }, "LCD window" },
        { Theme::dark, false, { 40, 12 }, [] { return shown().lcd.bg.withMultipliedSaturation (0.3f); }, "disabled window" },
        { Theme::dark, true, { 1, 12 }, [] { return shown().panelBorder.darker (0.35f); }, "bezel" },
        { Theme::dark, true, { 108, 11 }, [] { return shown().lcd.text; }, "arrow" },
        { Theme::dark, false, { 108, 11 }, [] { return shown().lcd.faint; }, "disabled arrow" },
        { Theme::constructivist, true, { 40, 12 }, [] { return shown().control; }, "poster select" },
        { Theme::constructivist, true, { 101, 5 }, [] { return BrimColours::posterRed; }, "poster block" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        useTheme (c.theme);
        BrimvatLookAndFeel lnf { shown().theme };
        // The box is passed only so the look can read its enabled state.
        juce::ComboBox box;
        box.setSize (120, 24);
        box.setEnabled (c.enabled);
        const auto image = paintImage (
            120, 24, 1.0f, [&] (juce::Graphics& g) { lnf.drawComboBox (g, 120, 24, false, 0, 0, 120, 24, box); });
        EXPECT_TRUE (pixelIs (image, c.probe.x, c.probe.y, c.expected()));
    }
}

// The text button font is the 11 px heading font in every theme and for any button height. Menus
// and combos use poster fonts in the constructivist theme and LCD fonts otherwise.
TEST (BrimvatLookAndFeel, FontsOfButtonsMenusAndCombos)
{
    // Created once: only their identity is passed; their state plays no part.
    juce::TextButton button;
    juce::ComboBox box;
    for (int theme : Theme::all)
    {
        useTheme (theme);
        BrimvatLookAndFeel lnf { shown().theme };
        const bool posterLook = theme == Theme::constructivist;
        SCOPED_TRACE ("theme " + std::to_string (theme));

        // The button height passed in must not change the font.
        for (int height : { 12, 24, 60 })
            EXPECT_EQ (lnf.getTextButtonFont (button, height), headingFont (11.0f, shown()));

        EXPECT_EQ (lnf.getPopupMenuFont(), posterLook ? BrimFonts::poster (13.0f) : BrimFonts::lcd (12.5f));
        EXPECT_EQ (lnf.getComboBoxFont (box), posterLook ? BrimFonts::poster (12.0f) : BrimFonts::lcd (12.0f));
    }
}
