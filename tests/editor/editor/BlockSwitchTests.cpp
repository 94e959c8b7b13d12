/*
 * Checks how the editor shows each block's on/off state, the monitor point and the block orders.
 * Each test changes the processor, by parameters or by the requestedGenOrder, requestedOutOrder
 * and simpleView atomics, then calls pollOnce so the editor reads the change, and finds components
 * by panel title, tooltip, type or position. The covers are encoded as one letter per panel, so a
 * whole panel layout compares as a single string. Clicks on pills and lamps are checked through
 * the parameter changes and gestures they cause.
 */
#include "EditorWindowTestHelpers.h"
#include "ParameterGestureLog.h"

#include "editor/PanelKnobs.h"
#include "processor/OrderCode.h"

// Lamps, listen pills and the monitor selection; the covers that dim switched-off blocks and
// everything past a soloed monitor point along the chain in its current order; the order
// badges of the re-orderable blocks.

using namespace editortest;

namespace
{
// The order matters: coverPattern writes its letters in this order, so every expected string in
// the cover test has 17 letters in the same sequence. The colour test also walks this list.
const char* const panelTitles[] = { "INPUT",     "FM PING", "SHIFT/RING", "ECHO",    "REVERB",   "FILTER / LFO",
                                    "RESONATOR", "LIMITER", "TUNE",       "VOICES",  "ENVELOPE", "POSITION",
                                    "LOOP",      "BOUNCE",  "ASR",        "STUTTER", "OUTPUT" };

/** What the covers show, one letter per panel in the order of panelTitles: '.' clear, 'h' past
    the solo point (0.45, hatched), 'o' switched off (0.6). */
std::string coverPattern (BrimvatAudioProcessorEditor& editor)
{
    std::string pattern;
    for (const auto* title : panelTitles)
    {
        auto* panel = panelTitled (editor, title);
        // A panel or cover that cannot be found returns a "missing ..." string early, so the
        // test's string comparison fails and names the title.
        auto* cover = panel != nullptr ? coverOf (editor, *panel) : nullptr;
        if (cover == nullptr)
            return "missing " + std::string (title);

        // '?' stays for any state outside the three exact combinations, for example a visible
        // cover at 0.45 that is not hatched, so such a state fails the comparison instead of being
        // counted as one of the three.
        char c = '?';
        // The alphas are compared exactly, so the editor must set precisely 0.0, 0.45 or 0.6.
        if (! cover->isVisible() && juce::exactlyEqual (cover->fillAlpha, 0.0f) && ! cover->hatched)
            c = '.';
        else if (cover->isVisible() && juce::exactlyEqual (cover->fillAlpha, 0.45f) && cover->hatched)
            c = 'h';
        else if (cover->isVisible() && juce::exactlyEqual (cover->fillAlpha, 0.6f) && ! cover->hatched)
            c = 'o';
        pattern += c;

        // The panel's own flags agree with its cover.
        if (c == 'o')
        {
            EXPECT_FALSE (panel->isActive()) << title;
        }
        if (c == 'h')
        {
            EXPECT_TRUE (panel->isActive() && panel->isHatched()) << title;
        }
        // Every cover, whatever its state, must cover only the panel body, which is the panel
        // bounds minus the top headerHeight pixels.
        EXPECT_EQ (cover->getBounds(), panel->getBounds().withTrimmedTop (SectionPanel::headerHeight)) << title;
    }
    return pattern;
}

// The order code is written straight into the requested atomic, as if a reorder were pending, and
// the editor sees it on its next poll. The count is fixed at 5, so the list must hold five slots.
void setGenerationOrder (BrimvatAudioProcessor& p, std::initializer_list<int> slots)
{
    std::vector<int> order (slots);
    p.requestedGenOrder.store (BrimvatAudioProcessor::orderToCode (order.data(), 5));
}
} // namespace

using BlockSwitches = EditorWindowTest;

