/*
 * Works out the one rectangle a timer tick repaints. areaOf starts from an empty Area clipped to
 * the view. addTaps adds the moved parts of each tapped node the tick marked, and addFlow adds
 * comet strips and arrow gaps where flow is or was above zero. When the buffer moved, areaOf then
 * adds the grown bounds of every node without a tap. Each addition is unioned into a single
 * rectangle, so the result stays empty only when nothing visible was added.
 */
#include "SignalPathRepaintPlan.h"

#include "SignalPathGeometry.h"

using namespace SignalPathGeometry;

namespace
{
/** The area, growing by strips clipped to the view. */
struct Area
{
    // view clips every strip; area is the running union, empty until the first strip that lands
    // inside the view.
    juce::Rectangle<int> view, area;

    void add (float left, float top, float right, float bottom)
    {
        const auto strip = outerPixels (left, top, right, bottom).getIntersection (view);
        if (! strip.isEmpty())
            area = area.isEmpty() ? strip : area.getUnion (strip);
    }

    void add (juce::Rectangle<float> r) { add (r.getX(), r.getY(), r.getRight(), r.getBottom()); }

    /** The pixels around r, one more on each side. */
    void addGrown (juce::Rectangle<float> r)
    {
        // Rounds outward, then adds a pixel on each side: a tile spanning x 10.4 to 20.6 adds 9 to
        // 22.
        add (std::floor (r.getX()) - 1.0f, std::floor (r.getY()) - 1.0f, std::ceil (r.getRight()) + 1.0f,
             std::ceil (r.getBottom()) + 1.0f);
    }
};

void addTaps (Area& area, const SignalPathState& s, const SignalPathTick& tick)
{
    // Only what moved is drawn again: the scope, the level bar, the read-out when its text
    // changes.
    for (size_t i = 0; i < s.nodes.size() && i < (size_t) SignalPathState::nodeCount; ++i)
    {
        const auto& node = s.nodes[i];
        // The loop stops at nodeCount, so the shift stays within the 32-bit masks.
        const auto bit = 1u << i;
        if (node.tap < 0 || ((tick.scopesMoved | tick.levelsMoved) & bit) == 0)
            continue;

        // taps writes levelBefore only for nodes it marked, and the bit test above guarantees this
        // node was marked.
        const float before = tick.levelBefore[i];
        const auto areas = tapAreas (node.bounds, before, node.level);
        if ((tick.scopesMoved & bit) != 0)
            area.add (areas.scope);
        if ((tick.levelsMoved & bit) != 0)
            area.add (areas.level);
        // Compared by code, so a level change that leaves the shown read-out the same does not
        // repaint it.
        if (readoutCode (node.level) != readoutCode (before))
            area.add (areas.readout);
    }
}

void addFlow (Area& area, const SignalPathState& s, const SignalPathTick& tick)
{
    // Where the flow runs or ran: the comet along the tile's top and the arrow to the next.
    const size_t positions = s.positions();
    for (size_t p = 0; p < positions; ++p)
    {
        // Flow is stored by node, not by position; a node past the vector's end counts as still.
        const auto i = (size_t) s.displayOrder[p];
        const float fresh = i < s.flowLevel.size() ? s.flowLevel[i] : 0.0f;
        const float old = i < tick.flowBefore.size() ? tick.flowBefore[i] : 0.0f;
        // The negated test also skips NaN levels.
        if (! (fresh > 0.0f || old > 0.0f))
            continue;

        const auto& t = s.tileBounds[p];
        area.add (t.getX(), t.getY(), t.getRight(), t.getY() + 7.0f);
        if (p + 1 < positions)
        {
            const float mid = t.getY() + t.getHeight() / 2.0f;
            // The last position has no arrow, so it adds only its comet strip.
            area.add (t.getRight(), mid - 7.0f, s.tileBounds[p + 1].getX(), mid + 7.0f);
        }
    }
}
} // namespace

juce::Rectangle<int> SignalPathRepaintPlan::areaOf (const SignalPathState& s, const SignalPathTick& tick,
                                                    juce::Rectangle<int> view)
{
    if (tick.wholeView)
        return view;

    Area area { view, {} };
    addTaps (area, s, tick);
    addFlow (area, s, tick);
    if (tick.bufferMoved)
        for (const auto& node : s.nodes)
            if (node.tap < 0)
                area.addGrown (node.bounds);
    return area.area;
}
