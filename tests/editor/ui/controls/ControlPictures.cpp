/*
 * Builds one sheet of the plugin's controls, all bound to a single processor's parameters, and
 * writes it as a picture at 1× and 2× for each theme. The test sets a few parameters first so the
 * pitch range and macros show positions away from their defaults. For each theme it switches the
 * theme and then builds the whole sheet afresh, so every colour read from shown() while building
 * matches that theme. The controls are locals of buildAndPaint, so building and painting must
 * happen within the one call.
 */
#include "ControlTestHelpers.h"

#include "ui/controls/DimCover.h"
#include "ui/controls/LabelledKnob.h"
#include "ui/controls/ListenButton.h"
#include "ui/controls/MiniMacro.h"
#include "ui/controls/MomentaryButton.h"
#include "ui/controls/PitchRangeSlider.h"
#include "ui/controls/PowerButton.h"
#include "ui/controls/SectionPanel.h"
#include "ui/look/KnobProperties.h"

using editortest::shown;
using editortest::useTheme;

// Paints a sheet of the controls in each theme (knobs, pitch ranges, macros, block buttons,
// a dimmed panel and section panels in their states) for a person to look at. Runs only when
// BRIMVATTER_TEST_PICTURES names a folder:
//   BRIMVATTER_TEST_PICTURES=/tmp/controls xvfb-run -a build/tests/editor/BrimvatterEditorTests --gtest_filter='ControlPictures*'

