#pragma once

// Helpers of the SIMPLE page and arpeggiator overlay tests: chooser menus as text, clicks that
// go through a button's own click path, and a reference drawing of a text in its place.

#include "ControlTestHelpers.h"

#include <string>

namespace overlaytest
{
/** A chooser's whole menu, one entry per line: "1 Noise" for an item with its ID, "# Scales" for
    a section heading, "---" for a separator. */
inline std::string menuText (const juce::ComboBox& box)
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add ("---");
        else if (item.isSectionHeader)
            lines.add ("# " + item.text);
        else
            lines.add (juce::String (item.itemID) + " " + item.text);
    }
    return lines.joinIntoString ("\n").toStdString();
}

/** Clicks the button as a user would: its click path posts a message, which this delivers
    before it returns. */
inline void click (juce::Button& button)
{
    struct Seen : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { clicked = true; }
        bool clicked = false;
    } seen;

    button.addListener (&seen);
    button.triggerClick();
    editortest::runMessageLoopUntil ([&] { return seen.clicked; });
    button.removeListener (&seen);
    EXPECT_TRUE (seen.clicked) << button.getButtonText();
}

/** The image painted over background by drawing text with drawFittedText into area, for
    comparing the area with controltest::sameIn. */
inline juce::Image textOver (const juce::Image& background, juce::Rectangle<int> area, juce::Colour areaFill,
                             const juce::Font& font, juce::Colour colour, const juce::String& text,
                             juce::Justification justification, int maxLines, float minimumHorizontalScale = 0.0f)
{
    auto image = background.createCopy();
    juce::Graphics g (image);
    g.setColour (areaFill);
    g.fillRect (area);
    g.setFont (font);
    g.setColour (colour);
    g.drawFittedText (text, area, justification, maxLines, minimumHorizontalScale);
    return image;
}
} // namespace overlaytest
