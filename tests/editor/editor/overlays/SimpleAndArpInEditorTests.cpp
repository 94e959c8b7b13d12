#include "EditorWindowTestHelpers.h"
#include "OverlayTestHelpers.h"

// The SIMPLE page and the arpeggiator overlay inside the whole editor: the page mirrors the
// editor's own choosers and knobs and covers the panels while shown; the "Arp" button opens
// the overlay, which takes every press over the editor and closes the ways a user expects.

#include <thread>

using namespace editortest;
using controltest::getPlain;
using controltest::sameIn;
using overlaytest::menuText;

using SimpleAndArpInEditor = EditorWindowTest;

TEST_F (SimpleAndArpInEditor, ThePageMirrorsTheEditorsChoosersBothWays)
{
    auto& editor = open();
    auto* page = editor.getSimplePage();
    ASSERT_NE (page, nullptr);

    struct Case
    {
        const char* fullTooltipStart; // finds the full view's chooser
        juce::ComboBox& mirror;
        const char* paramId;
        int itemId, choice;
    };
    const Case cases[] {
        { "Sound recorded", page->sourceBox, ParamId::inputMode, 9, 8 }, // past the figures' start
        { "Pitch Lo / Hi", page->scaleBox, ParamId::scale, 17, 16 },     // after the separator
        { "Pitch Lo / Hi", page->scaleBox, ParamId::scale, 9, 8 },       // after the "Chords" heading
        { "Comb: 8 delay-line", page->resonatorBox, ParamId::resonatorType, 3, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.paramId) + " item " + juce::String (c.itemId));
        auto* full = withTooltip<juce::ComboBox> (editor, c.fullTooltipStart);
        ASSERT_NE (full, nullptr);
        EXPECT_GT (full->getNumItems(), 1);
        EXPECT_EQ (menuText (c.mirror), menuText (*full));

        c.mirror.setSelectedId (c.itemId, juce::sendNotificationSync);
        EXPECT_EQ (juce::roundToInt (getPlain (processor, c.paramId)), c.choice);
        EXPECT_EQ (full->getSelectedId(), c.itemId);

        full->setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (c.mirror.getSelectedId(), 1);
        EXPECT_EQ (juce::roundToInt (getPlain (processor, c.paramId)), 0);
    }
}

TEST_F (SimpleAndArpInEditor, ThePageKnobsAndTheFullViewKnobsAgree)
{
    auto& editor = open();
    auto* page = editor.getSimplePage();
    ASSERT_NE (page, nullptr);

    struct Case
    {
        LabelledKnob& pageKnob;
        const char* parameterName; // finds the full view's knob
        const char* paramId;
        float value;
    };
    // clang-format off
    const Case cases[]{
        { page->stackKnob,  "Stack",         ParamId::stack,        3.0f },
        { page->voicesKnob, "Max Voices",    ParamId::maxVoices,    7.0f },
        { page->reachKnob,  "Read Reach",    ParamId::readReach,    2.5f },
        { page->resMixKnob, "Resonator Mix", ParamId::modalMix,     0.3f },
        { page->directKnob, "Direct",        ParamId::directLevel,  0.5f },
        { page->volumeKnob, "Master Volume", ParamId::masterVolume, 0.6f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameterName);
        auto* full = knobNamed (editor, c.parameterName);
        ASSERT_NE (full, nullptr);
        ASSERT_NE (full, &c.pageKnob);

        c.pageKnob.slider.setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (getPlain (processor, c.paramId), c.value, 1.0e-4);
        EXPECT_NEAR (full->slider.getValue(), c.value, 1.0e-4);

        full->slider.setValue (full->slider.getMinimum(), juce::sendNotificationSync);
        EXPECT_NEAR (c.pageKnob.slider.getValue(), full->slider.getMinimum(), 1.0e-4);
    }
}

TEST_F (SimpleAndArpInEditor, TheToggleShowsThePageOverThePanels)
{
    auto& editor = open();
    ASSERT_EQ (editor.getWidth(), 1200);
    auto* page = editor.getSimplePage();
    ASSERT_NE (page, nullptr);
    ASSERT_FALSE (page->isVisible());
    const auto panels = renderComponent (editor);

    editor.getSimpleToggle().triggerClick();
    deliverPostedMessages();
    pollOnce (editor); // the covers follow on the next tick
    ASSERT_TRUE (page->isVisible());

    // Inside its bounds the window shows the page alone: nothing of the panels, their knobs or
    // their covers comes through or lies over it.
    const auto window = renderComponent (editor);
    juce::Array<juce::Component*> hidden;
    for (auto* child : editor.getContent().getChildren())
        if (child != page && child->isVisible())
        {
            child->setVisible (false);
            hidden.add (child);
        }
    const auto alone = renderComponent (editor);
    for (auto* child : hidden)
        child->setVisible (true);
    EXPECT_TRUE (sameIn (window, alone, page->getBounds()));
    EXPECT_FALSE (differingArea (window, alone).isEmpty()); // outside it, the header and the rest
    EXPECT_FALSE (differingArea (window, panels).isEmpty());

    // A press on the page reaches the page's controls, never a panel below.
    const auto chaos = page->macroKnobs[0]->getBoundsInParent().getCentre() + page->getPosition();
    EXPECT_TRUE (page->isParentOf (editor.getContent().getComponentAt (chaos)));

    editor.getSimpleToggle().triggerClick();
    deliverPostedMessages();
    EXPECT_FALSE (page->isVisible());
    EXPECT_FALSE (processor.simpleView.load());
}