namespace
{
struct Sheet : controltest::LookAndFeelParent
{
    // The colour is read at paint time, so it follows whichever theme is current when the sheet is
    // rendered.
    void paint (juce::Graphics& g) override { g.fillAll (shown().background); }
};

// Rounds to the nearest whole percent: 0.85 gives "85 %" and 0.254 gives "25 %".
juce::String percent (float v) { return juce::String (juce::roundToInt (v * 100.0f)) + " %"; }

void buildAndPaint (BrimvatAudioProcessor& processor, const juce::String& name)
{
    // A fresh binding set on each call; every attached control below goes through it.
    ParameterBindings bindings { processor.apvts };
    Sheet sheet;
    sheet.setSize (900, 560);

    // Section panels behind the controls: active with a badge, off, monitored, past the solo.
    SectionPanel echo ("ECHO"), reverb ("REVERB"), filter ("FILTER / LFO"), voices ("VOICES");
    // 150 px wide, so the picture shows how a title longer than its panel is fitted.
    SectionPanel longTitle ("A TITLE FAR TOO LONG FOR ITS NARROW PANEL");
    echo.setBounds (10, 10, 280, 130);
    echo.setAccentColour (shown().generate);
    echo.setOrderNumber (2);
    echo.setHeaderRightInset (60);
    reverb.setBounds (300, 10, 280, 130);
    reverb.setAccentColour (shown().generate);
    reverb.setOrderNumber (3);
    reverb.setActive (false);
    filter.setBounds (590, 10, 300, 130);
    filter.setAccentColour (shown().generate);
    filter.setOrderNumber (4);
    filter.setHighlighted (true);
    voices.setBounds (10, 150, 420, 190);
    voices.setHatched (true);
    longTitle.setBounds (440, 150, 150, 60);
    for (auto* p : { &echo, &reverb, &filter, &voices, &longTitle })
        sheet.addAndMakeVisible (p);

    // Block buttons in the headers.
    PowerButton echoPower, reverbPower;
    ListenButton echoListen, filterListen;
    // The buttons are children of the sheet, not of the panels, so these are sheet coordinates:
    // 256 + 24 = 280 puts the power button 10 px inside echo's right edge at 290.
    echoPower.setBounds (256, 12, 24, 22);
    echoPower.setToggleState (true, juce::dontSendNotification);
    // 546 + 24 = 570, 10 px inside reverb's right edge at 580.
    reverbPower.setBounds (546, 12, 24, 22);
    echoListen.setBounds (212, 15, 40, 16);
    // 842 + 40 = 882, 8 px inside filter's right edge at 890.
    filterListen.setBounds (842, 15, 40, 16);
    filterListen.setToggleState (true, juce::dontSendNotification);
    for (auto* b : std::initializer_list<juce::Component*> { &echoPower, &reverbPower, &echoListen, &filterListen })
        sheet.addAndMakeVisible (b);

    // Knobs: plain, bipolar, generation-coloured, disabled, small.
    LabelledKnob time ("Time"), feedback ("Feedback"), mix ("Mix"), size ("Size"), damp ("Damp"), cut ("Cutoff");
    // Two decimals and a unit: 0.25 gives "0.25 s".
    time.attach (bindings, ParamId::echoTime, [] (float v) { return juce::String (v, 2) + " s"; });
    feedback.attach (bindings, ParamId::echoFeedback, percent);
    mix.attach (bindings, ParamId::echoDrive, percent);
    // An empty formatter, so this knob's row shows the plain two-decimal text that the knob tests
    // check.
    size.attach (bindings, ParamId::reverbDecay, {});
    damp.attach (bindings, ParamId::reverbDamping, percent);
    cut.attach (bindings, ParamId::eqCenterFreq, [] (float v) { return juce::String (juce::roundToInt (v)) + " Hz"; });
    feedback.slider.getProperties().set (KnobProperties::bipolar, true);
    for (auto* k : { &time, &feedback, &mix, &cut })
        k->slider.setColour (juce::Slider::rotarySliderFillColourId, shown().generate);
    // Both disabled knobs sit inside the reverb panel (x 300 to 580), which is set inactive and is
    // later covered by the dim cover.
    size.setEnabled (false);
    damp.setEnabled (false);
    time.setBounds (20, 40, 80, 90);
    feedback.setBounds (110, 40, 80, 90);
    mix.setBounds (200, 40, 80, 90);
    size.setBounds (310, 40, 80, 90);
    damp.setBounds (400, 40, 80, 90);
    cut.setBounds (600, 40, 70, 70);
    for (auto* k : { &time, &feedback, &mix, &size, &damp, &cut })
        sheet.addAndMakeVisible (k);

    // Dim cover over the switched-off reverb's body.
    DimCover cover;
    // 0.45 becomes an alpha byte of 115, as the DimCover tests check.
    cover.fillAlpha = 0.45f;
    cover.hatched = true;
    // Starts 26 px below reverb's top at 10 and ends at its bottom at 140, leaving the header row
    // undimmed.
    cover.setBounds (300, 36, 280, 104);
    // Added after the knobs, so it is above them and paints over size and damp.
    sheet.addAndMakeVisible (cover);

    // Pitch ranges: one bound, one at its defaults and disabled.
    PitchRangeSlider range, disabledRange;
    // Shows the range the test set before the loop; disabledRange is never attached and keeps its
    // own defaults.
    range.attach (bindings, ParamId::pitchRandMin, ParamId::pitchRandMax);
    range.setBounds (20, 180, 70, 150);
    disabledRange.setBounds (100, 180, 70, 150);
    disabledRange.setEnabled (false);
    sheet.addAndMakeVisible (range);
    sheet.addAndMakeVisible (disabledRange);

    // Macros at 0, 0.25, 0.75 and 1.
    MiniMacro chaos ("Chaos"), space ("Space"), grit ("Grit"), body ("Body");
    // The four macros land at y = 190, 220, 250 and 280, 30 px apart.
    int y = 190;
    for (auto [macro, id] : { std::pair { &chaos, ParamId::macroChaos },
                              { &space, ParamId::macroSpace },
                              { &grit, ParamId::macroGrit },
                              { &body, ParamId::macroBody } })
    {
        macro->attach (bindings, id);
        macro->setBounds (200, y, 150, 22);
        sheet.addAndMakeVisible (macro);
        y += 30;
    }

    MomentaryButton preview ("Preview");
    preview.setBounds (200, 310, 90, 24);
    sheet.addAndMakeVisible (preview);

    // The same controls larger, outside panels.
    PowerButton bigPower;
    bigPower.setToggleState (true, juce::dontSendNotification);
    bigPower.setBounds (620, 230, 40, 24);
    ListenButton bigListen;
    bigListen.setBounds (680, 232, 56, 20);
    sheet.addAndMakeVisible (bigPower);
    sheet.addAndMakeVisible (bigListen);

    SectionPanel glitching ("STUTTER");
    glitching.setBounds (440, 360, 450, 190);
    sheet.addAndMakeVisible (glitching);
    glitching.startGlitch (8);

    // Each scale gets its own file: the suffix is "-x1" or "-x2".
    for (float scale : { 1.0f, 2.0f })
        editortest::writePictureIfAsked (editortest::renderComponent (sheet, scale),
                                         name + "-x" + juce::String ((int) scale));
}
} // namespace

TEST (ControlPictures, SheetPerTheme)
{
    if (std::getenv ("BRIMVATTER_TEST_PICTURES") == nullptr)
        GTEST_SKIP() << "set BRIMVATTER_TEST_PICTURES to a folder to get the pictures";

    BrimvatAudioProcessor processor;
    // 2^(−7/12) ≈ 0.667 and 2^(19/12) ≈ 3.00, so the bound pitch range is drawn away from its
    // ends.
    setParam (processor, ParamId::pitchRandMin, std::exp2 (-7.0f / 12.0f));
    setParam (processor, ParamId::pitchRandMax, std::exp2 (19.0f / 12.0f));
    setParam (processor, ParamId::macroSpace, 0.25f);
    setParam (processor, ParamId::macroGrit, 0.75f);
    setParam (processor, ParamId::macroBody, 1.0f);

    // Indexed by the theme's value, so each value in Theme::all must be 0, 1 or 2, in this order.
    const char* names[] = { "dark", "light", "constructivist" };
    for (int theme : Theme::all)
    {
        useTheme (theme);
        buildAndPaint (processor, juce::String ("controls-") + names[theme]);
    }
    // Leaves the dark theme in place for the tests that run after this one.
    useTheme (Theme::dark);
}
