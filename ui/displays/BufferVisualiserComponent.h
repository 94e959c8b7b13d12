#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"
#include "ui/render/KeyedImage.h"

#include <array>
#include <functional>
#include <vector>

/** The live view of the 20-second capture buffer: time axis, the recorded waveform (the pool),
    write head, read reach, the voices' read heads with trails, loop windows and start marks,
    the imported file's overview and name, and the drop hint. Polls the processor every 33 ms
    on the message thread and repaints only the strips that changed. Takes no mouse clicks.
    Message thread only. */
class BufferVisualiserComponent : public juce::Component, private juce::Timer
{
public:
    /** Where and when a voice began reading. */
    struct StartMark
    {
        float position = 0.0f; // fraction 0..1 of the buffer
        double timeMs = 0.0;   // clock() when it was made
    };

    explicit BufferVisualiserComponent (BrimvatAudioProcessor&);
    ~BufferVisualiserComponent() override;

    void paint (juce::Graphics&) override;

    BrimvatAudioProcessor& processor;

    // Written by the owner, which repaints the whole view after changing any of them.
    juce::AudioThumbnail* thumbnail = nullptr; // the processor's thumbnail, set once
    juce::String wavName;                      // shown after "WAV "
    bool showWav = true;                       // draw the imported file's overview
    bool showPool = true;                      // draw the recorded waveform (heads and marks stay)
    bool dragHighlight = false;                // a file is being dragged over the editor

    // The milliseconds that age the start marks: the high-resolution counter, or a clock a test
    // steps by hand. Read by the tick and by paint.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    // What the last tick saw (read-only for the owner).
    const std::vector<StartMark>& getStartMarks() const noexcept { return startMarks; }
    int getFilledColumns() const noexcept { return filledColumns; }
    /** The recording's peak per inner column (0 past the filled ones). */
    const std::vector<float>& getPeaks() const noexcept { return peaks; }
    float getReachFraction() const noexcept { return reachFraction; }

private:
    using VoiceInfos = std::array<BrimvatAudioProcessor::VoiceReadInfo, 16>;

    /** Everything a voice's read head's pixels depend on, in the view's units. */
    struct HeadLook
    {
        bool shown = false;
        float x = 0.0f;                       // the head's place; its line covers x - 0.5 .. x + 1
        float dir = 1.0f;                     // -1 reading backwards: the trail lies right of x, the marker points left
        float trail = 0.0f;                   // the trail's length behind the head, 0 without motion
        std::array<juce::Colour, 5> bands {}; // the trail's bands, nearest the head first
        juce::Colour line;
        float top = 0.0f, middle = 0.0f; // the markers' sizes (half the top one's width)
        float ring = -1.0f;              // the ring's age 0 .. 1, or -1 without one

        /** The span of x the head's pixels lie in (its edges' pixels included). */
        juce::Range<float> reach() const noexcept;
    };
    using HeadLooks = std::array<HeadLook, 16>;

    // The tick: it copies what the processor shows, then repaints the strips that changed.
    void timerCallback() override;
    /** Brings the peaks of the cols columns up to date with the recording; under its lock. */
    void scanPeaks (int cols);
    void scanColumns (int from, int to);
    void repaintChanges (float oldReach, float oldWrite, const VoiceInfos& old, const HeadLooks& oldLooks,
                         int oldFilled);
    void repaintStrips (float oldReach, float oldWrite, const VoiceInfos& old, const HeadLooks& oldLooks,
                        int oldFilled);
    /** Repaints whole the labels the tick's strips reach. */
    void repaintCutLabels();
    static juce::Rectangle<float> timeLabelArea (int seconds, int innerW, int innerH);
    /** Where the imported file's name may draw (with its halo). */
    juce::Rectangle<float> wavNameArea (int innerW, int innerH);
    void repaintPoolChanges (int oldFilled);
    /** Adds the voices that started to the start marks and repaints every mark. */
    void updateStartMarks (const VoiceInfos& old);
    void repaintVoiceChanges (const VoiceInfos& old, const HeadLooks& oldLooks);

    HeadLook headLookOf (const BrimvatAudioProcessor::VoiceReadInfo&) const;
    /** Repaints what a head's move from one look to the next changes. */
    void repaintHead (const HeadLook& before, const HeadLook& now);
    void repaintColumns (int x0, int x1, int y0, int y1);
    /** Strips around two columns: one spanning both unless they lie far apart. */
    void repaintAround (int a, int b, int before, int after, int y0, int y1);

    /** Where the reach's edge was drawn, and whether it is wide enough for its label. */
    struct ReachEdge
    {
        float x = 0.0f;
        bool labelled = false;
    };

