/*
 * Three editor methods react to what the choosers and the pitch mode hold, and one lays out the
 * figure panel. updateInputModeControls sets the input panel's knobs and the FM knobs from the
 * source chooser's item ID, then calls layoutSourceKnobs. layoutSourceKnobs is also called from
 * the panel layout, so a resize re-applies the figure's knobs. updatePitchLockControls reads the
 * pitch mode parameter rather than the box, so the poll timer, the mode box and the gate toggle
 * can all call it.
 */
#include "BrimvatAudioProcessorEditor.h"

#include "editor/LayoutRows.h"
#include "processor/ParameterIds.h"
#include "processor/SignalPath.h"

#include <algorithm>
#include <array>

// Panels that follow three choices: the source (which input knobs work, and which figure owns
// the source panel), the resonator type and the pitch mode. Controls are only shown, hidden,
// enabled, retitled or moved here; none is made or destroyed.

namespace
{
// Item IDs of the source chooser: an "inputMode" value + 1.
constexpr int sourceClick = InputMode::click + 1, sourceFm = InputMode::fm + 1,
              firstFigure = InputMode::harmonograph + 1, sourceFlow = InputMode::flow + 1;

// The figure sources are the item IDs from the harmonograph's to flow's, inclusive, so they must
// stay together in that range of InputMode values.
bool isFigure (int id) noexcept { return id >= firstFigure && id <= sourceFlow; }

void setVisibleAndEnabled (juce::Component& c, bool visible, bool enabled)
{
    c.setVisible (visible);
    c.setEnabled (enabled);
}
} // namespace

void BrimvatAudioProcessorEditor::updateInputModeControls()
{
    const int id = input.sourceChooser.getSelectedId();

    // Interval is hidden under any figure. It is enabled only for Click and FM, so any other
    // non-figure source shows it greyed.
    setVisibleAndEnabled (input.interval, ! isFigure (id), id == sourceClick || id == sourceFm);
    // Length is hidden for FM and for every figure, and it works only with Click.
    setVisibleAndEnabled (input.length, id < sourceFm || id > sourceFlow, id == sourceClick);
    input.spread.setVisible (id == sourceFm);
    input.xyScope.setVisible (isFigure (id));

    // The FM knobs share the figure panel with the figure knobs. They are hidden under a figure
    // and greyed for any non-figure source other than FM.
    for (auto* knob :
         { &figure.fmPitch, &figure.fmRatio, &figure.fmIndex, &figure.fmSweep, &figure.fmFeedback, &figure.fmDecay })
        setVisibleAndEnabled (*knob, ! isFigure (id), id == sourceFm);

    // This runs last, so the figure knobs' visibility and the panel title are set after the FM
    // knobs'.
    layoutSourceKnobs();
}

