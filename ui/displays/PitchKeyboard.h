#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"
#include "processor/ParameterIds.h"

/** A one-octave keyboard that shows and edits the pitch root and the scale.

    A click on a key makes that pitch class the root within the root's octave; the two arrows
    left of the keys move the root by an octave; a popup-menu click (right button) on a key
    other than the root's adds or removes that tone from the custom scale and selects the
    Custom scale. Keys of the scale carry a green LED, the root a red one; keys light while
    voices play their pitch class and fade after.

    Writes ParamId::pitchRoot, ParamId::customScale and ParamId::scale as host gestures; reads them, the voices and
    their notes on its own 33 ms timer. A parameter the processor does not have leaves that part
    unbound: it reads as its default and is never written. Message thread only. */
class PitchKeyboard : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    explicit PitchKeyboard (BrimvatAudioProcessor& processor);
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

    struct Binding
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* plainValue = nullptr;
    };

    Binding bind (const char* id) const;
    int readRounded (const Binding& binding, int fallback) const;
    void writeAsGesture (const Binding& binding, int plainValue);
    int currentRootIndex() const;
    int currentRootNote() const;
    int currentScaleMask() const;
    juce::Rectangle<float> keyBounds (int pitchClass) const;

    BrimvatAudioProcessor& processor;
    Binding pitchRootParam, scaleParam, customScaleParam;

    float keyLevels[12] {};
    int hoveredKey = -1;
    int shownMask = -1;
    int shownRootNote = -1;
    juce::Rectangle<float> octaveDownArea;
    juce::Rectangle<float> octaveUpArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchKeyboard)
};
