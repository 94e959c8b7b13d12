// Running state of the six math-figure sources (and the Clifford orbit the filter LFO shares); audio thread only, preparation touches it only while no audio runs.
#pragma once

#include "ChaoticFlow.h"

#include <array>

// Clifford map x' = sin (a y) + c cos (a x), y' = sin (b x) + d cos (b y), read between iterates.
struct CliffordOrbit
{
    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    /** Restarts the orbit from (0.1, 0.1) for the current coefficients: four iterations
        fill the history, the fourth becoming (x, y); the fraction goes back to 0.
    */
    void reset() noexcept;

    /** Advances by rate map iterations (fractional, limited to 0..4; NaN counts as 0)
        and writes the point between the two middle history entries, glided along a
        Catmull-Rom spline by smooth (limited to 0..1: 0 holds each iterate, 1 follows the spline) and
        divided by the map's bounds 1 + |c| and 1 + |d|. Non-finite results come out as 0.
    */
    void tick (float rate, float smooth, float& outX, float& outY) noexcept;

    float a = -1.4f, b = 1.6f, c = 1.0f, d = 0.7f;
    float x = 0.1f, y = 0.1f;        // newest iterate
    float phase = 0.0f;              // fraction between iterations
    std::array<Point, 4> history {}; // last four iterates, oldest first

    /** Upper bound on the map iterations of one tick. */
    static constexpr int maxIterationsPerTick = 4;
};

class MathSource
{
public:
    /** Returns the phases, the harmonograph envelope, the orbit, the flow and the DC
        blocker to their start. The sample rate, dcCoef, the decay and superformula caches,
        the orbit's coefficients and the flow's type and morph are kept.
    */
    void reset() noexcept;

    double sampleRate = 48000.0;
    double phase = 0.0;      // radians, at the figure pitch
    double ratioPhase = 0.0; // radians, at pitch x ratio
    double gearPhase = 0.0;  // radians, spirograph gear
    double rotation = 0.0;   // radians, slow drift of the figure
    double angle = 0.0;      // superformula polar angle

    float harmEnv = 0.0f;
    float harmDecayCoef = 0.999f;
    float harmDecayFor = -1.0f; // "harmDecay" value harmDecayCoef was made for; -1 = never
    bool harmRestart = true;
    int harmCount = 0;

    // Superformula normaliser cache; -1 = not computed yet.
    float superN2For = -1.0f;
    float superN3For = -1.0f;
    float superNormLog = -1.0f;

    float dcCoef = -1.0f; // output DC blocker pole, set by preparation
    float dcInL = 0.0f, dcOutL = 0.0f, dcInR = 0.0f, dcOutR = 0.0f;

    CliffordOrbit clifford;
    ChaoticFlow flow;
};
