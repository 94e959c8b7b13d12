#pragma once

// Page coordinates of the help pages: every page is a fixed drawing on the content area, given
// relative to the area's top-left corner.

#include <juce_graphics/juce_graphics.h>

#include "ui/look/TextLayouts.h"

struct InfoPageGeometry
{
    juce::Rectangle<float> area;

    juce::Rectangle<float> rect (float x, float y, float w, float h) const
    {
        return { area.getX() + x, area.getY() + y, w, h };
    }

    juce::Point<float> point (float x, float y) const { return { area.getX() + x, area.getY() + y }; }

    /** One line of plain text in the page's coordinates, with an ellipsis when it does not fit. */
    void text (juce::Graphics& g, const juce::String& s, float x, float y, float w, float h,
               juce::Justification justification) const
    {
        TextLayouts::drawText (g, s, rect (x, y, w, h), justification, true);
    }
};