void BrimvatAudioProcessorEditor::layoutSourceKnobs()
{
    using Group = SourceFigureGroup;

    struct FigureKnob
    {
        PanelKnob Group::*knob;
        float column; // in the cells of the upper panel rows
        int row;
    };

    /** What a figure source makes of the figure panel: its title, the caption of its speed knob
        and the knobs it shows (the rest of the array is empty). */
    struct Figure
    {
        int inputMode;
        const char* title;
        const char* pitchCaption;
        // Unused entries are value-initialised with a null knob, which both loops below skip.
        std::array<FigureKnob, 6> knobs;
    };

    // clang-format off
    static const Figure figures[] = {
        { InputMode::harmonograph, "HARMONOGRAPH", "Pitch", { { { &Group::mathPitch, 0, 0 }, { &Group::mathRatio, 1, 0 }, { &Group::harmPhase, 2, 0 },
                                                                { &Group::harmDecay, 0.5f, 1 }, { &Group::mathDrift, 1.5f, 1 } } } },
        { InputMode::attractor,    "ATTRACTOR",    "Rate",  { { { &Group::mathPitch, 0, 0 }, { &Group::attrA, 1, 0 }, { &Group::attrB, 2, 0 },
                                                                { &Group::attrC, 0, 1 }, { &Group::attrD, 1, 1 }, { &Group::attrSmooth, 2, 1 } } } },
        { InputMode::superformula, "SUPERFORMULA", "Pitch", { { { &Group::mathPitch, 0, 0 }, { &Group::superM, 1, 0 }, { &Group::superN1, 2, 0 },
                                                                { &Group::superN2, 0, 1 }, { &Group::superN3, 1, 1 }, { &Group::mathDrift, 2, 1 } } } },
        { InputMode::spirograph,   "SPIROGRAPH",   "Pitch", { { { &Group::mathPitch, 0, 0 }, { &Group::spiroGear, 1, 0 }, { &Group::spiroArm, 2, 0 },
                                                                { &Group::mathDrift, 1, 1 } } } },
        { InputMode::moire,        "MOIR\xc3\x89",   "Pitch", { { { &Group::mathPitch, 0, 0 }, { &Group::mathRatio, 1, 0 }, { &Group::moireZoom, 2, 0 },
                                                                { &Group::moireOffset, 0.5f, 1 }, { &Group::mathDrift, 1.5f, 1 } } } },
        { InputMode::flow,         "FLOW",         "Rate",  { { { &Group::mathPitch, 2, 0 }, { &Group::flowMorph, 0.5f, 1 }, { &Group::mathDrift, 1.5f, 1 } } } },
    };
    // clang-format on

    auto& f = figure;
    // A box with nothing selected gives 0, so mode is -1. No figure matches it and the panel falls
    // back to FM PING.
    const int mode = input.sourceChooser.getSelectedId() - 1; // item IDs are values + 1

    // Every figure's knobs hide first: a knob shown by two figures is then shown once.
    for (const auto& each : figures)
        for (const auto& entry : each.knobs)
            if (entry.knob != nullptr)
                (f.*entry.knob).setVisible (false);

    // Click, FM or no selection find no figure. The panel then shows only the FM knobs that
    // updateInputModeControls set.
    const auto* found = std::find_if (std::begin (figures), std::end (figures),
                                      [mode] (const Figure& each) { return each.inputMode == mode; });
    const bool figureShown = found != std::end (figures);

    // Titles are read as UTF-8 because one of them holds non-ASCII bytes.
    f.panel.setTitle (juce::String::fromUTF8 (figureShown ? found->title : "FM PING"));
    f.mathPitch.setCaption (figureShown ? found->pitchCaption : "Pitch");

    const bool flow = mode == InputMode::flow;
    f.flowCaption.setVisible (flow);
    f.flowChooser.setVisible (flow);
    // These use the same offsets as the input panel's source caption and chooser. Flow leaves the
    // left of row 0 free for them by putting its pitch knob in column 2.
    if (flow)
        placeAll ({ { &f.flowCaption, 10, 34, 120, 16 }, { &f.flowChooser, 10, 54, 120, 26 } }, f.panel.getPosition());

    if (figureShown)
        for (const auto& entry : found->knobs)
            if (entry.knob != nullptr)
            {
                auto& knob = f.*entry.knob;
                // Example: column 0.5, row 1 on a panel at (228, 268) gives x = 228 + 10 +
                // round(64 × 0.5) = 270 and y = 268 + 26 + 80 = 374.
                knob.setBounds (upperPanelCells.cell (f.panel.getPosition(), entry.column, entry.row));
                knob.setVisible (true);
            }
}

void BrimvatAudioProcessorEditor::updateResonatorControls()
{
    const int type = resonator.typeChooser.getSelectedId() - 1; // item IDs are values + 1
    // Every type value up to comb's counts as comb; all later types show the modal decay and
    // brightness instead.
    const bool comb = type <= ResonatorType::comb;
    const bool modal = type == ResonatorType::modal;

    resonator.combDecay.setVisible (comb);
    resonator.combBright.setVisible (comb);
    resonator.modalDecay.setVisible (! comb);
    resonator.modalBright.setVisible (! comb);
    // Modes and spacing stay visible for the other types but can only be changed for modal.
    resonator.modes.setEnabled (modal);
    resonator.spacingChooser.setEnabled (modal);
}

void BrimvatAudioProcessorEditor::updatePitchLockControls()
{
    // The parameter's value is rounded to the nearest choice index.
    const int mode = juce::roundToInt (rawValue (ParamId::pitchMode));
    const bool key = mode == PitchMode::key, lock = mode == PitchMode::lock, play = mode == PitchMode::play;

    // In Lock and Play the root comes from the header or the played note, and the tooltip says
    // which.
    resonator.root.setEnabled (! lock && ! play);
    resonator.root.slider.setTooltip (lock   ? "Locked to the Root (header)"
                                      : play ? "Follows the played note (Play)"
                                             : "Resonator Root (double-click to reset)");
    pitchRootBox.setEnabled (key || lock);
    pitchKeyboard.setEnabled (key || lock);
    gateToggle.setEnabled (play);
    // Release depends on Play and on the gate button's own toggle state, not on the parameter.
    input.release.setEnabled (play && gateToggle.getToggleState());

    // Tune's knobs act only in Key.
    for (auto* knob : { &tune.amount, &tune.speed, &tune.thresh })
        knob->setEnabled (key);
}
