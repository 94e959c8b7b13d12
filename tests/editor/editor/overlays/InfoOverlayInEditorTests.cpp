#include "EditorWindowTestHelpers.h"

#include "editor/overlays/InfoLive.h"

// The help overlay inside the whole editor: the header's Info button opens it over everything,
// the painted page's block boxes lead to the editor's panels (leaving simple view and flashing
// the panel), and nothing of the overlay stays behind in the help kit's shared state once the
// editor is gone.

using namespace editortest;

namespace
{
struct InfoOverlayInEditor : EditorWindowTest
{
    /** Paints the whole editor, as the screen would, which rebuilds the overlay's boxes. */
    void paint (BrimvatAudioProcessorEditor& editor)
    {
        juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }

    /** A click on the sheet at a point of the overlay (the design surface's coordinates). */
    void clickSheet (InfoOverlay& overlay, juce::Point<float> overlayPosition)
    {
        auto& sheet = overlay.getSheet();
        sheet.mouseDown (mouseEventAt (sheet, overlayPosition - sheet.getPosition().toFloat()));
    }

    void openHelp (BrimvatAudioProcessorEditor& editor)
    {
        buttonWithText<juce::TextButton> (editor, "Info")->triggerClick();
        deliverPostedMessages();
    }
};

// The slot 2 box of the Generation page: content area (90, 174), box (533, 6, 170, 54).
const juce::Point<float> generationSlot2 (90.0f + 533.0f + 85.0f, 174.0f + 6.0f + 27.0f);
} // namespace

TEST_F (InfoOverlayInEditor, ABlockBoxLeadsToItsPanelInTheBlockOrderOfTheMoment)
{
    struct Case
    {
        int genOrder;
        const char* panelTitle;
    };
    // clang-format off
    const Case cases[] = {
        { 0x4688, "ECHO" },         // identity: slot 2 holds the echo
        { 0x29C,  "FILTER / LFO" }, // blocks 4, 3, 2, 1, 0: slot 2 holds the filter
        { 0x4689, "ECHO" },         // not a permutation: shown (and followed) as the identity
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.panelTitle);
        processor.simpleView.store (true);
        processor.requestedGenOrder.store (c.genOrder);
        auto& editor = open();
        auto& info = editor.getInfoOverlay();
        info.showPage (1);

        openHelp (editor);
        ASSERT_TRUE (info.isVisible());
        ASSERT_TRUE (info.isAnimating());
        paint (editor);
        ASSERT_FALSE (info.getHitBoxes().empty());

        clickSheet (info, generationSlot2);
        EXPECT_FALSE (info.isVisible());
        EXPECT_FALSE (info.isAnimating());
        EXPECT_FALSE (processor.simpleView.load());
        EXPECT_FALSE (editor.getSimpleToggle().getToggleState());
        EXPECT_FALSE (editor.getSimplePage()->isVisible());
        for (auto* panel : childrenOfType<SectionPanel> (editor))
            EXPECT_EQ (panel->getFlashFrames(), panel->getTitle() == c.panelTitle ? 30 : 0) << panel->getTitle();
    }
}

TEST_F (InfoOverlayInEditor, AClickBetweenBoxesKeepsItOpenAndEscapeClosesIt)
{
    processor.simpleView.store (true);
    auto& editor = open();
    auto& info = editor.getInfoOverlay();
    info.showPage (1);
    openHelp (editor);
    paint (editor);

    clickSheet (info, { 90.0f + 290.0f, 174.0f + 80.0f }); // between the two rows of boxes
    EXPECT_TRUE (info.isVisible());
    EXPECT_TRUE (processor.simpleView.load());

    EXPECT_TRUE (info.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (info.isVisible());
    EXPECT_TRUE (processor.simpleView.load()) << "closing is not a jump to a block";
    for (auto* panel : childrenOfType<SectionPanel> (editor))
        EXPECT_EQ (panel->getFlashFrames(), 0) << panel->getTitle();
}

TEST_F (InfoOverlayInEditor, NothingOfAClosedEditorStaysInTheHelpKit)
{
    auto& editor = open();
    editor.getInfoOverlay().showPage (0);
    openHelp (editor);
    paint (editor);
    EXPECT_FALSE (infoTextCache().empty()) << "the Overview page lays out its texts";

    current.reset();
    EXPECT_TRUE (infoTextCache().empty());
    EXPECT_EQ (infoLive.processor, nullptr);
    EXPECT_EQ (infoLive.hitBoxes, nullptr);
    EXPECT_EQ (infoLive.liveRects, nullptr);

    // A new editor's paint starts from nothing and fills only its own lists.
    auto& next = open();
    next.getInfoOverlay().showPage (1);
    openHelp (next);
    paint (next);
    EXPECT_FALSE (next.getInfoOverlay().getHitBoxes().empty());
    EXPECT_FALSE (next.getInfoOverlay().getLiveRects().empty());
    EXPECT_EQ (infoLive.hitBoxes, nullptr);
}

TEST_F (InfoOverlayInEditor, WhatTheOpenSheetCoversIsNotPaintedAndStillTakesNoClicks)
{
    // Probes among the panels: one under the sheet, one in the dimmed margin beside it.
    struct Probe : juce::Component
    {
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };
    auto& editor = open();
    Probe covered, beside;
    editor.getContent().addAndMakeVisible (covered);
    editor.getContent().addAndMakeVisible (beside);
    covered.setBounds (400, 400, 40, 40);
    beside.setBounds (10, 400, 40, 40);
    covered.toBack();
    beside.toBack();

    const auto paintArea = [&] (juce::Rectangle<int> area)
    {
        juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (area); // the design surface is at 1 : 1 at 1200 × 800
        editor.paintEntireComponent (g, true);
    };

    auto& info = editor.getInfoOverlay();
    openHelp (editor);
    ASSERT_TRUE (info.isVisible());
    paintArea (covered.getBounds());
    paintArea (beside.getBounds());
    EXPECT_EQ (covered.paints, 0) << "painted beneath the opaque sheet";
    EXPECT_EQ (beside.paints, 1) << "the margin shows the panels, dimmed";

    // The sheet, its tabs and its buttons take the clicks as before.
    const auto centre = covered.getBounds().getCentre();
    auto* hit = editor.getContent().getComponentAt (centre);
    EXPECT_TRUE (hit == &info.getSheet() || (hit != nullptr && hit->getParentComponent() == &info.getSheet()));
    const auto tab =
        info.getPageButton (3).getBounds().getCentre() + info.getSheet().getPosition() + info.getPosition();
    EXPECT_EQ (editor.getContent().getComponentAt (tab), &info.getPageButton (3));

    info.close();
    EXPECT_FALSE (info.getShield().isVisible());
    paintArea (covered.getBounds());
    EXPECT_EQ (covered.paints, 1);
}
