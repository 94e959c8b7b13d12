/*
 * Tests the arpeggiator overlay: its choosers, switches, knobs, tooltips and value texts against
 * their parameters. It also covers the Reset and Randomize buttons writing the processor's 16 arp
 * steps, opening and every way to close, the sync switch enabling the tempo knob, the held-note
 * read-out, layout, and painting in each theme. The fixture builds an ArpOverlay over a processor
 * and its ParameterBindings inside a look-and-feel parent at 1200 × 800, with a seeded Random so
 * randomized patterns can be repeated. Tests change a parameter with setParam and then call
 * bindings.followAll() to carry it into the controls. They drive the overlay's timer directly with
 * fireTimer.
 */
#include "OverlayTestHelpers.h"

#include "CompositeColour.h"
#include "RepaintRecorder.h"

#include "editor/overlays/ArpOverlay.h"
#include "ui/look/BrimFonts.h"

#include <atomic>
#include <memory>
#include <thread>

using editortest::shown;
using editortest::useTheme;

using controltest::getPlain;
using controltest::sameIn;
using editortest::pixelIs;
using overlaytest::click;

namespace
{
// Press and paint points are given relative to this corner. For example, px + 880 is the first
// column right of the 880-wide panel.
constexpr int px = 160, py = 140; // the panel's corner in the 1200 × 800 design

// Fixture holding the processor, its bindings, a look-and-feel parent, and the overlay under test.
struct ArpOverlayTest : editortest::EditorTest
{
    void SetUp() override
    {
        // The theme is chosen before build, because the captions take their font when the overlay
        // is constructed (see CaptionFontsKeepTheThemeOfConstruction).
        useTheme (Theme::dark);
        build (juce::Random (1234));
    }

    void TearDown() override
    {
        // The overlay is detached from the parent and destroyed before the base TearDown runs.
        parent.removeAllChildren();
        overlay.reset();
        editortest::EditorTest::TearDown();
    }

    // Replaces the overlay with a new one that draws from the given Random. It is added hidden
    // with addChildComponent, so each test sees it closed until open().
    void build (juce::Random random)
    {
        // The old overlay is destroyed before the new one is made, so only one is ever a child of
        // the parent.
        overlay.reset();
        overlay = std::make_unique<ArpOverlay> (processor, bindings, random);
        parent.setSize (1200, 800);
        parent.addChildComponent (*overlay);
        overlay->setBounds (0, 0, 1200, 800);
    }

    // Step i of the processor's pattern. Tests read and write its atomic fields directly, not
    // through the UI.
    ArpStep& step (int i) { return processor.arp.steps[(size_t) i]; }

    // Writes the notes into the front of displayNotes and sets the count separately. The count can
    // therefore disagree with the notes given: zero, negative, or more than were written.
    void holdNotes (std::initializer_list<int> notes, int count)
    {
        int k = 0;
        for (int n : notes)
            processor.arp.displayNotes[(size_t) k++].store (n);
        processor.arp.displayNoteCount.store (count);
    }

    // Sends a mouse-down at overlay coordinates straight to mouseDown.
    void press (int x, int y) { overlay->mouseDown (editortest::mouseEventAt (*overlay, { (float) x, (float) y })); }

    BrimvatAudioProcessor processor;
    // Declared after processor because it is built from processor.apvts, and members are
    // constructed in declaration order.
    ParameterBindings bindings { processor.apvts };
    controltest::LookAndFeelParent parent;
    std::unique_ptr<ArpOverlay> overlay;
};
} // namespace

