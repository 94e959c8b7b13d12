#include "MathSource.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
// One step of the Clifford map in single precision; a coordinate that is not finite
// restarts at 0.1 so the orbit can never stay invalid.
CliffordOrbit::Point cliffordStep (const CliffordOrbit& o, CliffordOrbit::Point p) noexcept
{
    auto nx = std::sin (o.a * p.y) + o.c * std::cos (o.a * p.x);
    auto ny = std::sin (o.b * p.x) + o.d * std::cos (o.b * p.y);

    if (! std::isfinite (nx))
        nx = 0.1f;

    if (! std::isfinite (ny))
        ny = 0.1f;

    return { nx, ny };
}
} // namespace

//==============================================================================
void CliffordOrbit::reset() noexcept
{
    phase = 0.0f;

    Point p { 0.1f, 0.1f };

    for (auto& h : history)
    {
        p = cliffordStep (*this, p);
        h = p;
    }

    x = p.x;
    y = p.y;
}

void CliffordOrbit::tick (float rate, float smooth, float& outX, float& outY) noexcept
{
    // Written so that NaN counts as 0, like any negative rate.
    phase += rate > 0.0f ? std::min (rate, (float) maxIterationsPerTick) : 0.0f;

    // Keeps the per-sample cost bounded even if rounding pushed the sum up to 5.
    for (int i = 0; i < maxIterationsPerTick && phase >= 1.0f; ++i)
    {
        phase -= 1.0f;

        const auto p = cliffordStep (*this, { x, y });
        x = p.x;
        y = p.y;

        history[0] = history[1];
        history[1] = history[2];
        history[2] = history[3];
        history[3] = p;
    }

    if (! (phase < 1.0f))
        phase = phase >= 1.0f ? std::nextafter (1.0f, 0.0f) : 0.0f;

    const auto t = phase;
    const auto s = smooth > 0.0f ? std::min (smooth, 1.0f) : 0.0f;

    const auto interpolate = [t, s] (float p0, float p1, float p2, float p3) noexcept
    {
        const auto spline =
            p1
            + 0.5f * t
                  * ((p2 - p0) + t * ((2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) + t * (3.0f * (p1 - p2) + p3 - p0)));
        return p1 + s * (spline - p1);
    };

    const auto& [p0, p1, p2, p3] = history;

    outX = Dsp::finiteOrZero (interpolate (p0.x, p1.x, p2.x, p3.x) / (std::abs (c) + 1.0f));
    outY = Dsp::finiteOrZero (interpolate (p0.y, p1.y, p2.y, p3.y) / (std::abs (d) + 1.0f));
}

//==============================================================================
void MathSource::reset() noexcept
{
    phase = 0.0;
    ratioPhase = 0.0;
    gearPhase = 0.0;
    rotation = 0.0;
    angle = 0.0;
    harmEnv = 0.0f;

    // The harmonograph fades back in from silence.
    harmRestart = true;
    harmCount = 0;

    clifford.reset();
    flow.reset();

    dcInL = 0.0f;
    dcOutL = 0.0f;
    dcInR = 0.0f;
    dcOutR = 0.0f;
}
