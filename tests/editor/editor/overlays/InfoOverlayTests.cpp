#include "InfoOverlayTestHelpers.h"

#include "processor/OrderCode.h"

using editortest::shown;
using editortest::useTheme;

// The help overlay: tabs, arrow keys, Escape and the other ways to close, layout, reopening,
// clicks on block boxes and on the margin, and what its timer repaints.

namespace
{
using infotest::OverlayBench;
using InfoOverlayTest = infotest::InfoTest;

/** The index of the one tab that is on, or -1 when none or several are. */
int litTab (InfoOverlay& overlay)
{
    int lit = -1;
    for (int k = 0; k < InfoOverlay::numPages; ++k)
        if (overlay.getPageButton (k).getToggleState())
        {
            if (lit >= 0)
                return -1;
            lit = k;
        }
    return lit;
}

void press (InfoOverlay& overlay, int keyCode, juce::ModifierKeys modifiers = {}, bool expectConsumed = true)
{
    EXPECT_EQ (overlay.keyPressed (juce::KeyPress (keyCode, modifiers, 0)), expectConsumed);
}

/** A button click as the message loop delivers it. */
void click (juce::Button& button)
{
    button.triggerClick();
    editortest::deliverPostedMessages();
}
} // namespace

TEST_F (InfoOverlayTest, StartsHiddenOnTheOverviewWithItsTabsOnTheSheet)
{
    OverlayBench bench;
    auto& overlay = bench.overlay;
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isAnimating());
    EXPECT_TRUE (overlay.getWantsKeyboardFocus());
    EXPECT_EQ (overlay.getPage(), 0);
    EXPECT_EQ (litTab (overlay), 0);
    EXPECT_TRUE (overlay.getSheet().isOpaque());

    const char* const names[] = { "Overview", "Generation", "Playback", "Pitch", "Gate", "Monitor", "Macros" };
    for (int k = 0; k < InfoOverlay::numPages; ++k)
    {
        auto& tab = overlay.getPageButton (k);
        EXPECT_EQ (tab.getButtonText(), names[k]);
        EXPECT_EQ (tab.getParentComponent(), &overlay.getSheet());
        EXPECT_EQ (tab.getRadioGroupId(), 4711);
        EXPECT_TRUE (tab.getClickingTogglesState());
        EXPECT_TRUE (tab.isVisible());
    }
    EXPECT_EQ (overlay.getCloseButton().getButtonText(), "Close");
    EXPECT_EQ (overlay.getCloseButton().getParentComponent(), &overlay.getSheet());
}

TEST_F (InfoOverlayTest, LaysTheSheetTabsAndCloseOutCentredOnTheOverlay)
{
    OverlayBench bench;
    auto& overlay = bench.overlay;
    EXPECT_EQ (overlay.getSheetBounds(), juce::Rectangle<int> (70, 80, 1060, 640));
    EXPECT_EQ (overlay.getSheet().getBounds(), overlay.getSheetBounds());
    EXPECT_EQ (overlay.getContentBounds(), juce::Rectangle<int> (90, 174, 1020, 532));
    EXPECT_EQ (overlay.getCloseButton().getBounds(), juce::Rectangle<int> (960, 17, 80, 24));
    for (int k = 0; k < InfoOverlay::numPages; ++k)
        EXPECT_EQ (overlay.getPageButton (k).getBounds(), juce::Rectangle<int> (20 + 116 * k, 52, 110, 28));

    // The centring divides truncating towards zero, also for an overlay smaller than the sheet.
    // clang-format off
    const struct { int w, h; juce::Point<int> sheet; } sizes[] = {
        { 1201, 801, { 70, 80 } },
        { 1300, 900, { 120, 130 } },
        { 999,  599, { -30, -20 } },
    };
    // clang-format on
    for (const auto& size : sizes)
    {
        overlay.setSize (size.w, size.h);
        EXPECT_EQ (overlay.getSheetBounds(), juce::Rectangle<int> (size.sheet.x, size.sheet.y, 1060, 640));
        EXPECT_EQ (overlay.getContentBounds(), juce::Rectangle<int> (size.sheet.x + 20, size.sheet.y + 94, 1020, 532));
    }
}

