#pragma once

#include <juce_core/juce_core.h>

/** The slider properties the look's rotary knob reads (BrimvatLookAndFeel::drawRotarySlider),
    set by whoever owns the knob. */
namespace KnobProperties
{
/** true: the knob's arc starts at the middle of its sweep and its scale marks the centre, for a
    value around a centre; absent reads as false. */
inline const juce::Identifier bipolar { "bipolar" };
} // namespace KnobProperties
