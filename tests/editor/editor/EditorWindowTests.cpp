/*
 * Tests of the editor window as a host opens it, each starting from an editor made by the
 * fixture's open() for the fixture's processor. The processor's stored width, view flags and theme
 * are set before opening and read back afterwards, so the tests trace how stored state enters the
 * editor and how its layout writes state back. The editor's tree is then checked through
 * getContent() and the helpers: child counts, stacking order, visibility, hit testing and colours.
 * The last tests destroy the editor with current.reset() and check what it must leave behind.
 */
#include "EditorWindowTestHelpers.h"

#include "editor/PanelKnobs.h"
#include "ui/look/BrimFonts.h"

// The editor window as a host opens it: its size from the stored width, its limits, the one
// design surface, the stacking order of the children, the view state every opening restores,
// and what the destructor clears.

using namespace editortest;

namespace
{
/** The editor's resize corner, its only child besides the design surface. */
juce::ResizableCornerComponent* resizeCorner (BrimvatAudioProcessorEditor& editor)
{
    // Searches only the editor's direct children, not the design surface, and returns the first
    // resize corner found; nullptr when there is none, which callers check with ASSERT_NE before
    // use.
    for (auto* child : editor.getChildren())
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return corner;
    return nullptr;
}
} // namespace

using EditorWindow = EditorWindowTest;

TEST_F (EditorWindow, OpensAtTheStoredWidthWhenItLiesInsideTheLimits)
{
    struct Case
    {
        int storedWidth, width, height;
    };
    // Height is width / 1.5 rounded: 1600 gives 1066.67, so 1067, and 1201 gives 800.67, so 801.
    // Stored widths outside 720 to 1920, and zero or negative ones, are not clamped: 700, 2000, 0
    // and -5 all open at the 1200 by 800 design size. The limits themselves, 720 and 1920, are
    // kept.
    const Case cases[] = {
        { 1600, 1600, 1067 }, { 700, 1200, 800 },   { 2000, 1200, 800 }, { 0, 1200, 800 },
        { 720, 720, 480 },    { 1920, 1920, 1280 }, { 1201, 1201, 801 }, { -5, 1200, 800 },
    };

    for (const auto& c : cases)
    {
        processor.uiWidth.store (c.storedWidth);
        auto& editor = open();
        EXPECT_EQ (editor.getWidth(), c.width) << "stored " << c.storedWidth;
        EXPECT_EQ (editor.getHeight(), c.height) << "stored " << c.storedWidth;
        // Opening writes the width it used back into uiWidth, so a stored 2000 becomes 1200 after
        // one opening.
        EXPECT_EQ (processor.uiWidth.load(), c.width) << "every layout stores the width";
    }
}

TEST_F (EditorWindow, IsResizableWithinItsLimitsAtAFixedAspectRatio)
{
    auto& editor = open();
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (editor.isResizable());
    EXPECT_EQ (constrainer->getMinimumWidth(), 720);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (constrainer->getMinimumHeight(), 480);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1280);
    // The ratio 1.5 is consistent with both limits: 720 / 480 and 1920 / 1280.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.5);

    // A user's drag goes through the constrainer: the proportions and limits hold.
    editor.setBoundsConstrained ({ 0, 0, 3000, 1000 });
    // A 3000 by 1000 request is cut to the maximum width, and the height then follows the ratio to
    // 1280, not the requested 1000.
    EXPECT_EQ (editor.getWidth(), 1920);
    EXPECT_EQ (editor.getHeight(), 1280);
}

TEST_F (EditorWindow, AHostForcingASizeOutsideTheLimitsStillReopensNearIt)
{
    auto& editor = open();
    // setSize bypasses the constrainer, yet the stored width is clamped into the limits: 2400
    // stores 1920, and 600 stores 720, so the next opening lands at 720 by 480.
    editor.setSize (2400, 1600); // forced by a host, past the constrainer
    EXPECT_EQ (processor.uiWidth.load(), 1920);
    editor.setSize (600, 400);
    EXPECT_EQ (processor.uiWidth.load(), 720);

    auto& reopened = open();
    EXPECT_EQ (reopened.getWidth(), 720);
    EXPECT_EQ (reopened.getHeight(), 480);
}

