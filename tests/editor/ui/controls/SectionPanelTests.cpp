/*
 * Renders SectionPanel into images across every theme and checks probed pixels for its body,
 * border, header band, order badge, slash, highlight outline and hatching. The flash and glitch
 * tests drive the panel's private timer one tick at a time and compare frames. The readability
 * test paints through a text-recording context, which captures each drawn text and its colour. The
 * kept-image tests compare a panel drawn directly with one painted from its kept image, at several
 * scales, positions and clip regions. The fixture sets the dark theme and turns motion on before
 * each test and restores both after, because tests change these global settings.
 */
#include "ControlTestHelpers.h"

#include "FastPathsOnly.h"
#include "TextReadability.h"
#include "ui/controls/SectionPanel.h"

using editortest::shown;
using editortest::useTheme;

using controltest::pixelNear;
using editortest::pixelIs;
using editortest::rawPixel;

namespace
{
// A 200 × 120 panel. Probes: body (100, 80); left border (0, 60); header band (194, 12), right
// of the title and inside the rounded bar (3 .. 197) of the dark and light themes.
constexpr int width = 200;
// The probes depend on this size: for example, the bottom border is row 119 and the right border
// is column 199.
constexpr int height = 120;

// The fixture panel lives for one test, but the theme loops reuse it, so tests that change its
// highlight or accent reset them inside the loop.
struct SectionPanelTest : editortest::EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        // BrimColours::motion is global, and the glitch test turns it off; setting it here and
        // again in TearDown keeps other tests from inheriting that.
        BrimColours::motion = true;
        // A panel takes its band colour from the theme at its construction, which for the
        // fixture's panel is whatever an earlier test left: give it the colour of a panel made now.
        panel.setAccentColour (shown().playback);
        panel.setSize (width, height);
    }

    void TearDown() override
    {
        useTheme (Theme::dark);
        BrimColours::motion = true;
        // The base TearDown runs last, after the globals are back to their defaults.
        editortest::EditorTest::TearDown();
    }

    juce::Image render() { return editortest::renderComponent (panel); }
    // Reaches the panel's private timer, so tests can read its interval and fire ticks by hand
    // instead of waiting.
    juce::Timer& timer() { return controltest::privateTimer (panel); }

    SectionPanel panel { "ECHO" };
};

// The band colours expected once a panel is switched off: roundedGrey for the dark and light
// looks, posterGrey for the constructivist look.
const juce::Colour roundedGrey (153, 153, 153);
const juce::Colour posterGrey (0xff8d8676);

juce::Colour outlineColour()
{
    // The colour of the highlight and flash outline: posterRed in the constructivist look,
    // otherwise the accent brightened by 0.25.
    return shown().isConstructivist ? BrimColours::posterRed : BrimColours::accent.brighter (0.25f);
}
} // namespace

