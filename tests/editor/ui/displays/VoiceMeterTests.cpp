/*
 * Tests the voice meter against a live processor. Each test sets up the processor's voices, runs
 * the meter's timer by hand through tick, renders the component, and compares the caption, the
 * count and each of the sixteen bars with a reference drawn by drawText or with expected colours.
 * The fixture resets the theme to dark before and after each test, so a loop over themes cannot
 * carry over into the next test.
 */
#include "DisplayTestHelpers.h"

#include "ui/displays/VoiceMeter.h"
#include "ui/look/BrimFonts.h"

using namespace editortest;

namespace
{
constexpr int meterW = 168, meterH = 20; // its size in the editor

struct VoiceMeterTest : EditorTest
{
    void SetUp() override
    {
        useTheme (Theme::dark);
        meter.setSize (meterW, meterH);
    }

    void TearDown() override
    {
        useTheme (Theme::dark);
        EditorTest::TearDown();
    }

    // Runs the poll synchronously, so each test decides exactly when the meter reads the
    // processor's count.
    void tick() { timerOf (meter).timerCallback(); }

    /** The caption and the count as drawText puts them, on nothing. */
    static juce::Image textReference (int count)
    {
        return paintImage (
            meterW, meterH, 1.0f,
            [count] (juce::Graphics& g)
            {
                // The secondary colour made legible on the header band it lies on.
                const auto secondary = legibleOn (shown().textSecondary, shown().header);
                g.setFont (headingFont (10.5f, shown()));
                g.setColour (secondary);
                g.drawText ("VOICES", juce::Rectangle<int> (0, 0, 48, meterH), juce::Justification::centredLeft, true);
                g.setFont (BrimFonts::regular (12.0f));
                // A count of zero draws the number in the secondary colour; any positive count
                // draws it in the primary colour.
                g.setColour (count > 0 ? shown().textPrimary : secondary);
                g.drawText (juce::String (count) + " / 16", juce::Rectangle<int> (meterW - 44, 0, 44, meterH),
                            juce::Justification::centredRight, true);
            });
    }

    static void expectTextsAndBars (const juce::Image& image, int count)
    {
        const auto reference = textReference (count);
        EXPECT_TRUE (regionsEqual (image, reference, { 0, 0, 48, meterH })) << "caption";
        // The count's box starts at x = 124 (168 - 44), so the region from 130 holds only its
        // right-aligned text and stays clear of the bars.
        EXPECT_TRUE (regionsEqual (image, reference, { 130, 0, meterW - 130, meterH })) << "count";
        // Without enough ink in the reference, an empty count region would pass the comparison.
        EXPECT_GT (countVisiblePixels (reference, { 130, 0, meterW - 130, meterH }), 20);

        // Bars of 3.5 x 12 from y = 4, 5 px apart from x = 50.
        const auto lit = shown().isConstructivist ? BrimColours::posterRed : BrimColours::accent;
        for (int i = 0; i < 16; ++i)
        {
            // Bar i spans 50 + 5i to 53.5 + 5i, so bar 2 is sampled at x = 61 and its gap at x =
            // 64.
            EXPECT_TRUE (pixelIs (image, 51 + 5 * i, 10, i < count ? lit : shown().track)) << "bar " << i;
            EXPECT_TRUE (pixelIs (image, 54 + 5 * i, 10, juce::Colours::transparentBlack)) << "gap " << i;
        }
        // Rows 3 and 17 lie just above and below the bars, which span y = 4 to 16.
        EXPECT_TRUE (pixelIs (image, 51, 3, juce::Colours::transparentBlack));
        EXPECT_TRUE (pixelIs (image, 51, 17, juce::Colours::transparentBlack));
    }

    LiveProcessor live;
    VoiceMeter meter { live.processor };
};
} // namespace

TEST_F (VoiceMeterTest, TakesNoClicksAndPollsEvery33Ms)
{
    EXPECT_TRUE (takesNoClicks (meter));
    EXPECT_TRUE (pollsEvery33Ms (timerOf (meter)));
}

TEST_F (VoiceMeterTest, BeforePrepareReadsZeroWithNoBarLit)
{
    tick();
    expectTextsAndBars (renderComponent (meter), 0);
}

TEST_F (VoiceMeterTest, FiveSoundingVoicesReadFiveAndLightFiveBars)
{
    live.prepare();
    live.render (0.5);
    live.play ({ 48, 52, 55, 59, 62 });
    // Checking the processor first separates an engine fault from a meter fault.
    ASSERT_EQ (live.processor.activeVoiceCount.load(), 5);

    for (int theme : Theme::all)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        tick();
        expectTextsAndBars (renderComponent (meter), 5);
    }
}

TEST_F (VoiceMeterTest, RepaintsOnlyWhenTheCountChanges)
{
    live.prepare();
    live.render (0.5);
    RepaintRecorder recorder (meter);
    tick();
    // The first tick may repaint for the initial count, so only the later ticks are counted.
    recorder.clear();

    tick();
    EXPECT_EQ (recorder.calls(), 0);

    live.play ({ 60, 64 });
    tick();
    EXPECT_EQ (recorder.calls(), 1);
    EXPECT_TRUE (recorder.regions().containsRectangle (meter.getLocalBounds()));

    recorder.clear();
    tick();
    EXPECT_EQ (recorder.calls(), 0);
}

TEST_F (VoiceMeterTest, PaintsDegenerateSizes)
{
    live.prepare();
    live.render (0.3);
    live.play ({ 60, 64, 67 });
    tick();
    for (auto size : degenerateSizes())
    {
        SCOPED_TRACE (size.toString());
        meter.setSize (size.x, size.y);
        for (float scale : { 1.0f, 2.0f })
            EXPECT_EQ (renderComponent (meter, scale).getWidth(), juce::roundToInt ((float) size.x * scale));
    }
}