TEST_F (ArpOverlayTest, ChoosersHoldTheirItemsAndFollowTheirParameters)
{
    struct Case
    {
        juce::ComboBox& box;
        juce::Label& label;
        const char* caption;
        const char* paramId;
        juce::StringArray items;
    };

    const Case cases[] {
        { overlay->modeBox,
          overlay->modeLabel,
          "MODE",
          ParamId::arpMode,
          { "Up", "Down", "Up/Down", "Down/Up", "Converge", "Diverge", "As Played", "Random", "Chord" } },
        { overlay->rateBox,
          overlay->rateLabel,
          "RATE",
          ParamId::arpRate,
          { "1/1", "1/2", "1/2D", "1/4", "1/4D", "1/4T", "1/8", "1/8D", "1/8T", "1/16", "1/16D", "1/16T", "1/32",
            "1/32T" } },
        { overlay->velocityBox,
          overlay->velocityLabel,
          "VELOCITY",
          ParamId::arpVelocity,
          { "Pattern", "Played", "Both" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        EXPECT_EQ (c.label.getText(), c.caption);
        juce::StringArray expected;
        for (int i = 0; i < c.items.size(); ++i)
            expected.add (juce::String (i + 1) + " " + c.items[i]);
        // Menu items are numbered from 1 in choice order, e.g. "1 Up", "2 Down".
        EXPECT_EQ (overlaytest::menuText (c.box), expected.joinIntoString ("\n").toStdString());

        // As many items as choices, in choice order: the last item is the last choice.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (c.paramId));
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->choices.size(), c.items.size());
        // Selecting the last ID, items.size(), must set the choice index to items.size() - 1, so
        // an item ID is the choice index plus one.
        c.box.setSelectedId (c.items.size(), juce::sendNotificationSync);
        EXPECT_EQ (choice->getIndex(), c.items.size() - 1);
        // Plain value 1 is the second choice, which the box should show as ID 2 once the bindings
        // follow.
        setParam (processor, c.paramId, 1.0f);
        bindings.followAll();
        EXPECT_EQ (c.box.getSelectedId(), 2);
    }
}

TEST_F (ArpOverlayTest, KnobsSwitchesAndTooltips)
{
    // One tip shared by the three lane-length knobs.
    const juce::String laneTip = "Polymetric lane: this lane cycles over its own number of steps (= len: the pattern "
                                 "Length), so the pattern drifts and repeats only after all the lengths line up";

    struct Case
    {
        const char* name;
        juce::SettableTooltipClient& control;
        const char* paramId;
        juce::String tooltip;
    };

    // clang-format off
    const Case cases[] {
        { "On",         overlay->onButton,              ParamId::arpOn,       "Arpeggiator on/off. While on, held MIDI notes are arpeggiated before they reach the voices" },
        { "Velocity",   overlay->velocityBox,           ParamId::arpVelocity, "Pattern: the velocity lane. Played: your key velocity. Both: key velocity scaled by the lane. In Brimvatter velocity also picks where in the buffer each voice reads" },
        { "Sync",       overlay->syncButton,            ParamId::arpSync,     "Follow the host tempo and bar position while the transport runs" },
        { "Latch",      overlay->latchButton,           ParamId::arpLatch,    "Keep playing after the keys are released; a new chord replaces the latched one" },
        { "Tempo",      overlay->tempoKnob.slider,      ParamId::arpTempo,    "Arp Tempo (double-click to reset)" },
        { "Octaves",    overlay->octavesKnob.slider,    ParamId::arpOctaves,  "Arp Octaves (double-click to reset)" },
        { "Gate",       overlay->gateKnob.slider,       ParamId::arpGate,     "Arp Gate (double-click to reset)" },
        { "Swing",      overlay->swingKnob.slider,      ParamId::arpSwing,    "Arp Swing (double-click to reset)" },
        { "Length",     overlay->lengthKnob.slider,     ParamId::arpLength,   "Arp Length (double-click to reset)" },
        { "Vel Len",    overlay->velLenKnob.slider,     ParamId::arpLenVel,   laneTip },
        { "Rat Len",    overlay->ratLenKnob.slider,     ParamId::arpLenRatchet, laneTip },
        { "Chance Len", overlay->chanceLenKnob.slider,  ParamId::arpLenChance,  laneTip },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (c.control.getTooltip(), c.tooltip) << c.name;

    // The velocity chooser's tip also shows over its text part.
    ASSERT_GT (overlay->velocityBox.getNumChildComponents(), 0);
    // The test takes the combo box's first child as its text label.
    auto* text = dynamic_cast<juce::Label*> (overlay->velocityBox.getChildComponent (0));
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getTooltip(), cases[1].tooltip);

    // The three switches follow their parameters both ways.
    for (auto [button, id] :
         { std::pair (&overlay->onButton, ParamId::arpOn), std::pair (&overlay->syncButton, ParamId::arpSync),
           std::pair (&overlay->latchButton, ParamId::arpLatch) })
    {
        SCOPED_TRACE (id);
        // Each switch is turned off through its parameter. A click must then turn on both the
        // button and the parameter's plain value.
        setParam (processor, id, 0.0f);
        bindings.followAll();
        EXPECT_FALSE (button->getToggleState());
        click (*button);
        EXPECT_TRUE (button->getToggleState());
        EXPECT_FLOAT_EQ (getPlain (processor, id), 1.0f);
    }
}

TEST_F (ArpOverlayTest, KnobValueTexts)
{
    struct Case
    {
        const char* name;
        LabelledKnob& knob;
        const char* paramId;
        float value;
        const char* text;
    };

    // clang-format off
    const Case cases[] {
        { "Tempo",      overlay->tempoKnob,     ParamId::arpTempo,      120.0f, "120.0 bpm" },
        { "Tempo",      overlay->tempoKnob,     ParamId::arpTempo,      97.3f,  "97.3 bpm" },
        { "Octaves",    overlay->octavesKnob,   ParamId::arpOctaves,    3.0f,   "3" },
        { "Gate max",   overlay->gateKnob,      ParamId::arpGate,       2.0f,   "200%" },
        { "Swing 0",    overlay->swingKnob,     ParamId::arpSwing,      0.0f,   "0%" },
        { "Swing",      overlay->swingKnob,     ParamId::arpSwing,      0.55f,  "55%" },
        { "Length",     overlay->lengthKnob,    ParamId::arpLength,     16.0f,  "16 steps" },
        { "Length 1",   overlay->lengthKnob,    ParamId::arpLength,     1.0f,   "1 steps" },
        { "Vel Len 0",  overlay->velLenKnob,    ParamId::arpLenVel,     0.0f,   "= len" },
        { "Vel Len",    overlay->velLenKnob,    ParamId::arpLenVel,     5.0f,   "5" },
        { "Rat Len 0",  overlay->ratLenKnob,    ParamId::arpLenRatchet, 0.0f,   "= len" },
        { "Rat Len",    overlay->ratLenKnob,    ParamId::arpLenRatchet, 16.0f,  "16" },
        { "Chance Len", overlay->chanceLenKnob, ParamId::arpLenChance,  5.0f,   "5" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setParam (processor, c.paramId, c.value);
        bindings.followAll();
        // After followAll the slider holds the parameter's plain value within 1e-4, and its text
        // comes from that value.
        EXPECT_NEAR (c.knob.slider.getValue(), c.value, 1.0e-4);
        EXPECT_EQ (c.knob.slider.getTextFromValue (c.knob.slider.getValue()), c.text);
    }
}

TEST_F (ArpOverlayTest, ResetPatternWritesTheDefaultPattern)
{
    // Every field is first set away from the default pattern, so each one is seen to be written by
    // Reset.
    for (int i = 0; i < 16; ++i)
    {
        step (i).on.store (false);
        step (i).velocity.store (0.1f);
        step (i).ratchet.store (4);
        step (i).chance.store (0.2f);
    }

    click (overlay->resetButton);

    // The default velocities repeat every four steps: step 5 takes velocities[1], which is 0.55.
    const float velocities[] { 1.0f, 0.55f, 0.7f, 0.55f };
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_TRUE (step (i).on.load());
        EXPECT_EQ (step (i).velocity.load(), velocities[i % 4]);
        EXPECT_EQ (step (i).ratchet.load(), 1);
        EXPECT_EQ (step (i).chance.load(), 1.0f);
    }
}

TEST_F (ArpOverlayTest, RandomizeKeepsItsInvariantsOverManyPresses)
{
    // Lane lengths, pattern length and mode away from their defaults: a press must not touch them.
    const std::pair<const char*, float> untouched[] { { ParamId::arpLength, 11.0f },    { ParamId::arpLenVel, 5.0f },
                                                      { ParamId::arpLenRatchet, 7.0f }, { ParamId::arpLenChance, 3.0f },
                                                      { ParamId::arpMode, 4.0f },       { ParamId::arpOn, 1.0f } };
    // These parameters are set away from their defaults so that a change by Randomize would show.
    for (auto [id, value] : untouched)
        setParam (processor, id, value);
    bindings.followAll();

    int offSteps = 0, ratchets[4] {}, chancesBelowOne = 0;
    std::vector<float> previousVelocities;
    for (int pressIndex = 0; pressIndex < 300; ++pressIndex)
    {
        click (overlay->randomizeButton);

        std::vector<float> velocities;
        for (int i = 0; i < 16; ++i)
        {
            SCOPED_TRACE ("press " + std::to_string (pressIndex) + " step " + std::to_string (i));
            const bool on = step (i).on.load();
            const float velocity = step (i).velocity.load();
            const int ratchet = step (i).ratchet.load();
            const float chance = step (i).chance.load();

            // Step 0 must be on after every press; any later step may be off.
            EXPECT_TRUE (on || i > 0);
            offSteps += on ? 0 : 1;
            // Velocity lies in [0.35, 1), ratchet in 1..3, and chance is either exactly 1 or in
            // [0.5, 0.9).
            EXPECT_GE (velocity, 0.35f);
            EXPECT_LT (velocity, 1.0f);
            ASSERT_GE (ratchet, 1);
            ASSERT_LE (ratchet, 3);
            // Safe to index because the two asserts above stop the test before a ratchet outside
            // 1..3 is used.
            ++ratchets[ratchet];
            if (! juce::exactlyEqual (chance, 1.0f))
            {
                ++chancesBelowOne;
                EXPECT_GE (chance, 0.5f);
                EXPECT_LT (chance, 0.9f);
            }
            velocities.push_back (velocity);
        }
        // Every press draws on from where the last one ended.
        EXPECT_NE (velocities, previousVelocities);
        previousVelocities = velocities;
    }

    // Every branch of every lane is reached (4800 steps: each count is far from 0).
    EXPECT_GT (offSteps, 0);
    EXPECT_GT (ratchets[1], 0);
    EXPECT_GT (ratchets[2], 0);
    EXPECT_GT (ratchets[3], 0);
    EXPECT_GT (chancesBelowOne, 0);

    for (auto [id, value] : untouched)
        EXPECT_FLOAT_EQ (getPlain (processor, id), value) << id;
}

TEST_F (ArpOverlayTest, RandomizeFollowsItsSeed)
{
    // Rebuilds the overlay from the seed, presses Randomize once, and returns all 16 steps as text
    // for comparison.
    const auto patternAfterPress = [this] (juce::int64 seed)
    {
        build (juce::Random (seed));
        click (overlay->randomizeButton);
        juce::String text;
        for (int i = 0; i < 16; ++i)
            text << (int) step (i).on.load() << "," << step (i).velocity.load() << "," << step (i).ratchet.load() << ","
                 << step (i).chance.load() << ";";
        return text;
    };

    EXPECT_EQ (patternAfterPress (99), patternAfterPress (99));
    EXPECT_NE (patternAfterPress (99), patternAfterPress (100));
}

TEST_F (ArpOverlayTest, OpenAndTheWaysToClose)
{
    EXPECT_FALSE (overlay->isVisible());
    // Keyboard focus lets Escape reach keyPressed.
    EXPECT_TRUE (overlay->getWantsKeyboardFocus());

    overlay->open();
    EXPECT_TRUE (overlay->isVisible());
    // Opening starts the 100 ms timer that drives the sync check and the note read-out.
    EXPECT_EQ (controltest::privateTimer (*overlay).getTimerInterval(), 100);

    using juce::ModifierKeys;
    struct KeyCase
    {
        const char* name;
        juce::KeyPress key;
        bool closes;
    };
    // Only plain Escape closes the overlay. keyPressed returns true just then, so other keys and
    // Escape with a modifier are left to other handlers.
    const KeyCase keys[] {
        { "shift-Escape", { juce::KeyPress::escapeKey, ModifierKeys::shiftModifier, 0 }, false },
        { "ctrl-Escape", { juce::KeyPress::escapeKey, ModifierKeys::ctrlModifier, 0 }, false },
        { "alt-Escape", { juce::KeyPress::escapeKey, ModifierKeys::altModifier, 0 }, false },
        { "command-Escape", { juce::KeyPress::escapeKey, ModifierKeys::commandModifier, 0 }, false },
        { "Return", { juce::KeyPress::returnKey, {}, 0 }, false },
        { "Escape", { juce::KeyPress::escapeKey, {}, 0 }, true },
    };
    for (const auto& k : keys)
    {
        SCOPED_TRACE (k.name);
        overlay->open();
        EXPECT_EQ (overlay->keyPressed (k.key), k.closes);
        EXPECT_EQ (overlay->isVisible(), ! k.closes);
    }
    // Closing by Escape stops the timer.
    EXPECT_FALSE (controltest::privateTimer (*overlay).isTimerRunning());

    // Presses: the panel's own area keeps it open, the darkened area around closes it.
    struct PressCase
    {
        int x, y;
        bool closes;
    };
    // The panel covers px..px+879 by py..py+519 inclusive (880 × 520). One pixel beyond any edge
    // is the darkened area and closes the overlay.
    const PressCase presses[] {
        { px, py, false },
        { px + 879, py + 519, false },
        { px + 600, py + 30, false },
        { px + 880, py + 100, true },
        { px - 1, py + 100, true },
        { px + 100, py + 520, true },
        { px + 100, py - 1, true },
        { 5, 5, true },
    };
    for (const auto& p : presses)
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        overlay->open();
        press (p.x, p.y);
        EXPECT_EQ (overlay->isVisible(), ! p.closes);
    }

    overlay->open();
    click (overlay->closeButton);
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_FALSE (controltest::privateTimer (*overlay).isTimerRunning());
}

