/*
 * Checks each knob of the editor's panels against a hand-written table of cases, one row per knob,
 * with the row count tied to the editor's own knob table. Each test opens an editor through the
 * fixture, finds a knob with knobNamed by its tooltip stem and fetches the matching parameter from
 * the processor's apvts. The checks cover caption, text at the default, the "bipolar" slider
 * property, stacking above the panels, placement inside the titled panel, binding in both
 * directions, the text of round values reached through the normalised range, the double-click
 * reset as one host gesture, and knobs that share a caption. Whenever a test moves a parameter
 * from the processor side, it calls pollOnce before reading the slider so the editor has taken the
 * change.
 */
#include "EditorWindowTestHelpers.h"
#include "ParameterGestureLog.h"
#include "editor/PanelKnobs.h"

// Every knob of the panels, found by its tooltip as a user would: the parameter it drives, the
// text it shows at the parameter's default, the bipolar arc, the double-click reset and its
// place above the panels. The cases are written out apart from the editor's knob table; only
// their number is compared with it.

using namespace editortest;

namespace
{
// One row per knob: the tests look the knob up by tooltipStem, compare caption and defaultText
// with what the knob shows, and check that the panel titled by panel holds it.
struct KnobCase
{
    const char* tooltipStem; // the parameter's name
    // The id passed to apvts.getParameter. Rows need not follow the editor's knob order, because
    // every lookup goes by tooltip and id.
    const char* parameterId;
    const char* caption;
    // The slider's own text for its value at the parameter's default. It is stored as UTF-8 bytes
    // and turned into a juce::String with fromUTF8 before it is compared.
    const char* defaultText;
    const char* panel; // where it is shown
    // Compared with the slider's "bipolar" property, which is read with false as its default, so a
    // knob that never sets the property counts as not bipolar.
    bool bipolar;
};

// clang-format off
const KnobCase knobCases[] = {
    { "Input Gain",         ParamId::inputGain,        "Gain",      "50%",        "INPUT",        false },
    { "Click Interval",     ParamId::clickInterval,    "Interval",  "500 ms",     "INPUT",        false },
    { "Click Length",       ParamId::clickLength,      "Length",    "10 ms",      "INPUT",        false },
    { "FM Pitch",           ParamId::fmPitch,          "Pitch",     "660 Hz",     "FM PING",      false },
    { "FM Ratio",           ParamId::fmRatio,          "Ratio",     "3.41",       "FM PING",      false },
    { "FM Index",           ParamId::fmIndex,          "Index",     "3.00",       "FM PING",      false },
    { "FM Sweep",           ParamId::fmSweep,          "Sweep",     "24.0 st",    "FM PING",      false },
    { "FM Feedback",        ParamId::fmFeedback,       "Feedback",  "15%",        "FM PING",      false },
    { "FM Decay",           ParamId::fmDecay,          "Decay",     "120 ms",     "FM PING",      false },
    { "Math Pitch",         ParamId::mathPitch,        "Pitch",     "110 Hz",     "FM PING",      false },
    { "Math Drift",         ParamId::mathDrift,        "Drift",     "0.10 Hz",    "FM PING",      false },
    { "Math Ratio",         ParamId::mathRatio,        "Ratio",     "1.50",       "FM PING",      false },
    { "Harmonograph Phase", ParamId::harmPhase,        "Phase",     "0.25\xcf\x80", "FM PING",    false },
    { "Harmonograph Decay", ParamId::harmDecay,        "Decay",     "2.00 s",     "FM PING",      false },
    { "Attractor a",        ParamId::attrA,            "a",         "-1.40",      "FM PING",      true  },
    { "Flow Morph",         ParamId::flowMorph,        "Morph",     "50%",        "FM PING",      false },
    { "Tune Amount",        ParamId::tuneAmount,       "Amount",    "100%",       "TUNE",         false },
    { "Tune Speed",         ParamId::tuneSpeed,        "Speed",     "50 ms",      "TUNE",         false },
    { "Tune Threshold",     ParamId::tuneThreshold,    "Thresh",    "60%",        "TUNE",         false },
    { "Attractor b",        ParamId::attrB,            "b",         "+1.60",      "FM PING",      true  },
    { "Attractor c",        ParamId::attrC,            "c",         "+1.00",      "FM PING",      true  },
    { "Attractor d",        ParamId::attrD,            "d",         "+0.70",      "FM PING",      true  },
    { "Attractor Smooth",   ParamId::attrSmooth,       "Smooth",    "100%",       "FM PING",      false },
    { "Superformula m",     ParamId::superM,           "m",         "7",          "FM PING",      false },
    { "Superformula n1",    ParamId::superN1,          "n1",        "0.30",       "FM PING",      false },
    { "Superformula n2",    ParamId::superN2,          "n2",        "1.70",       "FM PING",      false },
    { "Superformula n3",    ParamId::superN3,          "n3",        "1.70",       "FM PING",      false },
    { "Spirograph Gear",    ParamId::spiroGear,        "Gear",      "+6.00",      "FM PING",      true  },
    { "Spirograph Arm",     ParamId::spiroArm,         "Arm",       "17%",        "FM PING",      false },
    { "Moire Zoom",         ParamId::moireZoom,        "Zoom",      "4.00",       "FM PING",      false },
    { "Moire Offset",       ParamId::moireOffset,      "Offset",    "0.30",       "FM PING",      false },
    { "Freq Shift",         ParamId::shiftHz,          "Shift",     "0.0 Hz",     "SHIFT/RING",   true  },
    { "Ring Freq",          ParamId::ringFreq,         "Ring Freq", "440 Hz",     "SHIFT/RING",   false },
    { "Ring Mix",           ParamId::ringMix,          "Ring Mix",  "0%",         "SHIFT/RING",   false },
    { "Echo Time",          ParamId::echoTime,         "Time",      "1.17 ms",    "ECHO",         false },
    { "Echo Feedback",      ParamId::echoFeedback,     "Feedback",  "85%",        "ECHO",         false },
    { "Echo Reverb",        ParamId::echoReverbDecay,  "Diffuse",   "70%",        "ECHO",         false },
    { "Echo Mod Rate",      ParamId::echoModRate,      "Mod Rate",  "2.00 Hz",    "ECHO",         false },
    { "Echo Mod Depth",     ParamId::echoModDepth,     "Mod Depth", "0%",         "ECHO",         false },
    { "Echo Drive",         ParamId::echoDrive,        "Drive",     "0%",         "ECHO",         false },
    { "Reverb Decay",       ParamId::reverbDecay,      "Decay",     "6.00 s",     "REVERB",       false },
    { "Reverb Damping",     ParamId::reverbDamping,    "Damping",   "30%",        "REVERB",       false },
    { "Reverb Wet",         ParamId::reverbWet,        "Wet",       "85%",        "REVERB",       false },
    { "Reverb Feedback",    ParamId::feedbackGain,     "Feedback",  "100%",       "REVERB",       false },
    { "EQ Freq",            ParamId::eqCenterFreq,     "Freq",      "800 Hz",     "FILTER / LFO", false },
    { "EQ Resonance",       ParamId::eqResonance,      "Res",       "2.00",       "FILTER / LFO", false },
    { "LFO Rate",           ParamId::lfoRate,          "Rate",      "0.30 Hz",    "FILTER / LFO", false },
    { "LFO Depth",          ParamId::lfoDepth,         "Depth",     "30%",        "FILTER / LFO", false },
    { "LFO Q Depth",        ParamId::lfoQDepth,        "Q Mod",     "15%",        "FILTER / LFO", false },
    { "Resonator Root",     ParamId::modalRoot,        "Root",      "120 Hz",     "RESONATOR",    false },
    { "Comb Decay (g)",     ParamId::modalResonance,   "Decay",     "0.85",       "RESONATOR",    false },
    { "Brightness",         ParamId::combBrightness,   "Bright",    "30%",        "RESONATOR",    false },
    { "Resonator Mix",      ParamId::modalMix,         "Mix",       "40%",        "RESONATOR",    false },
    { "Modal Decay",        ParamId::modalDecay,       "Decay",     "800 ms",     "RESONATOR",    false },
    { "Modal Bright",       ParamId::modalBright,      "Bright",    "80%",        "RESONATOR",    false },
    { "Modal Modes",        ParamId::modalModes,       "Modes",     "8",          "RESONATOR",    false },
    { "Reverse Prob",       ParamId::reverseProb,      "Reverse",   "20%",        "POSITION",     false },
    { "Max Voices",         ParamId::maxVoices,        "Voices",    "16",         "VOICES",       false },
    { "Stack",              ParamId::stack,            "Stack",     "1",          "VOICES",       false },
    { "Attack Min",         ParamId::adsrAttackMin,    "Atk Min",   "2.0 ms",     "ENVELOPE",     false },
    { "Attack Max",         ParamId::adsrAttackMax,    "Atk Max",   "10 ms",      "ENVELOPE",     false },
    { "Decay Min",          ParamId::adsrDecayMin,     "Dec Min",   "100 ms",     "ENVELOPE",     false },
    // 1 s comes back from the parameter's normalised form as 0.99999994 s: below the seconds branch.
    { "Decay Max",          ParamId::adsrDecayMax,     "Dec Max",   "1.00 s",     "ENVELOPE",     false },
    { "Sustain",            ParamId::adsrSustain,      "Sustain",   "0%",         "ENVELOPE",     false },
    { "Release Min",        ParamId::adsrReleaseMin,   "Rel Min",   "50 ms",      "ENVELOPE",     false },
    { "Release Max",        ParamId::adsrReleaseMax,   "Rel Max",   "500 ms",     "ENVELOPE",     false },
    { "Velocity > Time",    ParamId::velTime,          "Vel > Time","0%",         "ENVELOPE",     false },
    { "Read Reach",         ParamId::readReach,        "Reach",     "20.00 s",    "POSITION",     false },
    { "Read Spread",        ParamId::readSpread,       "Spread",    "100%",       "POSITION",     false },
    { "Loop Size",          ParamId::loopSize,         "Size",      "Off",        "LOOP",         false },
    { "Loop Jitter",        ParamId::loopJitter,       "Jitter",    "0%",         "LOOP",         false },
    { "Loop Scrub",         ParamId::loopScrub,        "Scrub",     "0%",         "LOOP",         false },
    { "Limiter Threshold",  ParamId::limiterThreshold, "Thresh",    "-6.0 dB",    "LIMITER",      false },
    { "Limiter Release",    ParamId::limiterRelease,   "Release",   "80 ms",      "LIMITER",      false },
    { "Bounce Time",        ParamId::bounceTime,       "Time",      "250 ms",     "BOUNCE",       false },
    { "Bounce Accel",       ParamId::bounceAccel,      "Accel",     "0.80x",      "BOUNCE",       false },
    { "Bounce Decay",       ParamId::bounceDecay,      "Decay",     "85%",        "BOUNCE",       false },
    { "Bounce Mix",         ParamId::bounceMix,        "Mix",       "0%",         "BOUNCE",       false },
    { "Stutter Rate",       ParamId::stutterRate,      "Rate",      "1/16",       "STUTTER",      false },
    { "Stutter Chance",     ParamId::stutterChance,    "Chance",    "30%",        "STUTTER",      false },
    { "Stutter Repeats",    ParamId::stutterRepeats,   "Repeats",   "4",          "STUTTER",      false },
    { "Stutter Pitch",      ParamId::stutterPitch,     "Pitch",     "0.0 st",     "STUTTER",      true  },
    { "Stutter Shrink",     ParamId::stutterShrink,    "Shrink",    "0%",         "STUTTER",      false },
    { "ASR Comp",           ParamId::asrComp,          "Comp",      "0%",         "ASR",          false },
    { "ASR Drive",          ParamId::asrDrive,         "Drive",     "0%",         "ASR",          false },
    { "ASR Bits",           ParamId::asrBits,          "Bits",      "16.0 bit",   "ASR",          false },
    { "Voice Gain",         ParamId::voiceGain,        "Voices",    "-3.1 dB",    "OUTPUT",       false },
    { "Direct",             ParamId::directLevel,      "Direct",    "-inf dB",    "OUTPUT",       false },
    { "FM Spread",          ParamId::fmSpread,         "Spread",    "12.0 st",    "INPUT",        false },
    { "Key Release",        ParamId::keyRelease,       "Release",   "250 ms",     "INPUT",        false },
    { "Master Volume",      ParamId::masterVolume,     "Volume",    "-1.9 dB",    "OUTPUT",       false },
};
// clang-format on
} // namespace

