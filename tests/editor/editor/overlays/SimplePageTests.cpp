/*
 * Tests the SIMPLE page on its own, outside the editor. The fixture builds a processor, bindings
 * over its parameter tree, three choosers filled and bound as the full view fills them, and a page
 * that mirrors those choosers, placed in a look-and-feel parent at the page's design position.
 * Host-to-control changes go through setParam followed by bindings.followAll(). Control-to-host
 * changes go through setValue or setSelectedId with synchronous notification, then the parameter's
 * plain value is read back. Further tests check the layout at the design size, sizes down to zero,
 * colours and readable text in each theme, and the theme a page keeps from its construction.
 */
#include "OverlayTestHelpers.h"
#include "TextReadability.h"

#include "editor/overlays/SimplePage.h"
#include "ui/look/BrimFonts.h"

#include <memory>
#include <tuple>

using editortest::shown;
using editortest::useTheme;

using controltest::getPlain;
using controltest::sameIn;
using editortest::pixelIs;
using overlaytest::menuText;

namespace
{
// Every bound knob's tooltip is its own text followed by this suffix, so the knob test compares
// against the case tooltip with this appended.
constexpr const char* resetSuffix = " (double-click to reset)";

/** The full view's source, scale and resonator-type choosers as the editor fills and binds them,
    which the page mirrors. */
struct FullViewChoosers
{
    // Items go in before the bindings are made, so each binding attaches to a chooser whose menu
    // is already full. Source IDs start at 1, so item ID 9 stands for choice index 8, as the
    // mirror cases expect.
    explicit FullViewChoosers (ParameterBindings& bindings)
    {
        source.addItemList ({ "Noise", "Click", "WAV", "FM Ping", "Harmonograph", "Attractor", "Superformula",
                              "Spirograph", juce::String (juce::CharPointer_UTF8 ("Moir\xc3\xa9")), "Flow" },
                            1);

        // Headings and the separator take no item IDs: scales get 1 to 8, chords 9 to 16 and the
        // custom entry 17. So ID 17 is choice 16, and ID 9 (the first chord) is choice 8.
        scale.addSectionHeading ("Scales");
        scale.addItemList (
            { "Free", "Chromatic", "Harmonic Minor", "Dark (b2, #4)", "Octaves", "Major", "Minor", "Minor Pentatonic" },
            1);
        scale.addSectionHeading ("Chords");
        scale.addItemList ({ "Major Triad", "Minor Triad", "Sus4", "Fifths", "Maj7", "Min7", "Min9", "Quartal" }, 9);
        scale.addSeparator();
        scale.addItem ("Custom (keyboard)", 17);

        // Resonator IDs run from 1 to 4, so item 4 is choice 3.
        resonator.addItemList ({ "Comb", "Modal", "String", "Pipe" }, 1);

        // The bindings are owned by the unique_ptrs below, so the choosers stay bound for as long
        // as this struct lives.
        sourceBinding = bindControl<ChooserBinding> (bindings, ParamId::inputMode, source);
        scaleBinding = bindControl<ChooserBinding> (bindings, ParamId::scale, scale);
        resonatorBinding = bindControl<ChooserBinding> (bindings, ParamId::resonatorType, resonator);
    }

    juce::ComboBox source, scale, resonator;
    std::unique_ptr<ChooserBinding> sourceBinding, scaleBinding, resonatorBinding;
};

struct SimplePageTest : editortest::EditorTest
{
    void SetUp() override
    {
        // The theme is set before build(), so every test starts with a page constructed in the
        // dark theme.
        useTheme (Theme::dark);
        build();
    }

    void TearDown() override
    {
        // The page is taken out of its parent before it is destroyed, and both happen before the
        // base teardown runs.
        parent.removeAllChildren();
        page.reset();
        editortest::EditorTest::TearDown();
    }

    /** A new page, built in the current theme, at its place in the editor's design. */
    void build()
    {
        // Any earlier page is destroyed before its replacement is made, so build() can run again
        // after a theme change, as the construction-theme test does.
        page.reset();
        page = std::make_unique<SimplePage> (processor, bindings, full.source, full.scale, full.resonator);
        parent.addAndMakeVisible (*page);
        parent.setSize (1200, 800);
        // The page's place in the editor's 1200×800 design. All layout expectations below are in
        // page coordinates for this 1184×524 size.
        page->setBounds (8, 268, 1184, 524);
    }

