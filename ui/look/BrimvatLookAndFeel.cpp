/*
 * Draws buttons, toggles, popup menus, choosers, labels, the corner resizer and JUCE's file
 * browser rows in one theme's colours, in two looks: a rounded look of chips and LCD windows, and
 * a flat poster look with red blocks when the palette is constructivist. setTheme replaces the
 * palette and writes it into JUCE's colour ids for components that look colours up; the draw
 * methods read the palette on each call and branch on isConstructivist. posterArrowWidth and
 * chooserTextArea give drawComboBox, drawPosterSelect and positionComboBoxText one arrow edge, so
 * a chooser's text stops short of its arrow in both looks. BrimPalette::of finds a component's
 * palette through its look and feel.
 */
#include "BrimvatLookAndFeel.h"

#include "BrimColours.h"
#include "BrimFonts.h"
#include "TextFit.h"

namespace
{
// Local bounds shrunk by half a pixel on every side, so one-pixel outlines fall on pixel centres.
juce::Rectangle<float> halfPixelBounds (int width, int height)
{
    // A 100 × 20 component gives (0.5, 0.5, 99, 19), so a one-pixel stroke covers pixels 0 to 99
    // exactly; an empty one gives zero size, not negative.
    return { 0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1) };
}

juce::Rectangle<float> halfPixelBounds (const juce::Component& c)
{
    return halfPixelBounds (c.getWidth(), c.getHeight());
}

juce::Rectangle<float> withSizeAtLeastZero (float x, float y, float w, float h)
{
    // Only width and height are clamped: a rectangle shrunk past nothing keeps its position and
    // becomes empty.
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

void fillTriangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path p;
    p.addTriangle (a, b, c);
    g.fillPath (p);
}

// The flat face of the poster look: control, darker under the mouse, halfway to the panel
// colour when disabled.
juce::Colour posterFill (bool enabled, bool over, const BrimPalette& palette)
{
    // Disabled wins over hover: a disabled cell under the mouse still shows the halfway colour.
    if (! enabled)
        return palette.control.interpolatedWith (palette.panel, 0.5f);

    return over ? palette.control.darker (0.07f) : palette.control;
}

void drawPosterCell (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, const BrimPalette& palette)
{
    g.setColour (fill);
    g.fillRect (r);
    g.setColour (palette.panelBorder);
    // A 1.5-pixel border drawn inside r, which is why the inner areas below start 1.5 pixels in.
    g.drawRect (r, 1.5f);
}

/** A chooser narrower than this draws a smaller arrow, leaving its text the room. */
constexpr float narrowChooserWidth = 80.0f;

/** The width the poster select's red block takes at the right end of a chooser of this size. */
float posterArrowWidth (float width, float height)
{
    // The height left inside the 1.5-pixel border on both sides.
    const float inner = juce::jmax (0.0f, height - 3.0f);
    // The smallest of the nominal width (12 below 80 wide, otherwise 18), the inner height and the
    // inner width: 60 × 14 gives min(12, 11, 57) = 11, and 120 × 24 gives min(18, 21, 117) = 18.
    return juce::jmin (width < narrowChooserWidth ? 12.0f : 18.0f, inner, juce::jmax (0.0f, width - 3.0f));
}

/** Where a chooser's text goes: from a little inside its left edge to a little before its arrow. */
juce::Rectangle<int> chooserTextArea (int width, int height, const BrimPalette& palette)
{
    const auto w = (float) width;
    // In the poster look the arrow's left edge is the red block's, inner right less its width; in
    // the rounded look a fixed 12 or 16 from the right, at or just left of where drawComboBox puts
    // its triangle.
    const float arrowLeft = palette.isConstructivist ? w - 1.5f - posterArrowWidth (w, (float) height)
                                                     : w - (w < narrowChooserWidth ? 12.0f : 16.0f);
    const int left = 6;
    // Three pixels of gap before the arrow: a rounded chooser 120 wide has arrowLeft 104 and right
    // 101, giving a text area of (6, 1, 95, height − 2).
    const int right = juce::roundToInt (arrowLeft) - 3;
    // Width and height stop at 0 for very small choosers.
    return { left, 1, juce::jmax (0, right - left), juce::jmax (0, height - 2) };
}