TEST_F (InfoOverlayTest, ArrowKeysTurnThePagesAndWrapBothWays)
{
    OverlayBench bench;
    auto& overlay = bench.overlay;

    for (int expected = 1; expected <= 6; ++expected)
    {
        press (overlay, juce::KeyPress::rightKey);
        EXPECT_EQ (overlay.getPage(), expected);
        EXPECT_EQ (litTab (overlay), expected);
    }
    press (overlay, juce::KeyPress::rightKey);
    EXPECT_EQ (overlay.getPage(), 0);
    EXPECT_EQ (litTab (overlay), 0);

    press (overlay, juce::KeyPress::leftKey);
    EXPECT_EQ (overlay.getPage(), 6);
    EXPECT_EQ (litTab (overlay), 6);
    press (overlay, juce::KeyPress::leftKey);
    EXPECT_EQ (overlay.getPage(), 5);
    EXPECT_EQ (litTab (overlay), 5);
}

TEST_F (InfoOverlayTest, KeysWithModifiersAndOtherKeysAreLeftToOthers)
{
    OverlayBench bench;
    auto& overlay = bench.overlay;
    overlay.open();

    const juce::ModifierKeys modifiers[] = { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                             juce::ModifierKeys::altModifier, juce::ModifierKeys::commandModifier };
    for (auto modifier : modifiers)
        for (int key :
             { (int) juce::KeyPress::rightKey, (int) juce::KeyPress::leftKey, (int) juce::KeyPress::escapeKey })
            press (overlay, key, modifier, false);

    press (overlay, 'a', {}, false);
    press (overlay, juce::KeyPress::upKey, {}, false);
    press (overlay, juce::KeyPress::returnKey, {}, false);

    EXPECT_EQ (overlay.getPage(), 0);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.isAnimating());
}

TEST_F (InfoOverlayTest, TabClicksShowTheirPageWithOnlyTheirTabOn)
{
    OverlayBench bench;
    auto& overlay = bench.overlay;
    overlay.open();

    for (int k : { 3, 6, 0, 4, 4 })
    {
        click (overlay.getPageButton (k));
        EXPECT_EQ (overlay.getPage(), k);
        EXPECT_EQ (litTab (overlay), k);
    }

    // The page setter clamps.
    overlay.showPage (12);
    EXPECT_EQ (overlay.getPage(), 6);
    overlay.showPage (-3);
    EXPECT_EQ (overlay.getPage(), 0);
    EXPECT_EQ (litTab (overlay), 0);
}

TEST_F (InfoOverlayTest, EscapeCloseAndAMarginClickCloseButKeepThePage)
{
    OverlayBench bench;
    auto& overlay = bench.overlay;
    int shown = 0;
    overlay.onShowBlock = [&] (const juce::String&) { ++shown; };

    const std::function<void()> ways[] = {
        [&] { press (overlay, juce::KeyPress::escapeKey); },
        [&] { click (overlay.getCloseButton()); },
        [&] {
            overlay.mouseDown (editortest::mouseEventAt (overlay, { 20.0f, 20.0f }));
        },
        [&] {
            overlay.mouseDown (editortest::mouseEventAt (overlay, { 1150.0f, 760.0f }));
        },
    };
    int page = 2;
    for (const auto& close : ways)
    {
        overlay.showPage (page);
        overlay.open();
        ASSERT_TRUE (overlay.isVisible());
        ASSERT_TRUE (overlay.isAnimating());
        close();
        EXPECT_FALSE (overlay.isVisible());
        EXPECT_FALSE (overlay.isAnimating());
        EXPECT_EQ (overlay.getPage(), page);
        ++page;
    }
    EXPECT_EQ (shown, 0);
}

TEST_F (InfoOverlayTest, ReopeningKeepsThePageAndRestartsTheClock)
{
    OverlayBench bench;
    auto& overlay = bench.overlay;
    overlay.open();
    EXPECT_EQ (overlay.getTime(), 0.0f);
    EXPECT_TRUE (overlay.isAnimating());
    EXPECT_EQ (bench.timer().getTimerInterval(), 33);

    for (int tick = 0; tick < 30; ++tick)
        editortest::fireTimer (bench.timer());
    EXPECT_NEAR (overlay.getTime(), 1.0f, 1.0e-5f);

    press (overlay, juce::KeyPress::leftKey);
    press (overlay, juce::KeyPress::escapeKey);
    overlay.open();
    EXPECT_EQ (overlay.getPage(), 6);
    EXPECT_EQ (litTab (overlay), 6);
    EXPECT_EQ (overlay.getTime(), 0.0f);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.isAnimating());
}

