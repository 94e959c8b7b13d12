#pragma once

#include "processor/SignalPath.h"
#include "ui/BlockFacts.h"

#include <array>
#include <cstddef>

/** The seventeen panels of the editor, one row each: what every loop over the panels reads.
    The rows are in the order the editor declares its panel groups; PanelId names them. */
namespace PanelTable
{
enum class PanelId : int
{
    input = 0,
    figure,
    shiftRing,
    echo,
    reverb,
    filter,
    resonator,
    voices,
    envelope,
    position,
    loop,
    limiter,
    stutter,
    bounce,
    asr,
    tune,
    output
};

/** The block keys the help overlay's boxes name the panels by (a click on a box shows that
    panel). */
namespace HelpKey
{
inline constexpr const char* input = "input";
inline constexpr const char* ring = "ring";
inline constexpr const char* echo = "echo";
inline constexpr const char* reverb = "reverb";
inline constexpr const char* filter = "filter";
inline constexpr const char* resonator = "resonator";
inline constexpr const char* voices = "voices";
inline constexpr const char* envelope = "envelope";
inline constexpr const char* position = "position";
inline constexpr const char* loop = "loop";
inline constexpr const char* limiter = "limiter";
inline constexpr const char* stutter = "stutter";
inline constexpr const char* bounce = "bounce";
inline constexpr const char* asr = "asr";
inline constexpr const char* tune = "tune";
inline constexpr const char* output = "output";
} // namespace HelpKey

/** The side a panel belongs to: it takes that side's accent colour. */
enum class Side
{
    generation,
    playback
};

constexpr int noChainBlock = BlockFacts::noChainBlock;

struct Row
{
    PanelId id;
    const char* helpKey; // a HelpKey; nullptr: none
    Side side;
    const char* onParamId; // the switch its lamp sets; nullptr: no lamp
    int listenPoint;       // the MonitorPoint at its place on the chain; Off: after the capture
    bool listenPill;       // a pill selects listenPoint
    int chainBlock;        // its GenBlock or OutBlock number (by side) in a re-orderable chain
};

/** A panel's row: its side, switch, listening point and chain number are those of its block
    (ui/BlockFacts.h). */
constexpr Row panelOf (PanelId id, const char* helpKey, BlockFacts::Block block, bool listenPill) noexcept
{
    const auto& facts = BlockFacts::row (block);
    return { id,
             helpKey,
             facts.zone == BlockFacts::Zone::generation ? Side::generation : Side::playback,
             facts.onParamId,
             facts.monitorPoint,
             listenPill,
             facts.chainBlock };
}

// The figure panel is the source's second panel; the envelope, position, loop and tune panels
// belong to the voices.
// clang-format off
inline constexpr Row rows[] = {
    panelOf (PanelId::input,     HelpKey::input,     BlockFacts::Block::source,    true),
    panelOf (PanelId::figure,    nullptr,            BlockFacts::Block::source,    false),
    panelOf (PanelId::shiftRing, HelpKey::ring,      BlockFacts::Block::shiftRing, true),
    panelOf (PanelId::echo,      HelpKey::echo,      BlockFacts::Block::echo,      true),
    panelOf (PanelId::reverb,    HelpKey::reverb,    BlockFacts::Block::reverb,    true),
    panelOf (PanelId::filter,    HelpKey::filter,    BlockFacts::Block::filter,    true),
    panelOf (PanelId::resonator, HelpKey::resonator, BlockFacts::Block::resonator, true),
    panelOf (PanelId::voices,    HelpKey::voices,    BlockFacts::Block::voices,    false),
    panelOf (PanelId::envelope,  HelpKey::envelope,  BlockFacts::Block::voices,    false),
    panelOf (PanelId::position,  HelpKey::position,  BlockFacts::Block::voices,    false),
    panelOf (PanelId::loop,      HelpKey::loop,      BlockFacts::Block::voices,    false),
    panelOf (PanelId::limiter,   HelpKey::limiter,   BlockFacts::Block::limiter,   true),
    panelOf (PanelId::stutter,   HelpKey::stutter,   BlockFacts::Block::stutter,   false),
    panelOf (PanelId::bounce,    HelpKey::bounce,    BlockFacts::Block::bounce,    false),
    panelOf (PanelId::asr,       HelpKey::asr,       BlockFacts::Block::asr,       false),
    panelOf (PanelId::tune,      HelpKey::tune,      BlockFacts::Block::voices,    false),
    panelOf (PanelId::output,    HelpKey::output,    BlockFacts::Block::output,    false),
};
// clang-format on

inline constexpr std::size_t count = std::size (rows);

constexpr const Row& row (PanelId id) noexcept { return rows[(std::size_t) id]; }

/** The order the panels are added in, bottom first: TUNE lies below every other panel. */
inline constexpr PanelId stackingOrder[] = {
    PanelId::tune,    PanelId::input,     PanelId::figure, PanelId::shiftRing, PanelId::echo,     PanelId::reverb,
    PanelId::filter,  PanelId::resonator, PanelId::voices, PanelId::envelope,  PanelId::position, PanelId::loop,
    PanelId::limiter, PanelId::bounce,    PanelId::asr,    PanelId::stutter,   PanelId::output,
};

/** Along the signal: the generation side up to the limiter, then the playback side. The panels'
    dim covers, lamps and pills are made in this order. */
inline constexpr PanelId chainOrder[] = {
    PanelId::input,     PanelId::figure,  PanelId::shiftRing, PanelId::echo,    PanelId::reverb,   PanelId::filter,
    PanelId::resonator, PanelId::limiter, PanelId::tune,      PanelId::voices,  PanelId::envelope, PanelId::position,
    PanelId::loop,      PanelId::bounce,  PanelId::asr,       PanelId::stutter, PanelId::output,
};

/** The help key of the panel of a block of one side's re-orderable chain (a GenBlock number on
    the generation side, an OutBlock number on the playback side); nullptr for any other number. */
constexpr const char* helpKeyOfChainBlock (Side side, int block) noexcept
{
    for (const auto& r : rows)
        if (r.side == side && r.chainBlock == block && block != noChainBlock)
            return r.helpKey;
    return nullptr;
}

namespace Checks
{
constexpr bool rowsInIdOrder() noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if ((std::size_t) rows[i].id != i)
            return false;
    return true;
}

template <std::size_t N>
constexpr bool isPermutation (const PanelId (&order)[N]) noexcept
{
    if (N != count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
    {
        int seen = 0;
        for (auto id : order)
            seen += (std::size_t) id == i ? 1 : 0;
        if (seen != 1)
            return false;
    }
    return true;
}

static_assert (rowsInIdOrder(), "rows must be in PanelId order");
static_assert (isPermutation (stackingOrder) && isPermutation (chainOrder), "each order names every panel once");
} // namespace Checks
} // namespace PanelTable
