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

namespace
{
/** Records what reaches the design surface from its children, and paints it as without a hook. */
struct SurfaceRepaints : juce::CachedComponentImage
{
    explicit SurfaceRepaints (juce::Component& c)
        : surface (c)
    {
    }

    void paint (juce::Graphics& g) override { surface.paintEntireComponent (g, false); }
    bool invalidateAll() override { return invalidate (surface.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        regions.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& surface;
    juce::RectangleList<int> regions;
};
} // namespace

TEST_F (InfoOverlayInEditor, ViewsUnderTheSheetRepaintOnlyWhatShowsAndEverythingComesBackOnClose)
{
    // The sheet covers (70, 80) to (1130, 720) of the design surface; all of it is opaque but
    // its rounded corners, 6 × 6 each (a rounded theme's sheet; the square one is below).
    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> shownWhileOpen; // surface coordinates; empty: nothing reaches it
    };
    const Case cases[] = {
        { "covered", { 400, 400, 40, 40 }, {} },
        { "in the margin", { 10, 400, 40, 40 }, { 10, 400, 40, 40 } },
        { "across the left edge", { 50, 300, 40, 40 }, { 50, 300, 20, 40 } },
        { "across the bottom edge", { 400, 700, 40, 40 }, { 400, 720, 40, 20 } },
        { "across a corner", { 1120, 700, 8, 40 }, { 1120, 714, 8, 26 } },
    };

    auto& editor = open();
    editor.themeChanged (Theme::dark);
    auto& surface = editor.getContent();
    std::vector<std::unique_ptr<juce::Component>> views;
    for (const auto& c : cases)
    {
        auto& view = *views.emplace_back (std::make_unique<juce::Component>());
        surface.addAndMakeVisible (view);
        view.setBounds (c.bounds);
        view.toBack();
    }
    // One with an image cache of its own, which is left to it, and one above the overlay.
    juce::Component cached, above;
    surface.addAndMakeVisible (cached);
    cached.setBounds (500, 500, 20, 20);
    cached.toBack();
    cached.setBufferedToImage (true);
    auto* ownCache = cached.getCachedComponentImage();
    surface.addAndMakeVisible (above);
    above.setBounds (600, 300, 20, 20);

    auto* recorder = new SurfaceRepaints (surface);
    surface.setCachedComponentImage (recorder); // the surface owns it

    auto& info = editor.getInfoOverlay();
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE ("opening " + std::to_string (opening));
        openHelp (editor);
        info.showPage (opening + 2);
        ASSERT_TRUE (info.isVisible());
        above.toFront (false);
        for (size_t i = 0; i < views.size(); ++i)
        {
            SCOPED_TRACE (cases[i].name);
            recorder->regions.clear();
            views[i]->repaint();
            EXPECT_EQ (recorder->regions.getBounds(), cases[i].shownWhileOpen);
        }
        recorder->regions.clear();
        above.repaint();
        EXPECT_EQ (recorder->regions.getBounds(), above.getBounds()) << "a view above the overlay";
        EXPECT_EQ (cached.getCachedComponentImage(), ownCache);

        // Closing repaints the whole surface; from then on every view repaints all of itself.
        recorder->regions.clear();
        info.close();
        EXPECT_TRUE (recorder->regions.containsRectangle (surface.getLocalBounds()));
        for (size_t i = 0; i < views.size(); ++i)
        {
            SCOPED_TRACE (cases[i].name);
            EXPECT_EQ (views[i]->getCachedComponentImage(), nullptr);
            recorder->regions.clear();
            views[i]->repaint();
            EXPECT_EQ (recorder->regions.getBounds(), cases[i].bounds);
        }
        EXPECT_EQ (cached.getCachedComponentImage(), ownCache);
    }
    surface.setCachedComponentImage (nullptr);
    cached.setCachedComponentImage (nullptr);
}

TEST_F (InfoOverlayInEditor, TheSquareSheetHidesItsCornersAndATurnOfThemeFollowsTheShape)
{
    // The constructivist sheet is square and opaque to its corners: a view across a corner shows
    // only beside the sheet. The rounded themes' corners let it show through their 6 × 6 squares,
    // and a change of theme while the sheet is open moves the boundary with the shape.
    auto& editor = open();
    auto& surface = editor.getContent();
    juce::Component view;
    surface.addAndMakeVisible (view);
    view.setBounds (1120, 700, 8, 40);
    view.toBack();
    auto* recorder = new SurfaceRepaints (surface);
    surface.setCachedComponentImage (recorder); // the surface owns it

    struct Step
    {
        int theme;
        juce::Rectangle<int> shownWhileOpen; // surface coordinates
    };
    const Step steps[] = {
        { Theme::constructivist, { 1120, 720, 8, 20 } },
        { Theme::dark, { 1120, 714, 8, 26 } },
        { Theme::light, { 1120, 714, 8, 26 } },
        { Theme::constructivist, { 1120, 720, 8, 20 } },
    };
    editor.themeChanged (steps[0].theme);
    openHelp (editor);
    ASSERT_TRUE (editor.getInfoOverlay().isVisible());
    for (const auto& step : steps)
    {
        SCOPED_TRACE ("theme " + std::to_string (step.theme));
        editor.themeChanged (step.theme);
        recorder->regions.clear();
        view.repaint();
        EXPECT_EQ (recorder->regions.getBounds(), step.shownWhileOpen);
    }
    editor.getInfoOverlay().close();
    surface.setCachedComponentImage (nullptr);
}

TEST_F (InfoOverlayInEditor, ViewsOutlivingAnOpenOverlayRepaintAsBefore)
{
    // The overlay goes first while open (as a parent may tear down in any order): nothing of it
    // stays on the views beneath.
    BrimvatAudioProcessor p;
    juce::Component parent, view;
    parent.setSize (1200, 800);
    parent.addAndMakeVisible (view);
    view.setBounds (400, 400, 40, 40);
    auto overlay = std::make_unique<InfoOverlay> (p);
    parent.addChildComponent (*overlay);
    overlay->setBounds (0, 0, 1200, 800);
    overlay->open();
    ASSERT_NE (view.getCachedComponentImage(), nullptr);

    overlay.reset();
    EXPECT_EQ (view.getCachedComponentImage(), nullptr);
    view.repaint();
}
