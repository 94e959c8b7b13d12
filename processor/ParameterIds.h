#pragma once

// What the rest of the code knows of the parameters, made from their declarations: the
// ParamId constants, the ID list in host order, the count and the block switches.
#include "ParameterDeclarations.h"
#include "SignalPath.h"

#include <array>

/** One constant per parameter ID: ParamId::echoTime is "echoTime". Code names a parameter
    through these, so that a misspelt or removed name does not compile. */
namespace ParamId
{
#define BRIMVAT_PARAMETER_ID_CONSTANT(id, facts) inline constexpr const char* id = #id;
BRIMVAT_FOR_EACH_PARAMETER (BRIMVAT_PARAMETER_ID_CONSTANT, BRIMVAT_PARAMETER_ID_CONSTANT)
#undef BRIMVAT_PARAMETER_ID_CONSTANT
} // namespace ParamId

namespace ParameterIds
{
namespace Detail
{
#define BRIMVAT_COUNT_PARAMETER(id, facts) +1
inline constexpr std::size_t count = 0 BRIMVAT_FOR_EACH_PARAMETER (BRIMVAT_COUNT_PARAMETER, BRIMVAT_COUNT_PARAMETER);
#undef BRIMVAT_COUNT_PARAMETER

constexpr bool sameText (const char* a, const char* b)
{
    while (*a != 0 && *a == *b)
        ++a, ++b;
    return *a == *b;
}
} // namespace Detail

/** How many parameters the host sees. */
inline constexpr int count = (int) Detail::count;

namespace Detail
{
using namespace ParameterDeclaration; // the facts' constructor functions and label sources

inline constexpr std::array<Declaration, count> declarations {
#define BRIMVAT_DECLARATION(id, facts) Declaration { #id, facts, false },
#define BRIMVAT_SWITCH_DECLARATION(id, facts) Declaration { #id, facts, true },
    BRIMVAT_FOR_EACH_PARAMETER (BRIMVAT_DECLARATION, BRIMVAT_SWITCH_DECLARATION)
#undef BRIMVAT_DECLARATION
#undef BRIMVAT_SWITCH_DECLARATION
};
} // namespace Detail

/** Every declaration in host order (index = the framework's parameter index). */
using Detail::declarations;

/** The IDs in host order. */
inline constexpr std::array<const char*, Detail::count> all = []
{
    std::array<const char*, Detail::count> ids {};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = declarations[i].id;
    return ids;
}();

/** The switch parameter of each bypass record, indexed by BlockSwitch. */
inline constexpr std::array<const char*, BlockSwitch::count> blockSwitches = []
{
    std::array<const char*, BlockSwitch::count> ids {};
    ids[BlockSwitch::shiftRing] = ParamId::ringOn;
    ids[BlockSwitch::echo] = ParamId::echoOn;
    ids[BlockSwitch::reverb] = ParamId::reverbOn;
    ids[BlockSwitch::filter] = ParamId::filterOn;
    ids[BlockSwitch::resonator] = ParamId::resonatorOn;
    ids[BlockSwitch::limiter] = ParamId::limiterOn;
    ids[BlockSwitch::bounce] = ParamId::bounceOn;
    ids[BlockSwitch::asr] = ParamId::asrOn;
    ids[BlockSwitch::stutter] = ParamId::stutterOn;
    return ids;
}();

/** How many parameters are declared of one kind. */
constexpr int countOf (ParameterDeclaration::Kind kind)
{
    int n = 0;
    for (const auto& d : declarations)
        n += d.facts.kind == kind ? 1 : 0;
    return n;
}

/** The host index of a declared ID; -1 for any other text. */
constexpr int indexOf (const char* id)
{
    for (std::size_t i = 0; i < all.size(); ++i)
        if (Detail::sameText (all[i], id))
            return (int) i;
    return -1;
}

namespace Detail
{
constexpr bool idsAreUnique()
{
    for (std::size_t i = 0; i < all.size(); ++i)
        if (indexOf (all[i]) != (int) i)
            return false;
    return true;
}

// The switches declared with S are exactly the ones of the bypass records: those have no
// engine pointer of their own, so one missing here would never be read.
constexpr bool switchesMatchBypassRecords()
{
    int declared = 0;
    for (const auto& d : declarations)
        declared += d.isBlockSwitch ? 1 : 0;

    if (declared != (int) blockSwitches.size())
        return false;

    for (const auto* id : blockSwitches)
    {
        const auto index = indexOf (id);
        if (index < 0 || ! declarations[(std::size_t) index].isBlockSwitch
            || declarations[(std::size_t) index].facts.kind != ParameterDeclaration::Kind::toggle)
            return false;
    }
    return true;
}
} // namespace Detail

static_assert (Detail::idsAreUnique(), "every parameter ID is declared once");
static_assert (Detail::switchesMatchBypassRecords(), "the S declarations are the bypass records' switches");
} // namespace ParameterIds
