#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/BrimvatAudioProcessor.h"
#include "ui/controls/LabelledKnob.h"
#include "ui/controls/ParameterBinding.h"
#include "ui/displays/ArpStepGrid.h"

#include <memory>

/** The arpeggiator page: laid over the whole editor, it darkens everything behind it and shows
    one centred 880 × 520 panel with every arpeggiator control: the On switch, the Mode, Rate and
    Velocity choosers, Sync and Latch, eight knobs, the 16-step pattern grid, a read-out of the
    held notes and the "Reset pattern" and "Randomize" buttons. Controls are bound to their
    parameters; the pattern buttons rewrite the processor's step records field by field with
    atomic stores, so the audio thread never sees a torn step.

    Built hidden; open() shows it, and "Close", a plain Escape or a press on the darkened area
    hides it again. While open, a 100 ms timer keeps the Tempo knob's enablement (disabled while
    Sync is on) and the held-note read-out current, repainting the read-out when its notes
    changed. Message thread only. */
class ArpOverlay : public juce::Component, private juce::Timer
{
public:
    /** random drives "Randomize"; by default it is seeded from the system once, here, and its
        sequence then continues from press to press. Tests pass a seeded one. */
    /** Binds its controls in the set bindings (its editor's). */
    ArpOverlay (BrimvatAudioProcessor& processor, ParameterBindings& bindings, juce::Random random = juce::Random());
    ~ArpOverlay() override;

    /** Shows the overlay in front with the keyboard focus (when it is on screen), brings the
        Tempo knob's enablement up to date and starts the 100 ms timer. */
    void open();

    /** Stops the timer and hides the overlay. */
    void close();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    /** The choosers' captions take the heading font of the palette it paints with. */
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

    /** The held notes as the read-out shows them, lowest first, separated by two spaces ("C4  E4
        G4"); empty while none is held. */
    juce::String heldNoteText() const;

    /** The panel and the held-note read-out (caption and text) as the last layout placed them. */
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }
    juce::Rectangle<int> getNotesBounds() const noexcept { return notesBounds; }

    // The controls, reachable by their owner and by tests; the overlay places and binds them.
    BrimvatAudioProcessor& processor;
    ParameterBindings& bindings;
    juce::ToggleButton onButton { "On" };
    juce::TextButton closeButton { "Close" };
    juce::Label modeLabel, rateLabel, velocityLabel;
    juce::ComboBox modeBox, rateBox, velocityBox;
    juce::ToggleButton syncButton { "Sync" };
    juce::ToggleButton latchButton { "Latch" };
    LabelledKnob tempoKnob { "Tempo" }, octavesKnob { "Octaves" }, gateKnob { "Gate" }, swingKnob { "Swing" },
        lengthKnob { "Length" }, velLenKnob { "Vel Len" }, ratLenKnob { "Rat Len" }, chanceLenKnob { "Chance Len" };
    ArpStepGrid stepGrid;
    juce::TextButton resetButton { "Reset pattern" };
    juce::TextButton randomizeButton { "Randomize" };

private:
    void timerCallback() override;
    void updateTempoEnablement();
    void resetPattern();
    void randomizePattern();

    /** A captioned chooser listing the parameter's own choices, bound to it. */
    void setUpChooser (juce::Label& label, const juce::String& caption, juce::ComboBox& box,
                       const juce::String& paramId, std::unique_ptr<ChooserBinding>& slot);
    void bindSwitch (juce::ToggleButton& button, const juce::String& paramId, std::unique_ptr<ToggleBinding>& slot);

    juce::Random random;

    // Declared after the controls they bind, so they go first.
    std::unique_ptr<ToggleBinding> onBinding, syncBinding, latchBinding;
    std::unique_ptr<ChooserBinding> modeBinding, rateBinding, velocityBinding;

    juce::Rectangle<int> panelBounds, notesBounds;
    juce::String shownNotes; // the held notes as the timer last found them

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpOverlay)
};