using KnobBindings = EditorWindowTest;

TEST_F (KnobBindings, EveryKnobDrivesItsParameterAndShowsItsDefaultText)
{
    // Fails at compile time when PanelKnobs gains or loses a knob and this table is not changed to
    // match.
    static_assert (std::size (knobCases) == PanelKnobs::count, "a case for every knob of the panels");
    auto& editor = open();
    // A runtime check to go with the static_assert: the editor must also build exactly as many
    // LabelledKnob children as there are rows.
    EXPECT_EQ (childrenOfType<LabelledKnob> (editor).size(), std::size (knobCases));

    // Starts at -1, so with no SectionPanel found any knob's index passes. Otherwise it ends as
    // the highest stacking index among the panels.
    int topPanel = -1;
    for (auto* panel : childrenOfType<SectionPanel> (editor))
        topPanel = std::max (topPanel, stackIndex (editor, panel));

    for (const auto& c : knobCases)
    {
        SCOPED_TRACE (c.parameterId);
        auto* knob = knobNamed (editor, c.tooltipStem);
        ASSERT_NE (knob, nullptr);
        auto* parameter = processor.apvts.getParameter (c.parameterId);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (knob->caption, juce::String::fromUTF8 (c.caption));
        EXPECT_EQ (knob->slider.getTextFromValue (knob->slider.getValue()), juce::String::fromUTF8 (c.defaultText));
        EXPECT_EQ ((bool) knob->slider.getProperties().getWithDefault ("bipolar", false), c.bipolar);
        // The knob must sit above every panel in the stacking order, not just above its own panel.
        EXPECT_GT (stackIndex (editor, knob), topPanel);

        // Only a visible knob has its bounds checked against its panel. A hidden knob still has
        // its binding and text checked below.
        if (knob->isVisible())
        {
            auto* panel = panelTitled (editor, c.panel);
            ASSERT_NE (panel, nullptr);
            EXPECT_TRUE (panel->getBounds().contains (knob->getBounds())) << knob->getBounds().toString();
        }

        // Turning the knob moves the parameter; a host moving the parameter turns the knob.
        // (Whole-number and choice parameters snap to their steps.)
        const auto snapped = [parameter] (float normalised)
        { return parameter->convertTo0to1 (parameter->convertFrom0to1 (normalised)); };
        // Sets the slider synchronously, so the attachment has pushed the value before the
        // parameter is read. The expectation uses snapped because a stepped parameter rounds: on a
        // range of 0 to 4 in steps of one, 0.73 maps to 2.92, snaps to 3 and reads back as 0.75.
        knob->slider.setValue (parameter->convertFrom0to1 (0.73f), juce::sendNotificationSync);
        EXPECT_NEAR (parameter->getValue(), snapped (0.73f), 0.01f);
        // The reverse direction: the value comes in from the host side. The slider is read only
        // after pollOnce has let the editor carry the value over.
        parameter->setValueNotifyingHost (0.31f);
        pollOnce (editor);
        // Reads the slider as a proportion of its length. This matches the parameter's normalised
        // value only while the slider's range mirrors the parameter's own mapping, which is what
        // the test relies on.
        EXPECT_NEAR (knob->slider.valueToProportionOfLength (knob->slider.getValue()), snapped (0.31f), 0.01);
    }
}

