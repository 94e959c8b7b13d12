#include "BrimvatAudioProcessorEditor.h"

// The fixed design: every rectangle here is in the 1200 × 800 coordinates of the design
// surface; the window's size enters only through the final scale.

namespace
{
constexpr int upperCellWidth = 64, bottomCellWidth = 51, cellHeight = 80;

/** A knob in cell (column, row) of an upper-row panel: 64 × 80 cells from (x + 10, y + 26). */
void placeUpper (LabelledKnob& knob, const SectionPanel& panel, int column, int row)
{
    knob.setBounds (panel.getX() + 10 + upperCellWidth * column, panel.getY() + 26 + cellHeight * row, upperCellWidth,
                    cellHeight);
}

/** A knob centred on the two-knob row of a 148-wide panel (x + 42). */
void placeUpperCentred (LabelledKnob& knob, const SectionPanel& panel, int row)
{
    knob.setBounds (panel.getX() + 42, panel.getY() + 26 + cellHeight * row, upperCellWidth, cellHeight);
}

/** The knobs of a bottom-row panel, left to right in 51 × 80 cells from (x + 10, y + 26). */
void placeBottomRow (const SectionPanel& panel, std::initializer_list<LabelledKnob*> knobs)
{
    int x = panel.getX() + 10;
    for (auto* knob : knobs)
    {
        knob->setBounds (x, panel.getY() + 26, bottomCellWidth, cellHeight);
        x += bottomCellWidth;
    }
}
} // namespace

void BrimvatAudioProcessorEditor::resized()
{
    layoutHeaderAndDisplays();
    layoutPanels();
    layoutPanelSwitches();
    updateBlockSwitches();

    content.setBounds (0, 0, designWidth, designHeight);
    const float scale = juce::jmax (
        0.1f, juce::jmin ((float) getWidth() / (float) designWidth, (float) getHeight() / (float) designHeight));
    content.setTransform (juce::AffineTransform::scale (scale));

    // The resize corner's grip stays in the margin beside the OUTPUT panel's corner.
    const auto contentCorner = output.panel.getBounds().getBottomRight().toFloat() * scale;
    lookAndFeel.setCornerResizerMargin (
        juce::jmin ((float) getWidth() - contentCorner.x, (float) getHeight() - contentCorner.y));
    if (resizableCorner != nullptr)
        resizableCorner->repaint();

    // Kept inside the limits, so that a window a host forced outside them reopens at the
    // nearest size the editor allows instead of falling back to the design size.
    audioProcessor.uiWidth.store (juce::jlimit (minimumWidth, maximumWidth, getWidth()));
}

void BrimvatAudioProcessorEditor::layoutHeaderAndDisplays()
{
    voiceMeter.setBounds (1002, 11, 168, 20);
    presetBar.setBounds (184, 8, 292, 26);
    pitchCaptionArea = { 492, 0, 40, 42 };
    pitchModeBox.setBounds (534, 9, 72, 24);
    pitchKeyboard.setBounds (610, 4, 186, 34);
    gateToggle.setBounds (802, 9, 60, 24);
    arpButton.setBounds (868, 9, 64, 24);
    infoButton.setBounds (938, 9, 52, 24);
    arpOverlay.setBounds (0, 0, designWidth, designHeight);
    infoOverlay.setBounds (0, 0, designWidth, designHeight);

    captureRowArea = { 8, 50, 1184, 24 };
    poolButton.setBounds (78, 50, 66, 24);
    wavButton.setBounds (150, 50, 66, 24);
    monitorBox.setBounds (232, 50, 150, 24);
    soloToggle.setBounds (388, 50, 66, 24);
    simpleToggle.setBounds (470, 50, 80, 24);
    for (size_t i = 0; i < macros.size(); ++i)
        macros[i].setBounds (562 + 102 * (int) i, 50, 96, 24);
    importButton.setBounds (1092, 50, 100, 24);
    previewButton.setBounds (1006, 50, 80, 24);
    bufferView.setBounds (8, 80, 1184, 96);
    signalPath.setBounds (8, 182, 1184, 78);

    if (simplePage != nullptr)
        simplePage->setBounds (8, 268, 1184, 524);
}

