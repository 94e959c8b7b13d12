#include "BrimvatAudioProcessorEditor.h"

#include "editor/LayoutRows.h"
#include "processor/ParameterIds.h"
#include "processor/SignalPath.h"

// Panels that follow three choices: the source (which input knobs work, and which figure owns
// the source panel), the resonator type and the pitch mode. Controls are only shown, hidden,
// enabled, retitled or moved here; none is made or destroyed.

namespace
{
// Item IDs of the source chooser: an "inputMode" value + 1.
constexpr int sourceClick = InputMode::click + 1, sourceFm = InputMode::fm + 1,
              firstFigure = InputMode::harmonograph + 1, sourceAttractor = InputMode::attractor + 1,
              sourceFlow = InputMode::flow + 1;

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

    setVisibleAndEnabled (input.interval, ! isFigure (id), id == sourceClick || id == sourceFm);
    setVisibleAndEnabled (input.length, id < sourceFm || id > sourceFlow, id == sourceClick);
    input.spread.setVisible (id == sourceFm);
    input.xyScope.setVisible (isFigure (id));

    for (auto* knob :
         { &figure.fmPitch, &figure.fmRatio, &figure.fmIndex, &figure.fmSweep, &figure.fmFeedback, &figure.fmDecay })
        setVisibleAndEnabled (*knob, ! isFigure (id), id == sourceFm);

    layoutSourceKnobs();
}

void BrimvatAudioProcessorEditor::layoutSourceKnobs()
{
    struct Figure
    {
        const char* title;
        std::vector<CellPlace> entries; // in the cells of the upper panel rows
    };

    auto& f = figure;
    const int id = input.sourceChooser.getSelectedId();

    Figure layout { "FM PING", {} };
    switch (id)
    {
        // clang-format off
        case 5: layout = { "HARMONOGRAPH", { { &f.mathPitch, 0, 0 }, { &f.mathRatio, 1, 0 }, { &f.harmPhase, 2, 0 },
                                             { &f.harmDecay, 0.5f, 1 }, { &f.mathDrift, 1.5f, 1 } } }; break;
        case 6: layout = { "ATTRACTOR", { { &f.mathPitch, 0, 0 }, { &f.attrA, 1, 0 }, { &f.attrB, 2, 0 },
                                          { &f.attrC, 0, 1 }, { &f.attrD, 1, 1 }, { &f.attrSmooth, 2, 1 } } }; break;
        case 7: layout = { "SUPERFORMULA", { { &f.mathPitch, 0, 0 }, { &f.superM, 1, 0 }, { &f.superN1, 2, 0 },
                                             { &f.superN2, 0, 1 }, { &f.superN3, 1, 1 }, { &f.mathDrift, 2, 1 } } }; break;
        case 8: layout = { "SPIROGRAPH", { { &f.mathPitch, 0, 0 }, { &f.spiroGear, 1, 0 }, { &f.spiroArm, 2, 0 },
                                           { &f.mathDrift, 1, 1 } } }; break;
        case 9: layout = { "MOIR\xc3\x89", { { &f.mathPitch, 0, 0 }, { &f.mathRatio, 1, 0 }, { &f.moireZoom, 2, 0 },
                                             { &f.moireOffset, 0.5f, 1 }, { &f.mathDrift, 1.5f, 1 } } }; break;
        case 10: layout = { "FLOW", { { &f.mathPitch, 2, 0 }, { &f.flowMorph, 0.5f, 1 }, { &f.mathDrift, 1.5f, 1 } } }; break;
        default: break;
            // clang-format on
    }

    f.panel.setTitle (juce::String::fromUTF8 (layout.title));
    f.mathPitch.setCaption (id == sourceAttractor || id == sourceFlow ? "Rate" : "Pitch");

    const bool flow = id == sourceFlow;
    f.flowCaption.setVisible (flow);
    f.flowChooser.setVisible (flow);
    if (flow)
        placeAll ({ { &f.flowCaption, 238, 302, 120, 16 }, { &f.flowChooser, 238, 322, 120, 26 } });

    for (auto* knob : { &f.mathPitch, &f.mathDrift, &f.mathRatio, &f.harmPhase, &f.harmDecay, &f.attrA, &f.attrB,
                        &f.attrC, &f.attrD, &f.attrSmooth, &f.superM, &f.superN1, &f.superN2, &f.superN3, &f.spiroGear,
                        &f.spiroArm, &f.moireZoom, &f.moireOffset, &f.flowMorph })
        knob->setVisible (false);

    for (const auto& entry : layout.entries)
    {
        entry.component->setBounds (upperPanelCells.cell (f.panel.getPosition(), entry.column, entry.row));
        entry.component->setVisible (true);
    }
}

void BrimvatAudioProcessorEditor::updateResonatorControls()
{
    const int type = resonator.typeChooser.getSelectedId() - 1; // item IDs are values + 1
    const bool comb = type <= ResonatorType::comb;
    const bool modal = type == ResonatorType::modal;

    resonator.combDecay.setVisible (comb);
    resonator.combBright.setVisible (comb);
    resonator.modalDecay.setVisible (! comb);
    resonator.modalBright.setVisible (! comb);
    resonator.modes.setEnabled (modal);
    resonator.spacingChooser.setEnabled (modal);
}

void BrimvatAudioProcessorEditor::updatePitchLockControls()
{
    const int mode = juce::roundToInt (rawValue (ParamId::pitchMode));
    const bool key = mode == PitchMode::key, lock = mode == PitchMode::lock, play = mode == PitchMode::play;

    resonator.root.setEnabled (! lock && ! play);
    resonator.root.slider.setTooltip (lock   ? "Locked to the Root (header)"
                                      : play ? "Follows the played note (Play)"
                                             : "Resonator Root (double-click to reset)");
    pitchRootBox.setEnabled (key || lock);
    pitchKeyboard.setEnabled (key || lock);
    gateToggle.setEnabled (play);
    input.release.setEnabled (play && gateToggle.getToggleState());

    for (auto* knob : { &tune.amount, &tune.speed, &tune.thresh })
        knob->setEnabled (key);
}
