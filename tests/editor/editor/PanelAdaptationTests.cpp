/*
 * Checks how the editor's panels adapt to the chosen source, resonator type and pitch mode. Each
 * test opens one editor and walks it through a table of cases in order, so every step from the
 * previous case's state is checked too. A case is set either through a parameter followed by
 * pollOnce, which the editor follows, or by setting a chooser directly and calling the editor's
 * update method. Controls are looked up by tooltip stem or caption, then their visibility,
 * enablement, caption or exact bounds are compared with the row. The last test shows that a
 * parameter written on another thread reaches the controls only at the poll.
 */
#include "EditorWindowTestHelpers.h"

#include <thread>

// Panels that follow the source, the resonator type and the pitch mode: which knobs show and
// work, the title and layout of the source-figure panel, the captions "Rate" and "Pitch".

using namespace editortest;

namespace
{
// One figure knob a case expects, found by its tooltip stem, whose bounds must be exactly 64 by 80
// at x, y.
struct KnobPlace
{
    const char* tooltipStem;
    int x, y;
};

// Expected state of the panels after chooseSource picks id. The two-element arrays are read as
// visible then enabled, checked with isVisible and isEnabled.
struct SourceCase
{
    int id; // source chooser item; 0: nothing chosen
    const char* title;
    const char* pitchCaption;
    bool interval[2], length[2]; // visible, enabled
    bool spread, xyScope;
    bool fm[2]; // the six FM knobs: visible, enabled
    // Knobs that must show at exactly these places; every other stem in figureStems must be
    // hidden. The FM rows leave it empty, so every figure knob must be hidden.
    std::vector<KnobPlace> figureKnobs;
};

// Every figure knob stem the test knows; the loop over it catches a knob left visible from an
// earlier source.
const char* const figureStems[] = { "Math Pitch",         "Math Drift",       "Math Ratio",      "Harmonograph Phase",
                                    "Harmonograph Decay", "Attractor a",      "Attractor b",     "Attractor c",
                                    "Attractor d",        "Attractor Smooth", "Superformula m",  "Superformula n1",
                                    "Superformula n2",    "Superformula n3",  "Spirograph Gear", "Spirograph Arm",
                                    "Moire Zoom",         "Moire Offset",     "Flow Morph" };

// The six FM knobs share one visible/enabled pair in each row.
const char* const fmStems[] = { "FM Pitch", "FM Ratio", "FM Index", "FM Sweep", "FM Feedback", "FM Decay" };

// clang-format off
const SourceCase sourceCases[] = {
    // Flow first, so that the step to Harmonograph after it is checked too.
    { 10, "FLOW", "Rate", { false, false }, { false, false }, false, true, { false, false },
      { { "Math Pitch", 366, 294 }, { "Flow Morph", 270, 374 }, { "Math Drift", 334, 374 } } },
    { 5, "HARMONOGRAPH", "Pitch", { false, false }, { false, false }, false, true, { false, false },
      { { "Math Pitch", 238, 294 }, { "Math Ratio", 302, 294 }, { "Harmonograph Phase", 366, 294 },
        { "Harmonograph Decay", 270, 374 }, { "Math Drift", 334, 374 } } },
    { 6, "ATTRACTOR", "Rate", { false, false }, { false, false }, false, true, { false, false },
      { { "Math Pitch", 238, 294 }, { "Attractor a", 302, 294 }, { "Attractor b", 366, 294 },
        { "Attractor c", 238, 374 }, { "Attractor d", 302, 374 }, { "Attractor Smooth", 366, 374 } } },
    { 7, "SUPERFORMULA", "Pitch", { false, false }, { false, false }, false, true, { false, false },
      { { "Math Pitch", 238, 294 }, { "Superformula m", 302, 294 }, { "Superformula n1", 366, 294 },
        { "Superformula n2", 238, 374 }, { "Superformula n3", 302, 374 }, { "Math Drift", 366, 374 } } },
    { 8, "SPIROGRAPH", "Pitch", { false, false }, { false, false }, false, true, { false, false },
      { { "Math Pitch", 238, 294 }, { "Spirograph Gear", 302, 294 }, { "Spirograph Arm", 366, 294 },
        { "Math Drift", 302, 374 } } },
    { 9, "MOIR\xc3\x89", "Pitch", { false, false }, { false, false }, false, true, { false, false },
      { { "Math Pitch", 238, 294 }, { "Math Ratio", 302, 294 }, { "Moire Zoom", 366, 294 },
        { "Moire Offset", 270, 374 }, { "Math Drift", 334, 374 } } },
    { 1, "FM PING", "Pitch", { true, false }, { true, false }, false, false, { true, false }, {} },
    { 2, "FM PING", "Pitch", { true, true },  { true, true },  false, false, { true, false }, {} },
    { 3, "FM PING", "Pitch", { true, false }, { true, false }, false, false, { true, false }, {} },
    { 4, "FM PING", "Pitch", { true, true },  { false, false }, true, false, { true, true },  {} },
    { 0, "FM PING", "Pitch", { true, false }, { true, false }, false, false, { true, false }, {} },
};
// clang-format on

void chooseSource (BrimvatAudioProcessorEditor& editor, BrimvatAudioProcessor& processor, int id)
{
    // Item ids are one-based and the parameter is zero-based: id 10 writes inputMode 9.0, id 4
    // writes 3.0.
    if (id > 0)
    {
        setParam (processor, ParamId::inputMode, (float) (id - 1)); // the poll selects the item
        // Without the poll the chooser and panels would still show the previous case.
        pollOnce (editor);
        return;
    }
    // Nothing chosen: no parameter value leads here, so the chooser is cleared directly.
    withTooltip<juce::ComboBox> (editor, "Sound recorded")->setSelectedId (0, juce::dontSendNotification);
    // With dontSendNotification nothing tells the editor of the cleared selection, so the update
    // is called by hand.
    editor.updateInputModeControls();
}
} // namespace

