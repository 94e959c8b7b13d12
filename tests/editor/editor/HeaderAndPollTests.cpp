/*
 * Each test opens the editor on the fixture's processor, writes the state it needs straight into
 * the processor's atomics and parameters, then runs one poll by hand with pollOnce and reads the
 * result off the controls. Controls are found by their tooltip, their button text or their panel's
 * title. A click made with triggerClick is handled only once deliverPostedMessages has run, so
 * every such click is followed by it before anything is checked. Panel and overlay timers are
 * stepped one frame at a time with fireTimer, so frame counts such as glitch and flash frames can
 * be checked exactly.
 */
#include "EditorWindowTestHelpers.h"
#include "RepaintRecorder.h"

#include <cmath>
#include <limits>

// The header's controls and the 66 ms poll: the pitch read-out, Arp and Preview mirrored from
// the processor, the audio-file and preset names, the stutter glitch, the Simple toggle, the
// Arp and Info buttons and the jump to a block; a poll that finds nothing new repaints nothing.

using namespace editortest;

using HeaderAndPoll = EditorWindowTest;

TEST_F (HeaderAndPoll, ReadOutShowsTheDetectedNoteAndHowClearItIs)
{
    auto& editor = open();
    auto* readout = withTooltip<juce::Label> (editor, "Pitch detected");
    ASSERT_NE (readout, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Going by the table, the note name shows once the clarity is at least 0.3 and the note is
    // above 0, whatever the threshold. The colour is bright when the clarity reaches the threshold
    // (0.5 against 0.5 is bright), even where the text says no pitch. A NaN in either value gives
    // no pitch and the dim colour, and the percentage is the clarity times 100, rounded.
    struct Case
    {
        float note, clarity, threshold;
        const char* text;
        bool bright;
    };
    // clang-format off
    const Case cases[] = {
        { 69.0f,  0.87f,  0.6f, "A4  87%",  true  },
        { 69.4f,  0.3f,   0.6f, "A4  30%",  false }, // exactly 0.3 shows the note
        { 69.0f,  0.29f,  0.3f, "no pitch", false },
        { 0.0f,   0.9f,   0.6f, "no pitch", true  }, // the colour follows the clarity anyway
        { -1.0f,  0.0f,   0.3f, "no pitch", false },
        { 60.5f,  0.875f, 0.3f, "C4  88%",  true  }, // halves to even: 60, and 87.5 gives 88
        { 61.5f,  0.5f,   0.5f, "D4  50%",  true  },
        { 200.0f, 0.5f,   0.3f, "  50%",    true  }, // no name outside 0..127
        { 69.0f,  nan,    0.3f, "no pitch", false },
        { nan,    0.2f,   0.3f, "no pitch", false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        processor.detectedNote.store (c.note);
        processor.detectedClarity.store (c.clarity);
        setParam (processor, ParamId::tuneThreshold, c.threshold);
        // The label only changes on a poll, so without it each case would still show the previous
        // case's text.
        pollOnce (editor);
        EXPECT_EQ (readout->getText(), c.text);
        EXPECT_EQ (readout->findColour (juce::Label::textColourId),
                   c.bright ? editor.getPalette().lcd.text : editor.getPalette().lcd.dim);
    }
}

TEST_F (HeaderAndPoll, ArpAndPreviewMirrorTheProcessorWithoutRunningTheirHandlers)
{
    auto& editor = open();
    auto* arp = buttonWithText<juce::TextButton> (editor, "Arp");
    auto* preview = buttonWithText<juce::TextButton> (editor, "Preview");
    ASSERT_NE (arp, nullptr);
    ASSERT_NE (preview, nullptr);

    setParam (processor, ParamId::arpOn, 1.0f);
    processor.previewActive.store (true);
    // The parameter and the atomic are already set, but the button stays off until a poll copies
    // them.
    EXPECT_FALSE (arp->getToggleState());
    pollOnce (editor);
    EXPECT_TRUE (arp->getToggleState());
    EXPECT_TRUE (preview->getToggleState());
    EXPECT_FALSE (editor.getArpOverlay().isVisible()) << "mirroring opened nothing";
    // A pressed Preview with previewActive true would set previewStopRequest, as the next test
    // shows; the flag staying false means the poll set the toggle without running that handler.
    EXPECT_FALSE (processor.previewStopRequest.load()) << "mirroring pressed nothing";

    setParam (processor, ParamId::arpOn, 0.0f);
    processor.previewActive.store (false);
    pollOnce (editor);
    EXPECT_FALSE (arp->getToggleState());
    EXPECT_FALSE (preview->getToggleState());

    // Clicking Arp only opens the overlay; the lit state stays the poll's.
    arp->triggerClick();
    deliverPostedMessages();
    EXPECT_TRUE (editor.getArpOverlay().isVisible());
    // The toggle stays off because arpOn is 0 and no poll has run since the click.
    EXPECT_FALSE (arp->getToggleState());
}

TEST_F (HeaderAndPoll, PreviewPressesStartOrStopThePreview)
{
    auto& editor = open();
    auto* preview = dynamic_cast<MomentaryButton*> (buttonWithText<juce::TextButton> (editor, "Preview"));
    ASSERT_NE (preview, nullptr);

    // A press sets one request and clears the other, so this stale stop request must be gone after
    // the start press.
    processor.previewStopRequest.store (true); // stale
    // The press acts on mouseDown alone, with no mouseUp sent; which request it sets follows
    // previewActive, not the toggle state.
    preview->mouseDown (mouseEventAt (*preview, { 10.0f, 10.0f }));
    EXPECT_TRUE (processor.previewStartRequest.load());
    EXPECT_FALSE (processor.previewStopRequest.load());

    processor.previewStartRequest.store (false);
    processor.previewActive.store (true);
    preview->mouseDown (mouseEventAt (*preview, { 10.0f, 10.0f }));
    EXPECT_TRUE (processor.previewStopRequest.load());
    EXPECT_FALSE (processor.previewStartRequest.load());

    // The keyboard's activation is no press.
    processor.previewStopRequest.store (false);
    // With no mouseDown, the click sets neither request.
    preview->triggerClick();
    deliverPostedMessages();
    EXPECT_FALSE (processor.previewStopRequest.load());
    EXPECT_FALSE (processor.previewStartRequest.load());
}

TEST_F (HeaderAndPoll, ShowsTheNamesOfTheLoadedFileAndTheCurrentPreset)
{
    auto& editor = open();
    auto* view = childrenOfType<BufferVisualiserComponent> (editor).front();
    pollOnce (editor);
    // Before any file is loaded, the view's name is empty and the preset display shows program 0's
    // name.
    EXPECT_TRUE (view->wavName.isEmpty());
    EXPECT_EQ (editor.getPresetBar().display->text, processor.getProgramName (0));

    TempSineWav wav;
    ASSERT_TRUE (wav.ok);
    ASSERT_TRUE (processor.loadWavFile (wav.file()));
    processor.setCurrentProgram (5);
    pollOnce (editor);
    EXPECT_EQ (view->wavName, wav.file().getFileName());
    EXPECT_EQ (editor.getPresetBar().display->text, processor.getProgramName (5));

    // A preset path takes over from the program name: the display shows the file's name without
    // its folder or .xml extension.
    processor.presetPath.set ("/somewhere/My Pad.xml");
    pollOnce (editor);
    EXPECT_EQ (editor.getPresetBar().display->text, "My Pad");
}

TEST_F (HeaderAndPoll, GlitchesTheStutterPanelOncePerNewStutterWhileMotionIsOn)
{
    auto& editor = open();
    auto* stutter = panelTitled (editor, "STUTTER");
    auto& panelTimer = (juce::Timer&) *stutter;
    ASSERT_TRUE (BrimColours::motion);

    // Two stutters since the last poll still start a single glitch of 8 frames.
    processor.stutter.triggerCount.store (2); // two stutters between two ticks
    pollOnce (editor);
    EXPECT_EQ (stutter->getGlitchFrames(), 8);
    EXPECT_TRUE (panelTimer.isTimerRunning());
    // Three frames take the glitch from 8 to 5; the next poll finds the same count, so it starts
    // no new glitch.
    for (int i = 0; i < 3; ++i)
        fireTimer (panelTimer);
    pollOnce (editor);
    EXPECT_EQ (stutter->getGlitchFrames(), 5) << "no new stutter, no new glitch";

    // With motion off the count is still taken, so no old stutter glitches later.
    for (int i = 0; i < 5; ++i)
        fireTimer (panelTimer);
    // By this line the five frames above have run the glitch out to 0. The count of 3 is taken
    // while motion is off and starts nothing, so the poll after motion returns finds no new count.
    // BrimColours::motion is a global, so it is set back before the test ends.
    BrimColours::motion = false;
    processor.stutter.triggerCount.store (3);
    pollOnce (editor);
    EXPECT_EQ (stutter->getGlitchFrames(), 0);
    BrimColours::motion = true;
    pollOnce (editor);
    EXPECT_EQ (stutter->getGlitchFrames(), 0);
    EXPECT_EQ (stutter->getFlashFrames(), 0) << "the flash is the help overlay's";
}

TEST_F (HeaderAndPoll, ASteadyPollRepaintsNothing)
{
    // Program 12 plays, and the monitor point, echo and stutter count are set before the editor
    // opens, so the first polls take in every value.
    editorscene::play (processor, 12, 2.0);
    setParam (processor, ParamId::monitorPoint, 3.0f);
    setParam (processor, ParamId::echoOn, 0.0f);
    processor.stutter.triggerCount.store (4);
    auto& editor = open();
    // Both polls come before the recorder is cleared, so the ticks it records run on a state
    // already taken in.
    pollOnce (editor);
    pollOnce (editor);

    RepaintRecorder log (editor);
    log.clear();
    for (int tick = 0; tick < 3; ++tick)
        pollOnce (editor);
    EXPECT_TRUE (log.regions().isEmpty()) << log.regions().getBounds().toString();

    // And a change repaints only what changed: the read-out.
    processor.detectedNote.store (57.0f);
    processor.detectedClarity.store (0.9f);
    pollOnce (editor);
    EXPECT_FALSE (log.regions().isEmpty());
    // The union of every region repainted by the change must fit inside the read-out's bounds.
    EXPECT_TRUE (withTooltip<juce::Label> (editor, "Pitch detected")->getBounds().contains (log.regions().getBounds()))
        << log.regions().getBounds().toString();
}

TEST_F (HeaderAndPoll, TheSimpleToggleStoresTheFlagAndShowsThePage)
{
    auto& editor = open();
    auto& toggle = editor.getSimpleToggle();
    toggle.triggerClick();
    deliverPostedMessages();
    EXPECT_TRUE (processor.simpleView.load());
    EXPECT_TRUE (editor.getSimplePage()->isVisible());
    // The covers hide only on a poll after the toggle, not on the click itself.
    pollOnce (editor);
    for (auto* cover : childrenOfType<DimCover> (editor))
        EXPECT_FALSE (cover->isVisible()) << "covers hide in simple view";

    // A state restore that leaves simple view is followed by the covers on the next tick, the
    // toggle keeps the user's last click until the editor opens again.
    processor.simpleView.store (false);
    // The covers come back on the next poll, while the toggle keeps its lit state.
    pollOnce (editor);
    EXPECT_TRUE (coverOf (editor, *panelTitled (editor, "STUTTER"))->isVisible());
}

TEST_F (HeaderAndPoll, JumpingToABlockLeavesSimpleViewAndFlashesItsPanel)
{
    processor.simpleView.store (true);
    auto& editor = open();
    ASSERT_TRUE (editor.getInfoOverlay().onShowBlock != nullptr);

    // Simple view stays on and no panel flashes, because the key matches no panel.
    editor.getInfoOverlay().onShowBlock ("fm"); // no panel has this key
    EXPECT_TRUE (processor.simpleView.load());
    for (auto* panel : childrenOfType<SectionPanel> (editor))
        EXPECT_EQ (panel->getFlashFrames(), 0);

    editor.getInfoOverlay().onShowBlock ("echo");
    EXPECT_FALSE (processor.simpleView.load());
    EXPECT_FALSE (editor.getSimpleToggle().getToggleState());
    EXPECT_FALSE (editor.getSimplePage()->isVisible());
    // A matching key turns simple view off, unlights the toggle, hides the simple page and starts
    // a 30-frame flash on the panel with that title.
    EXPECT_EQ (panelTitled (editor, "ECHO")->getFlashFrames(), 30);

    const std::pair<const char*, const char*> keys[] = {
        { "input", "INPUT" },
        { "ring", "SHIFT/RING" },
        { "reverb", "REVERB" },
        { "filter", "FILTER / LFO" },
        { "resonator", "RESONATOR" },
        { "limiter", "LIMITER" },
        { "voices", "VOICES" },
        { "position", "POSITION" },
        { "tune", "TUNE" },
        { "loop", "LOOP" },
        { "envelope", "ENVELOPE" },
        { "bounce", "BOUNCE" },
        { "asr", "ASR" },
        { "stutter", "STUTTER" },
        { "output", "OUTPUT" },
    };
    for (const auto& [key, title] : keys)
    {
        // showBlock is the editor's own entry point; each key flashes the panel with the paired
        // title.
        editor.showBlock (key);
        EXPECT_EQ (panelTitled (editor, title)->getFlashFrames(), 30) << key;
    }
    // No expectation follows this call; it only has to return without failing.
    editor.showBlock ("Echo"); // the match is case-sensitive: nothing happens
}

TEST_F (HeaderAndPoll, InfoOpensTheHelpOverlayFromTimeZero)
{
    auto& editor = open();
    auto& info = editor.getInfoOverlay();
    // Page 4 is run for 75 ticks so that its time is past 2 before Info is clicked; the click must
    // keep the page and restart the time below 0.5.
    info.showPage (4);
    for (int tick = 0; tick < 75; ++tick)
        fireTimer ((juce::Timer&) info);
    ASSERT_GT (info.getTime(), 2.0f);
    buttonWithText<juce::TextButton> (editor, "Info")->triggerClick();
    deliverPostedMessages();
    EXPECT_TRUE (info.isVisible());
    EXPECT_EQ (info.getPage(), 4);
    EXPECT_LT (info.getTime(), 0.5f);
    EXPECT_TRUE (info.isAnimating());
    // The overlay sits second from the top of the content's children, leaving the topmost place to
    // the tooltips.
    EXPECT_EQ (stackIndex (editor, &info), editor.getContent().getNumChildComponents() - 2) << "below the tooltips";
}

TEST_F (HeaderAndPoll, HeaderControlsCarryTheirTexts)
{
    auto& editor = open();
    EXPECT_NE (withTooltip<juce::ToggleButton> (editor, "Play: the source only sounds while a key is held (Release in "
                                                        "INPUT); off, it keeps running at the last note"),
               nullptr);
    EXPECT_NE (
        withTooltip<juce::ToggleButton> (editor, "Simple view: four macros and the essentials. Off: every block"),
        nullptr);
    EXPECT_NE (withTooltip<juce::TextButton> (editor, "Open the arpeggiator (lit while it is on)"), nullptr);
    EXPECT_NE (withTooltip<juce::TextButton> (editor, "How Brimvatter works: the layers, with diagrams"), nullptr);
    EXPECT_NE (withTooltip<juce::TextButton> (editor, "Monitor the capture buffer, 50 ms behind the write head"),
               nullptr);

    const std::pair<const char*, const char*> macros[] = {
        { ParamId::macroChaos, "Chaos: voices scatter (pitch range, reverse, start points, loops)" },
        { ParamId::macroSpace, "Space: reverb level and length, echo repeats, bounce" },
        { ParamId::macroGrit, "Grit: echo and ASR drive, fewer bits, ring modulation" },
        { ParamId::macroBody, "Body: resonator level and ring time" },
    };
    for (const auto& [id, tip] : macros)
    {
        auto* macro = withTooltip<MiniMacro> (editor, tip);
        ASSERT_NE (macro, nullptr) << id;
        // withTooltip found the macro by the shorter text above, while its full tooltip carries
        // the usage hint appended after a full stop.
        EXPECT_EQ (macro->getTooltip(), juce::String (tip) + ". Drag to set, double-click to reset");

        // Bound: a double-click returns the macro to 0 as a host gesture.
        setParam (processor, id, 0.5f);
        // The event carries a click count of 2, which the macro takes as a double-click, bringing
        // the value from 0.5 back to 0.
        macro->mouseDoubleClick (mouseEventAt (*macro, { 10.0f, 10.0f }, {}, 2));
        EXPECT_EQ (rawParam (processor, id), 0.0f) << id;
    }
}
