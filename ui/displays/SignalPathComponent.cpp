/*
 * Shows the signal path as tiles and lets the user listen at a block, drag a block to a new place
 * in its chain, or reset the order from a menu. All view data lives in state: the timer reads
 * block order, monitor switches, taps, flow and the buffer into it, and the painter draws only
 * from it. Each tick repaints either the whole view (during a drag, or after a change of order or
 * switch) or only the area SignalPathRepaintPlan finds changed. A finished drag builds a
 * permutation from the view's own shown order and hands its code to the processor through an
 * atomic request; the tiles then take the order read back from the processor.
 */
#include "SignalPathComponent.h"

#include "SignalPathRepaintPlan.h"

#include "processor/OrderCode.h"
#include "processor/ParameterIds.h"

namespace
{
constexpr int numGenSlots = SignalPathState::genSlots;
constexpr int numOutSlots = SignalPathState::outSlots;
} // namespace

//==============================================================================
SignalPathComponent::SignalPathComponent (BrimvatAudioProcessor& p)
    : processor (p)
{
    // The nodes are made once from the parameter tree; the raw monitor values are kept for the
    // timer's switch reads.
    state.nodes = SignalPathState::makeNodes (processor.apvts);
    monitorPointValue = processor.apvts.getRawParameterValue (ParamId::monitorPoint);
    monitorSoloValue = processor.apvts.getRawParameterValue (ParamId::monitorSolo);

    state.displayOrder.reserve (state.nodes.size());
    state.tileBounds.reserve (state.nodes.size());
    // Also lays out through resized, so the tiles exist before the first paint.
    rebuildDisplayOrder();
    startTimer (33);
}

SignalPathComponent::~SignalPathComponent() { stopTimer(); }

//==============================================================================
void SignalPathComponent::rebuildDisplayOrder()
{
    state.readBlockOrder (processor);
    resized();
}

void SignalPathComponent::resized()
{
    // The layout depends on the palette as well as the size, since caption fonts follow the theme.
    state.layOut ((float) getWidth(), (float) getHeight(), BrimPalette::of (*this));
    repaint();
}

void SignalPathComponent::lookAndFeelChanged()
{
    // The grips keep beside the captions, whose font follows the theme.
    resized();
}

//==============================================================================
void SignalPathComponent::mouseMove (const juce::MouseEvent& e)
{
    const int index = state.nodeAt (e.position);
    // Only a change of hovered tile sets the tooltip and cursor and repaints; moves within one
    // tile do nothing.
    if (index == state.hoverIndex)
        return;

    state.hoverIndex = index;

    if (index < 0)
    {
        setTooltip ({});
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
        return;
    }

    const auto& node = state.nodes[(size_t) index];
    juce::String tip;
    if (node.zone == BlockFacts::Zone::generation)
        tip << node.name << ": output of this block, recorded into the buffer. Click to listen.";
    else if (node.zone == BlockFacts::Zone::buffer)
        tip << "Capture buffer (20 s). Click to listen to what is being recorded.";
    else
        tip << node.name << ": part of what you hear. Click to return to the normal output.";

    if (node.chain != BlockFacts::Chain::none)
        tip << " Drag to change its position in the chain.";
    tip << " Right-click to reset the order.";

    setTooltip (tip);
    // Movable chain blocks show a drag cursor, fixed nodes a pointing hand.
    setMouseCursor (node.chain != BlockFacts::Chain::none ? juce::MouseCursor::DraggingHandCursor
                                                          : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void SignalPathComponent::mouseExit (const juce::MouseEvent&)
{
    state.hoverIndex = -1;
    repaint();
}

void SignalPathComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showResetMenu();
        return;
    }

    state.pressIndex = state.nodeAt (e.position);
    state.dragging = false;
    if (state.pressIndex >= 0)
        state.grabOffset = e.position.x - state.nodes[(size_t) state.pressIndex].bounds.getX();
}

void SignalPathComponent::mouseDrag (const juce::MouseEvent& e)
{
    // A press outside every tile, or on a node outside the chains, never starts a drag.
    if (state.pressIndex < 0 || state.nodes[(size_t) state.pressIndex].chain == BlockFacts::Chain::none)
        return;

    // Up to 4 pixels of wobble still count as a click.
    if (! state.dragging && e.getDistanceFromDragStart() < 5)
        return;

    state.dragging = true;
    state.dragX = e.position.x;
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    const auto& pressed = state.nodes[(size_t) state.pressIndex];
    // The dragged tile's centre as drawn: grabbed 10 units into a 40-wide tile with the mouse at x
    // 100, the centre lies at 100 - 10 + 20 = 110.
    const float draggedCentre = state.dragX - state.grabOffset + pressed.bounds.getWidth() / 2.0f;

    // The drop slot counts the other tiles of the same chain whose centres lie left of the dragged
    // centre: two such tiles give slot 2.
    int slot = 0;
    for (size_t k = 0; k < state.displayOrder.size() && k < state.tileBounds.size(); ++k)
    {
        const int i = state.displayOrder[k];
        if (i != state.pressIndex && state.nodes[(size_t) i].chain == pressed.chain
            && state.tileBounds[k].getCentreX() < draggedCentre)
            ++slot;
    }
    state.dropSlot = slot;

    repaint();
}

