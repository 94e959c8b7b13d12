#include "BrimvatAudioProcessorEditor.h"

#include "editor/LayoutRows.h"

// The fixed design: every rectangle here is in the 1200 × 800 coordinates of the design
// surface; the window's size enters only through the final scale. Fixed rectangles are rows
// { component, x, y, w, h }; knobs are rows { knob, column, row } in their panel's cells.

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
    pitchCaptionArea = { 492, 0, 40, 42 };
    captureRowArea = { 8, 50, 1184, 24 };

    // clang-format off
    placeAll ({
        { &voiceMeter,         1002, 11,  168,  20  },
        { &presetBar,          184,  8,   292,  26  },
        { &pitchModeBox,       534,  9,   72,   24  },
        { &pitchKeyboard,      610,  4,   186,  34  },
        { &gateToggle,         802,  9,   60,   24  },
        { &arpButton,          868,  9,   64,   24  },
        { &infoButton,         938,  9,   52,   24  },
        { &arpOverlay,         0,    0,   1200, 800 },
        { &infoOverlay,        0,    0,   1200, 800 },
        { &poolButton,         78,   50,  66,   24  },
        { &wavButton,          150,  50,  66,   24  },
        { &monitorBox,         232,  50,  150,  24  },
        { &soloToggle,         388,  50,  66,   24  },
        { &simpleToggle,       470,  50,  80,   24  },
        { &macros[0],          562,  50,  96,   24  },
        { &macros[1],          664,  50,  96,   24  },
        { &macros[2],          766,  50,  96,   24  },
        { &macros[3],          868,  50,  96,   24  },
        { &importButton,       1092, 50,  100,  24  },
        { &previewButton,      1006, 50,  80,   24  },
        { &bufferView,         8,    80,  1184, 96  },
        { &signalPath,         8,    182, 1184, 78  },
        { simplePage.get(),    8,    268, 1184, 524 },
    });
    // clang-format on
}