TEST_F (BlockSwitches, CoversFollowTheLampsTheSoloPointAndTheBlockOrder)
{
    struct Case
    {
        const char* name;
        std::function<void (BrimvatAudioProcessor&)> setUp;
        const char* covers; // INPUT FM SR ECHO REV FILT RES LIM | TUNE VOI ENV POS LOOP BOU ASR STU OUT
    };

    // clang-format off
    const Case cases[] = {
        { "fresh processor: only the stutter is off",
          [] (auto&) {},                                                                   "...............o." },
        { "monitor off with solo on: nothing is past",
          [] (auto& p) { setParam (p, ParamId::monitorSolo, 1.0f); },                            "...............o." },
        { "solo at Capture",
          [] (auto& p) { setParam (p, ParamId::monitorPoint, 7.0f); },                           "........hhhhhhhoh" },
        { "solo at Source",
          [] (auto& p) { setParam (p, ParamId::monitorPoint, 1.0f); },                           "..hhhhhhhhhhhhhoh" },
        { "solo at Echo, order 4,1,0,2,3",
          [] (auto& p) { setParam (p, ParamId::monitorPoint, 3.0f); setGenerationOrder (p, { 4, 1, 0, 2, 3 }); },
                                                                                           "..h.hh.hhhhhhhhoh" },
        { "program 7 (order 3,4,2,1,0), solo at Resonator",
          [] (auto& p) { p.setCurrentProgram (7); setParam (p, ParamId::monitorPoint, 6.0f); },  "..hhh..hhhhhhhhoh" },
        { "switched-off blocks past the point stay unhatched",
          [] (auto& p) { setParam (p, ParamId::monitorPoint, 1.0f); setParam (p, ParamId::echoOn, 0.0f);
                         // Switched off wins over being past the point: echo and ASR read 'o'
                         // although they lie past Source. Switching the stutter on turns its usual
                         // 'o' into 'h'.
                         setParam (p, ParamId::asrOn, 0.0f); setParam (p, ParamId::stutterOn, 1.0f); },  "..hohhhhhhhhhhohh" },
        { "solo off: only switched-off blocks",
          [] (auto& p) { setParam (p, ParamId::monitorPoint, 3.0f); setParam (p, ParamId::monitorSolo, 0.0f);
                         // With solo off the monitor point hatches nothing. Only the limiter
                         // (eighth letter) and the stutter, which starts off, show 'o'.
                         setParam (p, ParamId::limiterOn, 0.0f); },                               ".......o.......o." },
        { "an invalid order code reads as the identity",
          [] (auto& p) { setParam (p, ParamId::monitorPoint, 4.0f); p.requestedGenOrder.store (0x7fff); },
                                                                                           ".....hhhhhhhhhhoh" },
        { "simple view hides every cover",
          [] (auto& p) { setParam (p, ParamId::monitorPoint, 1.0f); setParam (p, ParamId::echoOn, 0.0f);
                         // Simple view clears every cover, even the cover of the switched-off
                         // echo.
                         p.simpleView.store (true); },                                     "................." },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // Each case gets its own processor and editor, so settings from one case never carry into
        // the next. The editor is destroyed at the end of the iteration, and the fixture's
        // processor stays untouched.
        BrimvatAudioProcessor fresh;
        c.setUp (fresh);
        auto editor = std::make_unique<BrimvatAudioProcessorEditor> (fresh);
        pollOnce (*editor);
        EXPECT_EQ (coverPattern (*editor), c.covers) << c.name;

        // A second tick finds nothing new: the same covers.
        pollOnce (*editor);
        EXPECT_EQ (coverPattern (*editor), c.covers) << c.name;
    }
}