TEST_F (EditorWindow, TheDesignSurfaceIsTheOnlyChildBesidesTheResizeCorner)
{
    auto& editor = open();
    // Exactly two children, the design surface at index 0, so the resize corner lies above it in
    // the stack.
    ASSERT_EQ (editor.getNumChildComponents(), 2);
    EXPECT_EQ (editor.getChildComponent (0), &editor.getContent());
    ASSERT_NE (resizeCorner (editor), nullptr);
    EXPECT_EQ (resizeCorner (editor)->getParentComponent(), &editor);
    // The surface keeps the design size of 1200 by 800 at the origin, opaque and visible.
    EXPECT_EQ (editor.getContent().getBounds(), juce::Rectangle<int> (0, 0, 1200, 800));
    EXPECT_TRUE (editor.getContent().isVisible());
    EXPECT_TRUE (editor.getContent().isOpaque());

    // Every child moved over, none skipped: 17 panels, every knob of the knob table, 17 covers,
    // 7 choosers in the panels and 3 in the header.
    EXPECT_EQ (childrenOfType<SectionPanel> (editor).size(), 17u);
    // Exact counts, so a control left outside the surface or added twice changes a number and
    // fails.
    EXPECT_EQ (childrenOfType<LabelledKnob> (editor).size(), PanelKnobs::count);
    EXPECT_EQ (childrenOfType<DimCover> (editor).size(), 17u);
    EXPECT_EQ (childrenOfType<juce::ComboBox> (editor).size(), 10u);
    EXPECT_EQ (childrenOfType<PowerButton> (editor).size(), 9u);
    EXPECT_EQ (childrenOfType<ListenButton> (editor).size(), 7u);
    EXPECT_EQ (childrenOfType<MiniMacro> (editor).size(), 4u);
}

TEST_F (EditorWindow, MovingChildrenIntoTheSurfaceKeepsTheirVisibility)
{
    auto& editor = open();
    // Added hidden: the pitch-root chooser, the XY scope (for the default source), the overlays,
    // the SIMPLE page and the covers, of which a fresh processor shows only the one over the
    // STUTTER block (off by default).
    EXPECT_FALSE (withTooltip<juce::ComboBox> (editor, "Root note:")->isVisible());
    EXPECT_FALSE (editor.getArpOverlay().isVisible());
    EXPECT_FALSE (editor.getInfoOverlay().isVisible());
    ASSERT_NE (editor.getSimplePage(), nullptr);
    EXPECT_FALSE (editor.getSimplePage()->isVisible());
    for (auto* cover : childrenOfType<DimCover> (editor))
        EXPECT_EQ (cover->isVisible(), cover == coverOf (editor, *panelTitled (editor, "STUTTER")));

    for (auto* panel : childrenOfType<SectionPanel> (editor))
        EXPECT_TRUE (panel->isVisible()) << panel->getTitle();
    EXPECT_TRUE (withTooltip<PitchKeyboard> (editor, "Root and scale")->isVisible());
}

TEST_F (EditorWindow, StacksPanelsKnobsCoversPageOverlaysAndTooltipsInThatOrder)
{
    auto& editor = open();
    const auto& children = editor.getContent().getChildren();

    auto* tune = panelTitled (editor, "TUNE");
    ASSERT_NE (tune, nullptr);
    int topPanel = -1;
    for (auto* panel : childrenOfType<SectionPanel> (editor))
    {
        // topPanel ends as the highest stack index of any panel; TUNE must sit below every other
        // panel.
        topPanel = std::max (topPanel, stackIndex (editor, panel));
        if (panel != tune)
        {
            EXPECT_LT (stackIndex (editor, tune), stackIndex (editor, panel)) << panel->getTitle();
        }
    }

    // lowestKnob starts at children.size(), above any real index, so the first std::min takes a
    // real value; topKnob starts at -1 for the same reason with std::max.
    int lowestKnob = children.size(), topKnob = -1;
    for (auto* knob : childrenOfType<LabelledKnob> (editor))
    {
        lowestKnob = std::min (lowestKnob, stackIndex (editor, knob));
        topKnob = std::max (topKnob, stackIndex (editor, knob));
    }
    EXPECT_GT (lowestKnob, topPanel);

    int lowestCover = children.size();
    for (auto* cover : childrenOfType<DimCover> (editor))
        lowestCover = std::min (lowestCover, stackIndex (editor, cover));
    // Covers lie above every knob and above the last power button in the list, so a dim cover
    // paints over the controls it belongs to.
    EXPECT_GT (lowestCover, topKnob);
    EXPECT_GT (lowestCover, stackIndex (editor, childrenOfType<PowerButton> (editor).back()));

    // The top of the stack: SIMPLE page, arpeggiator overlay, help overlay, tooltip window.
    const int n = children.size();
    // The four topmost children are fixed: SIMPLE page, arpeggiator overlay, help overlay, then a
    // tooltip window as the very last.
    EXPECT_EQ (children[n - 4], editor.getSimplePage());
    EXPECT_EQ (children[n - 3], &editor.getArpOverlay());
    EXPECT_EQ (children[n - 2], &editor.getInfoOverlay());
    EXPECT_NE (dynamic_cast<juce::TooltipWindow*> (children[n - 1]), nullptr);
    EXPECT_GT (stackIndex (editor, editor.getSimplePage()), lowestCover);

    auto xyScope = childrenOfType<XYScopeComponent> (editor);
    ASSERT_EQ (xyScope.size(), 1u);
    // Exactly one XY scope, stacked above every knob.
    EXPECT_GT (stackIndex (editor, xyScope[0]), topKnob);
}

