#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/BrimvatAudioProcessor.h"

#include <array>
#include <vector>

/** The source signal's last 2048 stereo frames as a Lissajous figure (left to the right, right
    upwards), scaled by a peak follower so that it fills the scope at any level. Polls every
    33 ms while visible; hidden, it keeps its last figure and costs nothing. Takes no mouse
    clicks. Message thread only. */
class XYScopeComponent : public juce::Component, private juce::Timer
{
public:
    explicit XYScopeComponent (BrimvatAudioProcessor&);
    ~XYScopeComponent() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;

    /** The level that maps to the scope's radius: at least 0.001 and always finite. */
    float getRange() const noexcept { return range; }

    static constexpr int ringSize = BrimvatAudioProcessor::xyRingSize;

private:
    void timerCallback() override;
    /** The figure's radius in a view of that size. */
    static float radiusFor (int width, int height) noexcept
    {
        return juce::jmax ((float) juce::jmin (width, height) / 2.0f - 5.0f, 4.0f);
    }
    /** What a new figure repaints: the square about the circle it lies in, and its line's reach. */
    juce::Rectangle<int> traceArea() const noexcept;
    /** The trace as a one-unit line drawn with anti-aliasing straight onto the target's pixels:
        its coverage first, then an image in the trace's colour laid on them one to one. Only the
        pixels within the clip's bounds are worked out and laid on. */
    void paintTraceInPixels (juce::Graphics& g, const juce::AffineTransform& device, float cx, float cy, float k,
                             juce::Colour colour);
    /** The same trace as a stroked path, for targets other than JUCE's software renderer. */
    void paintTraceAsPath (juce::Graphics& g, float cx, float cy, float k);

    BrimvatAudioProcessor& processor;
    std::array<float, ringSize> left {}; // oldest first
    std::array<float, ringSize> right {};
    std::array<float, ringSize> freshLeft {}; // the tick's copy of the ring, kept for its storage
    std::array<float, ringSize> freshRight {};
    float range = 0.001f;
    juce::Path figure;                          // rebuilt by every paint; kept for its storage
    juce::Path outline;                         // the figure's stroke, filled by every paint; kept for its storage
    std::vector<juce::uint8> coverage;          // the trace's coverage of the clipped target pixels, row by row
    juce::Image trace;                          // the trace in its colour on those pixels
    std::array<juce::PixelARGB, 256> shades {}; // the trace's colour at every coverage, as laid on
    juce::Colour shadesColour;                  // the colour shades was worked out for (none yet)
    juce::Path frameOutline;                    // the frame's stroke, kept for the bounds and pixel scale below
    juce::Rectangle<float> frameOutlineBounds;
    float frameOutlineScale = 0.0f;
    float paintedScale = 0.0f; // the pixels per unit of the last paint (none yet: 0)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYScopeComponent)
};
