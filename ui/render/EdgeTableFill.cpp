/*
 * Fills a target-pixel edge table straight through the software renderer's state; false tells the
 * caller to fill its path instead.
 */
#include "EdgeTableFill.h"

#include "SoftwareRendererState.h"

bool fillEdgeTableOnTarget (juce::Graphics& g, const juce::EdgeTable& table)
{
#if BRIMVATTER_RENDERER_INTERNALS
    auto* renderer = SoftwareRendererState::rendererOf (g);
    if (renderer == nullptr)
        return false;

    // No offset is added, since the table is already laid out in the target's pixels.
    SoftwareRendererState::of (*renderer).fillEdgeTable (table, 0.0f, 0);
    return true;
#else
    juce::ignoreUnused (g, table);
    return false;
#endif
}
