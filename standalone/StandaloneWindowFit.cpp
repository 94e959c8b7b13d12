#include "StandaloneWindowFit.h"

#include <cmath>

namespace standalonewindow
{
juce::Rectangle<int> usableArea (juce::Rectangle<int> displayArea, juce::Rectangle<int> workArea)
{
    const auto inside = displayArea.getIntersection (workArea);
    return inside.isEmpty() ? displayArea : inside;
}

Fit fitInside (juce::Rectangle<int> window, juce::Point<int> editorSize,
               const juce::ComponentBoundsConstrainer& editorLimits, juce::Rectangle<int> userArea)
{
    const juce::Point<int> frame (window.getWidth() - editorSize.x, window.getHeight() - editorSize.y);
    const auto aspect = editorLimits.getFixedAspectRatio();

    int width = editorSize.x;
    int height = editorSize.y;

    if (window.getWidth() > userArea.getWidth() || window.getHeight() > userArea.getHeight())
    {
        const int roomWidth = userArea.getWidth() - frame.x;
        const int roomHeight = userArea.getHeight() - frame.y;

        if (aspect > 0.0)
        {
            // The height follows from the width as the editor rounds it: the widest width whose
            // rounded height still fits.
            int widest = (int) std::floor (((double) roomHeight + 0.5) * aspect);
            while (widest > 0 && juce::roundToInt ((double) widest / aspect) > roomHeight)
                --widest;

            width = juce::jmin (width, roomWidth, widest);
            width = juce::jlimit (editorLimits.getMinimumWidth(), editorLimits.getMaximumWidth(), width);
            height = juce::roundToInt ((double) width / aspect);
        }
        else
        {
            width = juce::jlimit (editorLimits.getMinimumWidth(), editorLimits.getMaximumWidth(),
                                  juce::jmin (width, roomWidth));
            height = juce::jlimit (editorLimits.getMinimumHeight(), editorLimits.getMaximumHeight(),
                                   juce::jmin (height, roomHeight));
        }
    }

    auto bounds = juce::Rectangle<int> (width + frame.x, height + frame.y).withCentre (window.getCentre());

    // Inside the area; where it cannot be, its top-left corner (the title bar) stays in it.
    bounds.setPosition (
        juce::jmax (userArea.getX(), juce::jmin (bounds.getX(), userArea.getRight() - bounds.getWidth())),
        juce::jmax (userArea.getY(), juce::jmin (bounds.getY(), userArea.getBottom() - bounds.getHeight())));

    return { bounds, width, height };
}

Hints hintsFor (juce::Point<int> frame, const juce::ComponentBoundsConstrainer& editorLimits)
{
    Hints hints;
    hints.base = frame;
    hints.minimum = frame + juce::Point<int> (editorLimits.getMinimumWidth(), editorLimits.getMinimumHeight());
    hints.maximum = frame + juce::Point<int> (editorLimits.getMaximumWidth(), editorLimits.getMaximumHeight());

    const auto aspect = editorLimits.getFixedAspectRatio();
    const auto smallest = (double) editorLimits.getMinimumHeight();

    // A height rounded to whole pixels is off by up to half a pixel; a pixel either way at the
    // smallest height covers every size the editor takes.
    if (aspect > 0.0 && smallest > 1.0)
    {
        hints.minAspect = aspect * smallest / (smallest + 1.0);
        hints.maxAspect = aspect * smallest / (smallest - 1.0);
    }

    return hints;
}
} // namespace standalonewindow
