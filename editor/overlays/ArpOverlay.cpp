/*
 * Builds and runs the arpeggiator page. The constructor binds each switch, chooser and knob to its
 * parameter and keeps the binding objects, which the destructor releases before the controls go.
 * resized() centres the 880 × 520 panel and places every control at a fixed offset from its
 * top-left corner. paint() draws the shade, the panel, the heading and the held-note read-out.
 * While the page is open, a timer polls the processor's sync state and held notes. The two pattern
 * buttons write each field of the processor's step records with separate stores and then repaint
 * the grid.
 */
#include "ArpOverlay.h"

#include "editor/LayoutRows.h"
#include "editor/ValueFormatters.h"
#include "processor/ParameterIds.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"

namespace
{
// The panel is centred in resized(); when the overlay is smaller than this, px and py go negative
// and the panel overhangs both sides equally.
constexpr int panelWidth = 880, panelHeight = 520;
// At most this many notes are read from displayNotes, whatever count the processor reports.
constexpr int maxDisplayedNotes = 16;

/** The knob row: 76 × 82 knobs, 80 apart, from (panel x + 20, panel y + 116). */
constexpr KnobCells knobCells { 20, 116, 80, 82, 76, 82 };

// clang-format off
const char* const onTooltip       = "Arpeggiator on/off. While on, held MIDI notes are arpeggiated before they reach the voices";
const char* const velocityTooltip = "Pattern: the velocity lane. Played: your key velocity. Both: key velocity scaled by the lane. In Brimvatter velocity also picks where in the buffer each voice reads";
const char* const syncTooltip     = "Follow the host tempo and bar position while the transport runs";
const char* const latchTooltip    = "Keep playing after the keys are released; a new chord replaces the latched one";
const char* const laneTooltip     = "Polymetric lane: this lane cycles over its own number of steps (= len: the pattern Length), so the pattern drifts and repeats only after all the lengths line up";
const char* const emptyNotesHint  = "Play some notes (hold a chord)";
// clang-format on

juce::String formatTempo (float value) { return juce::String ((double) value, 1) + " bpm"; }

// Rounds before printing, so 7.6 shows as "8 steps".
juce::String formatSteps (float value) { return juce::String (juce::roundToInt (value)) + " steps"; }

/** A lane length of 0 follows the pattern length. */
juce::String formatLaneLength (float value)
{
    // For example, 0.4 rounds to 0 and shows "= len", while 3.6 rounds to 4 and shows "4".
    const int steps = juce::roundToInt (value);
    return steps == 0 ? juce::String ("= len") : juce::String (steps);
}

// The default pattern's accents, repeating every four steps.
constexpr float resetVelocities[4] { 1.0f, 0.55f, 0.7f, 0.55f };
} // namespace

