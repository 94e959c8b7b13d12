#include "BrimvatAudioProcessorEditor.h"

#include "editor/LayoutRows.h"
#include "editor/PanelKnobs.h"

// The fixed design: every rectangle here is in the 1200 × 800 coordinates of the design
// surface; the window's size enters only through the final scale. Fixed rectangles are rows
// { component, x, y, w, h }; each knob's cell is in its row of PanelKnobs.h.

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

    // The bottom row; OUTPUT reaches the right margin.
    placeAll ({
        { &limiter.panel, 8,    676, 122, 116 },
        { &tune.panel,    138,  676, 173, 116 },
        { &bounce.panel,  319,  676, 224, 116 },
        { &asr.panel,     551,  676, 173, 116 },
        { &stutter.panel, 732,  676, 275, 116 },
        { &output.panel,  1015, 676, 177, 116 },
    });
    // clang-format on

    tune.detectedReadout.setBounds (tune.panel.getRight() - 80, tune.panel.getY() + 4, 74, 18);
    tune.detectedCaption.setVisible (false);
    tune.panel.setHeaderRightInset (84); // the read-out sits in the title bar

    // Every knob in its cell of the panel it is shown on; the figure panel's knobs other than
    // the FM ones are placed by the figure the source selects.
    for (const auto& row : PanelKnobs::rows)
        if (row.cell.cells != nullptr)
            row.knob (*this).setBounds (
                row.cell.cells->cell (panelOf (row.panel).getPosition(), row.cell.column, row.cell.row));
    layoutSourceKnobs();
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