// A knob's value reaches its text through the parameter's normalised range, which may land a
// hair below a round value (1 s as 0.99999994): every round value of every knob's range, and
// its ends, read as they would if they arrived exact ("1.00 s", never "1000 ms").
TEST_F (KnobBindings, RoundValuesReadTheSameThroughTheParametersRange)
{
    // Runs round values through each knob's normalised range and compares the text of the value
    // that comes back with the text of the exact value.
    auto& editor = open();

    // Ones and twos of every decade: never half a step of a text's last decimal, where either
    // neighbour would be right.
    std::vector<double> roundValues { 0.0 };
    // For each decade from 0.001 upward it adds plus and minus one and two times the decade. The
    // decade 0.1, for example, adds 0.1, -0.1, 0.2 and -0.2.
    for (double decade = 0.001; decade <= 10000.0; decade *= 10.0)
        for (double m : { 1.0, 2.0 })
            roundValues.insert (roundValues.end(), { m * decade, -m * decade });

    for (const auto& c : knobCases)
    {
        SCOPED_TRACE (c.parameterId);
        auto* knob = knobNamed (editor, c.tooltipStem);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.apvts.getParameter (c.parameterId));
        ASSERT_TRUE (knob != nullptr && parameter != nullptr);

        // The range's own start and end are added as well, so the ends are tried even when they
        // are not ones or twos of a decade.
        const auto& range = parameter->getNormalisableRange();
        auto values = roundValues;
        values.insert (values.end(), { (double) range.start, (double) range.end });

        for (const double exact : values)
        {
            // Values outside the range are skipped. On a range that starts at 0, this drops every
            // negative value.
            if (exact < range.start || exact > range.end)
                continue;

            // A value between a stepped parameter's steps is not one it can hold.
            const double arrived = parameter->convertFrom0to1 (parameter->convertTo0to1 ((float) exact));
            // The round trip through convertTo0to1 and convertFrom0to1 shows whether the parameter
            // can hold the value. The allowed gap is 1e-4 relative, or absolute below magnitude 1.
            // For example, 1 arriving as 0.99999994 is off by about 6e-8 and is kept, but 0.2 on a
            // parameter stepping in ones arrives as 0 and is skipped.
            if (std::abs (arrived - exact) > 1.0e-4 * juce::jmax (1.0, std::abs (exact)))
                continue;

            // Both values must give the same text. A value of 1 s that arrives as 0.99999994 must
            // still read "1.00 s" and not fall into the milliseconds form.
            EXPECT_EQ (knob->slider.getTextFromValue (arrived), knob->slider.getTextFromValue (exact))
                << "value " << exact << " arrives as " << juce::String (arrived, 9);
        }
    }
}