TEST_F (SimpleAndArpInEditor, TheArpButtonOpensTheOverlayOverEverything)
{
    processor.simpleView.store (true);
    setParam (processor, ParamId::arpSync, 1.0f);
    auto& editor = open();
    auto& overlay = editor.getArpOverlay();
    auto* arp = buttonWithText<juce::TextButton> (editor, "Arp");
    ASSERT_NE (arp, nullptr);
    ASSERT_FALSE (overlay.isVisible());

    overlay.tempoKnob.setEnabled (true); // stale until the overlay opens
    overlaytest::click (*arp);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (controltest::privateTimer (overlay).isTimerRunning());
    EXPECT_EQ (controltest::privateTimer (overlay).getTimerInterval(), 100);
    EXPECT_FALSE (overlay.tempoKnob.isEnabled()) << "opening brings Tempo up to date";
    EXPECT_GT (stackIndex (editor, &overlay), stackIndex (editor, editor.getSimplePage()));

    // Every press over the editor goes to the overlay: on its backdrop, over the header, over
    // the SIMPLE page; on the panel the press reaches the overlay's own controls.
    struct PressCase
    {
        const char* name;
        juce::Point<int> at;
        bool closes;
    };
    const PressCase presses[] {
        { "panel, empty area", { 760, 190 }, false },
        { "header, over Arp", arp->getBounds().getCentre(), true },
        { "SIMPLE page, left of the panel", { 80, 500 }, true },
        { "below the panel", { 600, 700 }, true },
    };
    overlaytest::click (*arp);
    auto* onTheStepGrid = editor.getContent().getComponentAt (overlay.stepGrid.getBounds().getCentre());
    EXPECT_TRUE (onTheStepGrid == &overlay.stepGrid || overlay.stepGrid.isParentOf (onTheStepGrid));
    for (const auto& p : presses)
    {
        SCOPED_TRACE (p.name);
        overlaytest::click (*arp);
        ASSERT_TRUE (overlay.isVisible());
        EXPECT_EQ (editor.getContent().getComponentAt (p.at), &overlay);
        overlay.mouseDown (mouseEventAt (overlay, p.at.toFloat()));
        EXPECT_EQ (overlay.isVisible(), ! p.closes);
    }

    // Escape closes it and stops its timer; with a modifier it is left to the editor.
    overlaytest::click (*arp);
    EXPECT_FALSE (
        overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (controltest::privateTimer (overlay).isTimerRunning());

    // Opening and closing leave the parameters and the simple view alone.
    EXPECT_TRUE (processor.simpleView.load());
    EXPECT_TRUE (editor.getSimplePage()->isVisible());
    EXPECT_FLOAT_EQ (getPlain (processor, ParamId::arpSync), 1.0f);
    EXPECT_FLOAT_EQ (getPlain (processor, ParamId::arpOn), 0.0f);
}

TEST_F (SimpleAndArpInEditor, WhileOpenItFollowsTheHostAndTheArpeggiatorAndClosesWithTheEditor)
{
    setParam (processor, ParamId::arpSync, 0.0f); // on by default
    auto& editor = open();
    auto& overlay = editor.getArpOverlay();
    overlaytest::click (*buttonWithText<juce::TextButton> (editor, "Arp"));
    ASSERT_TRUE (overlay.tempoKnob.isEnabled());

    std::thread host ([this] { setParam (processor, ParamId::arpSync, 1.0f); });
    host.join();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! overlay.tempoKnob.isEnabled(); }));
    EXPECT_TRUE (overlay.syncButton.getToggleState());

    // A chord held through the running arpeggiator, as the open overlay reads it out.
    processor.setRateAndBufferSizeDetails (editorscene::sampleRate, editorscene::blockFrames);
    processor.prepareToPlay (editorscene::sampleRate, editorscene::blockFrames);
    editorscene::holdArpChord (processor, 0.1);
    EXPECT_EQ (overlay.heldNoteText(), "C4  E4  G4");

    // Closing the editor with the overlay open and its timer running.
    current.reset();
    runMessageLoopFor (250);
    setParam (processor, ParamId::arpSync, 0.0f);
    deliverPostedMessages();
}
