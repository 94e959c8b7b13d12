#pragma once

#include <juce_core/juce_core.h>

#include <limits>

//==============================================================================
/**
    Integrates one of fifteen three-dimensional chaotic flows and turns its
    trajectory into three zero-centred control signals in -1..1.

    A plain value class without heap memory: the audio thread owns an instance,
    calls prepare() for the sample rate, then tick() once per sample.
*/
class ChaoticFlow
{
public:
    static constexpr int numFlows = 15;

    /** One row of the flow table. */
    struct Def
    {
        const char* name;
        double params[6];  // base parameters p0..p5 (morph 0.5)
        int morphIndex;    // which of p0..p5 the morph moves
        double morphLow;   // that parameter at morph 0
        double morphHigh;  // that parameter at morph 1
        double initial[3]; // start point x, y, z
        double speed;      // system time per unit of dt; also sets the sub-step size
    };

    /** The table row for a flow; the index is clamped to 0..14. */
    static const Def& def (int index) noexcept;

    /** The fifteen flow names in table order (a new array on every call). */
    static juce::StringArray names();

    /** The derivatives at s for the current type and params; all 0 for an unknown type. */
    void deriv (const double* s, double* ds) const noexcept;

    /** Sets the normaliser's coefficients for one tick per sample, then resets. */
    void prepare (double sampleRate) noexcept;

    /** Advances the flow by dt (clamped to 0..0.5, scaled by the flow's speed)
        and writes the three normalised outputs.
    */
    void tick (double dt, float& x, float& y, float& z) noexcept;

    /** The same step for a caller that only reads x and y: the third normaliser still follows
        the trajectory, only its unread output is not worked out. */
    void tick (double dt, float& x, float& y) noexcept;

    /** Selects a flow, restarts it and puts the morph back to 0.5. */
    void setFlow (int index) noexcept;

    /** Moves the flow's morph parameter; does nothing when m equals the last morph. */
    void setMorph (float m) noexcept;

    /** Returns the trajectory and the normaliser to the flow's start point. */
    void reset() noexcept;

    //==============================================================================
    int type = 0;
    double params[6] {};
    float morph = -1.0f; // negative: no morph applied yet
    double state[3] {};
    // The normalisers' running mean and envelope of x, y and z; the fourth entry, which stays
    // 0, lets the three go side by side in one register.
    alignas (16) float mean[4] {};
    alignas (16) float envelope[4] {};
    float meanCoef = 1.0e-5f;
    float attackCoef = 0.001f;
    float releaseCoef = 1.0e-5f;
    bool settling = true;
    int settleCount = 0;

    /** Times the divergence guard restarted the trajectory (diagnostics only). */
    int restartCount = 0;

    /** Upper bound on the sub-steps of one tick. */
    static constexpr int maxSubSteps = 16;

    /** Longest Runge-Kutta sub-step, in the flow's own time units. */
    static constexpr double maxSubStepTime = 0.15;

    /** The Thomas flow's sines and cosines of the point `at`, carried along its trajectory. */
    struct CarriedTrig
    {
        static constexpr int refreshInterval = 4096;

        double at[3] { std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0 }; // NaN: none yet
        double sinX = 0.0, sinY = 0.0, sinZ = 0.0;
        double cosX = 1.0, cosY = 1.0, cosZ = 1.0;
        int stepsSinceRefresh = 0;
    };

private:
    CarriedTrig carriedTrig;

    // The sub-step count and length last worked out, and the flow and dt they are for.
    double stepsDt = std::numeric_limits<double>::quiet_NaN();
    int stepsType = -1;
    int stepCount = 1;
    double stepLength = 0.0;

    void restartTrajectory() noexcept;
    void advance (double dt, float* out, int numOutputs) noexcept;
    void applyMorph (float m) noexcept;
};
