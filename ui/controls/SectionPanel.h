#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/render/KeyedImage.h"

#include <optional>

/** The framed background of one block or group: a 26-pixel header with the title on a band in
    the accent colour (grey while the block is off), an order badge, a steady outline for the
    monitored block, a washed and hatched header for blocks beyond the soloed monitor point,
    and two short animations on its own 33 ms timer: a header glitch and a blinking outline.
    It only paints and never takes the mouse (nor do its children): the block's controls are
    its siblings. Message thread only. */
class SectionPanel : public juce::Component, private juce::Timer
{
public:
    explicit SectionPanel (const juce::String& title);
    ~SectionPanel() override;

    // Each repaints the panel only when the value changes.
    void setTitle (const juce::String& newTitle);
    void setActive (bool isActive);
    void setHatched (bool isHatched);
    void setHighlighted (bool isHighlighted);
    void setOrderNumber (int number);      // 0 or less: no badge
    void setHeaderRightInset (int pixels); // kept free at the header's right end for its buttons

    /** Sets the band colour and repaints. Until one is set, the band takes the playback side's
        colour of the panel's palette. */
    void setAccentColour (juce::Colour colour);

    /** Displaces bands of the header for the given number of timer frames (while motion is on). */
    void startGlitch (int frames);

    /** Blinks the outline for the given number of timer frames. */
    void startFlash (int frames);

    // What the setters and animations left, for the owner's own bookkeeping and for tests.
    const juce::String& getTitle() const noexcept { return title; }
    bool isActive() const noexcept { return active; }
    bool isHatched() const noexcept { return hatched; }
    bool isHighlighted() const noexcept { return highlighted; }
    int getOrderNumber() const noexcept { return orderNumber; }
    int getHeaderRightInset() const noexcept { return headerRightInset; }
    juce::Colour getAccentColour() const;
    int getGlitchFrames() const noexcept { return glitchFrames; }
    int getFlashFrames() const noexcept { return flashFrames; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void visibilityChanged() override;

    /** Tells the panel that it lies on the flat, opaque background colour of its palette alone: nothing
        else is painted beneath its bounds nor in the pixels its edges share with what lies
        beside it. It then keeps what paint() draws, the background under its corners included,
        as one opaque image on the target's pixels and copies it while nothing it shows changes:
        the displays on it repaint many times a second, and each repaint paints the panel
        beneath. (Under a scale the renderer rounds its clip to whole pixels, so the copy lays
        exactly the pixels a direct drawing would.) Off by default. */
    void setDrawnOnBackground (bool onBackground);
    bool isDrawnOnBackground() const noexcept { return drawnOnBackground; }

    /** The kept image's size in bytes (0 while there is none). */
    std::size_t keptImageBytes() const noexcept;

    static constexpr int headerHeight = 26;

private:
    /** Where and in which font the title goes: fitted into the header between the badge and the
        buttons; in the poster look with the slash after it when the header has room for both. */
    struct TitleLayout
    {
        juce::Rectangle<float> area;
        juce::Font font { juce::FontOptions() };
        float width = 0.0f; // poster look: the title's drawn width, where the slash starts
        bool withSlash = false;
    };

    void timerCallback() override;
    /** What paint() draws, drawn as it is. */
    void paintDirectly (juce::Graphics&);
    /** Copies the kept image (drawing it anew when what it shows changed) and returns true, or
        returns false where the panel must be drawn as it is (a context that is not the software
        renderer, a background that is not opaque, a target edge cutting the panel). */
    bool paintKept (juce::Graphics&);
    /** True when an opaque sibling above the panel covers part of it. */
    bool coveredInPart() const;
    TitleLayout titleLayout (juce::Graphics&) const;
    void paintBadgeAndTitle (juce::Graphics&) const;
    /** The header band as it shows behind the title: grey while off, washed past the soloed point. */
    juce::Colour bandColour() const;
    juce::Colour slashColour() const;

    juce::String title;
    bool active = true;
    bool hatched = false;
    bool highlighted = false;
    int glitchFrames = 0;
    int flashFrames = 0;
    bool paintingGlitch = false; // raised while a displaced copy of the panel is painted
    std::optional<juce::Colour> accentColour;
    int orderNumber = 0;
    int headerRightInset = 12;

    bool drawnOnBackground = false;
    KeyedImage kept;
    juce::String keptTitle;

    // The title's last layout and what it was made from.
    mutable juce::String titleLayoutKey;
    mutable TitleLayout titleLayoutMemo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPanel)
};
