#pragma once

#include <juce_graphics/juce_graphics.h>

/** Fills table, an edge table in the target's pixels (made from a path under the transform
    deviceTransformOf gave for g), with g's current colour or fill through its clip: the pixels
    Graphics::fillPath gives for that path, without flattening the path again. False, drawing
    nothing, when g is not JUCE's software renderer (or the fast paths are off): the caller then
    fills its path. */
bool fillEdgeTableOnTarget (juce::Graphics& g, const juce::EdgeTable& table);