TEST_F (SectionPanelTest, BodyBorderAndBandPerTheme)
{
    for (int theme : Theme::all)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        // The panel is built after useTheme, so its band takes the playback colour of the theme
        // under test, unlike the fixture panel.
        SectionPanel fresh ("ECHO");
        fresh.setSize (width, height);
        const auto active = editortest::renderComponent (fresh);
        EXPECT_TRUE (pixelIs (active, 100, 80, shown().panel));
        EXPECT_TRUE (pixelIs (active, 0, 60, shown().panelBorder));
        // The right column and the bottom row are checked with a tolerance of 1, while the left
        // border must match exactly.
        EXPECT_TRUE (pixelNear (active, 199, 60, shown().panelBorder, 1));
        EXPECT_TRUE (pixelNear (active, 100, 119, shown().panelBorder, 1));
        EXPECT_TRUE (pixelIs (active, 194, 12, shown().playback)) << "the accent at construction";
        // In the poster look the border is two pixels wide and the band fills rows 0 to 25. In the
        // other looks the band lies inside the rounded bar, rows 3 to 22.
        if (theme == Theme::constructivist)
        {
            EXPECT_TRUE (pixelIs (active, 1, 60, shown().panelBorder)) << "two pixels of border";
            EXPECT_TRUE (pixelIs (active, 2, 60, shown().panel));
            EXPECT_TRUE (pixelNear (active, 199, 0, shown().playback, 2)) << "the band runs to the corners";
            EXPECT_TRUE (pixelIs (active, 100, 25, shown().playback));
            EXPECT_TRUE (pixelIs (active, 100, 26, shown().panel));
        }
        else
        {
            // The inner highlight covers 0.8 of column 1; column 2 is the face.
            EXPECT_TRUE (pixelIs (active, 2, 60, shown().panel));
            EXPECT_TRUE (pixelIs (active, 194, 3, shown().playback));
            EXPECT_TRUE (pixelIs (active, 194, 22, shown().playback));
            EXPECT_TRUE (pixelIs (active, 194, 23, shown().panel));
        }

        // Changing the accent after construction recolours the band on the next render.
        fresh.setAccentColour (shown().generate);
        EXPECT_TRUE (pixelIs (editortest::renderComponent (fresh), 194, 12, shown().generate));

        // Switching the panel off greys only the band; the body at (100, 80) keeps the panel
        // colour.
        fresh.setActive (false);
        EXPECT_TRUE (pixelIs (editortest::renderComponent (fresh), 194, 12,
                              theme == Theme::constructivist ? posterGrey : roundedGrey));
        EXPECT_TRUE (pixelIs (editortest::renderComponent (fresh), 100, 80, shown().panel));
    }
}

// The title and the order badge take the ink that stands out from the band as it shows (the
// accent, grey while the block is off, washed past the soloed point), at 4.5 : 1 at least, and
// lie over the wash and the hatching: nothing is drawn over them.
TEST_F (SectionPanelTest, TitleAndBadgeStandOutFromTheBandOnOffAndPastTheSoloPoint)
{
    // Every theme is crossed with both accents, on or off, and plain or hatched, which gives eight
    // panels per theme.
    for (int theme : Theme::all)
        for (bool playbackSide : { true, false })
            for (bool active : { true, false })
                for (bool hatched : { false, true })
                {
                    SCOPED_TRACE (juce::String (theme) + (playbackSide ? " playback" : " generation")
                                  + (active ? " on" : " off") + (hatched ? " hatched" : ""));
                    useTheme (theme);
                    SectionPanel p ("ECHO");
                    p.setSize (width, height);
                    p.setAccentColour (playbackSide ? shown().playback : shown().generate);
                    p.setActive (active);
                    p.setHatched (hatched);
                    p.setOrderNumber (2);

                    // The image starts cleared, and painting through TextRecordingContext records
                    // the title and badge texts with their colours along with the pixels.
                    juce::Image image (juce::Image::ARGB, width, height, true);
                    editortest::TextRecordingContext context (image);
                    {
                        juce::Graphics g (context);
                        p.paintEntireComponent (g, true);
                    }
                    const auto texts = context.getTexts();
                    // Each recorded text is checked against the pixels beneath it, and any fault
                    // it reports is a test failure.
                    const auto faults = editortest::findReadabilityFaults (texts, image, {});
                    for (const auto& fault : faults)
                        ADD_FAILURE() << fault.description;

                    // Rebuilds the band as drawn: the accent or the theme's grey, laid over the
                    // panel colour, then washed with the panel colour at alpha 0x59 when hatched.
                    auto band =
                        active ? p.getAccentColour() : (theme == Theme::constructivist ? posterGrey : roundedGrey);
                    band = shown().panel.overlaidWith (band);
                    if (hatched)
                        band = band.overlaidWith (shown().panel.withAlpha ((juce::uint8) 0x59));

                    const auto title =
                        std::find_if (texts.begin(), texts.end(), [] (const auto& t) { return t.text == "ECHO"; });
                    ASSERT_NE (title, texts.end());
                    // The title's ink must be exactly what inkOn picks for that band, and it must
                    // reach the text contrast threshold.
                    EXPECT_EQ (title->colour, inkOn (band, shown()));
                    EXPECT_GE (contrastRatio (title->colour, band), textContrast);
                }
}