// Alpha of the black ring drawn round a round LED in the rounded look.
constexpr juce::uint8 ledOutlineAlpha = 0x59;
} // namespace

// The ComboBox property drawLabel reads: an array of short names, indexed like the box's selected
// item index.
const juce::Identifier BrimvatLookAndFeel::shortItemTextsProperty ("shortItemTexts");

// Goes through setTheme, so the palette and every colour id are in place before the first paint.
BrimvatLookAndFeel::BrimvatLookAndFeel (int theme) { setTheme (theme); }

BrimvatLookAndFeel::~BrimvatLookAndFeel() = default;

void BrimvatLookAndFeel::setTheme (int theme)
{
    palette = BrimPalette::forTheme (theme);
    const bool poster = palette.isConstructivist;

    setColour (juce::ResizableWindow::backgroundColourId, palette.background);
    setColour (juce::Slider::rotarySliderFillColourId, BrimColours::accent);
    setColour (juce::ToggleButton::tickColourId, BrimColours::accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, palette.track);
    setColour (juce::TextButton::buttonColourId, palette.control);
    setColour (juce::TextButton::textColourOffId, palette.textPrimary);
    setColour (juce::TextButton::textColourOnId, BrimColours::accent);
    setColour (juce::ComboBox::backgroundColourId, palette.control);
    // The rounded look shows chooser text as LCD text on its LCD window; the poster look as
    // primary text on the flat cell.
    setColour (juce::ComboBox::textColourId, poster ? palette.textPrimary : palette.lcd.text);
    setColour (juce::ComboBox::outlineColourId, palette.panelBorder);
    setColour (juce::ComboBox::arrowColourId, palette.textSecondary);
    setColour (juce::PopupMenu::backgroundColourId, palette.control);
    setColour (juce::PopupMenu::textColourId, palette.textPrimary);
    // Poster menus highlight in solid red; the rounded look uses the accent at a low alpha.
    setColour (juce::PopupMenu::highlightedBackgroundColourId,
               poster ? BrimColours::posterRed : BrimColours::accent.withAlpha ((juce::uint8) 0x38));
    setColour (juce::PopupMenu::highlightedTextColourId, poster ? palette.panel : palette.textPrimary);
    setColour (juce::Label::textColourId, palette.textSecondary);
    setColour (juce::PopupMenu::headerTextColourId, poster ? BrimColours::posterRed : palette.textSecondary);
    setColour (juce::AlertWindow::backgroundColourId, palette.panel);
    setColour (juce::AlertWindow::textColourId, palette.textPrimary);
    setColour (juce::AlertWindow::outlineColourId, palette.panelBorder.darker (0.3f));
    setColour (juce::TextEditor::backgroundColourId, palette.lcd.bg);
    setColour (juce::TextEditor::textColourId, palette.lcd.text);
    setColour (juce::TextEditor::highlightColourId, palette.lcd.text.withAlpha ((juce::uint8) 0x4c));
    setColour (juce::TextEditor::highlightedTextColourId, palette.lcd.text);
    setColour (juce::TextEditor::outlineColourId, palette.panelBorder.darker (0.35f));
    setColour (juce::TextEditor::focusedOutlineColourId, BrimColours::accent);
    setColour (juce::CaretComponent::caretColourId, palette.lcd.text);
    setColour (juce::TooltipWindow::backgroundColourId, palette.control);
    setColour (juce::TooltipWindow::textColourId, palette.textPrimary);
    setColour (juce::TooltipWindow::outlineColourId, palette.panelBorder);

    // JUCE's file browser, where the editor draws the file chooser itself: its list and file
    // name box are LCD surfaces like the text fields, its folder box a chooser, and a chosen
    // row shows inverted.
    setColour (juce::FileChooserDialogBox::titleTextColourId, palette.textPrimary);
    // The folder box is drawn as a chooser, so it takes the chooser's control fill, text and arrow
    // colours.
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, palette.control);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, poster ? palette.textPrimary : palette.lcd.text);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, palette.textSecondary);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, palette.lcd.bg);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, palette.lcd.text);
    setColour (juce::ListBox::backgroundColourId, palette.lcd.bg);
    setColour (juce::ListBox::outlineColourId, palette.panelBorder.darker (0.35f));
    setColour (juce::ListBox::textColourId, palette.lcd.text);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, palette.lcd.text);
    // A selected row inverts: the LCD text colour becomes its fill and the LCD background its
    // text.
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, palette.lcd.text);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, palette.lcd.bg);
}