using PanelAdaptation = EditorWindowTest;

TEST_F (PanelAdaptation, TheSourceDecidesWhichKnobsShowAndWhoOwnsTheFigurePanel)
{
    auto& editor = open();
    // Index 2 holds only while the panels are added in this order.
    auto* figurePanel = childrenOfType<SectionPanel> (editor)[2]; // added after TUNE and INPUT
    auto* scope = childrenOfType<XYScopeComponent> (editor).front();
    auto* flowChooser = withTooltip<juce::ComboBox> (editor, "A continuous strange attractor");
    // The caption is the label reading "ATTRACTOR"; if several match, the last one found is kept.
    juce::Label* flowCaption = nullptr;
    for (auto* label : childrenOfType<juce::Label> (editor))
        if (label->getText() == "ATTRACTOR")
            flowCaption = label;
    ASSERT_NE (flowCaption, nullptr);

    // Pass 0 checks each state straight after the source changes; pass 1 also resizes, so the
    // bounds must survive a fresh layout.
    for (int layoutPass = 0; layoutPass < 2; ++layoutPass)
        for (const auto& c : sourceCases)
        {
            SCOPED_TRACE (c.id);
            chooseSource (editor, processor, c.id);
            if (layoutPass == 1)
                editor.setSize (900 + c.id, 600); // a layout keeps the figure's places

            EXPECT_EQ (figurePanel->getTitle(), juce::String::fromUTF8 (c.title));
            // The shared "Math Pitch" knob's caption switches between "Rate" and "Pitch" with the
            // source.
            EXPECT_EQ (knobNamed (editor, "Math Pitch")->caption, c.pitchCaption);

            auto* interval = knobNamed (editor, "Click Interval");
            auto* length = knobNamed (editor, "Click Length");
            EXPECT_EQ (interval->isVisible(), c.interval[0]);
            EXPECT_EQ (interval->isEnabled(), c.interval[1]);
            EXPECT_EQ (length->isVisible(), c.length[0]);
            EXPECT_EQ (length->isEnabled(), c.length[1]);
            EXPECT_EQ (knobNamed (editor, "FM Spread")->isVisible(), c.spread);
            EXPECT_EQ (scope->isVisible(), c.xyScope);
            for (const auto* stem : fmStems)
            {
                EXPECT_EQ (knobNamed (editor, stem)->isVisible(), c.fm[0]) << stem;
                EXPECT_EQ (knobNamed (editor, stem)->isEnabled(), c.fm[1]) << stem;
            }

            juce::StringArray shown;
            for (const auto& place : c.figureKnobs)
            {
                auto* knob = knobNamed (editor, place.tooltipStem);
                shown.add (place.tooltipStem);
                EXPECT_TRUE (knob->isVisible()) << place.tooltipStem;
                // Exact bounds, so a layout that moves a figure knob by one pixel fails here.
                EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (place.x, place.y, 64, 80)) << place.tooltipStem;
            }
            for (const auto* stem : figureStems)
                if (! shown.contains (stem))
                {
                    EXPECT_FALSE (knobNamed (editor, stem)->isVisible()) << stem;
                }

            // The Flow chooser and its caption show only for source 10.
            EXPECT_EQ (flowChooser->isVisible(), c.id == 10);
            EXPECT_EQ (flowCaption->isVisible(), c.id == 10);
            if (c.id == 10)
            {
                EXPECT_EQ (flowCaption->getBounds(), juce::Rectangle<int> (238, 302, 120, 16));
                EXPECT_EQ (flowChooser->getBounds(), juce::Rectangle<int> (238, 322, 120, 26));
            }
        }
}