TEST_F (ArpOverlayTest, SyncDisablesTempo)
{
    setParam (processor, ParamId::arpSync, 1.0f);
    bindings.followAll();
    overlay->open();
    EXPECT_FALSE (overlay->tempoKnob.isEnabled());

    // A click changes it at once.
    click (overlay->syncButton);
    EXPECT_FALSE (overlay->syncButton.getToggleState());
    EXPECT_TRUE (overlay->tempoKnob.isEnabled());
    click (overlay->syncButton);
    EXPECT_FALSE (overlay->tempoKnob.isEnabled());

    // A change the switch shows without a click is picked up by the next 100 ms tick.
    overlay->syncButton.setToggleState (false, juce::dontSendNotification);
    EXPECT_FALSE (overlay->tempoKnob.isEnabled());
    editortest::fireTimer (controltest::privateTimer (*overlay));
    EXPECT_TRUE (overlay->tempoKnob.isEnabled());

    // A host change from another thread reaches the switch, and the knob with it, when the
    // bindings follow (the editor's poll); nothing reaches them from the host's thread.
    click (overlay->syncButton); // on again, as its parameter is
    EXPECT_FALSE (overlay->tempoKnob.isEnabled());
    // setParam runs on another thread. Even after delivering posted messages the knob is
    // unchanged; only followAll, on the message thread, copies the parameter into the switch.
    std::thread host ([this] { setParam (processor, ParamId::arpSync, 0.0f); });
    host.join();
    editortest::deliverPostedMessages();
    EXPECT_FALSE (overlay->tempoKnob.isEnabled());
    bindings.followAll();
    EXPECT_FALSE (overlay->syncButton.getToggleState());
    EXPECT_TRUE (overlay->tempoKnob.isEnabled());

    // Opening refreshes it, whatever happened while closed.
    overlay->close();
    overlay->syncButton.setToggleState (false, juce::dontSendNotification);
    overlay->open();
    EXPECT_TRUE (overlay->tempoKnob.isEnabled());
}