void SignalPathComponent::mouseUp (const juce::MouseEvent& e)
{
    const int pressed = state.pressIndex;
    state.pressIndex = -1;

    if (! state.dragging)
    {
        // Without a drag, a release over the tile that was pressed counts as a click and hands
        // that node's monitor point to onListen.
        if (pressed >= 0 && state.nodeAt (e.position) == pressed && onListen)
            onListen (state.nodes[(size_t) pressed].monitorPoint);
        return;
    }

    state.dragging = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (pressed >= 0)
        dropDraggedBlock (state.nodes[(size_t) pressed]);

    // Rebuilt whether or not a code was written, so the tiles leave their drag positions for the
    // order read from the processor.
    rebuildDisplayOrder();
    repaint();
}

void SignalPathComponent::dropDraggedBlock (const Node& dragged)
{
    const bool generation = dragged.chain == BlockFacts::Chain::generation;
    const int size = generation ? numGenSlots : numOutSlots;
    const int* shown = generation ? state.shownGenOrder : state.shownOutOrder;

    // The display's own copy of the order (not the processor's, which may have moved meanwhile)
    // without the dragged block, then the block again at the drop place.
    int list[numGenSlots + 1] {};
    int count = 0;
    // With the dragged block present in the shown order, count ends at size - 1 here and at size
    // after the insert.
    for (int k = 0; k < size; ++k)
        if (shown[k] != dragged.blockIndex)
            list[count++] = shown[k];

    // A generation block goes to its slot clamped to the chain's range; an output block goes first
    // for slot 0 and second for any later slot.
    const int at = generation ? juce::jlimit (0, numGenSlots - 1, state.dropSlot) : (state.dropSlot > 0 ? 1 : 0);
    const int insertAt = std::min (at, count);
    // Shifts the tail right by one to open the insert place.
    for (int k = count; k > insertAt; --k)
        list[k] = list[k - 1];
    list[insertAt] = dragged.blockIndex;
    ++count;

    // Only a full permutation is written.
    const int code = count == size ? OrderCode::encode (list, size) : -1;
    // Also skips a negative result from encode.
    if (code < 0)
        return;

    (generation ? processor.requestedGenOrder : processor.requestedOutOrder).exchange (code);
}

void SignalPathComponent::showResetMenu()
{
    // Without a dialogs host no menu is shown.
    if (dialogs == nullptr)
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, "Reset block order");
    dialogs->showMenu (std::move (menu), *this,
                       [view = juce::Component::SafePointer<SignalPathComponent> (this)] (int result)
                       { resetMenuFinished (view, result); });
}

void SignalPathComponent::resetMenuFinished (juce::Component::SafePointer<SignalPathComponent> view, int result)
{
    // The menu ends later: the view (and with it the editor) may have closed meanwhile.
    if (view == nullptr || result != 1)
        return;

    // Both chains return to identity; the timer then sees the processor's order differ and
    // rebuilds the tiles.
    view->processor.requestedGenOrder.exchange (OrderCode::genIdentity);
    view->processor.requestedOutOrder.exchange (OrderCode::outIdentity);
}

//==============================================================================
void SignalPathComponent::timerCallback()
{
    SignalPathTick tick;
    // While a drag is under way, every tick repaints the whole view.
    tick.wholeView = state.dragging;

    // While a drag is under way the view keeps its own order, whatever happens outside.
    if (! state.dragging && state.blockOrderDiffers (processor))
    {
        rebuildDisplayOrder();
        tick.wholeView = true;
    }
    // A change of monitor point or solo moves highlights across the whole view.
    if (SignalPathRead::switches (state, monitorPointValue, monitorSoloValue))
        tick.wholeView = true;

    // These readers record what they changed into tick, and the repaint plan reads it when no
    // whole-view repaint is due.
    SignalPathRead::taps (state, processor, tick);
    SignalPathRead::flow (state, tick);
    SignalPathRead::buffer (state, processor, tick);

    if (tick.wholeView)
        repaint();
    else if (const auto area = SignalPathRepaintPlan::areaOf (state, tick, getLocalBounds()); ! area.isEmpty())
        repaint (area);
}

//==============================================================================
void SignalPathComponent::paint (juce::Graphics& g)
{
    // The painter draws only from state, so a paint reads nothing from the processor.
    painter.paint (g, state, getLocalBounds(), BrimPalette::of (*this));
}
