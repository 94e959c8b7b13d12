/*
 * Builds the signal path view's state and updates it on each tick. makeNodes turns each block
 * table row into a node tied to its on parameter. readBlockOrder decodes the processor's order
 * codes into displayOrder, which must come before layOut, because layOut writes each node's bounds
 * through displayOrder. On each tick the SignalPathRead functions compare the processor's values
 * with the state, store the new ones and mark in the tick what changed. The query helpers answer
 * over nodes and display positions.
 */
#include "SignalPathState.h"

#include "processor/OrderCode.h"
#include "processor/ParameterIds.h"
#include "ui/BlockFacts.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/LevelGlow.h"

#include <cmath>

namespace
{
// The slot counts must equal the processor's block counts, so that decode fills exactly the shown
// order arrays.
static_assert (SignalPathState::genSlots == GenBlock::count && SignalPathState::outSlots == OutBlock::count);
// Taps clamp their scope index to this.
constexpr int lastScope = ScopePoint::output;

// Tiles: a margin of 6 left and right, 5 top and bottom, a gap of 20 for each arrow.
constexpr float sideMargin = 6.0f;
// Thirteen tiles leave twelve gaps: 12 × 20 + 2 × 6 = 252, the width below which the tiles get no
// room.
constexpr float arrowGap = 20.0f;

// The flow phase wraps at a multiple of both stripe periods (26 on the tiles, 6 on the arrows).
constexpr float flowPhaseWrap = 1664.0f;

namespace MP = MonitorPoint;
using BlockFacts::Block;

// The nodes are the rows of the block table, in its order: the generation block b is node
// b + 1, the output block b is node b + 9; the output tile is drawn after the stutter, so table
// order and display order differ at the end.
constexpr int nodeOf (Block block) noexcept { return (int) block; }
// The node count also bounds every per-node bit mask and tick array.
static_assert (std::size (BlockFacts::rows) == SignalPathState::nodeCount,
               "a node for every block: nodeCount, and the block's place in readBlockOrder");
static_assert (nodeOf (Block::shiftRing) == 1 + GenBlock::shiftRing
               && nodeOf (Block::resonator) == 1 + GenBlock::resonator);
static_assert (nodeOf (Block::bounce) == 9 + OutBlock::bounce && nodeOf (Block::asr) == 9 + OutBlock::asr);
} // namespace

std::vector<SignalPathState::Node> SignalPathState::makeNodes (juce::AudioProcessorValueTreeState& apvts)
{
    std::vector<Node> made;
    made.reserve (std::size (BlockFacts::rows));
    for (const auto& row : BlockFacts::rows)
    {
        Node node;
        node.name = row.name;
        node.tap = row.scopePoint;
        node.monitorPoint = row.monitorPoint;
        // A row without an on parameter gets an empty ID, leaving onValue null, so isOn reports it
        // on.
        node.onParamId = row.onParamId != nullptr ? row.onParamId : "";
        node.zone = row.zone;
        node.chain = BlockFacts::chainOf (row);
        node.blockIndex = row.chainBlock;
        node.label = row.label;
        if (node.onParamId.isNotEmpty())
            node.onValue = apvts.getRawParameterValue (node.onParamId);
        made.push_back (std::move (node));
    }
    return made;
}

//==============================================================================
int SignalPathState::nodeAt (juce::Point<float> position) const noexcept
{
    // Returns the first node in table order whose tile holds the point.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].bounds.contains (position))
            return (int) i;
    return -1;
}

bool SignalPathState::isListened (const Node& node) const noexcept
{
    // While monitoring is Off no node counts as listened, even one whose point equals Off.
    return shownMonitorPoint != MP::Off && node.monitorPoint == shownMonitorPoint;
}

int SignalPathState::soloDisplayPosition() const noexcept
{
    // Tiles behind the soloed point are not heard: everything after its last tile is dimmed.
    const int n = (int) positions();
    // Starting at n means no tile is dimmed. The loop keeps the last match: with matches at
    // positions 3 and 5, it returns 5.
    int soloPosition = n;
    if (shownSolo && shownMonitorPoint != MP::Off)
        for (int p = 0; p < n; ++p)
            if (nodes[(size_t) displayOrder[(size_t) p]].monitorPoint == shownMonitorPoint)
                soloPosition = p;
    return soloPosition;
}