TEST_F (ArpOverlayTest, HeldNoteReadout)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> notes;
        int count;
        const char* text;
    };

    // clang-format off
    const Case cases[] {
        { "C major",     { 60, 64, 67 },     3,  "C4  E4  G4" },
        { "none",        { 60 },             0,  "" },
        { "negative",    { 60 },             -3, "" },
        { "extremes",    { 0, 127 },         2,  "C-1  G9" },
        { "sharps",      { 61, 70 },         2,  "C#4  A#4" },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        holdNotes (c.notes, c.count);
        EXPECT_EQ (overlay->heldNoteText(), c.text) << c.name;
    }

    // A count past the array reads the 16 entries and no further.
    for (int k = 0; k < 16; ++k)
        processor.arp.displayNotes[(size_t) k].store (40 + k);
    // A count of 1000 is limited to the 16 entries. The last name is note 40 + 15 = 55.
    processor.arp.displayNoteCount.store (1000);
    // Splitting on single spaces leaves empty tokens between the double spaces, so those are
    // dropped before counting.
    const auto names = juce::StringArray::fromTokens (overlay->heldNoteText(), " ", "");
    juce::StringArray nonEmpty;
    for (const auto& n : names)
        if (n.isNotEmpty())
            nonEmpty.add (n);
    EXPECT_EQ (nonEmpty.size(), 16);
    EXPECT_EQ (nonEmpty[15], juce::MidiMessage::getMidiNoteName (55, true, true, 4));

    // What the read-out paints: the caption, then the notes or the hint, in their colours.
    overlay->setVisible (true);
    // The panel colour as seen through the darkened backdrop, with the layers combined in the
    // order listed.
    const auto panel = editortest::composite ({ juce::Colour (0x8C000000), shown().panel });
    const auto notes = overlay->getNotesBounds();
    // The notes text starts 22 px below the read-out's top, under the 22-px caption row checked
    // further down.
    const juce::Rectangle<int> textRow (notes.getX(), notes.getY() + 22, notes.getWidth(), 40);
    for (auto [count, text, colour] :
         { std::tuple (3, juce::String ("C4  E4  G4"), shown().textPrimary),
           std::tuple (0, juce::String ("Play some notes (hold a chord)"), shown().textSecondary) })
    {
        // With the same notes stored, count 3 shows them in textPrimary, and count 0 shows the
        // hint in textSecondary.
        holdNotes ({ 60, 64, 67 }, count);
        const auto image = editortest::renderComponent (*overlay);
        const auto expected = overlaytest::textOver (image, textRow, panel, BrimFonts::regular (13.0f), colour, text,
                                                     juce::Justification::topLeft, 2);
        EXPECT_TRUE (sameIn (image, expected, textRow)) << text;

        const juce::Rectangle<int> captionRow (notes.getX(), notes.getY(), notes.getWidth(), 22);
        // The expected caption is drawn onto a copy of the real image, so only captionRow can
        // differ if the caption is wrong.
        juce::Image caption = image.createCopy();
        {
            juce::Graphics g (caption);
            g.setColour (panel);
            g.fillRect (captionRow);
            g.setFont (headingFont (9.5f, shown()));
            g.setColour (shown().textSecondary);
            g.drawText ("NOTES", captionRow.toFloat(), juce::Justification::centredLeft, true);
        }
        EXPECT_TRUE (sameIn (image, caption, captionRow));
    }
}

