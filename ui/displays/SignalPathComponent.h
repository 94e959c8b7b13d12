#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "SignalPathState.h"
#include "processor/BrimvatAudioProcessor.h"
#include "ui/look/KeyedImage.h"
#include "ui/look/RectangleListFill.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

/** The block diagram of the whole audio path: thirteen tiles left to right (source, the five
    generation blocks in their order, limiter, capture buffer, voices, the two output blocks in
    their order, stutter, output) joined by arrows, each with a mini scope and a level read-out
    of its tap, the buffer tile with the seconds recorded. A click asks the owner to listen at a
    tile's monitor point, a drag re-orders a block within its chain, a right-click offers
    "Reset block order". A 33 ms timer polls the processor and drives the flow animation.
    Message thread only; it reads the processor through its atomics and display accessors. */
class SignalPathComponent : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    /** One tile of the diagram. */
    using Node = SignalPathState::Node;

    /** What a paint lays the tiles' read-outs from kept images with: the still layer it drew
        (its pixels on the target, device maps the view to them), the part of those pixels
        that can be opaque and the view's corners. */
    struct ReadoutKeeping
    {
        juce::AffineTransform device;
        juce::Image still;
        juce::Rectangle<int> stillPixels, opaquePixels;
        juce::Rectangle<int> corners[4];
        std::uint32_t stillGeneration = 0;
    };

    /** A drawing kept as the still layer's pixels with the drawing over them (a read-out, the
        buffer's seconds). Where nothing moving was drawn among those pixels, the ones the
        drawing changed are laid down; otherwise only the part the drawing reaches (its ink),
        so that a moving part drawn close by stays as it was drawn. */
    struct KeptDrawing
    {
        KeyedImage image;
        juce::Rectangle<int> ink;     // in the image's pixels
        bool inkKnown = false;        // ink is worked out only when something moving lies beneath
        juce::Rectangle<int> changed; // in the image's pixels: those the drawing changed on the still layer
        // Whether the drawing reaches the rows a moving part shares with it (sharedRows, in the
        // image's pixels), worked out only when it is drawn apart from them.
        juce::Rectangle<int> sharedRows;
        bool sharedInk = true;
        bool sharedInkKnown = false;
    };

    /** The ink of the drawings kept so far, by what it depends on (text, colour, scale, place
        on the pixels), so that a drawing seen before is measured only once. */
    using InkCache = std::map<std::vector<std::uint32_t>, juce::Rectangle<int>>;
    static constexpr size_t inkCacheMaxEntries = 4096;

    /** Fills the thirteen nodes, builds the display order from the processor's order codes and
        starts the timer. */
    explicit SignalPathComponent (BrimvatAudioProcessor& processor);
    ~SignalPathComponent() override;

    /** Called with a tile's monitor point when the tile is clicked. */
    std::function<void (int)> onListen;

    /** Decodes the requested order codes (an invalid code shows the identity order), rebuilds
        the left-to-right sequence of tiles and lays them out again. */
    void rebuildDisplayOrder();

    const std::vector<Node>& getNodes() const noexcept { return state.nodes; }
    /** Node indices from left to right. */
    const std::vector<int>& getDisplayOrder() const noexcept { return state.displayOrder; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    friend struct SignalPathComponentTestAccess;

    /** What paintNode draws: everything, only what stays put between ticks (frame, caption,
        grip, tracks), or only what moves (comet, scope, level, read-outs). */
    enum class Layer
    {
        whole,
        still,
        moving
    };

    /** The tick: reads the processor into the state and repaints what the plan says moved. */
    void timerCallback() override;

    // The layers of a paint, bottom to top.
    void paintBackground (juce::Graphics& g);
    /** Draws the still layer (background and the tiles' still parts) into stillLayer on the
        target's pixels (device maps the view to them), unless the image already shows the
        current size, scale, position within a pixel, colours, order, hover, lamps and listened
        point. */
    void refreshStillLayer (const juce::AffineTransform& device);
    /** Splits the fresh still layer (drawn with toImage) into its opaque part, laid by copying
        its rows, and the rest. */
    void splitStillLayer (const juce::AffineTransform& toImage);
    void paintStillLayer (juce::Graphics& g, const juce::AffineTransform& device);
    /** Picks the tiles whose scopes this paint lays with the still layer: those on its opaque
        part, where nothing else that moves reaches. */
    void placeScopeBand (const juce::AffineTransform& device);
    /** The still layer's pixels across those scopes with their traces filled in. */
    void fillScopeBand (juce::Graphics& g, const juce::AffineTransform& device);
    /** Lays the still layer's image on the target's pixels, its first pixel on topLeft. */
    void drawStillImage (juce::Graphics& g, juce::Point<int> topLeft, const juce::AffineTransform& device);
    void paintArrows (juce::Graphics& g, int soloPosition);
    void paintTiles (juce::Graphics& g, int soloPosition, Layer layer);
    void paintNotHeard (juce::Graphics& g, juce::Rectangle<float> tile);
    void paintDraggedTile (juce::Graphics& g);

    /** Draws one tile: the whole of it, or one layer (the still layer goes into the image, the
        moving one over it). A floating tile is the one being dragged. */
    void paintNode (juce::Graphics& g, int index, juce::Rectangle<float> r, bool floating, Layer layer = Layer::whole);

    void dropDraggedBlock (const Node& dragged);
    void showResetMenu();
    /** What the reset menu does with its result; the component may be gone by then. */
    static void resetMenuFinished (juce::Component::SafePointer<SignalPathComponent> view, int result);

    BrimvatAudioProcessor& processor;
    SignalPathState state;

    const std::atomic<float>* monitorPointValue = nullptr;
    const std::atomic<float>* monitorSoloValue = nullptr;
    juce::RectangleList<float> scopeColumns; // scratch of paintNode, kept to reuse its storage

    // The still layer on the target's pixels it was drawn for, keyed by what it was drawn from.
    KeyedImage stillLayer;
    std::uint32_t stillGeneration = 0;          // counts the still layer's drawings
    juce::RectangleList<int> stillOpaqueAreas;  // its pixels that are opaque
    juce::RectangleList<int> stillBlendedAreas; // and the others
    // The tiles' read-outs (text and halo on the still layer beneath) as images, and what the
    // paint in progress lays them from (set by paint, cleared after it).
    static constexpr size_t readoutImagesPerTile = 16; // a power of two
    std::vector<KeptDrawing> readoutImages;
    KeptDrawing bufferText; // the buffer tile's seconds
    std::optional<ReadoutKeeping> readoutKeeping;
    InkCache inks;
    // The tiles' scopes laid with the still layer in the paint in progress (empty pixels:
    // drawn directly over it), the band of pixels that holds them and what fills it.
    std::vector<juce::Rectangle<int>> scopePixels;
    juce::Rectangle<int> scopeBandPixels; // the target's pixels of scopeBand
    juce::Image scopeBand;                // the still layer's pixels there with the traces filled in
    int scopesInBand = 0;                 // the tiles the last band held
    // Each scope's columns as the band was filled with them in the paint in progress, and
    // whether they were (the moving layer needs them again, to keep clear of them).
    std::vector<juce::RectangleList<float>> bandColumns;
    std::vector<bool> bandColumnsBuilt;
    juce::RectangleList<int> stillLaid; // scratch of drawStillImage
    RectangleListFill columnFill;
    bool keepScopes = true;
    bool keepReadouts = true;
    // Each arrow's head as the renderer's edge table on the target's pixels, and what it was
    // made for: the head stays put while its colour follows the flow.
    struct ArrowHead
    {
        juce::AffineTransform device;
        float end = 0.0f, mid = 0.0f;
        std::optional<juce::EdgeTable> table;
    };
    std::vector<ArrowHead> arrowHeads;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignalPathComponent)
};
