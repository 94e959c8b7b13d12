#pragma once

// A parent that records what its children invalidate: a child's repaint() reaches the parent's
// cached-image hook as a rectangle in the parent's space, even when nothing is on screen.

#include <juce_gui_basics/juce_gui_basics.h>

namespace editortest
{
class RepaintRecorder : public juce::Component
{
public:
    /** Adds child at (0, 0) with its size and makes both visible (repaint() of an invisible
        component records nothing). */
    explicit RepaintRecorder (juce::Component& child)
    {
        hook = new Hook (*this);
        setCachedComponentImage (hook); // the component owns it
        setBounds (child.getBounds().withPosition (0, 0));
        child.setTopLeftPosition (0, 0);
        addAndMakeVisible (child);
        setVisible (true);
    }

    ~RepaintRecorder() override { removeAllChildren(); }

    /** What was invalidated since the last clear(). */
    const juce::RectangleList<int>& regions() const noexcept { return hook->regions; }
    int calls() const noexcept { return hook->calls; }
    void clear() noexcept
    {
        hook->regions.clear();
        hook->calls = 0;
    }

private:
    struct Hook : juce::CachedComponentImage
    {
        explicit Hook (juce::Component& c)
            : owner (&c)
        {
        }

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            regions.add (owner->getLocalBounds());
            ++calls;
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            regions.add (area);
            ++calls;
            return true;
        }
        void releaseResources() override {}

        juce::Component* owner = nullptr;
        juce::RectangleList<int> regions;
        int calls = 0;
    };

    Hook* hook = nullptr;
};

/** A component's timer, reached through its private juce::Timer base (a C-style cast may
    name an inaccessible base), so that a test or benchmark can run one tick at once. */
template <typename ComponentType>
juce::Timer& timerOf (ComponentType& component)
{
    return (juce::Timer&) component;
}
} // namespace editortest