TEST_F (InfoOverlayTest, AClickOnABlockBoxClosesAndAsksForThatBlock)
{
    OverlayBench bench;
    auto& overlay = bench.overlay;
    juce::StringArray shown;
    overlay.onShowBlock = [&] (const juce::String& key)
    {
        // The overlay has closed before it asks.
        EXPECT_FALSE (overlay.isVisible());
        EXPECT_FALSE (overlay.isAnimating());
        shown.add (key);
    };

    // Overview: GENERATION at (32, 96, 200, 62) of the content area (90, 174): its edges count
    // from the left and top only.
    // clang-format off
    const struct { juce::Point<float> at; const char* key; } hits[] = {
        { { 222.0f, 301.0f }, "input" },
        { { 122.0f, 270.0f }, "input" },   // top-left corner
        { { 321.9f, 331.9f }, "input" },   // just inside the bottom-right corner
        { { 726.0f, 301.0f }, "voices" },
        { { 978.0f, 301.0f }, "output" },
    };
    // clang-format on
    for (const auto& hit : hits)
    {
        overlay.open();
        bench.render (0);
        bench.clickSheetAt (hit.at);
        EXPECT_FALSE (overlay.isVisible());
        ASSERT_FALSE (shown.isEmpty());
        EXPECT_EQ (shown.strings.getLast(), hit.key);
    }
    EXPECT_EQ (shown.size(), 5);

    // Between boxes, on the BUFFER box (not clickable) and just past an edge: nothing happens.
    for (auto at : { juce::Point<float> (348.0f, 301.0f), juce::Point<float> (474.0f, 301.0f),
                     juce::Point<float> (322.0f, 301.0f), juce::Point<float> (222.0f, 332.0f) })
    {
        overlay.open();
        bench.render (0);
        bench.clickSheetAt (at);
        EXPECT_TRUE (overlay.isVisible());
        EXPECT_TRUE (overlay.isAnimating());
    }
    EXPECT_EQ (shown.size(), 5);

    // Without a handler the click only closes.
    overlay.onShowBlock = nullptr;
    bench.render (0);
    bench.clickSheetAt ({ 222.0f, 301.0f });
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (InfoOverlayTest, EachPaintRebuildsTheClickableBoxesAndLeavesNoContextBehind)
{
    OverlayBench bench;
    auto& overlay = bench.overlay;
    BrimColours::motion = true;

    bench.render (2);
    EXPECT_EQ (overlay.getHitBoxes().size(), 9u);
    bench.render (6);
    EXPECT_TRUE (overlay.getHitBoxes().empty());
    EXPECT_TRUE (overlay.getLiveRects().empty());
    bench.render (0);
    EXPECT_EQ (overlay.getHitBoxes().size(), 3u);
    EXPECT_EQ (overlay.getLiveRects().size(), 15u); // three boxes' halos and bars in four parts, three arrows

    // Nothing points into the overlay once its paint is over.
    EXPECT_EQ (infoLive.processor, nullptr);
    EXPECT_EQ (infoLive.hitBoxes, nullptr);
    EXPECT_EQ (infoLive.liveRects, nullptr);
}

TEST_F (InfoOverlayTest, TheTimerRepaintsOnlyTheLiveRectanglesOnTheSheet)
{
    OverlayBench bench;
    auto& overlay = bench.overlay;
    BrimColours::motion = true;
    overlay.open();

    // Gate page at time 0: the cursor (x0 - 5 = 125 of the content area), where the next tick
    // draws it (132.25) and the held-key bar, in sheet coordinates.
    bench.render (4);
    const std::vector<juce::Rectangle<int>> gate { { 145, 110, 10, 236 },
                                                   { 152, 110, 11, 236 },
                                                   { 306, 130, 384, 16 } };
    EXPECT_EQ (overlay.sheetRepaintAreas(), gate);

    // Time moves on each tick whatever is shown.
    editortest::fireTimer (bench.timer());
    EXPECT_NEAR (overlay.getTime(), 1.0f / 30.0f, 1.0e-7f);

    // With motion off no page registers anything, so the open overlay repaints nothing.
    BrimColours::motion = false;
    for (int page = 0; page < InfoOverlay::numPages; ++page)
    {
        bench.render (page);
        EXPECT_TRUE (overlay.getLiveRects().empty()) << "page " << page;
        EXPECT_TRUE (overlay.sheetRepaintAreas().empty()) << "page " << page;
    }
    editortest::fireTimer (bench.timer());
    EXPECT_NEAR (overlay.getTime(), 2.0f / 30.0f, 1.0e-7f);
}

TEST_F (InfoOverlayTest, TheBackdropDimsTheEditorAndTheSheetIsOpaque)
{
    OverlayBench bench;
    for (int theme : Theme::all)
    {
        useTheme (theme);
        SCOPED_TRACE ("theme " + std::to_string (theme));
        const auto image = bench.render (0);
        EXPECT_TRUE (editortest::pixelIs (image, 10, 10, juce::Colour (0x99000000)));
        EXPECT_TRUE (editortest::pixelIs (image, 600, 700, shown().panel));
        EXPECT_TRUE (editortest::pixelIs (image, 69, 300, juce::Colour (0x99000000)));
    }
}

namespace
{
/** Further apart than JUCE's own rounding: its edge tables are built on the clip's bounds, so a
    shape's edge pixels may come out a level or two apart between a paint of a part and a paint
    of everything. Anything left out or drawn in the wrong place is far more than that. */
bool apart (juce::Colour a, juce::Colour b)
{
    const auto far = [] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q) > 3; };
    return far (a.getAlpha(), b.getAlpha()) || far (a.getRed(), b.getRed()) || far (a.getGreen(), b.getGreen())
           || far (a.getBlue(), b.getBlue());
}
} // namespace

