#include "editor/PanelTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

// The table every loop over the panels reads: each fact it holds must name one panel only, and
// the re-orderable blocks and the block switches must each have exactly one panel.

using namespace PanelTable;

TEST (PanelTable, EachKeySwitchAndPillNamesOnePanel)
{
    std::set<std::string> helpKeys, switches;
    std::set<int> pills;

    for (const auto& r : rows)
    {
        SCOPED_TRACE ((int) r.id);
        if (r.helpKey != nullptr)
        {
            EXPECT_TRUE (helpKeys.insert (r.helpKey).second) << r.helpKey;
        }
        if (r.onParamId != nullptr)
        {
            EXPECT_TRUE (switches.insert (r.onParamId).second) << r.onParamId;
        }
        if (r.listenPill)
        {
            EXPECT_NE (r.listenPoint, MonitorPoint::Off);
            EXPECT_TRUE (pills.insert (r.listenPoint).second) << r.listenPoint;
        }
    }

    // Every block switch has its lamp; every monitor point but Off has its pill.
    EXPECT_EQ (switches,
               std::set<std::string> (ParameterIds::blockSwitches.begin(), ParameterIds::blockSwitches.end()));
    EXPECT_EQ ((int) pills.size(), MonitorPoint::count - 1);
}

TEST (PanelTable, EachReorderableBlockHasOnePanelOnItsSide)
{
    std::map<std::pair<Side, int>, int> panelsOfBlock;
    for (const auto& r : rows)
        if (r.chainBlock != noChainBlock)
            ++panelsOfBlock[{ r.side, r.chainBlock }];

    EXPECT_EQ (panelsOfBlock.size(), (size_t) (GenBlock::count + OutBlock::count));
    for (int b = 0; b < GenBlock::count; ++b)
    {
        EXPECT_EQ ((panelsOfBlock[{ Side::generation, b }]), 1) << "generation block " << b;
        EXPECT_NE (helpKeyOfChainBlock (Side::generation, b), nullptr);
    }
    for (int b = 0; b < OutBlock::count; ++b)
    {
        EXPECT_EQ ((panelsOfBlock[{ Side::playback, b }]), 1) << "output block " << b;
        EXPECT_NE (helpKeyOfChainBlock (Side::playback, b), nullptr);
    }

    // A number outside a side's chain names no panel.
    EXPECT_EQ (helpKeyOfChainBlock (Side::generation, GenBlock::count), nullptr);
    EXPECT_EQ (helpKeyOfChainBlock (Side::playback, OutBlock::count), nullptr);
    EXPECT_EQ (helpKeyOfChainBlock (Side::generation, noChainBlock), nullptr);
}