    // Index 0 to 3 are Chaos, Space, Grit and Body, judging by the captions the knob test expects.
    LabelledKnob& macro (int i) { return *page->macroKnobs[(size_t) i]; }

    // The declaration order is the construction order. The bindings need the processor's apvts,
    // and the choosers bind into the bindings. The page is destroyed first, in reverse order,
    // before anything it refers to.
    BrimvatAudioProcessor processor;
    ParameterBindings bindings { processor.apvts };
    FullViewChoosers full { bindings };
    controltest::LookAndFeelParent parent;
    std::unique_ptr<SimplePage> page;
};
} // namespace

TEST_F (SimplePageTest, KnobsAreBoundWithTheirCaptionsTooltipsAndTexts)
{
    struct Case
    {
        const char* name;
        // Each case fetches its knob through a lambda that reads the fixture's page when called,
        // rather than at the moment the array is built.
        std::function<LabelledKnob&()> knob;
        const char* caption;
        const char* paramId;
        const char* tooltip; // before the reset suffix
        float value;
        const char* text; // the knob's text for value
    };

    // clang-format off
    const Case cases[] {
        { "Chaos",   [&]() -> LabelledKnob& { return macro (0); },        "Chaos",   ParamId::macroChaos,   "Voices scatter: wider pitch range, more reverse, looser start points and loops", 0.5f, "50%" },
        { "Space",   [&]() -> LabelledKnob& { return macro (1); },        "Space",   ParamId::macroSpace,   "More room: reverb level and length, echo repeats, bouncing taps",               0.25f, "25%" },
        { "Grit",    [&]() -> LabelledKnob& { return macro (2); },        "Grit",    ParamId::macroGrit,    "Dirt: echo and ASR drive, fewer bits, more ring modulation",                     1.0f, "100%" },
        { "Body",    [&]() -> LabelledKnob& { return macro (3); },        "Body",    ParamId::macroBody,    "More resonator: its level and how long it rings",                                0.0f, "0%" },
        { "Stack",   [&]() -> LabelledKnob& { return page->stackKnob; },  "Stack",   ParamId::stack,        "Stack",         3.0f,   "3" },
        { "Voices",  [&]() -> LabelledKnob& { return page->voicesKnob; }, "Voices",  ParamId::maxVoices,    "Max Voices",    16.0f,  "16" },
        { "Reach",   [&]() -> LabelledKnob& { return page->reachKnob; },  "Reach",   ParamId::readReach,    "Read Reach",    20.0f,  "20.00 s" },
        { "Reach<1", [&]() -> LabelledKnob& { return page->reachKnob; },  "Reach",   ParamId::readReach,    "Read Reach",    0.3f,   "0.30 s" },
        { "Res Mix", [&]() -> LabelledKnob& { return page->resMixKnob; }, "Res Mix", ParamId::modalMix,     "Resonator Mix", 0.4f,   "40%" },
        { "Direct",  [&]() -> LabelledKnob& { return page->directKnob; }, "Direct",  ParamId::directLevel,  "Direct",        0.0f,   "-inf dB" },
        { "Volume",  [&]() -> LabelledKnob& { return page->volumeKnob; }, "Volume",  ParamId::masterVolume, "Master Volume", 0.8f,   "-1.9 dB" },
        { "Volume1", [&]() -> LabelledKnob& { return page->volumeKnob; }, "Volume",  ParamId::masterVolume, "Master Volume", 1.0f,   "0.0 dB" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& knob = c.knob();
        auto& slider = knob.slider;
        auto* parameter = processor.apvts.getParameter (c.paramId);

        EXPECT_EQ (knob.caption, c.caption);
        EXPECT_EQ (slider.getTooltip(), juce::String (c.tooltip) + resetSuffix);
        EXPECT_TRUE (knob.isVisible());

        // Host to knob, and the text the knob then shows.
        setParam (processor, c.paramId, c.value);
        bindings.followAll();
        EXPECT_NEAR (slider.getValue(), c.value, 1.0e-4);
        // Gain texts are in decibels of the linear value: 0.8 gives 20·log10(0.8) ≈ −1.94, shown
        // as "-1.9 dB", and 1.0 gives "0.0 dB".
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), c.text);

        // Knob to host, and a double-click's target is the parameter's default.
        slider.setValue (slider.getMinimum(), juce::sendNotificationSync);
        EXPECT_NEAR (getPlain (processor, c.paramId), slider.getMinimum(), 1.0e-4);
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
        // The double-click target is the parameter's default, converted from its 0 to 1 form into
        // the plain range the slider uses.
        EXPECT_NEAR (slider.getDoubleClickReturnValue(), parameter->convertFrom0to1 (parameter->getDefaultValue()),
                     1.0e-4);
    }
}