TEST_F (InfoOverlayTest, APaintOfAnyPartOfTheSheetMatchesThatPartOfAWholePaint)
{
    // The window repaints the live areas, and the strips other views leave uncovered, on their
    // own: what such a paint draws must be what a paint of everything draws there, whichever
    // boxes, arrows and frame parts it reaches or leaves out.
    OverlayBench bench;
    auto& overlay = bench.overlay;
    BrimColours::motion = true;
    for (size_t i = 0; i < bench.processor.scopes.size(); ++i) // every halo and flow mark lit, unequally
        bench.processor.scopes[i].rms.store (0.02f + 0.03f * (float) i);

    const auto paint = [&] (float scale, const juce::RectangleList<int>& devicePixels)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (1200.0f * scale), juce::roundToInt (800.0f * scale),
                           true);
        juce::Graphics g (image);
        if (! devicePixels.isEmpty())
            g.reduceClipRegion (devicePixels);
        g.addTransform (juce::AffineTransform::scale (scale));
        overlay.paintEntireComponent (g, true);
        return image;
    };

    for (int theme : Theme::all)
        for (float scale : { 1.0f, 1.6f })
            for (int page = 0; page < InfoOverlay::numPages; ++page)
            {
                SCOPED_TRACE ("theme " + std::to_string (theme) + ", scale " + std::to_string (scale) + ", page "
                              + std::to_string (page));
                useTheme (theme);
                overlay.showPage (page);
                const auto whole = paint (scale, {});

                const auto toDevice = [scale] (juce::Rectangle<float> r)
                { return (r * scale).getSmallestIntegerContainer(); };
                juce::RectangleList<int> live, liveEdges; // edges: halos and flow marks only
                for (const auto& r : overlay.getLiveRects())
                {
                    live.add (toDevice (r));
                    liveEdges.add (toDevice (r.withHeight (4.0f)));
                }
                const juce::RectangleList<int> parts[] = {
                    live,
                    liveEdges,
                    juce::RectangleList<int> (toDevice ({ 400.0f, 300.0f, 90.0f, 40.0f })),  // between or in boxes
                    juce::RectangleList<int> (toDevice ({ 60.0f, 300.0f, 30.0f, 30.0f })),   // across the frame
                    juce::RectangleList<int> (toDevice ({ 100.0f, 75.0f, 500.0f, 40.0f })),  // the title row
                    juce::RectangleList<int> (toDevice ({ 1100.0f, 690.0f, 60.0f, 60.0f })), // a corner
                };
                for (const auto& part : parts)
                {
                    const auto image = paint (scale, part);
                    int differing = 0;
                    const juce::Image::BitmapData a (whole, juce::Image::BitmapData::readOnly);
                    const juce::Image::BitmapData b (image, juce::Image::BitmapData::readOnly);
                    for (const auto& r : part)
                        for (int y = r.getY(); y < r.getBottom(); ++y)
                            for (int x = r.getX(); x < r.getRight(); ++x)
                                differing += apart (a.getPixelColour (x, y), b.getPixelColour (x, y)) ? 1 : 0;
                    EXPECT_EQ (differing, 0) << "in " << part.getBounds().toString();
                }
            }
}