TEST_F (SectionPanelTest, OrderBadge)
{
    // Rounded look, at ×2: the badge's 1-pixel outline of (8, 6.5, 13, 13) covers device columns
    // 16 and 17; the title moves from x 10 to x 28.
    {
        panel.setOrderNumber (0);
        // Order 0 draws no badge, so device pixel (16, 26) shows the plain band.
        const auto plain = editortest::renderComponent (panel, 2.0f);
        EXPECT_TRUE (pixelIs (plain, 16, 26, shown().playback));
        panel.setOrderNumber (2);
        const auto badged = editortest::renderComponent (panel, 2.0f);
        const auto outline = inkOn (shown().playback, shown());
        EXPECT_TRUE (pixelNear (badged, 16, 26, outline));
        EXPECT_TRUE (pixelNear (badged, 17, 26, outline));
        EXPECT_TRUE (pixelNear (badged, 30, 14, outline)) << "top edge at y 6.5..7.5";

        // Reports whether any pixel in device rows 16 to 35, between fromX and toX, differs from
        // the bare band, that is, whether ink lies there. The title's start moves from x 10 to x
        // 28, which is device column 20 plain and 56 badged.
        const auto titleIn = [] (const juce::Image& image, int fromX, int toX)
        {
            for (int y = 16; y < 36; ++y)
                for (int x = fromX; x < toX; ++x)
                    if (rawPixel (image, x, y).getNativeARGB() != shown().playback.getPixelARGB().getNativeARGB())
                        return true;
            return false;
        };
        EXPECT_TRUE (titleIn (plain, 20, 30));
        // Device columns 44 to 55 lie past the badge's box (8 + 13 = 21, which is 42 at ×2) and
        // before the title's start at 56, so only band shows there.
        EXPECT_FALSE (titleIn (badged, 44, 56)) << "between the badge and the title";
        EXPECT_TRUE (titleIn (badged, 56, 66));

        // A negative order must render exactly like the plain image above, not just close to it.
        panel.setOrderNumber (-3);
        EXPECT_TRUE (editortest::differingArea (plain, editortest::renderComponent (panel, 2.0f)).isEmpty())
            << "no badge for 0 or less";
    }

    // Poster look: a disc in (6, 5.5, 15, 15) in the slash's colour, the title from x 25.
    useTheme (Theme::constructivist);
    panel.setAccentColour (shown().playback); // as the editor re-applies copied colours
    panel.setOrderNumber (3);
    const auto badged = render();
    // The disc spans x 6 to 21, centre 13.5, so pixel centre 8.5 is 5 from it and inside the
    // radius of 7.5.
    EXPECT_TRUE (pixelIs (badged, 8, 13, shown().generate)) << "5 from the disc's centre";
    EXPECT_TRUE (pixelIs (badged, 13, 6, shown().generate));
    EXPECT_TRUE (pixelIs (badged, 3, 13, shown().playback)) << "outside the disc: the band";
    panel.setActive (false);
    // Even while the panel is off, the disc is not greyed the way the band is.
    EXPECT_TRUE (pixelIs (render(), 8, 13, shown().generate)) << "the disc keeps its full colour";
}

