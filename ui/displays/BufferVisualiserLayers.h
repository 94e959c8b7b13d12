#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "BufferVisualiserPool.h"
#include "BufferVisualiserState.h"
#include "ui/look/BrimColours.h"
#include "ui/render/KeyedImage.h"

#include <array>
#include <functional>
#include <vector>

/** What a paint of the capture buffer view draws from: the view's size, the state the last
    tick read and what the owner set. */
struct BufferVisualiserShown
{
    const BrimPalette& palette;
    int width = 0, height = 0;
    const BufferVisualiserState& state;
    juce::AudioThumbnail* thumbnail;
    const juce::String& wavName;
    bool showWav, showPool, dragHighlight;
    const std::function<double()>& clock; // ages the start marks

    int innerW() const noexcept { return juce::jmax (width - 2, 0); }
    int innerH() const noexcept { return juce::jmax (height - 2, 0); }
    /** Whether the imported file's overview is drawn. */
    bool fileShown() const { return showWav && thumbnail != nullptr && thumbnail->getTotalLength() > 0.0; }
    juce::Colour frameColour() const;
};

/** The layers of the capture buffer view, bottom to top inside the frame: the background, the
    still ones (time axis, imported file, pool) and the moving ones (reach, voices, write head,
    labels, drop hint). The labels are kept as images on the target's pixels around them. */
class BufferVisualiserLayers
{
public:
    /** The device transform as it places the view on an image whose first pixel is the
        target's pixel topLeft. */
    static juce::AffineTransform onImageAt (const juce::AffineTransform& device, juce::Point<int> topLeft);

    static void paintBackground (juce::Graphics&, const BufferVisualiserShown&);
    /** Clips to the rounded inner area. */
    static void clipToInner (juce::Graphics&, int innerW, int innerH);
    /** The time axis, the imported file and the pool: what lies beneath the heads. */
    static void paintStill (juce::Graphics&, const BufferVisualiserShown&, const BufferVisualiserPool&);
    /** The reach, the voices, the write head, the labels and the drop hint. */
    void paintMoving (juce::Graphics&, const BufferVisualiserShown&);

    /** Where the imported file's name may draw (with its halo). */
    juce::Rectangle<float> wavNameArea (const juce::String& wavName, int innerW, int innerH);

private:
    /** Where the reach's edge was drawn, and whether it is wide enough for its label. */
    struct ReachEdge
    {
        float x = 0.0f;
        bool labelled = false;
    };

    static ReachEdge paintReach (juce::Graphics&, const BufferVisualiserShown&);
    static void paintVoices (juce::Graphics&, const BufferVisualiserShown&);
    static void paintLoopWindows (juce::Graphics&, const BufferVisualiserShown&);
    static void paintStartMarks (juce::Graphics&, const BufferVisualiserShown&);
    static void paintHeads (juce::Graphics&, const BufferVisualiserShown&);
    static void paintWriteHead (juce::Graphics&, const BufferVisualiserShown&);
    void paintLabels (juce::Graphics&, const BufferVisualiserShown&, ReachEdge reach);
    static void paintDropHint (juce::Graphics&, const BufferVisualiserShown&);
    /** Draws a label (draw paints it in the current font) within box, from a kept image where
        the target's pixels are known. */
    void drawLabel (juce::Graphics&, size_t index, juce::Rectangle<float> box, const juce::String& text,
                    juce::Colour colour, const BrimPalette& palette, const std::function<void (juce::Graphics&)>& draw);
    /** The label's width in that font, as GlyphArrangement::getStringWidth measures it. */
    float labelWidth (const juce::Font& font, const juce::String& text);

    struct LabelWidth
    {
        juce::String text;
        juce::Font font;
        float width;
    };
    static constexpr size_t maxLabelWidths = 16; // the time labels, the reach's as it changes
    std::vector<LabelWidth> labelWidths;

    // The labels on the target's pixels around them: 0, 5, 10 and 15 s, the reach, the file.
    std::array<KeyedImage, 6> labelImages;
};