ArpOverlay::ArpOverlay (BrimvatAudioProcessor& p, ParameterBindings& parameterBindings, juce::Random randomSource)
    : processor (p)
    , bindings (parameterBindings)
    , stepGrid (p)
    , random (randomSource)
{
    // Without keyboard focus, the Escape press handled in keyPressed would never reach this
    // component.
    setWantsKeyboardFocus (true);

    // Each binding is made only if its parameter exists; otherwise the control stays unbound but
    // is still shown.
    bindSwitch (onButton, ParamId::arpOn, onBinding);
    onButton.setTooltip (onTooltip);
    addAndMakeVisible (onButton);

    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    setUpChooser (modeLabel, "Mode", modeBox, ParamId::arpMode, modeBinding);
    setUpChooser (rateLabel, "Rate", rateBox, ParamId::arpRate, rateBinding);
    setUpChooser (velocityLabel, "Velocity", velocityBox, ParamId::arpVelocity, velocityBinding);
    velocityBox.setTooltip (velocityTooltip);

    bindSwitch (syncButton, ParamId::arpSync, syncBinding);
    syncButton.setTooltip (syncTooltip);
    // The click updates the Tempo knob at once; the timer covers changes made elsewhere, but only
    // while the page is open.
    syncButton.onClick = [this] { updateTempoEnablement(); };
    addAndMakeVisible (syncButton);

    bindSwitch (latchButton, ParamId::arpLatch, latchBinding);
    latchButton.setTooltip (latchTooltip);
    addAndMakeVisible (latchButton);

    tempoKnob.attach (bindings, ParamId::arpTempo, formatTempo);
    octavesKnob.attach (bindings, ParamId::arpOctaves, ValueFormatters::formatInteger);
    gateKnob.attach (bindings, ParamId::arpGate, ValueFormatters::formatPercent);
    swingKnob.attach (bindings, ParamId::arpSwing, ValueFormatters::formatPercent);
    lengthKnob.attach (bindings, ParamId::arpLength, formatSteps);
    velLenKnob.attach (bindings, ParamId::arpLenVel, formatLaneLength);
    ratLenKnob.attach (bindings, ParamId::arpLenRatchet, formatLaneLength);
    chanceLenKnob.attach (bindings, ParamId::arpLenChance, formatLaneLength);
    for (auto* knob : { &velLenKnob, &ratLenKnob, &chanceLenKnob })
        knob->slider.setTooltip (laneTooltip);

    for (auto* knob :
         { &tempoKnob, &octavesKnob, &gateKnob, &swingKnob, &lengthKnob, &velLenKnob, &ratLenKnob, &chanceLenKnob })
        addAndMakeVisible (*knob);
    addAndMakeVisible (stepGrid);

    resetButton.onClick = [this] { resetPattern(); };
    randomizeButton.onClick = [this] { randomizePattern(); };
    addAndMakeVisible (resetButton);
    addAndMakeVisible (randomizeButton);

    // Gives the captions their heading font now; parentHierarchyChanged repeats this once a parent
    // supplies the real look and feel.
    lookAndFeelChanged();
    setVisible (false);
}

ArpOverlay::~ArpOverlay()
{
    // Stops the timer first so no callback runs while the bindings below are being torn down.
    stopTimer();

    // The bindings go before the controls they drive.
    velocityBinding.reset();
    rateBinding.reset();
    modeBinding.reset();
    latchBinding.reset();
    syncBinding.reset();
    onBinding.reset();
}

void ArpOverlay::bindSwitch (juce::ToggleButton& button, const juce::String& paramId,
                             std::unique_ptr<ToggleBinding>& slot)
{
    // Any earlier binding is released before a new one is made, so a repeated call never leaves
    // two bindings driving one button.
    slot.reset();
    if (processor.apvts.getParameter (paramId) != nullptr)
        slot = bindControl<ToggleBinding> (bindings, paramId, button);
}

void ArpOverlay::setUpChooser (juce::Label& label, const juce::String& caption, juce::ComboBox& box,
                               const juce::String& paramId, std::unique_ptr<ChooserBinding>& slot)
{
    label.setText (caption.toUpperCase(), juce::dontSendNotification);
    addAndMakeVisible (label); // its font follows the theme (lookAndFeelChanged)

    // Item IDs start at 1 because a ComboBox uses ID 0 to mean no selection.
    box.addItemList (choicesOf (processor.apvts, paramId), 1);

    slot.reset();
    if (processor.apvts.getParameter (paramId) != nullptr)
        slot = bindControl<ChooserBinding> (bindings, paramId, box);
    addAndMakeVisible (box);
}

void ArpOverlay::lookAndFeelChanged()
{
    for (auto* label : { &modeLabel, &rateLabel, &velocityLabel })
        label->setFont (headingFont (10.5f, BrimPalette::of (*this)));
}

void ArpOverlay::parentHierarchyChanged()
{
    // The look and feel it paints with is its parent's.
    lookAndFeelChanged();
}