void BrimvatAudioProcessorEditor::layoutPanels()
{
    // clang-format off

    // The upper row.
    placeAll ({
        { &input.panel,         8,    268, 212, 196 },
        { &figure.panel,        228,  268, 212, 196 },
        { &shiftRing.panel,     448,  268, 148, 196 },
        { &echo.panel,          604,  268, 212, 196 },
        { &reverb.panel,        824,  268, 148, 196 },
        { &filter.panel,        980,  268, 212, 196 },
    });

    // A panel's other children are placed from its top left corner, as its knob cells are.
    placeAll ({
        { &input.sourceCaption, 10,  34,  120, 16  },
        { &input.sourceChooser, 10,  54,  120, 26  },
        { &input.xyScope,       10,  110, 128, 72  },
    }, input.panel.getPosition());
    placeAll ({
        { &filter.shapeCaption, 138, 34,  60,  16  },
        { &filter.shapeChooser, 138, 54,  60,  26  },
    }, filter.panel.getPosition());

    placeInCells (upperPanelCells, input.panel.getPosition(), {
        { &input.gain,     2, 0 },
        { &input.interval, 0, 1 },
        { &input.length,   1, 1 },
        { &input.spread,   1, 1 }, // shares the place of Length: the source rule shows one
        { &input.release,  2, 1 },
    });
    placeInCells (upperPanelCells, figure.panel.getPosition(), {
        { &figure.fmPitch, 0, 0 }, { &figure.fmRatio,    1, 0 }, { &figure.fmIndex, 2, 0 },
        { &figure.fmSweep, 0, 1 }, { &figure.fmFeedback, 1, 1 }, { &figure.fmDecay, 2, 1 },
    });
    layoutSourceKnobs();

    // Column 0.5: centred on the two-knob row of a 148-wide panel.
    placeInCells (upperPanelCells, shiftRing.panel.getPosition(), {
        { &shiftRing.shift,    0.5f, 0 },
        { &shiftRing.ringFreq, 0,    1 }, { &shiftRing.ringMix, 1, 1 },
    });
    placeInCells (upperPanelCells, echo.panel.getPosition(), {
        { &echo.time,    0, 0 }, { &echo.feedback, 1, 0 }, { &echo.diffuse, 2, 0 },
        { &echo.modRate, 0, 1 }, { &echo.modDepth, 1, 1 }, { &echo.drive,   2, 1 },
    });
    placeInCells (upperPanelCells, reverb.panel.getPosition(), {
        { &reverb.decay, 0, 0 }, { &reverb.damping,  1, 0 },
        { &reverb.wet,   0, 1 }, { &reverb.feedback, 1, 1 },
    });
    placeInCells (upperPanelCells, filter.panel.getPosition(), {
        { &filter.freq, 0, 0 }, { &filter.res,   1, 0 },
        { &filter.rate, 0, 1 }, { &filter.depth, 1, 1 }, { &filter.qMod, 2, 1 },
    });

    // The middle row.
    placeAll ({
        { &resonator.panel,          8,    472, 368, 196 },
        { &voices.panel,             384,  472, 212, 196 },
        { &envelope.panel,           604,  472, 276, 196 },
        { &position.panel,           888,  472, 148, 196 },
        { &loop.panel,               1044, 472, 148, 196 },
    });

    placeAll ({
        { &resonator.typeChooser,    212,  30,  146, 24  },
        { &resonator.spacingChooser, 212,  58,  146, 24  },
        { &resonator.display,        212,  90,  146, 96  },
    }, resonator.panel.getPosition());
    placeAll ({
        { &voices.pitchRange,        10,   26,  64,  160 }, // two cells high
        { &voices.scaleCaption,      74,   114, 120, 16  },
        { &voices.scaleChooser,      74,   134, 120, 26  },
    }, voices.panel.getPosition());

    // Two knobs of one place: the resonator type shows one of them.
    placeInCells (upperPanelCells, resonator.panel.getPosition(), {
        { &resonator.root, 0, 0 }, { &resonator.combDecay, 1, 0 }, { &resonator.combBright,  2, 0 },
                                   { &resonator.modalDecay, 1, 0 }, { &resonator.modalBright, 2, 0 },
        { &resonator.mix,  0, 1 }, { &resonator.modes,     1, 1 },
    });
    placeInCells (upperPanelCells, voices.panel.getPosition(), {
        { &voices.stack, 1, 0 }, { &voices.voices, 2, 0 },
    });
    placeInCells (upperPanelCells, envelope.panel.getPosition(), {
        { &envelope.attackMin, 0, 0 }, { &envelope.attackMax,  1, 0 },
        { &envelope.decayMin,  2, 0 }, { &envelope.decayMax,   3, 0 },
        { &envelope.sustain,   0, 1 }, { &envelope.releaseMin, 1, 1 },
        { &envelope.releaseMax, 2, 1 }, { &envelope.velTime,   3, 1 },
    });
    placeInCells (upperPanelCells, position.panel.getPosition(), {
        { &position.reach,  0,    0 }, { &position.spread, 1, 0 },
        { &voices.reverse,  0.5f, 1 }, // declared with VOICES, shown on POSITION
    });
    placeInCells (upperPanelCells, loop.panel.getPosition(), {
        { &loop.size,  0,    0 }, { &loop.jitter, 1, 0 },
        { &loop.scrub, 0.5f, 1 },
    });

    // The bottom row; OUTPUT reaches the right margin.
    placeAll ({
        { &limiter.panel, 8,    676, 122, 116 },
        { &tune.panel,    138,  676, 173, 116 },
        { &bounce.panel,  319,  676, 224, 116 },
        { &asr.panel,     551,  676, 173, 116 },
        { &stutter.panel, 732,  676, 275, 116 },
        { &output.panel,  1015, 676, 177, 116 },
    });

    placeInCells (bottomPanelCells, limiter.panel.getPosition(), {
        { &limiter.thresh, 0, 0 }, { &limiter.release, 1, 0 },
    });
    placeInCells (bottomPanelCells, tune.panel.getPosition(), {
        { &tune.amount, 0, 0 }, { &tune.speed, 1, 0 }, { &tune.thresh, 2, 0 },
    });
    // clang-format on
    tune.detectedReadout.setBounds (tune.panel.getRight() - 80, tune.panel.getY() + 4, 74, 18);
    tune.detectedCaption.setVisible (false);
    tune.panel.setHeaderRightInset (84); // the read-out sits in the title bar
    // clang-format off
    placeInCells (bottomPanelCells, stutter.panel.getPosition(), {
        { &stutter.rate, 0, 0 }, { &stutter.chance, 1, 0 }, { &stutter.repeats, 2, 0 }, { &stutter.pitch, 3, 0 },
        { &stutter.shrink, 4, 0 },
    });
    placeInCells (bottomPanelCells, bounce.panel.getPosition(), {
        { &bounce.time, 0, 0 }, { &bounce.accel, 1, 0 }, { &bounce.decay, 2, 0 }, { &bounce.mix, 3, 0 },
    });
    placeInCells (bottomPanelCells, asr.panel.getPosition(), {
        { &asr.comp, 0, 0 }, { &asr.drive, 1, 0 }, { &asr.bits, 2, 0 },
    });
    placeInCells (bottomPanelCells, output.panel.getPosition(), {
        { &output.voices, 0, 0 }, { &output.direct, 1, 0 }, { &output.volume, 2, 0 },
    });
    // clang-format on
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