TEST_F (SectionPanelTest, SlashColourFollowsTheAccentAlsoWhileOff)
{
    // An empty title puts the slash at x 8: it covers x 13..19 on row 13, so (15, 13) is inside.
    useTheme (Theme::constructivist);
    // With no title, the slash's position does not depend on text width.
    panel.setTitle ({});
    struct Case
    {
        bool playbackSide, active;
        juce::Colour expected;
    };
    // The slash takes the other side's colour: a playback panel gets the generation colour and the
    // reverse. While off, that colour is laid at alpha 0x66 over posterGrey.
    const Case cases[] = {
        { true, true, shown().generate },
        { false, true, shown().playback },
        { true, false, posterGrey.overlaidWith (shown().generate.withAlpha ((juce::uint8) 0x66)) },
        { false, false, posterGrey.overlaidWith (shown().playback.withAlpha ((juce::uint8) 0x66)) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.playbackSide ? "playback" : "generation") + (c.active ? ", on" : ", off"));
        panel.setAccentColour (c.playbackSide ? shown().playback : shown().generate);
        panel.setActive (c.active);
        EXPECT_TRUE (pixelNear (render(), 15, 13, c.expected, 1));
    }
}

// Sizes go down to 1 × 1 and the right inset of 60 exceeds some widths; the only requirement is
// that something visible is drawn.
TEST_F (SectionPanelTest, TitlesOfAnyLengthAndTinyPanels)
{
    for (int theme : Theme::all)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        for (const auto* title : { "", "ECHO", "A TITLE MUCH TOO LONG FOR THE PANEL IT HEADS" })
            for (auto [w, h] : { std::pair { 150, 60 }, { 30, 30 }, { 1, 1 } })
            {
                SectionPanel p (title);
                p.setSize (w, h);
                p.setOrderNumber (4);
                p.setHeaderRightInset (60); // leaves the title a negative width on small panels
                const auto image = editortest::renderComponent (p);
                EXPECT_GT (editortest::countVisiblePixels (image), 0) << title << " " << w << "x" << h;
            }
    }

    // A long title stays inside its header slot in the poster look: left of the right inset.
    useTheme (Theme::constructivist);
    SectionPanel longTitle ("A TITLE MUCH TOO LONG FOR THE PANEL IT HEADS");
    longTitle.setSize (150, 60);
    SectionPanel blank ("");
    blank.setSize (150, 60);
    // The difference from an untitled panel isolates the pixels that the title (with its slash)
    // adds.
    const auto area =
        editortest::differingArea (editortest::renderComponent (longTitle), editortest::renderComponent (blank));
    // Available width 150 - 12 - 8 - 14 = 116; the slash ends 16 further.
    EXPECT_LE (area.getRight(), 8 + 116 + 17) << area.toString();
    // Nothing the title adds reaches below row 26, the bottom of the poster header.
    EXPECT_LE (area.getBottom(), 26);
}

TEST_F (SectionPanelTest, HighlightedOutline)
{
    for (int theme : Theme::all)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        // Clears the highlight left by the previous theme's pass, because the fixture panel is
        // shared by the loop.
        panel.setHighlighted (false);
        EXPECT_TRUE (pixelIs (render(), 2, 60, shown().panel));
        panel.setHighlighted (true);
        const auto image = render();
        // The highlighted outline covers columns 1 to 3 on the left, column 198 on the right, and
        // rows 1 and 118; column 4 is the face again.
        for (auto [x, y] : { std::pair { 1, 60 }, { 2, 60 }, { 3, 60 }, { 198, 60 }, { 100, 118 }, { 100, 1 } })
            EXPECT_TRUE (pixelIs (image, x, y, outlineColour())) << x << ", " << y;
        EXPECT_TRUE (pixelIs (image, 4, 60, shown().panel));
    }
}

