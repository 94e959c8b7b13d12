#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"
#include "ui/BlockFacts.h"
#include "ui/look/BrimColours.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/** What the signal path view shows, as plain data: the thirteen tiles with the copies of their
    taps, their left-to-right order and place, the monitor point, solo and lamps, the flow
    animation, the buffer's seconds, and the mouse's hover, press and drag. The component's
    timer reads the processor into it (the read functions below) and its mouse handlers write
    the rest; the painter and the repaint plan only read it. Message thread only. */
struct SignalPathState
{
    /** One tile of the diagram. */
    struct Node
    {
        juce::String name;
        int tap = -1;           // index into the processor's scopes; -1 for none
        int monitorPoint = 0;   // MonitorPoint (processor/SignalPath.h) passed to onListen
        juce::String onParamId; // the block's on/off parameter; empty: always on
        BlockFacts::Zone zone = BlockFacts::Zone::generation;
        BlockFacts::Chain chain = BlockFacts::Chain::none; // the chain its tile is dragged along
        int blockIndex = -1;                               // block number within its chain; -1 for fixed nodes
        juce::Rectangle<float> bounds;
        float scope[Scope::ringSize] {}; // the tap's ring, oldest first
        float level = 0.0f;              // the tap's rms at the copy
        juce::String label;              // name in upper case
        bool showGrip = false;
        const std::atomic<float>* onValue = nullptr;

        /** Whether the block is on, read from its parameter now (the lamp a paint shows). */
        bool isOn() const noexcept { return onValue == nullptr || onValue->load (std::memory_order_relaxed) > 0.5f; }
    };

    static constexpr int nodeCount = 13;
    static constexpr int genSlots = 5, outSlots = 2;

    /** The thirteen nodes from the node table, each with its on parameter's raw value. */
    static std::vector<Node> makeNodes (juce::AudioProcessorValueTreeState& apvts);

    std::vector<Node> nodes;                        // in table order, never reordered
    std::vector<int> displayOrder;                  // node indices from left to right
    std::vector<juce::Rectangle<float>> tileBounds; // the tile of each display position
    int shownGenOrder[genSlots] {};
    int shownOutOrder[outSlots] {};
    int shownMonitorPoint = 0;
    bool shownSolo = false;
    std::uint32_t onMask = 0;     // bit i: node i's block is on
    std::vector<float> flowLevel; // by node, 0 .. 1
    std::vector<float> flowPhase; // by node, in pixels of the stripes' travel
    float bufferSeconds = 0.0f;

    // The mouse.
    int hoverIndex = -1;
    int pressIndex = -1;
    bool dragging = false;
    float dragX = 0.0f;
    float grabOffset = 0.0f;
    int dropSlot = -1;

    /** The display positions that have a tile. */
    size_t positions() const noexcept { return std::min (displayOrder.size(), tileBounds.size()); }
    /** The node whose tile holds the position, -1 for none. */
    int nodeAt (juce::Point<float> position) const noexcept;
    /** Whether the node listens at the monitor point shown. */
    bool isListened (const Node& node) const noexcept;
    /** The display position of the soloed point's last tile; positions() without solo. */
    int soloDisplayPosition() const noexcept;
    /** Bit i set when node i's block is on now. */
    std::uint32_t lampMask() const noexcept;

    /** Decodes the processor's order codes (an invalid code shows the identity order) and
        rebuilds the left-to-right sequence of tiles; layOut places them. */
    void readBlockOrder (const BrimvatAudioProcessor& processor);
    /** Whether the processor's order codes differ from the ones shown. */
    bool blockOrderDiffers (const BrimvatAudioProcessor& processor) const;
    /** Places the tiles in a view of that size and decides which have room for a grip beside
        its caption, drawn in the palette's heading font. */
    void layOut (float width, float height, const BrimPalette& palette);
};

/** What one tick changed in the state, with the values it replaced that the repaint plan
    compares: by node, bit i or entry i. */
struct SignalPathTick
{
    bool wholeView = false; // the order, monitor point, solo or a lamp changed, or a tile is dragged
    std::uint32_t scopesMoved = 0;
    std::uint32_t levelsMoved = 0;
    std::array<float, SignalPathState::nodeCount> levelBefore {};
    std::array<float, SignalPathState::nodeCount> flowBefore {};
    bool bufferMoved = false;
};

/** The timer's reads, in the order a tick makes them; each compares with what the state shows
    and notes in the tick what it changed. */
namespace SignalPathRead
{
/** The monitor point, solo and the blocks' lamps; true when any of them changed. */
bool switches (SignalPathState&, const std::atomic<float>* monitorPoint, const std::atomic<float>* monitorSolo);
/** Each tap's ring and rms. */
void taps (SignalPathState&, const BrimvatAudioProcessor&, SignalPathTick&);
/** The flow animation's next step along the display order. */
void flow (SignalPathState&, SignalPathTick&);
/** The seconds recorded, shown in steps of at least 0.05 s. */
void buffer (SignalPathState&, const BrimvatAudioProcessor&, SignalPathTick&);
} // namespace SignalPathRead