TEST_F (ArpOverlayTest, LayoutAtTheDesignSize)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> actual, expected;
    };

    // clang-format off
    const Case cases[] {
        { "panel",          overlay->getPanelBounds(),              { 160, 140, 880, 520 } },
        { "Close",          overlay->closeButton.getBounds(),       { 940, 157, 80, 24 } },
        { "On",             overlay->onButton.getBounds(),          { 868, 157, 64, 24 } },
        { "Mode caption",   overlay->modeLabel.getBounds(),         { 180, 194, 150, 18 } },
        { "Mode",           overlay->modeBox.getBounds(),           { 180, 212, 150, 26 } },
        { "Rate caption",   overlay->rateLabel.getBounds(),         { 342, 194, 100, 18 } },
        { "Rate",           overlay->rateBox.getBounds(),           { 342, 212, 100, 26 } },
        { "Vel caption",    overlay->velocityLabel.getBounds(),     { 454, 194, 120, 18 } },
        { "Velocity",       overlay->velocityBox.getBounds(),       { 454, 212, 120, 26 } },
        { "Sync",           overlay->syncButton.getBounds(),        { 590, 212, 72, 26 } },
        { "Latch",          overlay->latchButton.getBounds(),       { 670, 212, 76, 26 } },
        { "Tempo",          overlay->tempoKnob.getBounds(),         { 180, 256, 76, 82 } },
        { "Octaves",        overlay->octavesKnob.getBounds(),       { 260, 256, 76, 82 } },
        { "Gate",           overlay->gateKnob.getBounds(),          { 340, 256, 76, 82 } },
        { "Swing",          overlay->swingKnob.getBounds(),         { 420, 256, 76, 82 } },
        { "Length",         overlay->lengthKnob.getBounds(),        { 500, 256, 76, 82 } },
        { "Vel Len",        overlay->velLenKnob.getBounds(),        { 580, 256, 76, 82 } },
        { "Rat Len",        overlay->ratLenKnob.getBounds(),        { 660, 256, 76, 82 } },
        { "Chance Len",     overlay->chanceLenKnob.getBounds(),     { 740, 256, 76, 82 } },
        { "notes",          overlay->getNotesBounds(),              { 836, 256, 184, 82 } },
        { "step grid",      overlay->stepGrid.getBounds(),          { 180, 350, 840, 258 } },
        { "Reset pattern",  overlay->resetButton.getBounds(),       { 180, 618, 120, 28 } },
        { "Randomize",      overlay->randomizeButton.getBounds(),   { 308, 618, 110, 28 } },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name;

    // Centred at any size.
    overlay->setSize (1000, 601);
    // Centring at 1000 × 601 gives (1000 - 880) / 2 = 60 and (601 - 520) / 2 = 40.5, which is
    // truncated to 40.
    EXPECT_EQ (overlay->getPanelBounds(), juce::Rectangle<int> (60, 40, 880, 520));
}