TEST_F (SectionPanelTest, FlashBlinksForThirtyFrames)
{
    // Counter values after each tick, from 30 down to 0: shown at 30, 24..20, 14..10, 4..1.
    const char* const shown = "1000001111100000111110000011110";
    for (int theme : { Theme::dark, Theme::constructivist })
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        panel.startFlash (30);
        EXPECT_TRUE (timer().isTimerRunning());
        // 33 ms ticks, so thirty frames last about a second.
        EXPECT_EQ (timer().getTimerInterval(), 33);
        for (int frame = 30; frame >= 0; --frame)
        {
            const bool expected = shown[30 - frame] == '1';
            EXPECT_EQ (render().getPixelAt (2, 60) == outlineColour(), expected) << "counter " << frame;
            // The timer stops itself once the counter reaches 0, and the outline is gone by then.
            EXPECT_EQ (timer().isTimerRunning(), frame > 0) << "counter " << frame;
            if (frame > 0)
                editortest::fireTimer (timer());
        }

        // A highlighted panel keeps its outline throughout.
        panel.setHighlighted (true);
        panel.startFlash (30);
        // The timer is fired after each check, so every counter from 30 down to 1 is rendered
        // once.
        for (int frame = 30; frame > 0; --frame, editortest::fireTimer (timer()))
            EXPECT_EQ (render().getPixelAt (2, 60), outlineColour()) << frame;
        panel.setHighlighted (false);
    }
}

TEST_F (SectionPanelTest, GlitchIsDeterministicAndStaysInTheHeader)
{
    // The panel sits at x 40 inside a parent, since the glitch seed uses the panel's x position.
    juce::Component parent;
    parent.setSize (600, 200);
    parent.addChildComponent (panel);
    panel.setTopLeftPosition (40, 10);

    const auto still = render();
    panel.startGlitch (8);
    EXPECT_EQ (timer().getTimerInterval(), 33);

    std::vector<juce::Image> frames;
    int displaced = 0;
    for (int frame = 8; frame >= 1; --frame)
    {
        const auto a = render();
        // Two renders at the same counter must match, so the glitch draws no randomness that
        // changes between paints.
        EXPECT_TRUE (editortest::differingArea (a, render()).isEmpty()) << "same counter, same picture: " << frame;
        const auto changed = editortest::differingArea (still, a);
        // Any displaced pixels must stay in rows 0 to 25, the header.
        EXPECT_TRUE (changed.isEmpty() || changed.getBottom() <= 26) << changed.toString();
        displaced += changed.isEmpty() ? 0 : 1;
        frames.push_back (a);
        editortest::fireTimer (timer());
    }
    // Eight frames are rendered; with each band left in place only 30 % of the time, at least six
    // of them must show displacement.
    EXPECT_GE (displaced, 6) << "a band stays put with probability 0.3 only";
    EXPECT_FALSE (editortest::differingArea (frames[0], frames[1]).isEmpty()) << "each frame has its own seed";
    // After the eighth tick the counter is spent: the timer has stopped and the picture equals the
    // still one.
    EXPECT_FALSE (timer().isTimerRunning());
    EXPECT_TRUE (editortest::differingArea (still, render()).isEmpty()) << "cleared after the last frame";

    // The seed is the counter and the x position: the same panel elsewhere glitches differently,
    // a second panel at the same x exactly alike.
    panel.startGlitch (8);
    const auto at40 = render();
    SectionPanel twin ("ECHO");
    twin.setBounds (40, 150, width, height);
    parent.addChildComponent (twin);
    twin.startGlitch (8);
    // The twin has the same x and the same counter but a different y, and must glitch identically.
    EXPECT_TRUE (editortest::differingArea (at40, editortest::renderComponent (twin)).isEmpty());
    panel.setTopLeftPosition (300, 10);
    // The same counter at x 300 gives a different seed, so the picture changes.
    EXPECT_FALSE (editortest::differingArea (at40, render()).isEmpty());

    // Motion off: the counter runs down and repaints, but nothing is displaced.
    BrimColours::motion = false;
    // With motion off, even a running glitch draws the still picture.
    EXPECT_TRUE (editortest::differingArea (still, render()).isEmpty());
    editortest::fireTimer (timer());
    EXPECT_TRUE (editortest::differingArea (still, render()).isEmpty());
    // Detaches the fixture panel and the twin from the local parent before the test ends.
    parent.removeAllChildren();
}

