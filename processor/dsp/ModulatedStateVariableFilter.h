// Two-channel TPT state-variable filter for per-sample modulation; audio thread only (prepare: while no audio runs).
#pragma once

#include "FastMath.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

/** The same filter, maths and interface as juce::dsp::StateVariableTPTFilter<float> for two
    channels, plus setCutoffAndResonance: JUCE's two setters each recompute the tangent, so
    moving both every sample would cost two tangents where one is enough.
*/
class ModulatedStateVariableFilter
{
public:
    using Type = juce::dsp::StateVariableTPTFilterType;

    ModulatedStateVariableFilter() { update(); }

    void setType (Type newType) noexcept { filterType = newType; }
    void setCutoffFrequency (float hz) noexcept { setCutoffAndResonance (hz, resonance); }
    void setResonance (float q) noexcept { setCutoffAndResonance (cutoffFrequency, q); }

    /** Both parameters with one coefficient update. */
    void setCutoffAndResonance (float hz, float q) noexcept
    {
        cutoffFrequency = hz;
        resonance = q;
        update();
    }

    Type getType() const noexcept { return filterType; }
    float getCutoffFrequency() const noexcept { return cutoffFrequency; }
    float getResonance() const noexcept { return resonance; }

    /** Takes the rate (only two channels are kept) and clears the state. */
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        sampleRate = spec.sampleRate;
        reset();
        update();
    }

    void reset() noexcept { reset (0.0f); }

    void reset (float value) noexcept
    {
        s1.fill (value);
        s2.fill (value);
    }

    /** One sample of channel 0 or 1. */
    float processSample (int channel, float x) noexcept
    {
        auto& ls1 = s1[(size_t) channel];
        auto& ls2 = s2[(size_t) channel];

        const float yHP = h * (x - ls1 * (g + R2) - ls2);
        const float yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;
        const float yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;

        switch (filterType)
        {
            case Type::bandpass: return yBP;
            case Type::highpass: return yHP;
            case Type::lowpass:
            default: return yLP;
        }
    }

private:
    // Computed as JUCE does (double tangent, single-precision coefficients), so the output
    // matches juce::dsp::StateVariableTPTFilter sample for sample. The tangent is the
    // polynomial one (relative error below 1e-13): its float rounds to the library's but for
    // a last bit about once in a million cutoffs, at a third of the cost per modulated sample.
    void update() noexcept
    {
        g = static_cast<float> (
            FastMath::tanInFirstQuadrant (juce::MathConstants<double>::pi * cutoffFrequency / sampleRate));
        R2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    }

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    std::array<float, 2> s1 {}, s2 {};
    double sampleRate = 44100.0;
    Type filterType = Type::lowpass;
    float cutoffFrequency = 1000.0f;
    float resonance = 0.70710678f;
};