TEST_F (SimplePageTest, GainTextsAtTheirEdges)
{
    // Volume opens at its default; Direct reads minus infinity up to 0.0001 inclusive.
    EXPECT_EQ (page->volumeKnob.slider.getTextFromValue (page->volumeKnob.slider.getValue()), "-1.9 dB");
    // 0.0001 is −80 dB, which still reads as minus infinity. 0.001 is the first value shown with a
    // number, −60 dB.
    EXPECT_EQ (page->directKnob.slider.getTextFromValue (0.0001), "-inf dB");
    EXPECT_EQ (page->directKnob.slider.getTextFromValue (0.001), "-60.0 dB");
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ (page->stackKnob.slider.getTextFromValue (n), juce::String (n));
}

TEST_F (SimplePageTest, PitchRangeIsBoundToBothLimits)
{
    // Each limit is followed separately, so the range control takes the lower limit and then the
    // upper one.
    setParam (processor, ParamId::pitchRandMin, 0.5f);
    bindings.followAll();
    setParam (processor, ParamId::pitchRandMax, 2.0f);
    bindings.followAll();

    // A double-click returns both handles to 0 semitones, through the parameters.
    page->pitchRange.mouseDoubleClick (editortest::mouseEventAt (page->pitchRange, { 35, 90 }, {}, 2));
    // A ratio of 1.0 for both limits is the "0 semitones" of the comment above, written through
    // the parameters rather than only the control.
    EXPECT_FLOAT_EQ (getPlain (processor, ParamId::pitchRandMin), 1.0f);
    EXPECT_FLOAT_EQ (getPlain (processor, ParamId::pitchRandMax), 1.0f);
    EXPECT_TRUE (page->pitchRange.isVisible());
}

TEST_F (SimplePageTest, MirrorChoosersCopyTheMenusAndFollowTheParameterBothWays)
{
    struct Case
    {
        const char* caption;
        juce::ComboBox& original;
        juce::ComboBox& mirror;
        juce::Label& label;
        const char* paramId;
        int itemId; // chosen on one side
        int choice; // the parameter's choice index it stands for
    };

    // Each case goes both ways: choose on the mirror and see the original follow, then choose on
    // the original and see the mirror follow.
    const Case cases[] {
        { "SOURCE", full.source, page->sourceBox, page->sourceLabel, ParamId::inputMode, 9, 8 },
        { "SCALE", full.scale, page->scaleBox, page->scaleLabel, ParamId::scale, 17, 16 },
        { "SCALE", full.scale, page->scaleBox, page->scaleLabel, ParamId::scale, 9, 8 },
        { "RESONATOR", full.resonator, page->resonatorBox, page->resonatorLabel, ParamId::resonatorType, 4, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.caption) + " item " + juce::String (c.itemId));
        EXPECT_EQ (menuText (c.mirror), menuText (c.original));
        EXPECT_EQ (c.label.getText(), c.caption);
        EXPECT_TRUE (c.mirror.isVisible() && c.label.isVisible());

        // Page to full view.
        c.mirror.setSelectedId (c.itemId, juce::sendNotificationSync);
        EXPECT_EQ (juce::roundToInt (getPlain (processor, c.paramId)), c.choice);
        EXPECT_EQ (c.original.getSelectedId(), c.itemId);

        // Full view to page, after moving away.
        c.original.setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (c.mirror.getSelectedId(), 1);
        c.original.setSelectedId (c.itemId, juce::sendNotificationSync);
        EXPECT_EQ (c.mirror.getSelectedId(), c.itemId);
        EXPECT_EQ (juce::roundToInt (getPlain (processor, c.paramId)), c.choice);
    }

    // The copied menus hold the headings and the separator of the scale list.
    EXPECT_EQ (menuText (page->scaleBox).substr (0, 10), "# Scales\n1");
    EXPECT_NE (menuText (page->scaleBox).find ("# Chords\n9 Major Triad"), std::string::npos);
    EXPECT_NE (menuText (page->scaleBox).find ("---\n17 Custom (keyboard)"), std::string::npos);
}