void BrimvatAudioProcessorEditor::layoutPanels()
{
    // The upper row.
    input.panel.setBounds (8, 268, 212, 196);
    figure.panel.setBounds (228, 268, 212, 196);
    shiftRing.panel.setBounds (448, 268, 148, 196);
    echo.panel.setBounds (604, 268, 212, 196);
    reverb.panel.setBounds (824, 268, 148, 196);
    filter.panel.setBounds (980, 268, 212, 196);

    const auto& in = input.panel;
    input.sourceCaption.setBounds (in.getX() + 10, in.getY() + 34, 120, 16);
    input.sourceChooser.setBounds (in.getX() + 10, in.getY() + 54, 120, 26);
    placeUpper (input.gain, in, 2, 0);
    placeUpper (input.interval, in, 0, 1);
    placeUpper (input.length, in, 1, 1);
    placeUpper (input.spread, in, 1, 1); // shares the place of Length: the source rule shows one
    placeUpper (input.release, in, 2, 1);
    input.xyScope.setBounds (in.getX() + 10, in.getY() + 110, 128, 72);

    placeUpper (figure.fmPitch, figure.panel, 0, 0);
    placeUpper (figure.fmRatio, figure.panel, 1, 0);
    placeUpper (figure.fmIndex, figure.panel, 2, 0);
    placeUpper (figure.fmSweep, figure.panel, 0, 1);
    placeUpper (figure.fmFeedback, figure.panel, 1, 1);
    placeUpper (figure.fmDecay, figure.panel, 2, 1);
    layoutSourceKnobs();

    placeUpperCentred (shiftRing.shift, shiftRing.panel, 0);
    placeUpper (shiftRing.ringFreq, shiftRing.panel, 0, 1);
    placeUpper (shiftRing.ringMix, shiftRing.panel, 1, 1);

    placeUpper (echo.time, echo.panel, 0, 0);
    placeUpper (echo.feedback, echo.panel, 1, 0);
    placeUpper (echo.diffuse, echo.panel, 2, 0);
    placeUpper (echo.modRate, echo.panel, 0, 1);
    placeUpper (echo.modDepth, echo.panel, 1, 1);
    placeUpper (echo.drive, echo.panel, 2, 1);

    placeUpper (reverb.decay, reverb.panel, 0, 0);
    placeUpper (reverb.damping, reverb.panel, 1, 0);
    placeUpper (reverb.wet, reverb.panel, 0, 1);
    placeUpper (reverb.feedback, reverb.panel, 1, 1);

    const auto& fl = filter.panel;
    placeUpper (filter.freq, fl, 0, 0);
    placeUpper (filter.res, fl, 1, 0);
    filter.shapeCaption.setBounds (fl.getX() + 138, fl.getY() + 34, 60, 16);
    filter.shapeChooser.setBounds (fl.getX() + 138, fl.getY() + 54, 60, 26);
    placeUpper (filter.rate, fl, 0, 1);
    placeUpper (filter.depth, fl, 1, 1);
    placeUpper (filter.qMod, fl, 2, 1);

    // The middle row.
    resonator.panel.setBounds (8, 472, 368, 196);
    voices.panel.setBounds (384, 472, 212, 196);
    envelope.panel.setBounds (604, 472, 276, 196);
    position.panel.setBounds (888, 472, 148, 196);
    loop.panel.setBounds (1044, 472, 148, 196);

    const auto& rs = resonator.panel;
    placeUpper (resonator.root, rs, 0, 0);
    placeUpper (resonator.combDecay, rs, 1, 0);
    placeUpper (resonator.modalDecay, rs, 1, 0);
    placeUpper (resonator.combBright, rs, 2, 0);
    placeUpper (resonator.modalBright, rs, 2, 0);
    placeUpper (resonator.mix, rs, 0, 1);
    placeUpper (resonator.modes, rs, 1, 1);
    resonator.typeChooser.setBounds (rs.getX() + 212, rs.getY() + 30, 146, 24);
    resonator.spacingChooser.setBounds (rs.getX() + 212, rs.getY() + 58, 146, 24);
    resonator.display.setBounds (rs.getX() + 212, rs.getY() + 90, 146, 96);

    const auto& vc = voices.panel;
    voices.pitchRange.setBounds (vc.getX() + 10, vc.getY() + 26, upperCellWidth, 2 * cellHeight);
    placeUpper (voices.stack, vc, 1, 0);
    placeUpper (voices.voices, vc, 2, 0);
    voices.scaleCaption.setBounds (vc.getX() + 74, vc.getY() + 114, 120, 16);
    voices.scaleChooser.setBounds (vc.getX() + 74, vc.getY() + 134, 120, 26);

    placeUpper (envelope.attackMin, envelope.panel, 0, 0);
    placeUpper (envelope.attackMax, envelope.panel, 1, 0);
    placeUpper (envelope.decayMin, envelope.panel, 2, 0);
    placeUpper (envelope.decayMax, envelope.panel, 3, 0);
    placeUpper (envelope.sustain, envelope.panel, 0, 1);
    placeUpper (envelope.releaseMin, envelope.panel, 1, 1);
    placeUpper (envelope.releaseMax, envelope.panel, 2, 1);
    placeUpper (envelope.velTime, envelope.panel, 3, 1);

    placeUpper (position.reach, position.panel, 0, 0);
    placeUpper (position.spread, position.panel, 1, 0);
    placeUpperCentred (voices.reverse, position.panel, 1); // declared with VOICES, shown on POSITION

    placeUpper (loop.size, loop.panel, 0, 0);
    placeUpper (loop.jitter, loop.panel, 1, 0);
    placeUpperCentred (loop.scrub, loop.panel, 1);

    // The bottom row; OUTPUT reaches the right margin.
    limiter.panel.setBounds (8, 676, 122, 116);
    tune.panel.setBounds (138, 676, 173, 116);
    bounce.panel.setBounds (319, 676, 224, 116);
    asr.panel.setBounds (551, 676, 173, 116);
    stutter.panel.setBounds (732, 676, 275, 116);
    output.panel.setBounds (1015, 676, 177, 116);

    placeBottomRow (limiter.panel, { &limiter.thresh, &limiter.release });
    placeBottomRow (tune.panel, { &tune.amount, &tune.speed, &tune.thresh });
    tune.detectedReadout.setBounds (tune.panel.getRight() - 80, tune.panel.getY() + 4, 74, 18);
    tune.detectedCaption.setVisible (false);
    tune.panel.setHeaderRightInset (84); // the read-out sits in the title bar
    placeBottomRow (stutter.panel,
                    { &stutter.rate, &stutter.chance, &stutter.repeats, &stutter.pitch, &stutter.shrink });
    placeBottomRow (bounce.panel, { &bounce.time, &bounce.accel, &bounce.decay, &bounce.mix });
    placeBottomRow (asr.panel, { &asr.comp, &asr.drive, &asr.bits });
    placeBottomRow (output.panel, { &output.voices, &output.direct, &output.volume });
}

void BrimvatAudioProcessorEditor::layoutPanelSwitches()
{
    constexpr int asrChooserReserve = 78; // the rate chooser in the ASR title bar

    for (auto& record : panelSwitches)
    {
        const int right = record.panel->getRight();
        const int top = record.panel->getY() + 4;
        int edge = right - 8;

        if (record.power != nullptr)
        {
            record.power->setBounds (right - 26, top, 18, 18);
            edge = right - 32;
        }

        if (record.listen != nullptr)
        {
            edge -= 36;
            record.listen->setBounds (edge, top, 36, 16);
        }

        const int reserve = right - edge + 4;

        if (record.panel == &asr.panel)
        {
            asr.rateChooser.setBounds (right - reserve - 74, asr.panel.getY() + 3, 72, 20);
            asr.rateCaption.setVisible (false);
            asr.panel.setHeaderRightInset (reserve + asrChooserReserve);
        }
        else
        {
            record.panel->setHeaderRightInset (reserve);
        }
    }
}