// Drives each knob away from its default and double-clicks it back. After that, it checks through
// the gesture log that a single reset reaches the host as one gesture.
TEST_F (KnobBindings, ADoubleClickReturnsEveryKnobToItsDefault)
{
    auto& editor = open();
    // The log follows only echoTime, and it is cleared before the last check, so the resets made
    // in the loop do not count there.
    ParameterGestureLog log (processor, { ParamId::echoTime });

    for (const auto& c : knobCases)
    {
        SCOPED_TRACE (c.parameterId);
        auto* knob = knobNamed (editor, c.tooltipStem);
        ASSERT_NE (knob, nullptr);
        auto* parameter = processor.apvts.getParameter (c.parameterId);

        // Moves the parameter off its default from the host side, then polls so the slider shows
        // the new value before the double-click.
        parameter->setValueNotifyingHost (0.9f);
        pollOnce (editor);
        knob->setEnabled (true); // some knobs are disabled for the default source and pitch mode
        // Calls the slider's double-click handler directly with a click count of 2, at a point 20
        // pixels in on each axis of the slider, without going through a window.
        knob->slider.mouseDoubleClick (mouseEventAt (knob->slider, { 20.0f, 20.0f }, {}, 2));
        // The comparison is made in normalised form, which is where getDefaultValue reports the
        // default.
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue());
        EXPECT_EQ (knob->slider.getTextFromValue (knob->slider.getValue()), juce::String::fromUTF8 (c.defaultText));
    }

    // One reset is one host gesture.
    auto* echoTime = knobNamed (editor, "Echo Time");
    // Moves echoTime away from its default and polls, so the reset below has a change to make. The
    // log is then cleared so it holds only that reset.
    setParam (processor, ParamId::echoTime, 20.0f);
    pollOnce (editor);
    log.clear();
    echoTime->slider.mouseDoubleClick (mouseEventAt (echoTime->slider, { 20.0f, 20.0f }, {}, 2));
    // Exactly one begin, one value and one end are expected. A reset made without a gesture, or in
    // several steps, would log something else. The value 1.170 matches the "1.17 ms" default text
    // in the table.
    EXPECT_EQ (log.text(), "begin echoTime, echoTime = 1.170, end echoTime");
}