void ArpOverlay::open()
{
    setVisible (true);
    toFront (true);
    // Focus is requested only when the overlay is really on screen, for example not while its
    // parent is still hidden.
    if (isShowing())
        grabKeyboardFocus();
    updateTempoEnablement();
    // Seeding shownNotes here means the first timer tick repaints only if the notes change after
    // opening.
    shownNotes = heldNoteText();
    startTimer (100);
}

void ArpOverlay::close()
{
    stopTimer();
    setVisible (false);
}

void ArpOverlay::updateTempoEnablement() { tempoKnob.setEnabled (! syncButton.getToggleState()); }

void ArpOverlay::timerCallback()
{
    // Sync may have changed from the host or a preset without a click here.
    updateTempoEnablement();

    // The page lies over the whole editor without hiding it: a repaint of the read-out paints
    // everything beneath it too, so it is repainted only when its text changed.
    auto notes = heldNoteText();
    if (notes == shownNotes)
        return;
    shownNotes = std::move (notes);
    // Clipping to the local bounds keeps the repaint inside the overlay even when notesBounds
    // overhangs a small window.
    repaint (notesBounds.getIntersection (getLocalBounds()));
}

void ArpOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Only presses on the darkened area close the page; presses inside the panel but on no control
    // are ignored.
    if (! panelBounds.contains (e.getPosition()))
        close();
}

bool ArpOverlay::keyPressed (const juce::KeyPress& key)
{
    // Escape with a modifier, or any other key, returns false so that a parent can still handle
    // it.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown())
        return false;

    close();
    return true;
}

void ArpOverlay::resetPattern()
{
    for (size_t i = 0; i < processor.arp.steps.size(); ++i)
    {
        auto& step = processor.arp.steps[i];
        step.on.store (true);
        // Accents repeat every four steps: for example, step 5 takes resetVelocities[1], which is
        // 0.55.
        step.velocity.store (resetVelocities[i % 4]);
        step.ratchet.store (1);
        step.chance.store (1.0f);
    }
    stepGrid.repaint();
}

void ArpOverlay::randomizePattern()
{
    // The draws are taken in a fixed order per step (on, velocity, ratchet, chance), so one
    // seed always gives one pattern.
    for (size_t i = 0; i < processor.arp.steps.size(); ++i)
    {
        auto& step = processor.arp.steps[i];

        // Every step after the first is on when its draw exceeds 0.2, so roughly four in five are
        // on.
        step.on.store (i == 0 || random.nextFloat() > 0.2f); // the first step always sounds
        step.velocity.store (0.35f + 0.65f * random.nextFloat());

        const float r = random.nextFloat();
        // Ratchet is 3 when r > 0.9 (about 10%), 2 when r is in (0.75, 0.9] (about 15%), and 1
        // otherwise.
        step.ratchet.store (r > 0.9f ? 3 : (r > 0.75f ? 2 : 1));

        const float c = random.nextFloat();
        // About one step in five gets an extra draw, which sets its chance somewhere from 0.5 to
        // 0.9. Because the number of draws per step varies, later steps depend on earlier
        // outcomes, but a given seed still gives the same whole pattern.
        step.chance.store (c > 0.8f ? 0.5f + 0.4f * random.nextFloat() : 1.0f);
    }
    stepGrid.repaint();
}

juce::String ArpOverlay::heldNoteText() const
{
    // The writer keeps the count within the array; a count from anywhere else must not index
    // past it.
    const int count = juce::jlimit (0, maxDisplayedNotes, processor.arp.displayNoteCount.load());

    juce::String text;
    for (int k = 0; k < count; ++k)
        text << juce::MidiMessage::getMidiNoteName (processor.arp.displayNotes[(size_t) k].load(), true, true, 4)
             << "  ";
    // Removes the two spaces left after the last note; with no notes held the text is empty, and
    // paint shows the hint instead.
    return text.trimEnd();
}

