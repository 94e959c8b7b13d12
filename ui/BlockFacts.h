#pragma once

#include "processor/ParameterIds.h"
#include "processor/SignalPath.h"

#include <cstddef>
#include <iterator>

/** The blocks of the audio path as the editor names and shows them: one row each, read by the
    signal path view's tiles, the panels (editor/PanelTable.h), the help pages and the monitor
    chooser, so that a block's name, switch and listening point are stated once. The rows are in
    the order of the signal path view's tiles (its node numbers): the output tile comes after
    the stutter, which it follows on the screen. */
namespace BlockFacts
{
enum class Block : int
{
    source = 0,
    shiftRing,
    echo,
    reverb,
    filter,
    resonator,
    limiter,
    buffer,
    voices,
    bounce,
    asr,
    output,
    stutter
};

/** Which part of the path a block lies in. */
enum class Zone : int
{
    generation = 0,
    buffer,
    playback
};

/** The re-orderable chain a block may be moved along, if any. */
enum class Chain : int
{
    none = 0,   // a block with a fixed place
    generation, // the effect blocks between the source and the limiter (GenBlock numbers)
    output      // the blocks after the voices (OutBlock numbers)
};

constexpr int noScope = -1;      // a block with no scope of its own
constexpr int noChainBlock = -1; // a block that is not re-orderable

struct Row
{
    Block block;
    const char* name;        // the tile's name
    const char* label;       // the name in upper case: the tile's label, the help pages' boxes
    const char* chainTitle;  // its box on the help page of its chain; nullptr: not on a chain page
    const char* monitorItem; // the monitor chooser's item for its monitor point; nullptr: another block's
    Zone zone;
    int scopePoint;        // ScopePoint of its tap; noScope: none
    int monitorPoint;      // the MonitorPoint that listens right after it; Off: none
    const char* onParamId; // its switch; nullptr: always on
    int chainBlock;        // its GenBlock or OutBlock number (by zone); noChainBlock: fixed
};

namespace MP = MonitorPoint;

// clang-format off
inline constexpr Row rows[] = {
    { Block::source,    "Source",     "SOURCE",     nullptr,      "Source",             Zone::generation, ScopePoint::source,    MP::Source,    nullptr,              noChainBlock },
    { Block::shiftRing, "Shift/Ring", "SHIFT/RING", "SHIFT/RING", "Shift / Ring",       Zone::generation, ScopePoint::shiftRing, MP::ShiftRing, ParamId::ringOn,      GenBlock::shiftRing },
    { Block::echo,      "Echo",       "ECHO",       "ECHO",       "Echo",               Zone::generation, ScopePoint::echo,      MP::Echo,      ParamId::echoOn,      GenBlock::echo },
    { Block::reverb,    "Reverb",     "REVERB",     "REVERB",     "Reverb",             Zone::generation, ScopePoint::reverb,    MP::Reverb,    ParamId::reverbOn,    GenBlock::reverb },
    { Block::filter,    "Filter",     "FILTER",     "FILTER/LFO", "Filter",             Zone::generation, ScopePoint::filter,    MP::Filter,    ParamId::filterOn,    GenBlock::filter },
    { Block::resonator, "Resonator",  "RESONATOR",  "RESONATOR",  "Resonator",          Zone::generation, ScopePoint::resonator, MP::Resonator, ParamId::resonatorOn, GenBlock::resonator },
    { Block::limiter,   "Limiter",    "LIMITER",    nullptr,      "Capture (recorded)", Zone::generation, ScopePoint::capture,   MP::Capture,   ParamId::limiterOn,   noChainBlock },
    { Block::buffer,    "Buffer",     "BUFFER",     nullptr,      nullptr,              Zone::buffer,     noScope,               MP::Capture,   nullptr,              noChainBlock },
    { Block::voices,    "Voices",     "VOICES",     nullptr,      nullptr,              Zone::playback,   ScopePoint::voices,    MP::Off,       nullptr,              noChainBlock },
    { Block::bounce,    "Bounce",     "BOUNCE",     "BOUNCE",     nullptr,              Zone::playback,   ScopePoint::bounce,    MP::Off,       ParamId::bounceOn,    OutBlock::bounce },
    { Block::asr,       "ASR",        "ASR",        "ASR",        nullptr,              Zone::playback,   ScopePoint::asr,       MP::Off,       ParamId::asrOn,       OutBlock::asr },
    { Block::output,    "Output",     "OUTPUT",     nullptr,      nullptr,              Zone::playback,   ScopePoint::output,    MP::Off,       nullptr,              noChainBlock },
    { Block::stutter,   "Stutter",    "STUTTER",    nullptr,      nullptr,              Zone::playback,   ScopePoint::stutter,   MP::Off,       ParamId::stutterOn,   noChainBlock },
};
// clang-format on

inline constexpr std::size_t count = std::size (rows);

constexpr const Row& row (Block block) noexcept { return rows[(std::size_t) block]; }

/** The row of a block of a re-orderable chain (a GenBlock number in the generation zone, an
    OutBlock number in the playback zone); nullptr for any other number. */
constexpr const Row* ofChainBlock (Zone zone, int number) noexcept
{
    for (const auto& r : rows)
        if (r.zone == zone && r.chainBlock == number && number != noChainBlock)
            return &r;
    return nullptr;
}

/** The chain a row's block is moved along: its zone's, where it has a chain number. */
constexpr Chain chainOf (const Row& r) noexcept
{
    if (r.chainBlock == noChainBlock)
        return Chain::none;
    return r.zone == Zone::generation ? Chain::generation : Chain::output;
}

/** The monitor chooser's item for a monitor point other than Off; nullptr for none. */
constexpr const char* monitorItemOf (int point) noexcept
{
    for (const auto& r : rows)
        if (r.monitorItem != nullptr && r.monitorPoint == point)
            return r.monitorItem;
    return nullptr;
}

namespace Checks
{
constexpr bool isUpperCaseOf (const char* upper, const char* name) noexcept
{
    for (; *name != 0; ++name, ++upper)
        if (*upper != (*name >= 'a' && *name <= 'z' ? (char) (*name - 'a' + 'A') : *name))
            return false;
    return *upper == 0;
}

constexpr bool rowsInBlockOrder() noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if ((std::size_t) rows[i].block != i || ! isUpperCaseOf (rows[i].label, rows[i].name))
            return false;
    return true;
}

constexpr bool chainsComplete() noexcept
{
    // Each number of each chain names one row, with a title for the chain's help page. (The
    // rows are counted rather than found: a sanitized build does not compare their addresses
    // at compile time.)
    for (int b = 0; b < GenBlock::count + OutBlock::count; ++b)
    {
        const bool generation = b < GenBlock::count;
        const int number = generation ? b : b - GenBlock::count;
        int found = 0;
        for (const auto& r : rows)
            if (r.zone == (generation ? Zone::generation : Zone::playback) && r.chainBlock == number)
                found += r.chainTitle != nullptr ? 1 : 100;
        if (found != 1)
            return false;
    }
    return true;
}

constexpr bool monitorItemsComplete() noexcept
{
    // One item for every point but Off, from the block the point listens right after.
    for (int point = MP::Off + 1; point < MP::count; ++point)
    {
        int items = 0;
        for (const auto& r : rows)
            if (r.monitorItem != nullptr && r.monitorPoint == point)
                items += MP::atScope (r.scopePoint) == point ? 1 : 100;
        if (items != 1)
            return false;
    }
    return true;
}

static_assert (rowsInBlockOrder(), "rows must be in Block order, each label its name in upper case");
static_assert (chainsComplete(), "each re-orderable block has one row with a chain page title");
static_assert (monitorItemsComplete(), "each monitor point has one chooser item");
} // namespace Checks
} // namespace BlockFacts
