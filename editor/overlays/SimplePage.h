#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/BrimvatAudioProcessor.h"
#include "ui/controls/LabelledKnob.h"
#include "ui/controls/ParameterBinding.h"
#include "ui/controls/PitchRangeSlider.h"
#include "ui/controls/SectionPanel.h"

#include <array>
#include <memory>

/** The reduced view the editor shows over its panel grid while the processor's simpleView flag
    is set: a MACROS box with the four macros as large knobs, each explained underneath, and an
    ESSENTIALS box with mirrors of the source, scale and resonator-type choosers, the random
    pitch range and six knobs. Every control is bound to the same parameter as its counterpart
    on the full view, so both views always agree. Opaque.

    The knob fills and the chooser captions' font follow the palette the page paints with (they
    are restyled when its look and feel changes); the boxes and texts read it at every paint.
    Message thread only. */
class SimplePage : public juce::Component
{
public:
    /** The three choosers are the full view's, already filled: the page copies their whole item
        menus (headings and separators included) once, here, and binds its own copies to the same
        parameters. Its controls are bound in the set bindings (its editor's). */
    SimplePage (BrimvatAudioProcessor& processor, ParameterBindings& bindings, const juce::ComboBox& sourceChooser,
                const juce::ComboBox& scaleChooser, const juce::ComboBox& resonatorChooser);
    ~SimplePage() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    /** The boxes' bands, the knobs' fills and the choosers' captions follow the palette it
        paints with. */
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

    /** The text drawn under macro index 0..3 (Chaos, Space, Grit, Body); also the start of its
        knob's tooltip. Empty outside 0..3. */
    static juce::String macroDescription (int index);

    /** The MACROS and ESSENTIALS boxes as the last layout placed them. */
    juce::Rectangle<int> getMacroBounds() const noexcept { return macroBounds; }
    juce::Rectangle<int> getEssentialsBounds() const noexcept { return essentialsBounds; }

    /** Where paint writes the description of macro index 0..3, from the knob's current bounds. */
    juce::Rectangle<int> descriptionBounds (int index) const;

    /** Where paint writes the hint at the bottom of the MACROS box. */
    juce::Rectangle<int> hintBounds() const;

    // The controls, reachable by their owner and by tests; the page places and binds them.
    BrimvatAudioProcessor& processor;
    ParameterBindings& bindings;
    SectionPanel macroPanel { "MACROS" }, essentialsPanel { "ESSENTIALS" };
    std::array<std::unique_ptr<LabelledKnob>, 4> macroKnobs; // Chaos, Space, Grit, Body
    LabelledKnob stackKnob { "Stack" };
    LabelledKnob voicesKnob { "Voices" };
    LabelledKnob reachKnob { "Reach" };
    LabelledKnob resMixKnob { "Res Mix" };
    LabelledKnob directKnob { "Direct" };
    LabelledKnob volumeKnob { "Volume" };
    PitchRangeSlider pitchRange;
    juce::ComboBox sourceBox, scaleBox, resonatorBox;
    juce::Label sourceLabel, scaleLabel, resonatorLabel;

private:
    void setUpMirror (juce::ComboBox& box, juce::Label& label, const juce::String& caption,
                      const juce::ComboBox& original, const juce::String& paramId,
                      std::unique_ptr<ChooserBinding>& slot);

    // Declared after the choosers they bind, so they go first.
    std::unique_ptr<ChooserBinding> sourceBinding, scaleBinding, resonatorBinding;

    juce::Rectangle<int> macroBounds, essentialsBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimplePage)
};