TEST_F (ArpOverlayTest, PanelPaintInEachTheme)
{
    overlay->setVisible (true);
    for (int theme : Theme::all)
    {
        SCOPED_TRACE ("theme " + std::to_string (theme));
        useTheme (theme);
        parent.lnf.setTheme (theme);
        // Each theme is applied to the global theme and to the parent's look and feel before
        // rendering.
        parent.sendLookAndFeelChange(); // as the editor does after a theme change
        const auto image = editortest::renderComponent (*overlay);

        EXPECT_TRUE (pixelIs (image, 20, 20, juce::Colour (0x8C000000))); // the darkened editor
        EXPECT_TRUE (
            pixelIs (image, px + 600, py + 40, editortest::composite ({ juce::Colour (0x8C000000), shown().panel })));
        // The panel's left edge column at px shows the border colour, brightened and layered over
        // the panel.
        EXPECT_TRUE (pixelIs (
            image, px, py + 200,
            editortest::composite ({ juce::Colour (0x8C000000), shown().panel, shown().panelBorder.brighter (0.2f) })));
        // Near the top edge a strip of the playback colour at alpha 0xCC lies over the panel.
        EXPECT_TRUE (pixelIs (image, px + 400, py + 2,
                              editortest::composite ({ juce::Colour (0x8C000000), shown().panel,
                                                       shown().playback.withAlpha ((juce::uint8) 0xCC) })));

        const juce::Rectangle<int> titleRow (px + 20, py + 14, 300, 30);
        auto expected = image.createCopy();
        {
            juce::Graphics g (expected);
            g.setColour (editortest::composite ({ juce::Colour (0x8C000000), shown().panel }));
            g.fillRect (titleRow);
            g.setFont (headingFont (12.0f, shown()));
            g.setColour (shown().textPrimary);
            g.drawText ("ARPEGGIATOR", titleRow.toFloat(), juce::Justification::centredLeft, true);
        }
        EXPECT_TRUE (sameIn (image, expected, titleRow));

        // Saves the rendered image only when the test run asks for pictures.
        editortest::writePictureIfAsked (image, "arp-overlay-theme-" + juce::String (theme));
    }
}