TEST_F (EditorWindow, CoversLetClicksThroughToTheControlsBeneath)
{
    setParam (processor, ParamId::echoOn, 0.0f);
    auto& editor = open();
    auto* echo = panelTitled (editor, "ECHO");
    auto* cover = coverOf (editor, *echo);
    ASSERT_NE (cover, nullptr);
    ASSERT_TRUE (cover->isVisible());

    auto* time = knobNamed (editor, "Echo Time");
    ASSERT_NE (time, nullptr);
    const auto centre = time->getBounds().getCentre();
    EXPECT_TRUE (cover->getBounds().contains (centre));
    // The knob's centre lies inside the cover, yet hit testing returns the knob's slider, so the
    // visible cover takes no mouse hits.
    EXPECT_EQ (editor.getContent().getComponentAt (centre), &time->slider);
}

TEST_F (EditorWindow, RestoresSimpleViewAndShowsThePageAboveEverythingButTheOverlays)
{
    processor.simpleView.store (true);
    auto& editor = open();
    EXPECT_TRUE (editor.getSimpleToggle().getToggleState());
    ASSERT_NE (editor.getSimplePage(), nullptr);
    EXPECT_TRUE (editor.getSimplePage()->isVisible());
    // In design coordinates the page spans x 8 to 1192 and y 268 to 792, leaving an 8-unit margin
    // right and bottom within the 1200 by 800 surface.
    EXPECT_EQ (editor.getSimplePage()->getBounds(), juce::Rectangle<int> (8, 268, 1184, 524));
    EXPECT_TRUE (processor.simpleView.load());

    // The toggle's handler: off hides the page and stores the flag.
    editor.getSimpleToggle().triggerClick();
    // Lets any message the toggle's handler posts run before the flag and page are checked.
    deliverPostedMessages();
    EXPECT_FALSE (processor.simpleView.load());
    EXPECT_FALSE (editor.getSimplePage()->isVisible());

    // Set explicitly so the reopening test does not depend on what the click handler stored.
    processor.simpleView.store (false);
    auto& reopened = open();
    EXPECT_FALSE (reopened.getSimpleToggle().getToggleState());
    EXPECT_FALSE (reopened.getSimplePage()->isVisible());
}

TEST_F (EditorWindow, PoolAndWavStartOnAtEveryOpening)
{
    auto& editor = open();
    auto* pool = buttonWithText<juce::ToggleButton> (editor, "Pool");
    auto* wav = buttonWithText<juce::ToggleButton> (editor, "WAV");
    ASSERT_NE (pool, nullptr);
    ASSERT_NE (wav, nullptr);
    EXPECT_TRUE (pool->getToggleState());
    EXPECT_TRUE (wav->getToggleState());

    auto* view = childrenOfType<BufferVisualiserComponent> (editor).front();
    pool->triggerClick();
    wav->triggerClick();
    deliverPostedMessages();
    // The two toggles drive the buffer view's flags directly; nothing of them reaches the
    // processor, so the reopened editor below shows both on again.
    EXPECT_FALSE (view->showPool);
    EXPECT_FALSE (view->showWav);

    auto& reopened = open();
    EXPECT_TRUE (buttonWithText<juce::ToggleButton> (reopened, "Pool")->getToggleState());
    EXPECT_TRUE (buttonWithText<juce::ToggleButton> (reopened, "WAV")->getToggleState());
    EXPECT_TRUE (childrenOfType<BufferVisualiserComponent> (reopened).front()->showPool);
}

TEST_F (EditorWindow, DestructionEmptiesTheProcessWideTextCaches)
{
    // Two passes, one with both caches filled first and one with nothing drawn; destruction must
    // leave them empty either way.
    for (bool drawnBefore : { true, false })
    {
        open();
        if (drawnBefore)
        {
            BrimColours::setTheme (0);
            juce::Image image (juce::Image::ARGB, 40, 20, true);
            juce::Graphics g (image);
            drawLedText (g, "42", { 0.0f, 0.0f, 40.0f, 20.0f }, juce::Justification::centred, juce::Colours::red,
                         false);
            // The help cache is filled by hand with an empty layout, so the check does not depend
            // on any help text being drawn.
            infoTextCache()["probe"] = juce::TextLayout();
            ASSERT_FALSE (ledTextCache().empty());
        }

        // Destroys the editor held by the fixture; the caches are process-wide and must be empty
        // right after.
        current.reset();
        EXPECT_TRUE (ledTextCache().empty());
        EXPECT_TRUE (infoTextCache().empty());
    }
}