    // A paint on a target whose pixels are known (paintOnPixels) splits them into the core of the
    // inner area, where every layer covers its pixels whole and the still layers come from one
    // kept image, the corners and the ring around the core, which are drawn as they are; any
    // other target is drawn directly (paintDirectly).
    void paintOnPixels (juce::Graphics&, const juce::AffineTransform& device, int innerW, int innerH);
    void paintDirectly (juce::Graphics&, int innerW, int innerH);
    void refreshStillImage (const juce::AffineTransform& device, juce::Rectangle<int> innerPixels, int innerW,
                            int innerH);

    // The layers of a paint, bottom to top (inside the frame, which is drawn last).
    void paintBackground (juce::Graphics&);
    void clipToInner (juce::Graphics&, int innerW, int innerH);
    /** The time axis, the imported file and the pool: what lies beneath the heads. */
    void paintStillLayers (juce::Graphics&, int innerW, int innerH);
    /** The reach, the voices, the write head, the labels and the drop hint. */
    void paintMovingLayers (juce::Graphics&, int innerW, int innerH);
    void paintTimeAxis (juce::Graphics&, int innerW, int innerH);
    void paintImportedFile (juce::Graphics&, int innerW, int innerH);
    /** Brings the pool image up to date for a paint at pixel scale s. */
    void updatePoolImage (float s);
    void drawPoolImage (juce::Graphics&, int innerW, int innerH);
    void drawPoolColumns (bool everyColumn, int n, float s);
    ReachEdge paintReach (juce::Graphics&, int innerW, int innerH);
    void paintVoices (juce::Graphics&, int innerW, int innerH);
    void paintWriteHead (juce::Graphics&, int innerW, int innerH);
    void paintLabels (juce::Graphics&, int innerW, int innerH, ReachEdge reach);
    void paintDropHint (juce::Graphics&, int innerW, int innerH);
    /** Draws a label (draw paints it in the current font) within box, from a kept image where
        the target's pixels are known. */
    void drawLabel (juce::Graphics&, size_t index, juce::Rectangle<float> box, const juce::String& text,
                    juce::Colour colour, const std::function<void (juce::Graphics&)>& draw);
    juce::Colour frameColour() const;
    const juce::Path& framePathFor (juce::Graphics&);
    void refreshFrameImage (const juce::AffineTransform& device, juce::Rectangle<int> viewPixels);
    /** The label's width in that font, as GlyphArrangement::getStringWidth measures it. */
    float labelWidth (const juce::Font& font, const juce::String& text);

    float fractionOf (double frames) const noexcept;
    int columnOf (float fraction) const noexcept;

    struct LabelWidth
    {
        juce::String text;
        juce::Font font;
        float width;
    };
    static constexpr size_t maxLabelWidths = 16; // the time labels, the reach's as it changes
    std::vector<LabelWidth> labelWidths;

    juce::RectangleList<int> tickRepaints; // what the current tick invalidated so far
    KeyedImage waveImage;                  // the pool, keyed by its pixel size, scale and colour
    bool poolShown = false;                // the last update found the pool drawn
    // Columns of the pool image drawn again since the still image last took them in.
    juce::RectangleList<int> poolColumnsRedrawn;

    // The background, time axis, imported file and pool on the target's pixels of the inner
    // area, opaque (paintOnPixels lays only its core).
    KeyedImage stillImage;

    // The labels on the target's pixels around them: 0, 5, 10 and 15 s, the reach, the file.
    std::array<KeyedImage, 6> labelImages;

    // The frame on the target's pixels of the whole view (paintOnPixels lays its bands).
    KeyedImage frameImage;
    // The frame's outline, stroked once per size and pixel scale.
    juce::Path framePath;
    std::array<float, 3> frameKey { -1.0f, -1.0f, -1.0f };
    float reachFraction = 1.0f;
    std::vector<float> peaks, previousPeaks;
    // The recording as the peaks last took it in, and the next column read again in turn.
    int scannedLength = -1, scannedFilled = 0, scannedWritePos = 0, refreshColumn = 0;
    bool waveDirty = true; // the pool image must be drawn again (some or all of its columns)
    juce::int64 thumbnailSignature = -1;
    int filledColumns = 0;
    float writeFraction = 0.0f;
    std::array<BrimvatAudioProcessor::VoiceReadInfo, 16> voiceInfo {};
    HeadLooks headLooks {}; // the heads as the last tick found them
    std::vector<StartMark> startMarks;

    // The pool image is redrawn column by column: the columns whose peak or fill changed since
    // the image was last drawn, or all of them after a size, scale, file or reach change.
    std::vector<juce::uint8> changedColumns;
    bool waveNeedsFullRedraw = true;
    int drawnColumnCount = 0; // columns the image holds

    // The capture length and sample rate as of the last tick: paint reads no processor state.
    int captureLength = 0;
    double hostSampleRate = 0.0;
    const std::atomic<float>* readReach = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferVisualiserComponent)
};