namespace
{
bool apartBy (juce::Colour a, juce::Colour b, int tolerance)
{
    const auto far = [tolerance] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q) > tolerance; };
    return far (a.getAlpha(), b.getAlpha()) || far (a.getRed(), b.getRed()) || far (a.getGreen(), b.getGreen())
           || far (a.getBlue(), b.getBlue());
}

/** The overlay over an opaque editor, its backdrop and its sheet, painted onto image within parts
    (the image's pixels; empty: everything) as the window paints them: the sheet from its kept
    picture, or drawn directly. */
void paintSheetOnto (InfoOverlay& overlay, juce::Image& image, float scale, const juce::RectangleList<int>& parts,
                     bool direct)
{
    juce::Graphics g (image);
    if (! parts.isEmpty())
        g.reduceClipRegion (parts);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (juce::Colour (0xff3a4250));
    overlay.paint (g);
    g.reduceClipRegion (overlay.getSheetBounds());
    if (direct)
        overlay.paintSheetDirectly (g);
    else
        overlay.paintSheet (g);
}

/** The number of pixels in which two images of one size differ (by more than tolerance in a
    channel), and where the first lies. */
std::string differences (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    int count = 0;
    juce::Point<int> first;
    juce::Colour ca, cb;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (apartBy (pa.getPixelColour (x, y), pb.getPixelColour (x, y), tolerance) && count++ == 0)
                first = { x, y }, ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
    return count == 0 ? std::string()
                      : std::to_string (count) + " pixels differ, the first at " + first.toString().toStdString() + " "
                            + ca.toString().toStdString() + " " + cb.toString().toStdString();
}
} // namespace

TEST_F (InfoOverlayTest, ThePageFromItsKeptPictureHasThePixelsOfADirectDrawingWholeAndInParts)
{
    // Whatever changed since the kept picture was drawn (page, theme, scale, size, block order,
    // levels), a paint of everything must show what a fresh direct drawing shows, to the bit;
    // a paint of the live areas after the levels moved, or of parts across boxes, frame and
    // title, the same up to JUCE's rounding where a shape's edge meets the clip's (see apart).
    OverlayBench bench;
    auto& overlay = bench.overlay;
    BrimColours::motion = true;
    const auto setLevels = [&bench] (float base)
    {
        for (size_t i = 0; i < bench.processor.scopes.size(); ++i)
            bench.processor.scopes[i].rms.store (base + 0.03f * (float) i);
    };

    struct Case
    {
        int theme;
        float scale;
        juce::Rectangle<int> bounds;
        int genOrder;
    };
    const Case cases[] = {
        { Theme::dark, 1.0f, { 0, 0, 1200, 800 }, OrderCode::genIdentity },
        { Theme::dark, 1.6f, { 0, 0, 1200, 800 }, OrderCode::genIdentity },
        { Theme::light, 1.0f, { 0, 0, 1200, 800 }, OrderCode::genIdentity },
        { Theme::light, 1.6f, { 0, 0, 1200, 800 }, OrderCode::genIdentity },
        { Theme::constructivist, 1.6f, { 0, 0, 1200, 800 }, OrderCode::genIdentity },
        { Theme::constructivist, 1.0f, { 0, 0, 1200, 800 }, OrderCode::genIdentity },
        { Theme::dark, 2.0f, { 0, 0, 1200, 800 }, OrderCode::genIdentity },
        { Theme::dark, 1.0f, { 0, 0, 1321, 867 }, OrderCode::genIdentity }, // resized: the sheet moves by odd steps
        { Theme::constructivist, 1.6f, { 0, 0, 1321, 867 }, 4 | 3 << 3 | 2 << 6 | 1 << 9 }, // and the blocks reversed
    };

    for (const auto& c : cases)
        for (int page = 0; page < InfoOverlay::numPages; ++page)
        {
            SCOPED_TRACE ("theme " + std::to_string (c.theme) + ", scale " + std::to_string (c.scale) + ", size "
                          + c.bounds.toString().toStdString() + ", page " + std::to_string (page));
            useTheme (c.theme);
            bench.processor.requestedGenOrder.store (c.genOrder);
            bench.processor.requestedOutOrder.store (c.genOrder == OrderCode::genIdentity ? OrderCode::outIdentity : 1);
            overlay.setBounds (c.bounds);
            overlay.showPage (page);

            const auto size = (c.bounds.toFloat() * c.scale).getSmallestIntegerContainer();
            const auto blank = [&size]
            { return juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true); };

            setLevels (0.02f);
            auto expected = blank();
            paintSheetOnto (overlay, expected, c.scale, {}, true);

            auto whole = blank();
            paintSheetOnto (overlay, whole, c.scale, {}, false);
            EXPECT_EQ (differences (whole, expected), "") << "painted whole";

            // The levels were others at the last paint; the timer repaints the live areas.
            setLevels (0.06f);
            auto ticked = blank();
            paintSheetOnto (overlay, ticked, c.scale, {}, false);
            setLevels (0.02f);
            juce::RectangleList<int> live;
            for (const auto& r : overlay.sheetRepaintAreas())
                live.add (
                    ((r + overlay.getSheetBounds().getPosition()).toFloat() * c.scale).getSmallestIntegerContainer());
            paintSheetOnto (overlay, ticked, c.scale, live, false);
            EXPECT_EQ (differences (ticked, expected, 3), "") << "after a tick";

            const auto sheet = overlay.getSheetBounds().toFloat();
            for (const auto part :
                 { juce::Rectangle<float> (330.0f, 220.0f, 90.0f, 40.0f),               // boxes and arrows
                   juce::Rectangle<float> (sheet.getX() - 10.0f, 300.0f, 40.0f, 30.0f), // the frame
                   juce::Rectangle<float> (sheet.getX() + 30.0f, sheet.getY() + 10.0f, 500.0f, 40.0f),
                   juce::Rectangle<float> (sheet.getRight() - 30.0f, sheet.getBottom() - 30.0f, 60.0f, 60.0f) })
            {
                auto inParts = whole.createCopy();
                paintSheetOnto (overlay, inParts, c.scale,
                                juce::RectangleList<int> ((part * c.scale).getSmallestIntegerContainer()), false);
                EXPECT_EQ (differences (inParts, expected, 3), "") << "painted in " << part.toString();
            }
        }
}