//==============================================================================
void BrimvatLookAndFeel::drawChip (juce::Graphics& g, juce::Rectangle<float> r, bool down, bool over, bool enabled,
                                   const BrimPalette& palette)
{
    if (palette.isConstructivist)
    {
        // The dark knob-body fill for a pressed poster chip shows only when enabled; a disabled
        // pressed chip looks like any disabled one.
        drawPosterCell (g, r, enabled && down ? palette.knobBody : posterFill (enabled, over, palette), palette);
        return;
    }

    constexpr float corner = 2.5f;
    // The key edge fills the whole chip first; the face drawn over it leaves the edge showing
    // where it falls short.
    g.setColour (palette.keyEdge);
    g.fillRoundedRectangle (r, corner);

    // Up, the face leaves 2 px of key edge showing below it; down, it drops by 1 and covers
    // the bottom, leaving 1 px of edge above it.
    const auto face = down ? withSizeAtLeastZero (r.getX(), r.getY() + 1.0f, r.getWidth(), r.getHeight() - 1.0f)
                           : withSizeAtLeastZero (r.getX(), r.getY(), r.getWidth(), r.getHeight() - 2.0f);

    // Disabled darkens the face and wins over hover.
    auto faceColour = palette.control;
    if (! enabled)
        faceColour = palette.control.darker (0.08f);
    else if (over)
        faceColour = palette.control.brighter (0.06f);

    g.setColour (faceColour);
    g.fillRoundedRectangle (face, corner);

    // Stroked last, so the outline lies over the face's edge.
    g.setColour (palette.panelBorder.darker (0.1f));
    g.drawRoundedRectangle (r, corner, 0.8f);
}

// The poster chooser: a poster cell with a red block inside its right border and a panel-coloured
// arrow in it. The block's width comes from posterArrowWidth, the same as chooserTextArea uses.
void drawPosterSelect (juce::Graphics& g, juce::Rectangle<float> r, bool enabled, bool over, const BrimPalette& palette)
{
    drawPosterCell (g, r, posterFill (enabled, over, palette), palette);

    const auto inner =
        withSizeAtLeastZero (r.getX() + 1.5f, r.getY() + 1.5f, r.getWidth() - 3.0f, r.getHeight() - 3.0f);
    const auto side = posterArrowWidth (r.getWidth(), r.getHeight());
    // Aligned to the inner right edge at full inner height: a 120 × 24 chooser at the origin has
    // inner (1.5, 1.5, 117, 21) and block (100.5, 1.5, 18, 21), whose left edge is the 100.5 that
    // chooserTextArea computes.
    const juce::Rectangle<float> block (inner.getRight() - side, inner.getY(), side, inner.getHeight());

    // A disabled chooser's block is red taken halfway to the panel colour.
    g.setColour (enabled ? BrimColours::posterRed : BrimColours::posterRed.interpolatedWith (palette.panel, 0.5f));
    g.fillRect (block);

    const auto c = block.getCentre();
    g.setColour (palette.panel);
    // A downward triangle 8 wide and 5 tall about the block's centre.
    fillTriangle (g, { c.x - 4.0f, c.y - 2.0f }, { c.x + 4.0f, c.y - 2.0f }, { c.x, c.y + 3.0f });
}

//==============================================================================
void BrimvatLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The background colour is ignored on purpose: only the theme decides a chip's face.
    const bool on = button.getToggleState();
    // A toggled-on button is drawn as held down.
    drawChip (g, halfPixelBounds (button), shouldDrawButtonAsDown || on, shouldDrawButtonAsHighlighted,
              button.isEnabled(), palette);

    if (on)
    {
        // A 6 × 6 LED 7 pixels from the left, centred vertically; drawButtonText moves its text 5
        // to the right when on to clear it.
        const juce::Rectangle<float> led (7.0f, (float) button.getHeight() * 0.5f - 3.0f, 6.0f, 6.0f);
        if (palette.isConstructivist)
        {
            g.setColour (BrimColours::posterRed);
            g.fillRect (led);
        }
        else
        {
            g.setColour (BrimColours::ledRed);
            g.fillEllipse (led);
        }
    }
}