// Worked numbers: the macro box begins 8 pixels in and is 654 wide, so the essentials box starts
// at 8 + 654 + 8 = 670 and ends at 670 + 506 = 1176, 8 pixels short of 1184. Both boxes are 524 −
// 16 = 508 high.
TEST_F (SimplePageTest, LayoutAtTheDesignSize)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> actual, expected;
    };

    // clang-format off
    const Case cases[] {
        { "MACROS",        page->getMacroBounds(),               { 8, 8, 654, 508 } },
        { "ESSENTIALS",    page->getEssentialsBounds(),          { 670, 8, 506, 508 } },
        { "Chaos",         macro (0).getBounds(),                { 113, 48, 131, 161 } },
        { "Space",         macro (1).getBounds(),                { 426, 48, 131, 161 } },
        { "Grit",          macro (2).getBounds(),                { 113, 257, 131, 161 } },
        { "Body",          macro (3).getBounds(),                { 426, 257, 131, 161 } },
        { "SOURCE label",  page->sourceLabel.getBounds(),        { 684, 48, 152, 18 } },
        { "SCALE label",   page->scaleLabel.getBounds(),         { 846, 48, 152, 18 } },
        { "RES label",     page->resonatorLabel.getBounds(),     { 1008, 48, 152, 18 } },
        { "source box",    page->sourceBox.getBounds(),          { 684, 66, 152, 28 } },
        { "scale box",     page->scaleBox.getBounds(),           { 846, 66, 152, 28 } },
        { "resonator box", page->resonatorBox.getBounds(),       { 1008, 66, 152, 28 } },
        { "pitch range",   page->pitchRange.getBounds(),         { 684, 112, 70, 390 } },
        { "Stack",         page->stackKnob.getBounds(),          { 778, 140, 104, 134 } },
        { "Voices",        page->voicesKnob.getBounds(),         { 910, 140, 104, 134 } },
        { "Reach",         page->reachKnob.getBounds(),          { 1042, 140, 104, 134 } },
        { "Res Mix",       page->resMixKnob.getBounds(),         { 778, 340, 104, 134 } },
        { "Direct",        page->directKnob.getBounds(),         { 910, 340, 104, 134 } },
        { "Volume",        page->volumeKnob.getBounds(),         { 1042, 340, 104, 134 } },
        { "Chaos text",    page->descriptionBounds (0),          { 30, 213, 297, 34 } },
        { "Space text",    page->descriptionBounds (1),          { 343, 213, 297, 34 } },
        { "Grit text",     page->descriptionBounds (2),          { 30, 422, 297, 34 } },
        { "Body text",     page->descriptionBounds (3),          { 343, 422, 297, 34 } },
        { "hint",          page->hintBounds(),                   { 24, 470, 622, 40 } },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name;
}