TEST_F (SectionPanelTest, HatchedHeader)
{
    // The header is washed with the panel colour at 0x59 and hatched; the body is untouched.
    // (194, 9) lies half-way between two hatch lines.
    const auto plain = render();
    panel.setHatched (true);
    const auto hatched = render();
    // (194, 9) lies between hatch lines, so it shows only the wash: playback with the panel colour
    // at 0x59 over it.
    EXPECT_TRUE (
        pixelNear (hatched, 194, 9, shown().playback.overlaidWith (shown().panel.withAlpha ((juce::uint8) 0x59)), 1));
    const auto changed = editortest::differingArea (plain, hatched);
    // The hatching changes nothing from row 26 down, so the body keeps its pixels.
    EXPECT_EQ (changed.getBottom(), 26) << changed.toString();

    // Outline first, wash and hatching over it.
    panel.setHighlighted (true);
    const auto both = render();
    // At (2, 9) the outline is covered by the wash, so the outline must be drawn first; at (2,
    // 60), below the header, it stays bare.
    EXPECT_TRUE (
        pixelNear (both, 2, 9, outlineColour().overlaidWith (shown().panel.withAlpha ((juce::uint8) 0x59)), 1));
    EXPECT_TRUE (pixelIs (both, 2, 60, outlineColour()));
}

TEST_F (SectionPanelTest, NeverTakesTheMouse)
{
    bool self = true, children = true;
    // Both flags start true, so false results show that the panel reports them as false.
    panel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    juce::Component parent, child;
    parent.setSize (400, 300);
    parent.setVisible (true);
    panel.setBounds (10, 10, width, height);
    child.setBounds (20, 40, 50, 50);
    panel.addAndMakeVisible (child);
    parent.addAndMakeVisible (panel);
    // (50, 70) lies in the child at parent coordinates 30 to 80 by 50 to 100, and (100, 15) lies
    // in the panel's header. Both fall through to the parent, since the panel blocks its children
    // too.
    EXPECT_EQ (parent.getComponentAt (50, 70), &parent);
    EXPECT_EQ (parent.getComponentAt (100, 15), &parent);
    parent.removeAllChildren();
    panel.removeAllChildren();
}