TEST_F (InfoOverlayTest, ATickOfTheGatePageShowsTheCursorWhereItMovedTo)
{
    // The timer repaints the live areas of the last paint; what the next paint draws must lie
    // within them: the cursor taken away where it was and drawn where it went.
    OverlayBench bench;
    auto& overlay = bench.overlay;
    BrimColours::motion = true;
    overlay.showPage (4);
    for (int theme : { Theme::dark, Theme::constructivist })
    {
        useTheme (theme);
        auto window = juce::Image (juce::Image::ARGB, 1200, 800, true);
        paintSheetOnto (overlay, window, 1.0f, {}, false);
        for (int tick = 0; tick < 40; ++tick)
        {
            SCOPED_TRACE ("theme " + std::to_string (theme) + ", tick " + std::to_string (tick));
            juce::RectangleList<int> repainted;
            for (const auto& r : overlay.sheetRepaintAreas())
                repainted.add (r + overlay.getSheetBounds().getPosition());
            bench.timer().timerCallback();
            paintSheetOnto (overlay, window, 1.0f, repainted, false);

            auto expected = juce::Image (juce::Image::ARGB, 1200, 800, true);
            paintSheetOnto (overlay, expected, 1.0f, {}, true);
            ASSERT_EQ (differences (window, expected, 3), "");
        }
    }
}

TEST_F (InfoOverlayTest, AResizedOverlayDrawsEachPageAsAFreshOneOfItsNewSize)
{
    // What one paint keeps for the next belongs to the place where it was drawn: after a resize
    // the sheet (its dashed arrows among the rest) shows what a fresh overlay of that size shows.
    OverlayBench resized;
    for (int theme : { Theme::dark, Theme::constructivist })
        for (int page = 0; page < InfoOverlay::numPages; ++page)
        {
            SCOPED_TRACE ("theme " + std::to_string (theme) + ", page " + std::to_string (page));
            useTheme (theme);
            resized.overlay.setBounds (0, 0, 1200, 800);
            resized.render (page);
            for (const auto bounds : { juce::Rectangle<int> (0, 0, 1321, 867), juce::Rectangle<int> (0, 0, 1200, 800) })
            {
                resized.overlay.setBounds (bounds);
                OverlayBench fresh;
                fresh.overlay.setBounds (bounds);
                EXPECT_EQ (differences (resized.render (page), fresh.render (page)), "") << bounds.toString();
            }
        }
}