TEST_F (SimplePageTest, SmallSizesNeverGiveNegativeBounds)
{
    // The sizes run down to zero by zero, where the margins alone exceed the space available.
    for (auto size :
         { juce::Point<int> (0, 0), juce::Point<int> (20, 20), juce::Point<int> (90, 60), juce::Point<int> (300, 120) })
    {
        SCOPED_TRACE (size.toString());
        page->setSize (size.x, size.y);
        for (auto* child : page->getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << child->getBounds().toString();
        EXPECT_GE (page->getMacroBounds().getWidth(), 0);
        EXPECT_GE (page->getEssentialsBounds().getWidth(), 0);
        // The render has no expectation of its own. A paint that faults at these sizes fails the
        // test.
        editortest::renderComponent (*page); // paints without fault
    }
}

TEST_F (SimplePageTest, BoxesTitlesAndTextsInEachTheme)
{
    for (int theme : Theme::all)
    {
        SCOPED_TRACE ("theme " + std::to_string (theme));
        useTheme (theme);
        // The look and feel takes the theme as well, and the change is announced so the page and
        // its children restyle.
        parent.lnf.setTheme (theme);
        parent.sendLookAndFeelChange(); // as the editor does after a theme change
        const auto image = editortest::renderComponent (*page);

        // In the dark theme the macro box uses this fixed accent. In every other theme it uses the
        // secondary text colour.
        const auto macroAccent = theme == Theme::dark ? juce::Colour (0xFF5A5C61) : shown().textSecondary;
        EXPECT_TRUE (page->isOpaque());
        // Sample points: (3,3) lies in the 8-pixel margin outside both boxes, (8,200) on the macro
        // box's left edge, and y = 14 inside the header bars, to the right of the titles.
        EXPECT_TRUE (pixelIs (image, 3, 3, shown().background));
        EXPECT_TRUE (pixelIs (image, 300, 60, shown().panel));
        EXPECT_TRUE (pixelIs (image, 8, 200, shown().panelBorder));
        EXPECT_TRUE (pixelIs (image, 600, 14, macroAccent)); // header bars, right of the titles
        EXPECT_TRUE (pixelIs (image, 1150, 14, shown().playback));

        // The boxes are section panels under every control, in the accent of each box.
        EXPECT_EQ (page->macroPanel.getBounds(), page->getMacroBounds());
        EXPECT_EQ (page->essentialsPanel.getBounds(), page->getEssentialsBounds());
        EXPECT_EQ (page->macroPanel.getAccentColour(), macroAccent);
        EXPECT_EQ (page->essentialsPanel.getAccentColour(), shown().playback);
        // The two panels are the first children, so they paint beneath every control on the page.
        EXPECT_EQ (page->getIndexOfChildComponent (&page->macroPanel), 0);
        EXPECT_EQ (page->getIndexOfChildComponent (&page->essentialsPanel), 1);

        // Every text readable; the titles on their bars, the descriptions and the hint in the
        // secondary text colour.
        juce::Image recorded (juce::Image::ARGB, page->getWidth(), page->getHeight(), true);
        // Painting into a recording context captures each drawn text with its colour, so
        // readability can be checked against the rendered image.
        editortest::TextRecordingContext context (recorded);
        {
            juce::Graphics g (context);
            page->paintEntireComponent (g, true);
        }
        const auto texts = context.getTexts();
        for (const auto& fault : editortest::findReadabilityFaults (texts, recorded, {}))
            ADD_FAILURE() << fault.description;

        // A prefix that no text matches yields a default Colour, which then fails the comparisons
        // below.
        const auto colourOf = [&texts] (const juce::String& start)
        {
            for (const auto& t : texts)
                if (t.text.startsWith (start))
                    return t.colour;
            return juce::Colour();
        };
        // Title ink is chosen for the header bar's colour: the panel colour overlaid with the
        // box's accent.
        EXPECT_EQ (colourOf ("MACROS"), inkOn (shown().panel.overlaidWith (macroAccent), shown()));
        EXPECT_EQ (colourOf ("ESSENTIALS"), inkOn (shown().panel.overlaidWith (shown().playback), shown()));
        EXPECT_EQ (colourOf ("Voices scatter"), shown().textSecondary);
        EXPECT_EQ (colourOf ("Macros push"), shown().textSecondary);

        editortest::writePictureIfAsked (image, "simple-page-theme-" + juce::String (theme));
    }
}

TEST_F (SimplePageTest, KnobFillsAndCaptionFontsKeepTheThemeOfConstruction)
{
    // The page is rebuilt in the constructivist theme. Its colours and caption font are captured
    // here, and the theme is then switched away.
    useTheme (Theme::constructivist);
    build();
    const auto playback = shown().playback, generate = shown().generate;
    const auto captionFont = BrimFonts::poster (10.5f);

    useTheme (Theme::dark);
    // These asserts make sure the two themes really differ, so the checks below could tell them
    // apart.
    ASSERT_NE (shown().playback, playback);
    ASSERT_NE (shown().generate, generate);

    const std::pair<LabelledKnob*, juce::Colour> fills[] {
        { &macro (0), playback },        { &macro (1), generate },        { &macro (2), generate },
        { &macro (3), generate },        { &page->stackKnob, playback },  { &page->voicesKnob, playback },
        { &page->reachKnob, playback },  { &page->resMixKnob, generate }, { &page->directKnob, playback },
        { &page->volumeKnob, playback },
    };
    // Each knob still holds the fill of the theme it was built in: playback for Chaos and the
    // essentials except Res Mix, and generate for the other macros and Res Mix.
    for (const auto& [knob, colour] : fills)
        EXPECT_EQ (knob->slider.findColour (juce::Slider::rotarySliderFillColourId), colour) << knob->caption;

    for (auto* label : { &page->sourceLabel, &page->scaleLabel, &page->resonatorLabel })
        EXPECT_EQ (label->getFont(), captionFont) << label->getText();

    // The page itself paints in the new theme.
    EXPECT_TRUE (pixelIs (editortest::renderComponent (*page), 3, 3, shown().background));
}