TEST_F (PanelAdaptation, TheResonatorTypeShowsOneDecayAndBrightPair)
{
    auto& editor = open();
    // Choosers are found by the start of their tooltip text.
    auto* typeChooser = withTooltip<juce::ComboBox> (editor, "Comb: 8 delay");
    auto* spacing = withTooltip<juce::ComboBox> (editor, "Where the modes sit");

    struct Case
    {
        int type; // 0: nothing chosen
        bool combPair, modalPair, modesAndSpacing;
    };
    // Types are chooser ids, one more than the resonatorType parameter; 0 runs after 1, so
    // clearing from the comb state must leave the comb pair showing.
    const Case cases[] = { { 2, false, true, true },
                           { 3, false, true, false },
                           { 4, false, true, false },
                           { 1, true, false, false },
                           { 0, true, false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        if (c.type > 0)
        {
            setParam (processor, ParamId::resonatorType, (float) (c.type - 1));
            pollOnce (editor);
        }
        else
        {
            // Cleared without notification, so updateResonatorControls applies the empty
            // selection.
            typeChooser->setSelectedId (0, juce::dontSendNotification);
            editor.updateResonatorControls();
        }

        EXPECT_EQ (knobNamed (editor, "Comb Decay (g)")->isVisible(), c.combPair);
        EXPECT_EQ (knobNamed (editor, "Brightness")->isVisible(), c.combPair);
        EXPECT_EQ (knobNamed (editor, "Modal Decay")->isVisible(), c.modalPair);
        EXPECT_EQ (knobNamed (editor, "Modal Bright")->isVisible(), c.modalPair);
        // Modes and spacing are enabled only for type 2; types 3 and 4 show the modal pair with
        // both disabled.
        EXPECT_EQ (knobNamed (editor, "Modal Modes")->isEnabled(), c.modesAndSpacing);
        EXPECT_EQ (spacing->isEnabled(), c.modesAndSpacing);
    }
}

TEST_F (PanelAdaptation, ThePitchModeDecidesRootKeyboardGateReleaseAndTune)
{
    auto& editor = open();
    auto* root = withTooltip<juce::ComboBox> (editor, "Root note:");
    auto* keyboard = withTooltip<PitchKeyboard> (editor, "Root and scale");
    auto* gate = buttonWithText<juce::ToggleButton> (editor, "Gate");
    auto* pitchModeBox = withTooltip<juce::ComboBox> (editor, "Free: no pitch control");
    // Found by caption rather than tooltip, because its tooltip changes with the pitch mode; the
    // last match is kept.
    LabelledKnob* rootKnob = nullptr;
    for (auto* knob : childrenOfType<LabelledKnob> (editor))
        if (knob->caption == "Root")
            rootKnob = knob;
    ASSERT_NE (rootKnob, nullptr);

    struct Case
    {
        int mode;
        bool gateOn;
        bool rootKnobEnabled;
        const char* rootTooltip;
        bool rootAndKeyboard, gateEnabled, release, tune;
    };
    // clang-format off
    const Case cases[] = {
        { 0, true,  true,  "Resonator Root (double-click to reset)", false, false, false, false },
        { 1, true,  true,  "Resonator Root (double-click to reset)", true,  false, false, true  },
        { 2, true,  false, "Locked to the Root (header)",            true,  false, false, false },
        { 3, true,  false, "Follows the played note (Play)",         false, true,  true,  false },
        { 3, false, false, "Follows the played note (Play)",         false, true,  false, false },
        { 2, false, false, "Locked to the Root (header)",            true,  false, false, false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // The trace names the mode and gate, since mode 3 and mode 2 appear twice.
        SCOPED_TRACE (juce::String (c.mode) + (c.gateOn ? " gate on" : " gate off"));
        // The gate is set by parameter and poll first, so the user's mode choice below meets a
        // settled gate.
        setParam (processor, ParamId::keyGate, c.gateOn ? 1.0f : 0.0f);
        pollOnce (editor);
        // Chosen by the user: the rule follows at once (a host's change shows at the next tick,
        // below).
        pitchModeBox->setSelectedId (c.mode + 1, juce::sendNotificationSync);
        // Chooser id mode + 1 writes the parameter value mode; this asserts the synchronous
        // notification reached the processor.
        ASSERT_EQ (juce::roundToInt (rawParam (processor, ParamId::pitchMode)), c.mode);

        // The Root knob is enabled only in modes 0 and 1; in modes 2 and 3 its tooltip says where
        // the root comes from.
        EXPECT_EQ (rootKnob->isEnabled(), c.rootKnobEnabled);
        EXPECT_EQ (rootKnob->slider.getTooltip(), c.rootTooltip);
        EXPECT_EQ (root->isEnabled(), c.rootAndKeyboard);
        EXPECT_EQ (keyboard->isEnabled(), c.rootAndKeyboard);
        EXPECT_EQ (gate->isEnabled(), c.gateEnabled);
        // Key Release is enabled only in mode 3 with the gate on; the two mode 3 rows differ in
        // nothing else.
        EXPECT_EQ (knobNamed (editor, "Key Release")->isEnabled(), c.release);
        // The three Tune knobs are enabled only in mode 1.
        for (const auto* stem : { "Tune Amount", "Tune Speed", "Tune Threshold" })
            EXPECT_EQ (knobNamed (editor, stem)->isEnabled(), c.tune) << stem;
    }
}

TEST_F (PanelAdaptation, SwitchingGateOnInPlayModeEnablesReleaseBeforeTheNextTick)
{
    auto& editor = open();
    // Start in mode 3 with the gate off, the one state where Key Release is disabled.
    setParam (processor, ParamId::pitchMode, 3.0f);
    pollOnce (editor);
    setParam (processor, ParamId::keyGate, 0.0f);
    pollOnce (editor);
    auto* release = knobNamed (editor, "Key Release");
    EXPECT_FALSE (release->isEnabled());

    // The click's synchronous notification updates Release with no pollOnce in between.
    buttonWithText<juce::ToggleButton> (editor, "Gate")->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (release->isEnabled());
    // The toggle also writes keyGate, read back as above one half.
    EXPECT_GT (rawParam (processor, ParamId::keyGate), 0.5f);
}

TEST_F (PanelAdaptation, APitchModeSetOffTheMessageThreadShowsAtTheNextTick)
{
    auto& editor = open();
    auto* keyboard = withTooltip<PitchKeyboard> (editor, "Root and scale");
    // In the pitch mode the editor opens with, the keyboard is disabled.
    EXPECT_FALSE (keyboard->isEnabled());

    // From a host thread nothing reaches the controls until the poll follows the parameters.
    std::thread host ([this] { setParam (processor, ParamId::pitchMode, 1.0f); });
    // Joining makes sure the write has finished, so the only step still missing before the check
    // is the poll.
    host.join();
    EXPECT_FALSE (keyboard->isEnabled());
    // Mode 1 enables both the keyboard and the Tune knobs at this poll.
    pollOnce (editor);
    EXPECT_TRUE (keyboard->isEnabled());
    EXPECT_TRUE (knobNamed (editor, "Tune Amount")->isEnabled());
}
