#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/controls/ParameterBinding.h"
#include "ui/render/KeyedImage.h"

#include <functional>
#include <memory>

/** A rotary knob bound to one parameter, with its caption and its formatted value written in
    two rows underneath (the bottom 30 pixels). The knob face is drawn by the look and feel;
    a double-click or an Alt-click returns the parameter to its default. Message thread only. */
class LabelledKnob : public juce::Component
{
public:
    /** Builds the rotary slider (horizontal and vertical drag over 220 pixels, a 270-degree
        sweep stopping at the ends, no text box). Unbound until attach: range 0..10, value 0. */
    explicit LabelledKnob (const juce::String& caption);
    ~LabelledKnob() override;

    /** Binds the knob to parameter paramId, in the set bindings, and makes formatter (may be empty: two
        decimals) the value text. May be called again to rebind. An ID that names no parameter
        leaves the knob unbound: no binding, no default to return to and no tooltip, while the
        slider keeps its range and value. */
    void attach (ParameterBindings& bindings, const juce::String& paramId,
                 std::function<juce::String (float)> formatter);

    /** Replaces the caption and repaints when it changed. */
    void setCaption (const juce::String& newCaption);

    void enablementChanged() override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** Tells the knob that everything beneath its bounds is the flat, opaque panel colour of its palette
        (it sits inside a panel, clear of its edges, its header and every other control). It
        then keeps its whole drawing, face and texts, as one opaque image on the target's
        pixels and draws it again while nothing it shows changes: a full paint of the editor
        lays out and fills some seventy knobs. The knob is then opaque: it fills its bounds
        with the panel colour itself, image or not. Off by default. */
    void setDrawnOnPanel (bool onPanel);
    bool isDrawnOnPanel() const noexcept { return drawnOnPanel; }

    /** The kept image's size in bytes (0 while there is none or it does not stand for the knob). */
    std::size_t keptImageBytes() const noexcept;

    /** A rotary slider whose face the knob's kept image may already have drawn. */
    class Face : public juce::Slider
    {
    public:
        explicit Face (LabelledKnob& owner)
            : knob (owner)
        {
        }
        void paint (juce::Graphics&) override;

    private:
        LabelledKnob& knob;
    };

    /** The knob itself: owners set its colours, its KnobProperties::bipolar and its tooltip. */
    Face slider { *this };

    /** Shown upper-cased in the caption row; repaint after writing it (or use setCaption). */
    juce::String caption;

    /** Height of the two text rows under the knob face. */
    static constexpr int textRowsHeight = 30;

    /** The texts keep this far from the knob's left and right edges. */
    static constexpr int textMargin = 4;

    /** The caption's font height; a large knob may be given a larger one. */
    void setCaptionHeight (float height);

private:
    juce::String formatValue (double value) const;
    void paintTexts (juce::Graphics&);
    /** Draws the kept image (drawing it anew when what it shows changed) and returns true, or
        returns false where the knob must be drawn as it is (no panel beneath, a context that
        is not the software renderer, a slider with its own alpha or transform). */
    bool paintKept (juce::Graphics&);

    bool drawnOnPanel = false;
    // Raised by paint when the kept image holds the face, so that the slider's own paint, which
    // follows in the same pass, draws nothing; paintOverChildren lowers it again.
    bool faceInKeptImage = false;
    KeyedImage kept;
    juce::Image keptInner;              // the whole pixels of kept, or none when it cannot stand for the knob
    juce::Rectangle<int> keptInnerArea; // where keptInner lies in kept
    juce::String keptCaption, keptValue;
    juce::String lastPaintedValue; // the value text of the last paint that found the image stale

    std::function<juce::String (float)> formatter;
    float captionHeight = 10.5f;
    std::unique_ptr<SliderBinding> binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelledKnob)
};