// The height argument is ignored: every text button uses size 11.
juce::Font BrimvatLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return headingFont (11.0f, palette); }

void BrimvatLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    const bool on = button.getToggleState();
    // Being on shows the pressed face, so the text drops with it.
    const bool pressed = shouldDrawButtonAsDown || on;
    const int w = button.getWidth();
    const int h = button.getHeight();

    // Disabled wins: dim text whether on or pressed.
    if (! button.isEnabled())
        g.setColour (palette.textDim);
    else if (palette.isConstructivist && pressed)
        g.setColour (palette.panel); // light text on the dark pressed chip
    else
        g.setColour (palette.textPrimary);

    // Moved right clear of the LED when on, and 1 down with the pressed face.
    const juce::Rectangle<int> area (6 + (on ? 5 : 0), pressed ? 1 : 0, juce::jmax (0, w - 12), h);
    // Upper-cased before TextFit fits it to the area.
    TextFit::drawLine (g, button.getButtonText().toUpperCase(), area.toFloat(), juce::Justification::centred,
                       getTextButtonFont (button, h));
}

void BrimvatLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool on = button.getToggleState();
    const bool enabled = button.isEnabled();
    const auto b = halfPixelBounds (button);

    // Being on lights the LED only; the chip follows the mouse.
    drawChip (g, b, shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted, enabled, palette);

    // A 7 × 7 LED at x 8.5, centred; the text starts at 22, to the right of it.
    const juce::Rectangle<float> led (8.5f, b.getCentreY() - 3.5f, 7.0f, 7.0f);
    if (palette.isConstructivist)
    {
        // Off, the poster LED is a panel-coloured square, still bordered, so its place shows.
        g.setColour (on ? BrimColours::posterRed : palette.panel);
        g.fillRect (led);
        g.setColour (palette.panelBorder);
        g.drawRect (led, 1.0f);
    }
    else
    {
        g.setColour (on ? BrimColours::ledRed : BrimColours::ledOff);
        g.fillEllipse (led);
        g.setColour (juce::Colours::black.withAlpha (ledOutlineAlpha));
        g.drawEllipse (led, 0.6f);
    }

    g.setColour (enabled ? palette.textPrimary : palette.textDim);
    // From x 22 to 4 pixels short of the right edge, one pixel less than the full height.
    const juce::Rectangle<int> area (22, 0, juce::jmax (0, button.getWidth() - 26),
                                     juce::jmax (0, button.getHeight() - 1));
    TextFit::drawLine (g, button.getButtonText().toUpperCase(), area.toFloat(), juce::Justification::centredLeft,
                       headingFont (11.0f, palette));
}

//==============================================================================
void BrimvatLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The border is chosen per look and drawn after the fill as a 2-pixel frame inside the edges.
    juce::Colour border;
    if (palette.isConstructivist)
    {
        g.fillAll (palette.panel);
        g.setColour (BrimColours::posterRed);
        // A 3-pixel red strip along the top, as deep as the border size returned below.
        g.fillRect (0, 0, width, 3);
        border = palette.panelBorder;
    }
    else
    {
        g.fillAll (palette.lcd.bg);
        border = palette.panelBorder.darker (0.35f);
    }

    g.setColour (border);
    g.drawRect (0, 0, width, height, 2);
}

// JUCE insets the items by this, so they clear the 2-pixel frame drawn in drawPopupMenuBackground.
int BrimvatLookAndFeel::getPopupMenuBorderSize() { return 3; }

juce::Font BrimvatLookAndFeel::getPopupMenuFont()
{
    return palette.isConstructivist ? BrimFonts::poster (13.0f) : BrimFonts::lcd (12.5f);
}

void BrimvatLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable*, const juce::Colour* textColour)
{
    const bool poster = palette.isConstructivist;
    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();
    const auto cy = y + h * 0.5f;
    const auto right = x + w;

    if (isSeparator)
    {
        // Separators are inset 6 pixels on each side: a 2-pixel bar in the poster look, a
        // one-pixel grid line otherwise.
        if (poster)
        {
            g.setColour (palette.panelBorder);
            g.fillRect (withSizeAtLeastZero (x + 6.0f, cy - 1.0f, w - 12.0f, 2.0f));
        }
        else
        {
            g.setColour (palette.lcd.grid);
            g.fillRect (withSizeAtLeastZero (x + 6.0f, cy - 0.5f, w - 12.0f, 1.0f));
        }
        return;
    }

    // Only an active item shows as highlighted.
    const bool hl = isHighlighted && isActive;

    juce::Colour colour;
    if (poster)
        colour = hl ? palette.panel : palette.textPrimary;
    else
        colour = hl ? palette.lcd.text.brighter (0.3f) : palette.lcd.text;

    // A caller's text colour applies only when not highlighted, so highlighted text keeps its
    // look's colour.
    if (! hl && textColour != nullptr)
        colour = *textColour;

    // Inactive overrides everything above, the caller's text colour included.
    if (! isActive)
        colour = poster ? palette.textDim : palette.lcd.faint;

    // Poster highlight fills the whole row red; the rounded look lays a faint wash over an inset
    // with a 2-pixel bar at its left.
    if (hl)
    {
        if (poster)
        {
            g.setColour (BrimColours::posterRed);
            g.fillRect (area);
        }
        else
        {
            const auto inset = withSizeAtLeastZero (x + 2.0f, y + 1.0f, w - 4.0f, h - 2.0f);
            g.setColour (palette.lcd.text.withAlpha ((juce::uint8) 0x29));
            g.fillRect (inset);
            g.setColour (palette.lcd.text.withAlpha ((juce::uint8) 0xcc));
            // The bar is held to the inset's width for very narrow items.
            g.fillRect (inset.withWidth (juce::jmin (2.0f, inset.getWidth())));
        }
    }

    if (isTicked)
    {
        if (poster)
            g.setColour (hl ? palette.panel : BrimColours::posterRed);
        else
            g.setColour (palette.lcd.amber);

        // An 8-pixel square at x + 10, before the text, which starts at x + 26.
        g.fillRect (x + 10.0f, cy - 4.0f, 8.0f, 8.0f);
    }

    g.setColour (colour);

    if (hasSubMenu)
        fillTriangle (g, { right - 16.0f, cy - 5.0f }, { right - 16.0f, cy + 5.0f }, { right - 9.0f, cy });

    g.setFont (getPopupMenuFont());

    // The text stops 22 pixels short of the right with a submenu arrow, whose triangle ends 9 from
    // the edge, and 10 short otherwise.
    const auto arrowSpace = hasSubMenu ? 22.0f : 10.0f;
    const auto textArea =
        juce::Rectangle<float> (x + 26.0f, y, juce::jmax (0.0f, juce::jmax (0.0f, w - 26.0f) - arrowSpace), h)
            .toNearestInt();

    // One line, squeezed to 80 % of its width at most before it is cut short.
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1, 0.8f);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut shares the text area, right-aligned, at 60 % of the item's alpha.
        g.setColour (colour.withMultipliedAlpha (0.6f));
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void BrimvatLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    // Inset 4 on each side and 2 at top and bottom, with sizes clamped at 0.
    const juce::Rectangle<int> r (area.getX() + 4, area.getY() + 2, juce::jmax (0, area.getWidth() - 8),
                                  juce::jmax (0, area.getHeight() - 4));

    if (palette.isConstructivist)
    {
        g.setColour (palette.panelBorder);
        g.fillRect (r);
        g.setFont (BrimFonts::poster (12.0f));
        g.setColour (palette.panel);
    }
    else
    {
        g.setFont (BrimFonts::bold (10.5f).withExtraKerningFactor (0.1f));
        g.setColour (palette.lcd.amber);
    }

    // The name sits 8 further in on each side.
    const juce::Rectangle<int> textArea (r.getX() + 8, r.getY(), juce::jmax (0, r.getWidth() - 16), r.getHeight());
    g.drawFittedText (sectionName.toUpperCase(), textArea, juce::Justification::centredLeft, 1);
}

