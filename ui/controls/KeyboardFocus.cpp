/*
 * Keeps the keyboard on what a user could click on a surface. reachable hit-tests a control at its
 * centre. The traverser filters JUCE's default focus order through it and steps round the list
 * that is left. Ring draws round the focused control, following desktop focus changes and the
 * followed control's moves, hiding and deletion, and repaints only the ring's old and new areas.
 */
#include "KeyboardFocus.h"

#include "ui/look/BrimColours.h"

#include <algorithm>

namespace keyboardfocus
{
namespace
{
/** c's bounds on surface. */
juce::Rectangle<float> boundsOn (const juce::Component& surface, const juce::Component& c)
{
    // getLocalArea converts c's own bounds into surface's coordinates, through every parent
    // between them.
    return surface.getLocalArea (&c, c.getLocalBounds()).toFloat();
}

class ReachableTraverser final : public juce::ComponentTraverser
{
public:
    explicit ReachableTraverser (juce::Component& s)
        : surface (s)
    {
    }

    juce::Component* getDefaultComponent (juce::Component* parent) override
    {
        const auto all = getAllComponents (parent);
        return all.empty() ? nullptr : all.front();
    }

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }

    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override
    {
        // JUCE's traverser gives the focusable controls in its order; controls outside surface,
        // and those covered at their centre, are dropped. A null parent stands for the whole
        // surface.
        auto all = juce::KeyboardFocusTraverser().getAllComponents (parent != nullptr ? parent : &surface);
        all.erase (std::remove_if (all.begin(), all.end(),
                                   [this] (const juce::Component* c)
                                   { return ! surface.isParentOf (c) || ! reachable (surface, *c); }),
                   all.end());
        return all;
    }

private:
    juce::Component* step (juce::Component* current, int direction)
    {
        // Steps always walk the whole surface's list, whatever parent the current control has.
        const auto all = getAllComponents (&surface);
        if (all.empty())
            return nullptr;

        const auto found = std::find (all.begin(), all.end(), current);
        // A current control that is not in the list (null, or no longer reachable) starts from the
        // front going forward and from the back going back.
        if (found == all.end())
            return direction > 0 ? all.front() : all.back();

        const auto count = (int) all.size();
        // Adding count before the modulo keeps the index from going negative: with 4 controls and
        // current at 0, going back gives (0 - 1 + 4) % 4 = 3, the last one.
        return all[(size_t) (((int) (found - all.begin()) + direction + count) % count)];
    }

    juce::Component& surface;
};
} // namespace

bool reachable (const juce::Component& surface, const juce::Component& c)
{
    if (! c.isShowing() || (&c != &surface && ! surface.isParentOf (&c)))
        return false;

    const auto middle = surface.getLocalArea (&c, c.getLocalBounds()).getCentre();
    // getComponentAt is not const, hence the cast; it returns the topmost component at the point,
    // so a page laid over c is hit instead of c.
    auto* hit = const_cast<juce::Component&> (surface).getComponentAt (middle);
    return hit != nullptr && (hit == &c || c.isParentOf (hit));
}

bool wearsRing (const juce::Component& c)
{
    return dynamic_cast<const juce::Button*> (&c) != nullptr || dynamic_cast<const juce::ComboBox*> (&c) != nullptr
           || dynamic_cast<const juce::ListBox*> (&c) != nullptr;
}

void keepClicksFromTakingFocus (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        // Only buttons and combo boxes change, but the recursion goes through every child, so
        // controls nested in any panel are reached.
        if (dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            child->setMouseClickGrabsKeyboardFocus (false);
        keepClicksFromTakingFocus (*child);
    }
}

void dropFocusIfUnreachable (juce::Component& surface)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // A focus outside surface is left alone, and surface takes the focus only when it wants the
    // focus and is showing.
    if (focused != nullptr && surface.isParentOf (focused) && ! reachable (surface, *focused)
        && surface.getWantsKeyboardFocus() && surface.isShowing())
        surface.grabKeyboardFocus();
}

std::unique_ptr<juce::ComponentTraverser> createTraverser (juce::Component& surface)
{
    return std::make_unique<ReachableTraverser> (surface);
}

//==============================================================================
Ring::Ring (juce::Component& s)
    : surface (s)
{
    // The destructor unregisters from both the desktop and the followed control, so no callback
    // reaches a destroyed Ring.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

Ring::~Ring()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (followed != nullptr)
        followed->removeComponentListener (this);
}

juce::Component* Ring::ringed() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! surface.isParentOf (focused) || ! wearsRing (*focused)
        || ! reachable (surface, *focused))
        return nullptr;
    return focused;
}

void Ring::paint (juce::Graphics& g) const
{
    auto* c = ringed();
    if (c == nullptr)
        return;

    // The ring in the theme's colour, and between it and the control a line of black or white,
    // whichever stands further from the ring: on a band of the ring's own lightness (a panel's
    // coloured header) that line shows where the ring would not.
    const auto bounds = boundsOn (surface, *c);
    const auto ring = BrimPalette::of (surface).focusRing;
    // A tie picks white.
    const auto line = contrastRatio (ring, juce::Colours::white) >= contrastRatio (ring, juce::Colours::black)
                          ? juce::Colours::white
                          : juce::Colours::black;

    g.setColour (line);
    // With gap 1 and thickness 2, the line fills the first pixel outside the control and the ring
    // fills the next two.
    g.drawRoundedRectangle (bounds.expanded (gap * 0.5f), 2.0f, gap);
    g.setColour (ring);
    g.drawRoundedRectangle (bounds.expanded (gap + thickness * 0.5f), 3.0f, thickness);
}

juce::Rectangle<int> Ring::area() const
{
    if (auto* c = ringed())
        return boundsOn (surface, *c).expanded (gap + thickness).getSmallestIntegerContainer().expanded (1);
    return {};
}

void Ring::globalFocusChanged (juce::Component* focused) { follow (focused); }

void Ring::follow (juce::Component* focused)
{
    if (followed != nullptr)
        followed->removeComponentListener (this);

    // A focus outside surface leaves followed null, but the repaint below still erases a ring that
    // was showing.
    followed = focused != nullptr && surface.isParentOf (focused) ? focused : nullptr;

    if (followed != nullptr)
        followed->addComponentListener (this);

    repaintWhereItWasAndIs();
}

void Ring::componentMovedOrResized (juce::Component&, bool, bool) { repaintWhereItWasAndIs(); }
void Ring::componentVisibilityChanged (juce::Component&) { repaintWhereItWasAndIs(); }

void Ring::componentBeingDeleted (juce::Component& c)
{
    c.removeComponentListener (this);
    // area() cannot be asked about a control being deleted, so the last area is repainted directly
    // and then forgotten.
    followed = nullptr;
    surface.repaint (lastArea);
    lastArea = {};
}

void Ring::repaintWhereItWasAndIs()
{
    const auto now = area();
    if (now == lastArea)
        return;

    // The old area is repainted to erase the ring and the new one to draw it.
    surface.repaint (lastArea);
    surface.repaint (now);
    lastArea = now;
}
} // namespace keyboardfocus
