// The keyboard focus of the whole editor on the screen, driven by real clicks and keys through
// its window: what closes (a dialog, a menu, the file chooser drawn here) leaves no hidden
// control for Return to act on; Tab walks the controls a user can see, and the one that has the
// focus wears a ring that stands out in every theme; the chooser drawn here takes a typed path in
// its file name box.
#include "EditorWindowTestHelpers.h"
#include "FileChooserTestHelpers.h"
#include "PresetTestHelpers.h"
#include "WindowInput.h"

#include "editor/ThemedFileChooser.h"
#include "editor/presets/UserSettings.h"

#include <set>

using namespace editortest;

namespace
{
juce::String focusedName()
{
    const auto* c = juce::Component::getCurrentlyFocusedComponent();
    if (c == nullptr)
        return "nothing";
    juce::String name = c->getName();
    if (auto* button = dynamic_cast<const juce::Button*> (c))
        name = button->getButtonText();
    return name + " (" + typeid (*c).name() + ")";
}

/** What the editor shows in front of its panels: dialogs on its surface, menus and choosers on
    the desktop. */
juce::String whatIsOpen (BrimvatAudioProcessorEditor& editor)
{
    juce::StringArray open;
    for (auto* dialog : childrenOfType<juce::AlertWindow> (editor))
        open.add ("dialog \"" + dialog->getName() + "\"");
    if (juce::PopupMenu::dismissAllActiveMenus())
        open.add ("a menu");
    if (chooserWindowOnDesktop() != nullptr)
        open.add ("a chooser");
    return open.joinIntoString (", ");
}

/** A control that acts on Return or Space: a button or a chooser. */
bool actsOnKeys (const juce::Component* c)
{
    return dynamic_cast<const juce::Button*> (c) != nullptr || dynamic_cast<const juce::ComboBox*> (c) != nullptr;
}

/** Whether a click in the middle of c would reach it, nothing laid over it. */
bool clickable (BrimvatAudioProcessorEditor& editor, juce::Component& c)
{
    auto& surface = editor.getContent();
    auto* hit = surface.getComponentAt (surface.getLocalArea (&c, c.getLocalBounds()).getCentre());
    return c.isShowing() && hit != nullptr && (hit == &c || c.isParentOf (hit));
}

struct KeyboardFocus : EditorWindowTest
{
    /** The middle of the knob of this parameter, where a user clicks it. */
    static juce::Component& knob (BrimvatAudioProcessorEditor& editor, const juce::String& name)
    {
        auto* k = knobNamed (editor, name);
        EXPECT_NE (k, nullptr) << name;
        return k->slider;
    }
};
} // namespace

TEST_F (KeyboardFocus, WhatClosesLeavesNoHiddenControlForReturn)
{
    const UsingChooser drawnHere (ChooserKind::drawnHere);

    struct Case
    {
        const char* what;
        std::function<void (BrimvatAudioProcessorEditor&, WindowInput&)> doIt;
    } cases[] = {
        { "a click on a knob", [] (auto& editor, auto& input) { input.click (knob (editor, "Echo Time")); } },
        { "Import WAV, then Cancel in the chooser",
          [] (auto& editor, auto& input)
          {
              input.click (*buttonWithText<juce::TextButton> (editor, "Import WAV"));
              deliverPostedMessages();
              auto* chooser = chooserWindowOnDesktop();
              ASSERT_NE (chooser, nullptr);
              WindowInput chooserInput { *chooser->getPeer() };
              chooserInput.click (*chooserButton (*chooser, "Cancel"));
          } },
        { "Save, then Cancel in the dialog",
          [] (auto& editor, auto& input)
          {
              input.click (editor.getPresetBar().saveButton);
              deliverPostedMessages();
              auto* dialog = childrenOfType<juce::AlertWindow> (editor).front();
              input.click (*dialog->getButton (1));
          } },
        { "the preset menu, opened and closed",
          [] (auto& editor, auto& input)
          {
              input.click (*editor.getPresetBar().display);
              deliverPostedMessages();
              ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& editor = openOnScreen();
        WindowInput input { *editor.getPeer() };
        const auto program = processor.getCurrentProgram();

        c.doIt (editor, input);
        deliverPostedMessages();
        ASSERT_EQ (whatIsOpen (editor), "");

        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_FALSE (actsOnKeys (focused)) << focusedName();

        // Return, Space and a name typed after it act on nothing.
        input.press (juce::KeyPress::returnKey);
        input.press (juce::KeyPress::spaceKey);
        input.type ("Quick");
        input.press (juce::KeyPress::returnKey);
        deliverPostedMessages();
        EXPECT_EQ (whatIsOpen (editor), "") << focusedName();
        EXPECT_EQ (processor.getCurrentProgram(), program);
        EXPECT_FALSE (UserSettings::defaultPresetFolder().getChildFile ("Quick.xml").exists());
    }
}

TEST_F (KeyboardFocus, ReturnActsOnTheControlTabReachedAndItsFocusComesBack)
{
    auto& editor = openOnScreen();
    WindowInput input { *editor.getPeer() };
    input.click (knob (editor, "Echo Time")); // the surface takes the focus
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &editor.getContent());

    input.press (juce::KeyPress::tabKey);
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &editor.getPresetBar().saveButton) << focusedName();

    input.press (juce::KeyPress::returnKey);
    deliverPostedMessages();
    ASSERT_EQ (whatIsOpen (editor), "dialog \"Save Preset\"");
    input.press (juce::KeyPress::escapeKey);
    deliverPostedMessages();
    EXPECT_EQ (whatIsOpen (editor), "");
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &editor.getPresetBar().saveButton) << focusedName();

    // Shift-Tab goes back, round the end.
    input.press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    const auto* last = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (last, nullptr);
    EXPECT_NE (last, &editor.getPresetBar().saveButton);
    input.press (juce::KeyPress::tabKey);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &editor.getPresetBar().saveButton) << focusedName();
}

