// Generation block 3: a band-pass whose centre and resonance an LFO of seventeen shapes sweeps
// (a sine, a Clifford orbit, fifteen chaotic flows). Audio thread only (prepare excepted).
#pragma once

#include "ChaoticFlow.h"
#include "DspHelpers.h"
#include "MathSource.h"
#include "ModulatedStateVariableFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

class SweptBandpass
{
public:
    /** Values of "lfoShape": the sine, the Clifford orbit, then the fifteen flows. */
    enum Shape : int
    {
        sineShape = 0,
        cliffordShape,
        firstFlowShape
    };

    /** What the LFO does over one chunk. */
    struct Sweep
    {
        float shape = 0.0f;  // the raw "lfoShape": 0 sine, 1 Clifford orbit, 2.. the flows
        float rateHz = 0.3f; // the LFO's speed, whatever the shape
        float depth = 0.0f;  // of the centre, 0..1 of itself either way
        float qDepth = 0.0f; // of the resonance
    };

    /** A cleared band-pass at 800 Hz and resonance 2, the two 20 ms ramps resting there, the
        LFO at its start (sine 0.3 Hz, orbit restarted, flow prepared). Does not allocate. */
    void prepare (double newSampleRate, int maxBlockSize) noexcept;

    /** Clears the filter's state; the ramps and the LFO keep going. */
    void reset() noexcept { filter.reset(); }

    /** Where the centre (Hz) and the resonance ramp to. */
    void setTargets (float centreHz, float resonance) noexcept;

    /** In place over numSamples frames. A chunk of no frames only takes up a newly chosen flow
        shape; a non-finite result silences the chunk and clears the filter. */
    void process (float* left, float* right, int numSamples, const Sweep& sweep) noexcept;

    /** The chunk's sweep depth: "lfoDepth" pulled towards 1 by the Chaos macro (at least 0.6
        with the macro full up). */
    static float depthWithChaos (float lfoDepth, float chaos) noexcept;

    // The state, open to the tests that probe the LFO and the filter between chunks.
    ModulatedStateVariableFilter filter; // JUCE's TPT filter maths, one tangent per modulated sample
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> eqCenterSmoothed;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> eqResonanceSmoothed;
    CliffordOrbit lfoClifford;
    ChaoticFlow lfoFlow;
    float lfoPhase = 0.0f;
    float lfoPhaseIncrement = 0.0f;

private:
    double sampleRate = 48000.0;
    float sineRateHz = 0.3f; // the rate lfoPhaseIncrement was last worked out for

    /** The sine's phase step per frame at `hz`. */
    float sineStep (float hz) const noexcept { return Dsp::twoPiF * hz / (float) sampleRate; }
};