namespace
{
/** A flat background, as the editor's backdrop lies beneath its panels. */
struct Backdrop : juce::Component
{
    // Fills the whole parent with the theme background, so the panel's corners and edges blend
    // over an opaque colour.
    void paint (juce::Graphics& g) override { g.fillAll (shown().background); }
};

/** parent painted into an RGB image at the given scale. */
juce::Image paintAt (juce::Component& parent, float scale)
{
    // An opaque RGB image of the parent scaled and rounded; for example, 800 × 800 at 0.6 gives
    // 480 × 480.
    juce::Image image (juce::Image::RGB, juce::roundToInt ((float) parent.getWidth() * scale),
                       juce::roundToInt ((float) parent.getHeight() * scale), true);
    juce::Graphics g (image);
    // The scale is applied before painting, so panel edges such as x 8 at 0.6 (4.8) fall between
    // device pixels.
    g.addTransform (juce::AffineTransform::scale (scale));
    parent.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST_F (SectionPanelTest, KeptImageShowsWhatTheDrawingShowsAtAnyScaleAndPlace)
{
    SKIP_WITHOUT_FAST_PATHS();
    struct Case
    {
        int theme;
        juce::Rectangle<int> bounds;
        float scale;
        bool active, hatched;
        int order;
    };
    // clang-format off
    const Case cases[] = {
        { Theme::dark,           { 8, 676, 122, 116 }, 0.6f,  true,  false, 0 },
        { Theme::light,          { 8, 676, 122, 116 }, 0.6f,  true,  false, 0 },
        { Theme::constructivist, { 8, 676, 122, 116 }, 0.6f,  true,  false, 0 },
        { Theme::light,          { 8, 268, 212, 196 }, 1.6f,  false, false, 2 },
        { Theme::dark,           { 319, 676, 224, 116 }, 1.25f, true, true,  3 },
        { Theme::constructivist, { 551, 676, 173, 116 }, 1.0f, true,  false, 1 },
        { Theme::light,          { 138, 676, 173, 116 }, 2.0f, true,  true,  0 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.theme) + " " + c.bounds.toString() + " x" + juce::String (c.scale));
        useTheme (c.theme);
        Backdrop parent;
        parent.setSize (800, 800);
        SectionPanel fresh ("LIMITER");
        fresh.setAccentColour (shown().playback);
        fresh.setActive (c.active);
        fresh.setHatched (c.hatched);
        fresh.setOrderNumber (c.order);
        fresh.setBounds (c.bounds);
        parent.addAndMakeVisible (fresh);

        // The first image draws the panel directly. After setDrawnOnBackground, the next paint
        // creates the kept image and the one after reuses it, and both must equal the direct
        // drawing pixel for pixel.
        const auto drawn = paintAt (parent, c.scale);
        fresh.setDrawnOnBackground (true);
        const auto kept = paintAt (parent, c.scale);
        // A nonzero byte count shows that the panel really keeps an image, so the comparison is
        // not simply a direct drawing against itself.
        EXPECT_GT (fresh.keptImageBytes(), 0u);
        const auto again = paintAt (parent, c.scale);

        for (const auto* image : { &kept, &again })
        {
            int differ = 0;
            juce::Rectangle<int> area;
            for (int y = 0; y < drawn.getHeight(); ++y)
                for (int x = 0; x < drawn.getWidth(); ++x)
                    if (image->getPixelAt (x, y) != drawn.getPixelAt (x, y))
                    {
                        // Counts the differing pixels and grows a box around them, to report where
                        // any mismatch lies.
                        ++differ;
                        area = area.getUnion ({ x, y, 1, 1 });
                    }
            EXPECT_EQ (differ, 0) << area.toString();
        }
    }
}

TEST_F (SectionPanelTest, KeptImageRepaintsAnyRegionWithThePixelsOfTheWholePaint)
{
    SKIP_WITHOUT_FAST_PATHS();
    // A display on the panel repaints a small region many times a second: what the panel lays
    // there must be what the whole paint laid, wherever the region lies (across an edge, a
    // corner, the header, inside).
    for (const float scale : { 1.0f, 1.6f, 0.6f })
    {
        SCOPED_TRACE (scale);
        useTheme (Theme::light);
        Backdrop parent;
        parent.setSize (400, 300);
        SectionPanel fresh ("RESONATOR");
        fresh.setAccentColour (shown().playback);
        fresh.setOrderNumber (2);
        fresh.setBounds (13, 27, 222, 196);
        fresh.setDrawnOnBackground (true);
        parent.addAndMakeVisible (fresh);

        // The full paint fills the kept image, and its result is the reference every clipped
        // repaint must reproduce.
        const auto whole = paintAt (parent, scale);
        ASSERT_GT (fresh.keptImageBytes(), 0u);
        auto repainted = whole.createCopy();
        // In the parent's coordinates, as a window asks for them.
        for (const juce::Rectangle<int> region : { juce::Rectangle<int> (0, 0, 60, 60),
                                                   { 30, 40, 100, 20 },
                                                   { 200, 150, 80, 90 },
                                                   { 120, 100, 7, 9 },
                                                   { 10, 200, 300, 40 } })
        {
            // One Graphics per region, clipped to that region in parent coordinates and scaled
            // like the full paint, so only the pixels inside the region are painted again.
            juce::Graphics g (repainted);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (region);
            parent.paintEntireComponent (g, true);
        }

        int differ = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                differ += repainted.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
        // Any difference means a clipped repaint from the kept image laid pixels that the full
        // paint did not.
        EXPECT_EQ (differ, 0);
    }
}