std::uint32_t SignalPathState::lampMask() const noexcept
{
    std::uint32_t mask = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].isOn())
            mask |= 1u << i;
    return mask;
}

//==============================================================================
void SignalPathState::readBlockOrder (const BrimvatAudioProcessor& processor)
{
    OrderCode::decode (processor.requestedGenOrder.load(), shownGenOrder, genSlots);
    OrderCode::decode (processor.requestedOutOrder.load(), shownOutOrder, outSlots);

    displayOrder.clear();
    // Source, the five generation blocks offset onto their nodes (block + 1), limiter, buffer,
    // voices, the two output blocks (block + 9), stutter and output: thirteen entries.
    displayOrder.push_back (nodeOf (Block::source));
    for (int block : shownGenOrder)
        displayOrder.push_back (block + nodeOf (Block::shiftRing));
    displayOrder.push_back (nodeOf (Block::limiter));
    displayOrder.push_back (nodeOf (Block::buffer));
    displayOrder.push_back (nodeOf (Block::voices));
    for (int block : shownOutOrder)
        displayOrder.push_back (block + nodeOf (Block::bounce));
    displayOrder.push_back (nodeOf (Block::stutter));
    displayOrder.push_back (nodeOf (Block::output));
}

bool SignalPathState::blockOrderDiffers (const BrimvatAudioProcessor& processor) const
{
    // Decodes into locals so the check leaves the shown order untouched.
    int gen[genSlots], out[outSlots];
    OrderCode::decode (processor.requestedGenOrder.load(), gen, genSlots);
    OrderCode::decode (processor.requestedOutOrder.load(), out, outSlots);
    return ! std::equal (gen, gen + genSlots, shownGenOrder) || ! std::equal (out, out + outSlots, shownOutOrder);
}

void SignalPathState::layOut (float width, float height, const BrimPalette& palette)
{
    // With no display order, no tiles remain and positions() returns 0.
    tileBounds.clear();
    const int n = (int) displayOrder.size();
    if (n < 1)
        return;

    const float tileHeight = std::max (0.0f, height - 10.0f);
    // Below a width of 252 the gaps alone fill the view: the tiles shrink to nothing instead of
    // turning inside out.
    const float tileWidth =
        std::max (0.0f, (std::max (0.0f, width - 2.0f * sideMargin) - arrowGap * (float) (n - 1)) / (float) n);

    // At a width of 1000, each tile is (1000 − 12 − 240) / 13 ≈ 57.5 wide, and tile p starts at 6
    // + p × 77.5.
    for (int p = 0; p < n; ++p)
    {
        const juce::Rectangle<float> tile (sideMargin + (float) p * (tileWidth + arrowGap), 5.0f, tileWidth,
                                           tileHeight);
        tileBounds.push_back (tile);
        // Bounds are written through displayOrder, so a node missing from it keeps its previous
        // bounds.
        nodes[(size_t) displayOrder[(size_t) p]].bounds = tile;
    }

    const auto font = headingFont (10.5f, palette);
    // A grip shows only on a draggable tile whose width exceeds its caption's width by more than
    // 23.
    for (auto& node : nodes)
        node.showGrip = node.chain != BlockFacts::Chain::none
                        && tileWidth - 23.0f > juce::GlyphArrangement::getStringWidth (font, node.label);
}

//==============================================================================
bool SignalPathRead::switches (SignalPathState& s, const std::atomic<float>* monitorPointValue,
                               const std::atomic<float>* monitorSoloValue)
{
    // A missing parameter reads as Off, and a missing solo as off.
    const int monitorPoint =
        monitorPointValue != nullptr ? juce::roundToInt (monitorPointValue->load (std::memory_order_relaxed)) : MP::Off;
    const bool solo = monitorSoloValue != nullptr && monitorSoloValue->load (std::memory_order_relaxed) > 0.5f;
    const auto mask = s.lampMask();

    // Nothing changed: the state is left as it was and the caller gets false.
    if (monitorPoint == s.shownMonitorPoint && solo == s.shownSolo && mask == s.onMask)
        return false;

    s.shownMonitorPoint = monitorPoint;
    s.shownSolo = solo;
    s.onMask = mask;
    return true;
}