// Badges are read in a fixed order: the five generation blocks, the two output blocks, then INPUT,
// LIMITER and OUTPUT, which always read 0.
TEST_F (BlockSwitches, BadgesFollowTheRequestedOrders)
{
    auto& editor = open();
    const auto badges = [&]
    {
        juce::String text;
        for (const auto* title : { "SHIFT/RING", "ECHO", "REVERB", "FILTER / LFO", "RESONATOR", "BOUNCE", "ASR",
                                   "INPUT", "LIMITER", "OUTPUT" })
            text << panelTitled (editor, title)->getOrderNumber();
        return text;
    };

    // Identity: the generation blocks are numbered 1 to 5 and BOUNCE and ASR 1 and 2.
    EXPECT_EQ (badges(), "1234512000");

    setGenerationOrder (processor, { 4, 1, 0, 2, 3 });
    const int outputs[] = { 1, 0 };
    processor.requestedOutOrder.store (BrimvatAudioProcessor::orderToCode (outputs, 2));
    // Storing the atomics alone changes nothing on screen, because the badges are read only in the
    // poll.
    EXPECT_EQ (badges(), "1234512000") << "not before the next tick";
    pollOnce (editor);
    // Each code lists the block at each position. Position 0 holds block 4 (RESONATOR, badge 1),
    // then ECHO 2, SHIFT/RING 3, REVERB 4 and FILTER 5, giving "32451". Outputs {1,0} give ASR 1
    // and BOUNCE 2, giving "21".
    EXPECT_EQ (badges(), "3245121000");

    // Both values fail to decode, and each chain falls back to the identity.
    processor.requestedGenOrder.store (-1);
    processor.requestedOutOrder.store (9);
    pollOnce (editor);
    EXPECT_EQ (badges(), "1234512000") << "invalid codes show the identity";
}

