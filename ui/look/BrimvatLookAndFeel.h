#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/BrimColours.h"

/** An editor's look and feel, one to each editor: it holds the palette of the editor's theme,
    which every component of the editor paints with (BrimPalette::of), draws text buttons,
    toggle buttons, popup menus, combo boxes and rotary knobs in it (the rounded LCD look in the
    dark and light themes, the flat poster look in the constructivist one) and copies it into
    JUCE's colour IDs for the widgets JUCE draws itself. Message thread only. */
class BrimvatLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Starts from JUCE's dark scheme, then takes theme (a Theme). */
    explicit BrimvatLookAndFeel (int theme = Theme::dark);
    ~BrimvatLookAndFeel() override;

    /** Takes the palette of theme (a Theme) and writes it into the colour IDs this look and
        feel owns (those of the controls JUCE draws itself, its file browser included). Repaints
        nothing: the owner sends the change to its components and repaints. */
    void setTheme (int theme);

    /** The palette of the theme it shows. */
    const BrimPalette& getPalette() const noexcept { return palette; }

    /** A key-cap button face: a rounded key edge under a raised face that sits 1 lower when
        down, is brighter when over and darker when disabled (a flat cell in the poster look).
        Callers pass their component's half-pixel bounds. */
    static void drawChip (juce::Graphics& g, juce::Rectangle<float> bounds, bool down, bool over, bool enabled,
                          const BrimPalette& palette);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** The chooser's text runs from just inside its left edge to just before its arrow (a
        chooser narrower than 80 draws a smaller arrow). */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** A label's line of text fitted into its box (TextFit). A chooser's label shows the short
        text of the chosen item when its name does not fit: the chooser's property
        shortItemTextsProperty, an array of texts by item index (an empty one: none). */
    void drawLabel (juce::Graphics&, juce::Label&) override;
    static const juce::Identifier shortItemTextsProperty;

    /** A row of JUCE's file list: icon, name, and for a file in a wide list its size and date,
        all in inks that reach body-text contrast on the row (a chosen row included). */
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    /** The file browser's "up" button, its arrow in the theme's button text colour. */
    juce::Button* createFileBrowserGoUpButton() override;

    /** The grip of the window's resize corner keeps within this many pixels of the window's
        edges (the margin around the content); 0 or less: the whole corner. */
    void setCornerResizerMargin (float pixels) noexcept;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    /** Rounded knob with an 11-tick scale, or a flat disc with a red pie in the poster look.
        Reads the slider's KnobProperties::bipolar (absent = false) and its rotarySliderFillColourId. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    BrimPalette palette;
    float cornerMargin = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimvatLookAndFeel)
};

/** The select box of the poster look: a flat fill in the palette's control colour with a 1.5 px
    border and a red block with a down triangle at its right end. Draws no text. */
void drawPosterSelect (juce::Graphics& g, juce::Rectangle<float> bounds, bool enabled, bool over,
                       const BrimPalette& palette);