void ArpOverlay::resized()
{
    // For example, with an overlay 1000 wide the panel starts at x = (1000 − 880) / 2 = 60.
    const int px = (getWidth() - panelWidth) / 2;
    const int py = (getHeight() - panelHeight) / 2;
    panelBounds = { px, py, panelWidth, panelHeight };

    // clang-format off
    placeAll ({
        { &closeButton,     780, 17,  80,  24  },
        { &onButton,        708, 17,  64,  24  },
        { &modeLabel,       20,  54,  150, 18  },
        { &modeBox,         20,  72,  150, 26  },
        { &rateLabel,       182, 54,  100, 18  },
        { &rateBox,         182, 72,  100, 26  },
        { &velocityLabel,   294, 54,  120, 18  },
        { &velocityBox,     294, 72,  120, 26  },
        { &syncButton,      430, 72,  72,  26  },
        { &latchButton,     510, 72,  76,  26  },
        { &stepGrid,        20,  210, 840, 258 },
        { &resetButton,     20,  478, 120, 28  },
        { &randomizeButton, 148, 478, 110, 28  },
    }, panelBounds.getPosition());

    // Knob column i sits 20 + 80·i from the panel's left edge, so the last knob, column 7, spans
    // 580 to 656; the read-out starts at 676, clear of it.
    placeInCells (knobCells, panelBounds.getPosition(), {
        { &tempoKnob,  0, 0 }, { &octavesKnob, 1, 0 }, { &gateKnob,   2, 0 }, { &swingKnob,     3, 0 },
        { &lengthKnob, 4, 0 }, { &velLenKnob,  5, 0 }, { &ratLenKnob, 6, 0 }, { &chanceLenKnob, 7, 0 },
    });
    // clang-format on

    notesBounds = { px + 676, py + 116, 184, 82 };
}

void ArpOverlay::paint (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    // Fills the whole overlay, not just the panel, so the editor behind shows darkened rather than
    // hidden.
    g.fillAll (BrimColours::arpShade);

    const auto p = panelBounds.toFloat();
    g.setColour (palette.panel);
    g.fillRoundedRectangle (p, 6.0f);
    g.setColour (palette.panelBorder.brighter (0.2f));
    g.drawRoundedRectangle (p.reduced (0.5f), 6.0f, 1.0f);
    g.setColour (palette.playback.withAlpha ((juce::uint8) 0xCC));
    // This is a 2 px accent strip inset 8 px from each side, running along the panel's top edge.
    g.fillRoundedRectangle (p.getX() + 8.0f, p.getY() + 2.0f, p.getWidth() - 16.0f, 2.0f, 1.0f);

    g.setFont (headingFont (12.0f, palette));
    g.setColour (palette.textPrimary);
    g.drawText ("ARPEGGIATOR", juce::Rectangle<float> (p.getX() + 20.0f, p.getY() + 14.0f, 300.0f, 30.0f),
                juce::Justification::centredLeft, true);

    // paint reads the notes afresh instead of using shownNotes, so a repaint from any cause shows
    // the current notes.
    const auto notes = heldNoteText();
    auto area = notesBounds.toFloat();
    // The 82 px read-out gives 22 px to the caption and 40 px to the text; jmin stops either strip
    // from taking more height than remains.
    const auto captionRow = area.removeFromTop (juce::jmin (22.0f, area.getHeight()));
    g.setFont (headingFont (9.5f, palette));
    g.setColour (palette.textSecondary);
    g.drawText ("NOTES", captionRow, juce::Justification::centredLeft, true);

    const auto textRow = area.removeFromTop (juce::jmin (40.0f, area.getHeight())).toNearestInt();
    g.setFont (BrimFonts::regular (13.0f));
    g.setColour (notes.isEmpty() ? palette.textSecondary : palette.textPrimary);
    // The text is fitted into at most two lines, so a long chord shrinks or wraps rather than
    // spilling below the read-out.
    g.drawFittedText (notes.isEmpty() ? juce::String (emptyNotesHint) : notes, textRow, juce::Justification::topLeft,
                      2);
}