TEST_F (KeyboardFocus, TheFocusedControlWearsARingThatStandsOutInEveryTheme)
{
    for (const int theme : Theme::all)
    {
        SCOPED_TRACE ("theme " + std::to_string (theme));
        editorscene::storeTheme (theme);
        auto& editor = openOnScreen();
        WindowInput input { *editor.getPeer() };
        input.click (knob (editor, "Echo Time"));

        const auto before = renderComponent (editor.getContent());
        std::set<juce::Component*> seen;

        for (int tab = 0; tab < 400; ++tab)
        {
            input.press (juce::KeyPress::tabKey);
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_NE (focused, nullptr);
            if (! seen.insert (focused).second)
                break; // round once
            SCOPED_TRACE (focusedName().toStdString());
            EXPECT_TRUE (clickable (editor, *focused));

            const auto after = renderComponent (editor.getContent());

            // All round the control, the ring or the line inside it differs from what was there
            // before as a border must, by 3 : 1 (at almost every pixel: a few may fall on a
            // neighbour's edge of the same colour).
            const auto b = editor.getContent().getLocalArea (focused, focused->getLocalBounds());
            int pixels = 0, standingOut = 0;
            const auto sample = [&] (juce::Point<int> ringPixel, juce::Point<int> linePixel)
            {
                if (! before.getBounds().contains (ringPixel) || ! before.getBounds().contains (linePixel))
                    return;
                ++pixels;
                const auto differs = [&] (juce::Point<int> p)
                { return contrastRatio (before.getPixelAt (p.x, p.y), after.getPixelAt (p.x, p.y)); };
                if (juce::jmax (differs (ringPixel), differs (linePixel)) >= 3.0f)
                    ++standingOut;
            };
            for (int x = b.getX() + 4; x < b.getRight() - 4; ++x)
            {
                sample ({ x, b.getY() - 2 }, { x, b.getY() - 1 });
                sample ({ x, b.getBottom() + 1 }, { x, b.getBottom() });
            }
            for (int y = b.getY() + 4; y < b.getBottom() - 4; ++y)
            {
                sample ({ b.getX() - 2, y }, { b.getX() - 1, y });
                sample ({ b.getRight() + 1, y }, { b.getRight(), y });
            }

            ASSERT_GT (pixels, 0);
            EXPECT_GE (standingOut, pixels * 9 / 10) << standingOut << " of " << pixels;
        }
        EXPECT_GE (seen.size(), 20u) << "Tab reaches the controls";
    }
}

TEST_F (KeyboardFocus, TabReachesNoControlUnderAPageLaidOverIt)
{
    auto& editor = openOnScreen();
    WindowInput input { *editor.getPeer() };
    auto& covered = *withTooltip<juce::ComboBox> (editor, "Sound recorded into the buffer");

    // Reached by Tab, then covered by the SIMPLE page: the focus leaves it.
    input.click (knob (editor, "Echo Time"));
    for (int tab = 0; tab < 400 && juce::Component::getCurrentlyFocusedComponent() != &covered; ++tab)
        input.press (juce::KeyPress::tabKey);
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &covered);
    input.click (editor.getSimpleToggle());
    ASSERT_TRUE (editor.getSimplePage()->isVisible());
    EXPECT_NE (juce::Component::getCurrentlyFocusedComponent(), &covered);

    for (int tab = 0; tab < 200; ++tab)
    {
        input.press (juce::KeyPress::tabKey);
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        EXPECT_TRUE (clickable (editor, *focused)) << focusedName();
    }
}

TEST_F (KeyboardFocus, TheChooserDrawnHereOpensWithTheFocusInItsFileNameBox)
{
    const UsingChooser drawnHere (ChooserKind::drawnHere);
    auto& editor = openOnScreen();
    WindowInput input { *editor.getPeer() };
    input.click (*buttonWithText<juce::TextButton> (editor, "Import WAV"));
    deliverPostedMessages();

    auto* chooser = chooserWindowOnDesktop();
    ASSERT_NE (chooser, nullptr);
    auto* browser = descendantOfType<juce::FileBrowserComponent> (*chooser);
    ASSERT_NE (browser, nullptr);
    auto* nameBox = descendantOfType<juce::TextEditor> (*browser);
    ASSERT_NE (nameBox, nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nameBox) << focusedName();

    WindowInput chooserInput { *chooser->getPeer() };
    chooserInput.type ("/tmp/take.wav");
    EXPECT_EQ (nameBox->getText(), "/tmp/take.wav");

    // Escape still cancels, as it did with the focus on the window: the box takes the key
    // from the Cancel button's shortcut.
    chooserInput.press (juce::KeyPress::escapeKey);
    deliverPostedMessages();
    auto* left = chooserWindowOnDesktop();
    EXPECT_TRUE (left == nullptr || (! left->isVisible() && ! left->isCurrentlyModal()))
        << "Escape in the file name box left the chooser open";
}