TEST_F (ArpOverlayTest, CaptionFontsKeepTheThemeOfConstruction)
{
    // The captions are built under the constructivist theme, and the poster font they take then
    // must survive the switch to dark.
    useTheme (Theme::constructivist);
    build (juce::Random (1));
    useTheme (Theme::dark);
    for (auto* label : { &overlay->modeLabel, &overlay->rateLabel, &overlay->velocityLabel })
        EXPECT_EQ (label->getFont(), BrimFonts::poster (10.5f)) << label->getText();
}

TEST_F (ArpOverlayTest, ATickRepaintsTheHeldNoteReadoutOnlyWhenItsNotesChanged)
{
    // The page lies over the editor without hiding it: a repaint of the read-out paints the
    // panels beneath it too.
    editortest::RepaintRecorder recorder (*overlay);
    overlay->open();
    // Clears the recorder, fires one timer tick, and returns the bounding box of everything
    // repainted by it.
    const auto tick = [&]
    {
        recorder.clear();
        editortest::fireTimer (controltest::privateTimer (*overlay));
        return recorder.regions().getBounds();
    };

    holdNotes ({ 60, 64, 67 }, 3);
    EXPECT_EQ (tick(), overlay->getNotesBounds()) << "a chord held";
    EXPECT_TRUE (tick().isEmpty()) << "the same chord";
    holdNotes ({ 60, 64, 67 }, 2);
    EXPECT_EQ (tick(), overlay->getNotesBounds()) << "a note let go";
    holdNotes ({ 60, 64, 69 }, 2);
    // Only the first count notes are compared, so a change beyond the count causes no repaint.
    EXPECT_TRUE (tick().isEmpty()) << "a note beyond the count is not shown";
    holdNotes ({}, 0);
    EXPECT_EQ (tick(), overlay->getNotesBounds()) << "every key let go";
    EXPECT_TRUE (tick().isEmpty()) << "nothing held, still";
}