//==============================================================================
void BrimvatLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                       juce::ComboBox& box)
{
    // Pressed counts as hovered; isMouseOver (true) also counts the mouse over the box's child
    // label.
    const bool over = isButtonDown || box.isMouseOver (true);
    const bool enabled = box.isEnabled();

    if (palette.isConstructivist)
    {
        drawPosterSelect (g, { 0.0f, 0.0f, (float) width, (float) height }, enabled, over, palette);
        return;
    }

    g.setColour (palette.panelBorder.darker (0.35f));
    // Rounded look: a dark rim filling the box, then an LCD window 2.5 pixels inside it.
    g.fillRoundedRectangle (halfPixelBounds (width, height), 2.0f);

    const auto window = withSizeAtLeastZero (2.5f, 2.5f, (float) width - 5.0f, (float) height - 5.0f);
    // A disabled window keeps its hue at 30 % of the saturation.
    g.setColour (enabled ? palette.lcd.bg : palette.lcd.bg.withMultipliedSaturation (0.3f));
    g.fillRoundedRectangle (window, 1.0f);

    if (over)
    {
        // A faint wash of LCD text colour marks hover.
        g.setColour (palette.lcd.text.withAlpha ((juce::uint8) 0x14));
        g.fillRoundedRectangle (window, 1.0f);
    }

    const auto w = (float) width;
    const auto h = (float) height;
    g.setColour (enabled ? palette.lcd.text : palette.lcd.faint);
    // The triangles' left points at w − 11 and w − 16 sit at or just right of chooserTextArea's
    // arrow edge at w − 12 and w − 16.
    if (w < narrowChooserWidth)
        fillTriangle (g, { w - 11.0f, h * 0.5f - 1.5f }, { w - 5.0f, h * 0.5f - 1.5f }, { w - 8.0f, h * 0.5f + 2.5f });
    else
        fillTriangle (g, { w - 16.0f, h * 0.5f - 2.0f }, { w - 8.0f, h * 0.5f - 2.0f }, { w - 12.0f, h * 0.5f + 3.0f });
}

void BrimvatLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Bounds from chooserTextArea; the border is cleared so that drawLabel's area is exactly those
    // bounds.
    label.setBounds (chooserTextArea (box.getWidth(), box.getHeight(), palette));
    label.setBorderSize ({});
    label.setFont (getComboBoxFont (box));
}

void BrimvatLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();

    // A label tall enough for lines of text is JUCE's to lay out; a line of text, a chooser's
    // among them, is fitted like every other.
    const bool chooserText = dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr;
    // Labels being edited, and other labels at least 2.5 font heights tall, go to JUCE: with a
    // 12-pixel font a plain label 30 high is JUCE's, while a chooser's label is always fitted
    // here.
    if (label.isBeingEdited() || (! chooserText && area.getHeight() >= 2.5f * font.getHeight()))
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // A disabled label halves the alpha of both its text and its outline.
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    auto text = label.getText();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // A chooser too narrow for the chosen item's name shows its short name, when it has one.
    if (auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent()))
    {
        // fitted is the font TextFit picks for the full name; when even that font leaves the name
        // wider than the area (0.01 of slack) and a non-empty short name exists at the selected
        // index, the short name is shown instead.
        const auto fitted = TextFit::fit (text, font, area.getWidth(), area.getHeight(), scale);
        const auto shortTexts = box->getProperties()[shortItemTextsProperty];
        // -1 when nothing is selected, which isPositiveAndBelow rejects.
        const int index = box->getSelectedItemIndex();
        if (juce::GlyphArrangement::getStringWidth (fitted, text) > area.getWidth() + 0.01f && shortTexts.isArray()
            && juce::isPositiveAndBelow (index, shortTexts.size()) && shortTexts[index].toString().isNotEmpty())
            text = shortTexts[index].toString();
    }

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    TextFit::drawLine (g, text, area, label.getJustificationType(), font);

    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    // The outline is drawn over the full bounds after the text.
    g.drawRect (label.getLocalBounds());
}

void BrimvatLookAndFeel::setCornerResizerMargin (float pixels) noexcept { cornerMargin = pixels; }

void BrimvatLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    // The grip keeps to the margin around the window's content: its lines lie in a square of
    // twice the margin at the very corner, whose diagonal only reaches the content's corner.
    const float side = (float) juce::jmin (w, h);
    const float thickness = 1.2f;
    // Without a margin the grip spans the shorter side; with one it is twice the margin less the
    // line width, kept between 4 and that side: a margin of 8 gives 14.8, and a margin of 1 gives
    // 0.8, raised to 4.
    const float grip = cornerMargin > 0.0f ? juce::jlimit (4.0f, side, 2.0f * cornerMargin - thickness) : side;
    const float right = (float) w, bottom = (float) h;

    g.setColour ((isMouseOver || isMouseDragging) ? palette.textPrimary : palette.textDim);
    // Three diagonals reaching the full, about two thirds and one third of the grip from the
    // corner.
    for (float i : { 0.0f, 0.34f, 0.67f })
    {
        const float d = grip * (1.0f - i);
        g.drawLine (right - d, bottom, right, bottom - d, thickness);
    }
}

