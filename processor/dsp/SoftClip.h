// Level-dependent soft clipper of the echo and reverb feedback loops; audio thread only.
#pragma once

#include <cmath>

// s / (|s|^p + 1)^(1/p): untouched well below 1, bending smoothly towards +-1 above it.
// The settings are plain fields that the parameter update writes.
struct SoftClip
{
    float exponent = 8.0f;
    float inverseExponent = 0.125f;
    float threshold = 0.316f; // 0.0001^(1/p): below it the curve differs from s by less than 0.01 %

    float process (float s) const noexcept
    {
        const float magnitude = std::abs (s);

        if (magnitude < threshold)
            return s;

        // Keeps non-finite values out of the delay lines.
        if (! std::isfinite (s))
            return 0.0f;

        const float powered = std::pow (magnitude, exponent);

        // |s|^p overflows long before s does; the curve's limit there is the sign of s
        // (dividing by the infinite root would silence a loud loop instead).
        if (! std::isfinite (powered))
            return std::copysign (1.0f, s);

        const float clipped = s / std::pow (powered + 1.0f, inverseExponent);
        return std::isfinite (clipped) ? clipped : 0.0f;
    }
};