TEST_F (KnobBindings, SharedCaptionsAreToldApartByTheirParameters)
{
    auto& editor = open();
    // Sets the choice to 0 and later to 4, each followed by a poll. The texts read back show that
    // this "Rate" knob formats values with its own parameter's choices, not with those of the
    // other knob captioned "Rate".
    setParam (processor, ParamId::stutterRate, 0.0f);
    pollOnce (editor);
    EXPECT_EQ (knobNamed (editor, "Stutter Rate")
                   ->slider.getTextFromValue (knobNamed (editor, "Stutter Rate")->slider.getValue()),
               "1/4");
    setParam (processor, ParamId::stutterRate, 4.0f);
    pollOnce (editor);
    EXPECT_EQ (knobNamed (editor, "Stutter Rate")
                   ->slider.getTextFromValue (knobNamed (editor, "Stutter Rate")->slider.getValue()),
               "1/64");

    // The two "Voices": a count on VOICES, a level on OUTPUT.
    setParam (processor, ParamId::maxVoices, 5.0f);
    pollOnce (editor);
    setParam (processor, ParamId::voiceGain, 0.5f);
    pollOnce (editor);
    // The two knobs are found by tooltip stem, which tells them apart even though their captions
    // are the same.
    auto* count = knobNamed (editor, "Max Voices");
    auto* level = knobNamed (editor, "Voice Gain");
    EXPECT_EQ (count->slider.getTextFromValue (count->slider.getValue()), "5");
    EXPECT_EQ (level->slider.getTextFromValue (level->slider.getValue()), "-6.0 dB");

    // "Spread" on INPUT drives fmSpread, the one on POSITION readSpread.
    EXPECT_TRUE (
        panelTitled (editor, "POSITION")->getBounds().contains (knobNamed (editor, "Read Spread")->getBounds()));
    // The knobs captioned "Spread" are told apart by their panels: the one driving fmSpread must
    // lie within INPUT, and the one driving readSpread within POSITION.
    EXPECT_TRUE (panelTitled (editor, "INPUT")->getBounds().contains (knobNamed (editor, "FM Spread")->getBounds()));
}
