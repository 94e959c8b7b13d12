#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "ui/controls/ParameterBinding.h"

#include <memory>

/** A one-octave keyboard that shows and edits the pitch root and the scale.

    A click on a key makes that pitch class the root within the root's octave; the two arrows
    left of the keys move the root by an octave; a popup-menu click (right button) on a key
    other than the root's adds or removes that tone from the custom scale and selects the
    Custom scale. Keys of the scale carry a green LED, the root a red one; keys light while
    voices play their pitch class and fade after.

    Writes ParamId::pitchRoot, ParamId::customScale and ParamId::scale through their
    ParameterBinding, one host gesture per click; reads them as it paints and, with the voices
    and their notes, on its own 33 ms timer. A parameter the processor does not have leaves that part
    unbound: it reads as its default and is never written. Message thread only. */
class PitchKeyboard : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    /** Binds its parameters in the set bindings (its editor's). */
    PitchKeyboard (BrimvatAudioProcessor& processor, ParameterBindings& bindings);
    ~PitchKeyboard() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;

    /** The pitch class (0..11) of the key under point, black keys first, or -1. */
    int keyAt (juce::Point<float> point) const;

private:
    /** Width of the strip left of the keys: octave arrows and the root's name. */
    static constexpr float leftStripWidth = 54.0f;

    void timerCallback() override;

    /** The parameter's binding without a show of its own: paint reads the value directly. */
    static std::unique_ptr<ParameterBinding> bind (ParameterBindings& bindings, const char* id);
    static int readRounded (const ParameterBinding* binding, int fallback);
    void writeAsGesture (ParameterBinding* binding, int plainValue);
    int currentRootIndex() const;
    int currentRootNote() const;
    int currentScaleMask() const;
    juce::Rectangle<float> keyBounds (int pitchClass) const;
    /** The area a key's drawing reaches, its outline included. */
    juce::Rectangle<int> keyPaintArea (int pitchClass) const;

    BrimvatAudioProcessor& processor;
    std::unique_ptr<ParameterBinding> pitchRootParam, scaleParam, customScaleParam;

    float keyLevels[12] {};
    int hoveredKey = -1;
    int shownMask = -1;
    int shownRootNote = -1;
    juce::Rectangle<float> octaveDownArea;
    juce::Rectangle<float> octaveUpArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchKeyboard)
};