void SignalPathRead::taps (SignalPathState& s, const BrimvatAudioProcessor& processor, SignalPathTick& tick)
{
    for (size_t i = 0; i < s.nodes.size() && i < (size_t) SignalPathState::nodeCount; ++i)
    {
        auto& node = s.nodes[i];
        if (node.tap < 0)
            continue;

        // A tap index past the last scope reads the output scope.
        const auto& scope = processor.scopes[(size_t) std::min (node.tap, lastScope)];
        float fresh[Scope::ringSize];
        scope.readOldestFirst (fresh);
        const float level = scope.rms.load (std::memory_order_relaxed);

        // Exact comparisons: any change in a sample or in the rms counts as a move.
        const bool scopeChanged = ! std::equal (std::begin (fresh), std::end (fresh), node.scope);
        const bool levelChanged = ! juce::exactlyEqual (level, node.level);
        if (! scopeChanged && ! levelChanged)
            continue;

        // The bits are ORed in, adding to whatever the tick already holds.
        tick.scopesMoved |= scopeChanged ? 1u << i : 0u;
        tick.levelsMoved |= levelChanged ? 1u << i : 0u;
        tick.levelBefore[i] = node.level;
        std::copy (std::begin (fresh), std::end (fresh), node.scope);
        node.level = level;
    }
}

void SignalPathRead::flow (SignalPathState& s, SignalPathTick& tick)
{
    // Resizing keeps the existing values and starts new nodes at 0.
    s.flowLevel.resize (s.nodes.size(), 0.0f);
    s.flowPhase.resize (s.nodes.size(), 0.0f);

    // Carries the flow from one display position to the next, for the nodes without a tap.
    float previous = 0.0f;
    const size_t positions = s.positions();
    for (size_t p = 0; p < positions; ++p)
    {
        const auto i = (size_t) s.displayOrder[p];
        const auto& node = s.nodes[i];

        float target = 0.0f;
        // With motion off the target is 0, so the flow decays away.
        if (BrimColours::motion)
        {
            if (node.tap >= 0)
                target = LevelGlow::glow (node.level, 50.0f);
            else
                target = previous; // the buffer carries the limiter's flow on to the voices
        }

        const float old = s.flowLevel[i];
        // Rises by half the gap per tick and falls by 12%: from 0 toward 1 it goes 0.5, then 0.75;
        // from 1 toward 0 it goes 0.88.
        float fresh = old + (target - old) * (target > old ? 0.5f : 0.12f);
        // Values below 0.01, and NaN, snap to 0, so a decaying flow ends.
        if (! (fresh >= 0.01f))
            fresh = 0.0f;
        s.flowLevel[i] = fresh;
        previous = fresh;
        // The phase advances (60 × flow + 20) / 30 units per tick: about 0.67 with no flow, up to
        // about 2.67 at full flow.
        s.flowPhase[i] = std::fmod (s.flowPhase[i] + (60.0f * fresh + 20.0f) / 30.0f, flowPhaseWrap);
        if (i < tick.flowBefore.size())
            tick.flowBefore[i] = old;
    }
}

void SignalPathRead::buffer (SignalPathState& s, const BrimvatAudioProcessor& processor, SignalPathTick& tick)
{
    // The lock only keeps a resize away; the audio thread never takes it, so a busy lock means
    // the recording is being prepared: keep the last value for this tick.
    const auto& capture = processor.captureBuffer;
    const juce::ScopedTryLock lock (capture.lock);
    if (! lock.isLocked())
        return;

    // The rate is held at 1 or more, so a rate of 0 cannot divide the seconds by zero.
    const auto rate = (float) std::max (processor.sampleRateForDisplay.load (std::memory_order_relaxed), 1.0);
    const float seconds = (float) capture.filledForDisplay() / rate;
    // Changes under 0.05 s are ignored: a move from 1.00 to 1.04 keeps 1.00 shown and does not
    // repaint.
    if (std::abs (seconds - s.bufferSeconds) < 0.05f)
        return;

    s.bufferSeconds = seconds;
    tick.bufferMoved = true;
}