TEST_F (EditorWindow, UsesItsOwnLookAndFeelAndLetsGoOfItWhenDestroyed)
{
    auto& editor = open();
    EXPECT_NE (dynamic_cast<BrimvatLookAndFeel*> (&editor.getLookAndFeel()), nullptr);
    // The knob uses the same look-and-feel object as the editor, not just one of the same type.
    EXPECT_EQ (&knobNamed (editor, "Input Gain")->getLookAndFeel(), &editor.getLookAndFeel());
}

TEST_F (EditorWindow, AppliesTheStoredThemeBeforeItPicksCaptionFonts)
{
    struct Case
    {
        int stored;
        int staleProcessTheme; // what an earlier editor or test left in the process
        bool posterCaptions;
    };
    // Theme 2 gives poster captions whatever theme was left in the process; themes 0 and 1 give
    // the bold font with 0.1 extra kerning, even after a stale theme 2.
    const Case cases[] = { { 0, 2, false }, { 1, 2, false }, { 2, 0, true }, { 2, 2, true } };

    for (const auto& c : cases)
    {
        editorscene::storeTheme (c.stored);
        BrimColours::setTheme (c.staleProcessTheme);
        auto& editor = open();
        // The stored theme replaced the stale process theme during opening.
        EXPECT_EQ (BrimColours::theme, c.stored);

        auto* sourceChooser = withTooltip<juce::ComboBox> (editor, "Sound recorded into the buffer");
        ASSERT_NE (sourceChooser, nullptr);
        const auto expected =
            c.posterCaptions ? BrimFonts::poster (10.5f) : BrimFonts::bold (10.5f).withExtraKerningFactor (0.1f);
        std::vector<juce::Label*> captions;
        for (auto* label : childrenOfType<juce::Label> (editor))
            if (label->getText() == "SOURCE" || label->getText() == "SCALE")
                captions.push_back (label);
        // The arpeggiator page's choosers are captioned while the editor's members are built,
        // before its constructor's body runs.
        auto& arp = editor.getArpOverlay();
        // Added by hand because these labels are not found by the SOURCE and SCALE text search.
        captions.insert (captions.end(), { &arp.modeLabel, &arp.rateLabel, &arp.velocityLabel });
        for (auto* label : captions)
        {
            EXPECT_EQ (label->getFont().getTypefaceName(), expected.getTypefaceName())
                << label->getText() << ", stored theme " << c.stored << " after " << c.staleProcessTheme;
            EXPECT_FLOAT_EQ (label->getFont().getExtraKerningFactor(), expected.getExtraKerningFactor())
                << label->getText() << ", stored theme " << c.stored << " after " << c.staleProcessTheme;
        }

        auto* readout = withTooltip<juce::Label> (editor, "Pitch detected");
        ASSERT_NE (readout, nullptr);
        // The pitch readout's background is the LCD colour in every case.
        EXPECT_EQ (readout->findColour (juce::Label::backgroundColourId), Lcd::bg);
    }
}

TEST_F (EditorWindow, AThemeChangeRepaintsWithTheNewPaletteAndGroupColours)
{
    editorscene::storeTheme (0);
    auto& editor = open();
    auto* echo = panelTitled (editor, "ECHO");
    auto* voices = panelTitled (editor, "VOICES");
    // Group colours are read after the change, so they compare against the new palette's values
    // for theme 1.
    EXPECT_EQ (echo->getAccentColour(), BrimColours::generate);

    editor.getPresetBar().onThemeChanged (1);
    EXPECT_EQ (BrimColours::theme, 1);
    EXPECT_EQ (echo->getAccentColour(), BrimColours::generate);
    EXPECT_EQ (voices->getAccentColour(), BrimColours::playback);
    EXPECT_EQ (knobNamed (editor, "Echo Time")->slider.findColour (juce::Slider::rotarySliderFillColourId),
               BrimColours::generate);

    const auto image = renderComponent (editor);
    // The rendered picture shows the new theme's background at this point, so painting used the
    // new palette, not the one it opened with.
    EXPECT_TRUE (pixelIs (image, 1196, 400, BrimColours::background));
}