TEST_F (BlockSwitches, TheSignalPathsResetMenuGoesThroughTheEditorsPresenter)
{
    auto& editor = open();
    auto* signalPath = childrenOfType<SignalPathComponent> (editor).front();
    setGenerationOrder (processor, { 4, 1, 0, 2, 3 });
    const int outputs[] = { 1, 0 };
    processor.requestedOutOrder.store (BrimvatAudioProcessor::orderToCode (outputs, 2));
    // The reordered code is kept so the dismissed menu can be shown to leave it untouched.
    const int reorderedGen = processor.requestedGenOrder.load();

    const auto rightClick = [&] {
        // The right click goes straight to mouseDown. The fixture's presenter records the menu
        // instead of showing it.
        signalPath->mouseDown (mouseEventAt (*signalPath, { 40.0f, 40.0f }, juce::ModifierKeys::rightButtonModifier));
    };
    rightClick();
    ASSERT_EQ (dialogs->menus.size(), 1u) << "shown by the presenter, as every other menu";
    EXPECT_EQ (dialogs->menus[0].target, signalPath);
    juce::PopupMenu::MenuItemIterator items (dialogs->menus[0].menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Reset block order");
    // The id is taken from the recorded menu, so the test does not depend on its numbering.
    const int resetId = items.getItem().itemID;
    EXPECT_FALSE (items.next());

    // Dismissed: the orders stay; chosen: both chains go back to the identity.
    dialogs->menus[0].onResult (0);
    EXPECT_EQ (processor.requestedGenOrder.load(), reorderedGen);
    rightClick();
    ASSERT_EQ (dialogs->menus.size(), 2u);
    dialogs->menus[1].onResult (resetId);
    EXPECT_EQ (processor.requestedGenOrder.load(), OrderCode::genIdentity);
    EXPECT_EQ (processor.requestedOutOrder.load(), OrderCode::outIdentity);
}

TEST_F (BlockSwitches, PillsAndSignalPathClicksSelectTheMonitorPointInOneGesture)
{
    auto& editor = open();
    ParameterGestureLog log (processor, { ParamId::monitorPoint });
    auto* monitorBox = withTooltip<juce::ComboBox> (editor, "Listen directly");
    auto* echoPill = childrenOfType<ListenButton> (editor)[2];
    auto* limiterPill = withTooltip<ListenButton> (editor, "Listen to what is being recorded");
    ASSERT_NE (limiterPill, nullptr);
    // The echo pill is found by index, and this x position pins index 2 to the echo pill in the
    // default layout.
    ASSERT_EQ (echoPill->getBounds().getX(), 748);

    echoPill->triggerClick();
    // Messages the click posted are delivered before the gesture log is read.
    deliverPostedMessages();
    // A single begin and end around one value: the click is one host gesture, not a set without a
    // gesture.
    EXPECT_EQ (log.text(), "begin monitorPoint, monitorPoint = 3, end monitorPoint");
    EXPECT_TRUE (echoPill->getToggleState()) << "at once, not a tick later";
    EXPECT_TRUE (panelTitled (editor, "ECHO")->isHighlighted());
    EXPECT_EQ (monitorBox->getText(), "Echo");

    log.clear();
    echoPill->triggerClick(); // the lit pill switches monitoring off
    deliverPostedMessages();
    EXPECT_EQ (log.text(), "begin monitorPoint, monitorPoint = 0, end monitorPoint");
    EXPECT_FALSE (echoPill->getToggleState());
    EXPECT_EQ (monitorBox->getText(), "Monitor off");

    log.clear();
    limiterPill->triggerClick();
    deliverPostedMessages();
    EXPECT_EQ (log.text(), "begin monitorPoint, monitorPoint = 7, end monitorPoint");
    EXPECT_TRUE (panelTitled (editor, "LIMITER")->isHighlighted());

    // The signal path view's tile clicks take the same road.
    auto* signalPath = childrenOfType<SignalPathComponent> (editor).front();
    ASSERT_TRUE (signalPath->onListen != nullptr);
    log.clear();
    // Pill indices are monitor points minus one: point 3 was pill [2], point 2 lights pill [1],
    // and point 5 below lights pill [4].
    signalPath->onListen (2);
    EXPECT_EQ (log.text(), "begin monitorPoint, monitorPoint = 2, end monitorPoint");
    EXPECT_TRUE (childrenOfType<ListenButton> (editor)[1]->getToggleState());
    EXPECT_FALSE (limiterPill->getToggleState());
    log.clear();
    // Asking again for the point already selected turns monitoring off, the same as clicking a lit
    // pill.
    signalPath->onListen (2);
    EXPECT_EQ (log.text(), "begin monitorPoint, monitorPoint = 0, end monitorPoint");

    // Exactly one pill is lit, the one of the monitor point.
    setParam (processor, ParamId::monitorPoint, 5.0f);
    pollOnce (editor);
    int lit = 0;
    for (auto* pill : childrenOfType<ListenButton> (editor))
        lit += pill->getToggleState() ? 1 : 0;
    EXPECT_EQ (lit, 1);
    EXPECT_TRUE (childrenOfType<ListenButton> (editor)[4]->getToggleState());
}

TEST_F (BlockSwitches, AHostSwitchingABlockMovesLampAndCoverInTheNextTick)
{
    auto& editor = open();
    auto* echo = panelTitled (editor, "ECHO");
    PowerButton* lamp = nullptr;
    for (auto* b : childrenOfType<PowerButton> (editor))
        if (b->getBounds().getX() == 790)
            lamp = b;
    ASSERT_NE (lamp, nullptr);
    EXPECT_TRUE (lamp->getToggleState());

    // The lamp follows its parameter in the editor's poll, and the cover with it.
    setParam (processor, ParamId::echoOn, 0.0f);
    // Until the editor polls, the lamp still shows the old value.
    EXPECT_TRUE (lamp->getToggleState());
    pollOnce (editor);
    EXPECT_FALSE (lamp->getToggleState());
    EXPECT_FALSE (echo->isActive());
    EXPECT_TRUE (coverOf (editor, *echo)->isVisible());

    // Clicking the lamp writes the parameter.
    lamp->triggerClick();
    deliverPostedMessages();
    // The parameter is a switch, so any value above 0.5 counts as on.
    EXPECT_GT (rawParam (processor, ParamId::echoOn), 0.5f);
    // No poll here: once the posted messages are delivered after the click, the cover is already
    // gone.
    EXPECT_FALSE (coverOf (editor, *echo)->isVisible());
}

TEST_F (BlockSwitches, TooltipsOfLampsAndPills)
{
    auto& editor = open();
    int blockLamps = 0;
    for (auto* lamp : childrenOfType<PowerButton> (editor))
    {
        // The lamp at this x position is the limiter's, with its own tooltip. All eight others
        // share the generic one.
        if (lamp->getBounds().getX() == 104)
        {
            EXPECT_EQ (lamp->getTooltip(), "Limiter on/off (off lets feedback build up in the recording)");
        }
        else
        {
            EXPECT_EQ (lamp->getTooltip(), "Block on/off");
            ++blockLamps;
        }
    }
    EXPECT_EQ (blockLamps, 8);

    int chainPills = 0;
    for (auto* pill : childrenOfType<ListenButton> (editor))
    {
        EXPECT_EQ (pill->getName(), "Listen");
        if (pill->getTooltip() == "Listen to the chain right after this block")
            ++chainPills;
    }
    // Six pills carry the chain tooltip; the remaining pills have other tooltips, such as the
    // limiter pill's.
    EXPECT_EQ (chainPills, 6);
    EXPECT_EQ (withTooltip<juce::ToggleButton> (editor, "On: hear only")->getButtonText(), "Solo");
}

TEST_F (BlockSwitches, GroupColoursGoToPanelsAndGenerationKnobs)
{
    auto& editor = open();
    for (const auto* title : panelTitles)
    {
        // The first eight titles are the generation side; the rest take the playback accent.
        const bool generation = juce::StringArray ({ "INPUT", "FM PING", "SHIFT/RING", "ECHO", "REVERB", "FILTER / LFO",
                                                     "RESONATOR", "LIMITER" })
                                    .contains (title);
        EXPECT_EQ (panelTitled (editor, title)->getAccentColour(),
                   generation ? editor.getPalette().generate : editor.getPalette().playback)
            << title;
    }

    int generationKnobs = 0;
    // A knob with an explicit fill colour counts as a generation knob, and that fill must be the
    // generate colour.
    for (auto* knob : childrenOfType<LabelledKnob> (editor))
        if (knob->slider.isColourSpecified (juce::Slider::rotarySliderFillColourId))
        {
            EXPECT_EQ (knob->slider.findColour (juce::Slider::rotarySliderFillColourId), editor.getPalette().generate);
            ++generationKnobs;
        }
    // Every knob row of a generation panel, however many the table holds.
    int generationRows = 0;
    // The expected count comes from the knob and panel tables, so adding a row to either changes
    // it without editing the test.
    for (const auto& row : PanelKnobs::rows)
        generationRows += PanelTable::row (row.panel).side == PanelTable::Side::generation ? 1 : 0;
    EXPECT_GT (generationRows, 0);
    EXPECT_EQ (generationKnobs, generationRows);

    // And as a user sees them, apart from the tables: a shown knob takes the side's fill when the
    // panel it lies on has the generation side's accent (the INPUT panel's, checked above).
    const auto generationAccent = panelTitled (editor, "INPUT")->getAccentColour();
    const auto panels = childrenOfType<SectionPanel> (editor);
    int shownOnGeneration = 0;
    for (auto* knob : childrenOfType<LabelledKnob> (editor))
    {
        if (! knob->isVisible())
            continue;
        const SectionPanel* under = nullptr; // the topmost panel beneath the knob's centre
        for (auto* panel : panels)
            if (panel->getBounds().contains (knob->getBounds().getCentre()))
                under = panel;
        ASSERT_NE (under, nullptr) << knob->caption;
        // The INPUT panel's accent stands for the generation side, so a knob is expected to have a
        // fill colour exactly when it sits on a panel with that accent.
        const bool onGeneration = under->getAccentColour() == generationAccent;
        EXPECT_EQ (knob->slider.isColourSpecified (juce::Slider::rotarySliderFillColourId), onGeneration)
            << knob->caption << " on " << under->getTitle();
        shownOnGeneration += onGeneration ? 1 : 0;
    }
    // At least one visible knob must lie on a generation panel, so the loop above checked
    // something.
    EXPECT_GT (shownOnGeneration, 0);
}