//==============================================================================
void BrimvatLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                             const juce::String& filename, juce::Image* icon,
                                             const juce::String& fileSizeDescription,
                                             const juce::String& fileTimeDescription, bool isDirectory,
                                             bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& dcc)
{
    const auto* list = dynamic_cast<juce::Component*> (&dcc);
    // Colours are looked up on the list component, so colours set there take effect; when dcc is
    // not a component, this look and feel's own are used.
    const auto colour = [this, list] (int id) { return list != nullptr ? list->findColour (id) : findColour (id); };

    const auto background = isItemSelected ? colour (juce::DirectoryContentsDisplayComponent::highlightColourId)
                                           : colour (juce::ListBox::backgroundColourId);
    // Unselected rows leave the list's own fill, but background is still needed below to judge the
    // ink against.
    if (isItemSelected)
        g.fillAll (background);

    const int x = 32;
    const juce::Rectangle<float> iconArea (2.0f, 2.0f, (float) x - 4.0f, (float) height - 4.0f);

    g.setColour (juce::Colours::black); // icons are drawn opaque
    if (icon != nullptr && icon->isValid())
        g.drawImage (*icon, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    else if (auto* d = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        d->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                       1.0f);

    // Even the configured text colours pass through legibleOn against the row's actual fill.
    const auto ink =
        legibleOn (isItemSelected ? colour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId)
                                  : colour (juce::DirectoryContentsDisplayComponent::textColourId),
                   background);
    g.setColour (ink);
    g.setFont (BrimFonts::regular ((float) height * 0.7f));

    // JUCE's own row draws the size and date in a fixed dark grey, which almost vanishes on a
    // dark list; here they take the name's ink, a little softer, never below body-text contrast.
    if (width > 450 && ! isDirectory)
    {
        // Columns at 70 % and 80 % of the width: a 600-wide row puts the name from 32 to 420, the
        // size from 420 to 472 and the date from 480 to 592.
        const auto sizeX = juce::roundToInt ((float) width * 0.7f);
        const auto dateX = juce::roundToInt ((float) width * 0.8f);

        g.drawFittedText (filename, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);

        g.setColour (legibleOn (ink.interpolatedWith (background, 0.25f), background));
        g.setFont (BrimFonts::regular ((float) height * 0.5f));
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight,
                          1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight,
                          1);
    }
    else
    {
        // Folders and rows 450 or less wide show only the name, across the full width past the
        // icon.
        g.drawFittedText (filename, x, 0, width - x, height, juce::Justification::centredLeft, 1);
    }
}

juce::Button* BrimvatLookAndFeel::createFileBrowserGoUpButton()
{
    // JUCE colours the arrow from the new button, which has no parent yet and so reads the
    // default look and feel's text colour; the theme's is this look and feel's own.
    auto* button = new juce::DrawableButton ("up", juce::DrawableButton::ImageOnButtonBackground);

    juce::Path arrow;
    // An upward arrow in a 100-unit box, which the button scales to its own size.
    arrow.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);

    juce::DrawablePath image;
    // The colour is read once, here, and the button's image keeps it.
    image.setFill (findColour (juce::TextButton::textColourOffId));
    image.setPath (arrow);
    button->setImages (&image);
    return button;
}

juce::Font BrimvatLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return palette.isConstructivist ? BrimFonts::poster (12.0f) : BrimFonts::lcd (12.0f);
}

const BrimPalette& BrimPalette::of (const juce::Component& component)
{
    // The component's effective look and feel, its own or inherited; any that is not a
    // BrimvatLookAndFeel gives the dark palette.
    if (const auto* look = dynamic_cast<const BrimvatLookAndFeel*> (&component.getLookAndFeel()))
        return look->getPalette();
    return outsideAnyEditor();
}
