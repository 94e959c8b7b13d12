#include "ChaoticFlow.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const ChaoticFlow::Def& ChaoticFlow::def (int index) noexcept
{
    // clang-format off
    static constexpr Def defs[numFlows] =
    {
        //  name                 p0..p5                                      morph  low    high     initial x, y, z          speed
        { "Lorenz",          { 10.0, 28.0, 8.0 / 3.0, 0.0, 0.0, 0.0 },       1,  25.0,  45.0,  { 1.0, 1.0, 20.0 },       0.75 },
        { "Rossler",         { 0.2, 0.2, 5.7, 0.0, 0.0, 0.0 },               2,   4.5,  12.0,  { 1.0, 1.0, 0.0 },        5.85 },
        { "Aizawa",          { 0.95, 0.7, 0.6, 3.5, 0.25, 0.1 },             0,   0.8,   1.0,  { 0.1, 0.0, 0.0 },        1.79 },
        { "Thomas",          { 0.208186, 0.0, 0.0, 0.0, 0.0, 0.0 },          0,  0.12,  0.22,  { 0.1, 0.0, 0.0 },        15.6 },
        { "Halvorsen",       { 1.89, 0.0, 0.0, 0.0, 0.0, 0.0 },              0,   1.4,   2.1,  { -1.48, -1.51, 2.04 },   1.56 },
        { "Dadras",          { 3.0, 2.7, 1.7, 2.0, 9.0, 0.0 },               2,   1.4,   2.0,  { 1.1, 2.1, -2.0 },       2.32 },
        { "Chen-Lee",        { 5.0, -10.0, -0.38, 0.0, 0.0, 0.0 },           2,  -0.5, -0.25,  { 1.0, 1.0, 1.0 },        1.66 },
        { "Sprott",          { 2.07, 1.79, 0.0, 0.0, 0.0, 0.0 },             0,  1.95,  2.15,  { 0.63, 0.47, -0.54 },    3.02 },
        { "Four-Wing",       { 0.2, 0.01, -0.4, 0.0, 0.0, 0.0 },             0,  0.15,   0.3,  { 1.3, -0.18, 0.01 },     32.4 },
        { "Lorenz-84",       { 0.95, 7.91, 4.83, 4.66, 0.0, 0.0 },           2,   4.0,   6.0,  { -0.2, -2.82, 2.71 },    0.66 },
        { "Arneodo",         { -5.5, 3.5, -1.0, 0.0, 0.0, 0.0 },             0,  -5.6,  -4.6,  { 0.1, 0.06, 0.04 },      3.19 },
        { "Burke-Shaw",      { 10.0, 4.272, 0.0, 0.0, 0.0, 0.0 },            1,   3.6,   5.0,  { 1.0, 0.0, 0.0 },        0.99 },
        { "Rucklidge",       { 2.0, 6.7, 0.0, 0.0, 0.0, 0.0 },               1,   6.2,   7.6,  { 1.0, 0.0, 4.5 },        3.56 },
        { "Shimizu-Morioka", { 0.75, 0.45, 0.0, 0.0, 0.0, 0.0 },             0,   0.6,   0.9,  { 0.1, 0.0, 0.0 },        8.57 },
        { "Nose-Hoover",     { 1.5, 0.0, 0.0, 0.0, 0.0, 0.0 },               0,   0.8,   2.0,  { 1.0, 0.0, 0.0 },        3.36 },
    };
    // clang-format on

    return defs[juce::jlimit (0, numFlows - 1, index)];
}

juce::StringArray ChaoticFlow::names()
{
    juce::StringArray result;

    for (int i = 0; i < numFlows; ++i)
        result.add (def (i).name);

    return result;
}

namespace
{
/** The derivatives of flow `flow` at s (all 0 for an unknown one), for the integrator to inline. */
template <int flow>
inline void flowDerivative (const double* p, const double* s, double* ds) noexcept
{
    const double x = s[0], y = s[1], z = s[2];

    if constexpr (flow == 0) // Lorenz
    {
        ds[0] = p[0] * (y - x);
        ds[1] = x * (p[1] - z) - y;
        ds[2] = x * y - p[2] * z;
    }
    else if constexpr (flow == 1) // Rossler
    {
        ds[0] = -(y + z);
        ds[1] = x + p[0] * y;
        ds[2] = p[1] + z * (x - p[2]);
    }
    else if constexpr (flow == 2) // Aizawa
    {
        ds[0] = (z - p[1]) * x - p[3] * y;
        ds[1] = p[3] * x + (z - p[1]) * y;
        ds[2] = p[0] * z + p[2] - z * z * z / 3.0 - (1.0 + p[4] * z) * (x * x + y * y) + p[5] * z * x * x * x;
    }
    else if constexpr (flow == 3) // Thomas
    {
        ds[0] = FastMath::sin (y) - p[0] * x;
        ds[1] = FastMath::sin (z) - p[0] * y;
        ds[2] = FastMath::sin (x) - p[0] * z;
    }
    else if constexpr (flow == 4) // Halvorsen
    {
        ds[0] = -p[0] * x - 4.0 * y - 4.0 * z - y * y;
        ds[1] = -p[0] * y - 4.0 * z - 4.0 * x - z * z;
        ds[2] = -p[0] * z - 4.0 * x - 4.0 * y - x * x;
    }
    else if constexpr (flow == 5) // Dadras
    {
        ds[0] = y - p[0] * x + p[1] * y * z;
        ds[1] = p[2] * y - x * z + z;
        ds[2] = p[3] * x * y - p[4] * z;
    }
    else if constexpr (flow == 6) // Chen-Lee
    {
        ds[0] = p[0] * x - y * z;
        ds[1] = p[1] * y + x * z;
        ds[2] = p[2] * z + x * y / 3.0;
    }
    else if constexpr (flow == 7) // Sprott
    {
        ds[0] = y + p[0] * x * y + x * z;
        ds[1] = 1.0 - p[1] * x * x + y * z;
        ds[2] = x - x * x - y * y;
    }
    else if constexpr (flow == 8) // Four-Wing
    {
        ds[0] = p[0] * x + y * z;
        ds[1] = p[1] * x + p[2] * y - x * z;
        ds[2] = -z - x * y;
    }
    else if constexpr (flow == 9) // Lorenz-84
    {
        ds[0] = -p[0] * x - y * y - z * z + p[0] * p[2];
        ds[1] = -y + x * y - p[1] * x * z + p[3];
        ds[2] = -z + p[1] * x * y + x * z;
    }
    else if constexpr (flow == 10) // Arneodo
    {
        ds[0] = y;
        ds[1] = z;
        ds[2] = -p[0] * x - p[1] * y - z + p[2] * x * x * x;
    }
    else if constexpr (flow == 11) // Burke-Shaw
    {
        ds[0] = -p[0] * (x + y);
        ds[1] = -y - p[0] * x * z;
        ds[2] = p[0] * x * y + p[1];
    }
    else if constexpr (flow == 12) // Rucklidge
    {
        ds[0] = -p[0] * x + p[1] * y - y * z;
        ds[1] = x;
        ds[2] = -z + y * y;
    }
    else if constexpr (flow == 13) // Shimizu-Morioka
    {
        ds[0] = y;
        ds[1] = (1.0 - z) * x - p[0] * y;
        ds[2] = x * x - p[1] * z;
    }
    else if constexpr (flow == 14) // Nose-Hoover
    {
        ds[0] = y;
        ds[1] = y * z - x;
        ds[2] = p[0] - y * y;
    }
    else
    {
        juce::ignoreUnused (p, x, y, z);
        ds[0] = ds[1] = ds[2] = 0.0;
    }
}

/** n classic Runge-Kutta steps of length h. The parameters and the state are worked on in
    locals: through the pointers the compiler had to assume every store into the state could
    change a parameter and read them again at each use. */
template <int flow>
void integrate (const double* params, double* state, int n, double h) noexcept
{
    double p[6];
    std::copy (params, params + 6, p);
    double s[3] { state[0], state[1], state[2] };
    double k1[3], k2[3], k3[3], k4[3], tmp[3];
    const double halfStep = 0.5 * h;
    const double sixthStep = h / 6.0;

    for (int step = 0; step < n; ++step)
    {
        flowDerivative<flow> (p, s, k1);

        for (int i = 0; i < 3; ++i)
            tmp[i] = s[i] + halfStep * k1[i];

        flowDerivative<flow> (p, tmp, k2);

        for (int i = 0; i < 3; ++i)
            tmp[i] = s[i] + halfStep * k2[i];

        flowDerivative<flow> (p, tmp, k3);

        for (int i = 0; i < 3; ++i)
            tmp[i] = s[i] + h * k3[i];

        flowDerivative<flow> (p, tmp, k4);

        for (int i = 0; i < 3; ++i)
            s[i] += sixthStep * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
    }

    std::copy (s, s + 3, state);
}

#if defined(__SSE2__)
/** The Sprott flow's Runge-Kutta steps with x and y side by side in one register and z beside
    them: the same operations as integrate<7> lane by lane, so the same trajectory bit for bit.
    In the pair, 1 - p1 x x is taken as 1 + (-(p1 x x)), which is the same sum. */
void integrateSprott (const double* params, double* state, int n, double h) noexcept
{
    const __m128d p01 = _mm_loadu_pd (params);           // p0, p1
    const __m128d negateSecond = _mm_set_pd (-0.0, 0.0); // flips the sign of lane 1 only
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d two = _mm_set1_pd (2.0);
    const double halfStep = 0.5 * h;
    const double sixthStep = h / 6.0;
    const __m128d halfStepV = _mm_set1_pd (halfStep);
    const __m128d stepV = _mm_set1_pd (h);
    const __m128d sixthStepV = _mm_set1_pd (sixthStep);

    // (dx, dy) = (y + p0 x y + x z, 1 - p1 x x + y z) and dz = x - x x - y y at (xy, z).
    const auto slope = [&] (__m128d xy, double z, __m128d& dxy, double& dz) noexcept
    {
        const __m128d px = _mm_mul_pd (p01, _mm_unpacklo_pd (xy, xy));    // p0 x, p1 x
        const __m128d pxyx = _mm_mul_pd (px, _mm_shuffle_pd (xy, xy, 1)); // p0 x y, p1 x x
        const __m128d firstTerms = _mm_add_pd (_mm_unpackhi_pd (xy, one), // y + p0 x y, 1 - p1 x x
                                               _mm_xor_pd (pxyx, negateSecond));
        dxy = _mm_add_pd (firstTerms, _mm_mul_pd (xy, _mm_set1_pd (z))); // + x z, + y z

        const __m128d squares = _mm_mul_pd (xy, xy);
        dz = (_mm_cvtsd_f64 (xy) - _mm_cvtsd_f64 (squares)) - _mm_cvtsd_f64 (_mm_unpackhi_pd (squares, squares));
    };

    __m128d xy = _mm_loadu_pd (state);
    double z = state[2];

    for (int step = 0; step < n; ++step)
    {
        __m128d k1, k2, k3, k4;
        double k1z, k2z, k3z, k4z;
        slope (xy, z, k1, k1z);
        slope (_mm_add_pd (xy, _mm_mul_pd (halfStepV, k1)), z + halfStep * k1z, k2, k2z);
        slope (_mm_add_pd (xy, _mm_mul_pd (halfStepV, k2)), z + halfStep * k2z, k3, k3z);
        slope (_mm_add_pd (xy, _mm_mul_pd (stepV, k3)), z + h * k3z, k4, k4z);

        const __m128d sum = _mm_add_pd (_mm_add_pd (_mm_add_pd (k1, _mm_mul_pd (two, k2)), _mm_mul_pd (two, k3)), k4);
        xy = _mm_add_pd (xy, _mm_mul_pd (sixthStepV, sum));
        z += sixthStep * (k1z + 2.0 * k2z + 2.0 * k3z + k4z);
    }

    _mm_storeu_pd (state, xy);
    state[2] = z;
}
#endif

/** sin (a + d) and cos (a + d) from sin a and cos a for a small turn d, |d| <= 0.05: the
    series of sin d to d^5 and of cos d to d^6 leave an error below 2e-13 there
    (d^7 / 7! and d^8 / 8!). */
constexpr double smallTurnLimit = 0.05;

inline void sineCosineOfSmallTurn (double d, double& sinD, double& cosD) noexcept
{
    const double d2 = d * d;
    sinD = d + d * d2 * (-1.0 / 6.0 + d2 * (1.0 / 120.0));
    cosD = 1.0 + d2 * (-0.5 + d2 * (1.0 / 24.0 + d2 * (-1.0 / 720.0)));
}

/** sin (a + d) from sin a and cos a; a turn beyond the series' range takes the sine itself. */
inline double sineAfterStep (double sinA, double cosA, double a, double d) noexcept
{
    if (! (std::abs (d) <= smallTurnLimit))
        return FastMath::sin (a + d);

    double sinD, cosD;
    sineCosineOfSmallTurn (d, sinD, cosD);
    return sinA * cosD + cosA * sinD;
}

#if defined(__SSE2__)
/** One Thomas step for a state whose every turn (each stage's and the step's own) is known to
    stay within smallTurnLimit: the same operations as the step in integrateThomas, lane by
    lane, with x and y in one register and z beside a zero in another. */
inline void thomasStepPaired (double b, double h, double* xyz, ChaoticFlow::CarriedTrig& trig) noexcept
{
    const __m128d zero = _mm_setzero_pd();
    const __m128d bb = _mm_set1_pd (b);
    const __m128d halfStep = _mm_set1_pd (0.5 * h);
    const __m128d fullStep = _mm_set1_pd (h);
    const __m128d sixthStep = _mm_set1_pd (h / 6.0);
    const __m128d two = _mm_set1_pd (2.0);

    const __m128d pA = _mm_loadu_pd (xyz), pB = _mm_set_pd (0.0, xyz[2]);
    const __m128d sA = _mm_set_pd (trig.sinY, trig.sinX), sB = _mm_set_pd (0.0, trig.sinZ);
    const __m128d cA = _mm_set_pd (trig.cosY, trig.cosX), cB = _mm_set_pd (0.0, trig.cosZ);

    const auto series = [] (__m128d d, __m128d& sinD, __m128d& cosD) noexcept
    {
        const __m128d d2 = _mm_mul_pd (d, d);
        sinD = _mm_add_pd (d, _mm_mul_pd (_mm_mul_pd (d, d2), _mm_add_pd (_mm_set1_pd (-1.0 / 6.0),
                                                                          _mm_mul_pd (d2, _mm_set1_pd (1.0 / 120.0)))));
        const __m128d inner = _mm_add_pd (_mm_set1_pd (1.0 / 24.0), _mm_mul_pd (d2, _mm_set1_pd (-1.0 / 720.0)));
        cosD = _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (d2, _mm_add_pd (_mm_set1_pd (-0.5), _mm_mul_pd (d2, inner))));
    };

    // The slope at the point moved by (dA, dB): (sin y - b x, sin z - b y) and (sin x - b z, 0),
    // each sine turned from the carried one by its coordinate's move.
    const auto slope = [&] (__m128d dA, __m128d dB, __m128d& kA, __m128d& kB) noexcept
    {
        __m128d sinA, cosA, sinB, cosB;
        series (dA, sinA, cosA);
        series (dB, sinB, cosB);
        const __m128d nA = _mm_add_pd (_mm_mul_pd (sA, cosA), _mm_mul_pd (cA, sinA)); // sin x', sin y'
        const __m128d nB = _mm_add_pd (_mm_mul_pd (sB, cosB), _mm_mul_pd (cB, sinB)); // sin z', 0
        kA = _mm_sub_pd (_mm_shuffle_pd (nA, nB, 1), _mm_mul_pd (bb, _mm_add_pd (pA, dA)));
        kB = _mm_sub_pd (_mm_unpacklo_pd (nA, zero), _mm_mul_pd (bb, _mm_add_pd (pB, dB)));
    };

    const __m128d k1A = _mm_sub_pd (_mm_shuffle_pd (sA, sB, 1), _mm_mul_pd (bb, pA));
    const __m128d k1B = _mm_sub_pd (_mm_unpacklo_pd (sA, zero), _mm_mul_pd (bb, pB));
    __m128d k2A, k2B, k3A, k3B, k4A, k4B;
    slope (_mm_mul_pd (halfStep, k1A), _mm_mul_pd (halfStep, k1B), k2A, k2B);
    slope (_mm_mul_pd (halfStep, k2A), _mm_mul_pd (halfStep, k2B), k3A, k3B);
    slope (_mm_mul_pd (fullStep, k3A), _mm_mul_pd (fullStep, k3B), k4A, k4B);

    const auto combine = [&] (__m128d k1, __m128d k2, __m128d k3, __m128d k4) noexcept
    { return _mm_add_pd (_mm_add_pd (_mm_add_pd (k1, _mm_mul_pd (two, k2)), _mm_mul_pd (two, k3)), k4); };
    const __m128d nA = _mm_add_pd (pA, _mm_mul_pd (sixthStep, combine (k1A, k2A, k3A, k4A)));
    const __m128d nB = _mm_add_pd (pB, _mm_mul_pd (sixthStep, combine (k1B, k2B, k3B, k4B)));

    // The carried sines and cosines follow the step.
    __m128d sinA, cosA, sinB, cosB;
    series (_mm_sub_pd (nA, pA), sinA, cosA);
    series (_mm_sub_pd (nB, pB), sinB, cosB);
    const __m128d newSinA = _mm_add_pd (_mm_mul_pd (sA, cosA), _mm_mul_pd (cA, sinA));
    const __m128d newCosA = _mm_sub_pd (_mm_mul_pd (cA, cosA), _mm_mul_pd (sA, sinA));
    const __m128d newSinB = _mm_add_pd (_mm_mul_pd (sB, cosB), _mm_mul_pd (cB, sinB));
    const __m128d newCosB = _mm_sub_pd (_mm_mul_pd (cB, cosB), _mm_mul_pd (sB, sinB));

    alignas (16) double out[2];
    _mm_storeu_pd (xyz, nA);
    _mm_store_sd (xyz + 2, nB);
    _mm_store_pd (out, newSinA);
    trig.sinX = out[0], trig.sinY = out[1];
    _mm_store_pd (out, newCosA);
    trig.cosX = out[0], trig.cosY = out[1];
    _mm_store_sd (&trig.sinZ, newSinB);
    _mm_store_sd (&trig.cosZ, newCosB);
    trig.at[0] = xyz[0], trig.at[1] = xyz[1], trig.at[2] = xyz[2];
    ++trig.stepsSinceRefresh;
}
#endif

/** The Thomas flow's Runge-Kutta steps. Every stage needs the sines of the state moved a
    little along the last slope. The sines and cosines of the state are carried from step to
    step (`trig`, valid for the point in trig.at): each stage and the step itself turn them by
    their small move with the angle-sum rule instead of evaluating a sine. The carried pair is
    worked out afresh whenever the state is not the point it belongs to (a restart, a caller
    moving the state), after a large move, and every refreshInterval steps, so the rounding of
    the turns cannot pile up. Against four sines per stage the state differs per step by
    below 1e-13 * h. */
void integrateThomas (const double* p, double* state, int n, double h, ChaoticFlow::CarriedTrig& trig) noexcept
{
    const double b = p[0];
    const double halfStep = 0.5 * h;
    const double sixthStep = h / 6.0;
    double x = state[0], y = state[1], z = state[2];

    const auto refresh = [&trig] (double px, double py, double pz) noexcept
    {
        trig.at[0] = px, trig.at[1] = py, trig.at[2] = pz;
        trig.sinX = FastMath::sin (px), trig.sinY = FastMath::sin (py), trig.sinZ = FastMath::sin (pz);
        trig.cosX = FastMath::cos (px), trig.cosY = FastMath::cos (py), trig.cosZ = FastMath::cos (pz);
        trig.stepsSinceRefresh = 0;
    };

    if (! (juce::exactlyEqual (trig.at[0], x) && juce::exactlyEqual (trig.at[1], y)
           && juce::exactlyEqual (trig.at[2], z) && trig.stepsSinceRefresh < ChaoticFlow::CarriedTrig::refreshInterval))
        refresh (x, y, z);

    for (int step = 0; step < n; ++step)
    {
#if defined(__SSE2__)
        // Each stage moves a coordinate by at most h * (1 + |b| * (the largest coordinate + the
        // move before)): when that bound is within the series' range, every turn of the step is,
        // and the step runs two coordinates at a time without checking them one by one.
        const double largest = std::max (std::abs (x), std::max (std::abs (y), std::abs (z)));
        if (h * (1.0 + std::abs (b) * (largest + smallTurnLimit)) <= smallTurnLimit
            && trig.stepsSinceRefresh + 1 < ChaoticFlow::CarriedTrig::refreshInterval)
        {
            double xyz[3] { x, y, z };
            thomasStepPaired (b, h, xyz, trig);
            x = xyz[0], y = xyz[1], z = xyz[2];
            continue;
        }
#endif

        const double sx = trig.sinX, sy = trig.sinY, sz = trig.sinZ;
        const double cx = trig.cosX, cy = trig.cosY, cz = trig.cosZ;

        // ds = (sin y - b x, sin z - b y, sin x - b z) at the start, then at the three trial points.
        const double k1x = sy - b * x, k1y = sz - b * y, k1z = sx - b * z;

        double dx = halfStep * k1x, dy = halfStep * k1y, dz = halfStep * k1z;
        const double k2x = sineAfterStep (sy, cy, y, dy) - b * (x + dx);
        const double k2y = sineAfterStep (sz, cz, z, dz) - b * (y + dy);
        const double k2z = sineAfterStep (sx, cx, x, dx) - b * (z + dz);

        dx = halfStep * k2x, dy = halfStep * k2y, dz = halfStep * k2z;
        const double k3x = sineAfterStep (sy, cy, y, dy) - b * (x + dx);
        const double k3y = sineAfterStep (sz, cz, z, dz) - b * (y + dy);
        const double k3z = sineAfterStep (sx, cx, x, dx) - b * (z + dz);

        dx = h * k3x, dy = h * k3y, dz = h * k3z;
        const double k4x = sineAfterStep (sy, cy, y, dy) - b * (x + dx);
        const double k4y = sineAfterStep (sz, cz, z, dz) - b * (y + dy);
        const double k4z = sineAfterStep (sx, cx, x, dx) - b * (z + dz);

        const double nx = x + sixthStep * (k1x + 2.0 * k2x + 2.0 * k3x + k4x);
        const double ny = y + sixthStep * (k1y + 2.0 * k2y + 2.0 * k3y + k4y);
        const double nz = z + sixthStep * (k1z + 2.0 * k2z + 2.0 * k3z + k4z);

        // The carried sines and cosines follow the step.
        const double mx = nx - x, my = ny - y, mz = nz - z;
        if (std::abs (mx) <= smallTurnLimit && std::abs (my) <= smallTurnLimit && std::abs (mz) <= smallTurnLimit
            && ++trig.stepsSinceRefresh < ChaoticFlow::CarriedTrig::refreshInterval)
        {
            double s, c;
            sineCosineOfSmallTurn (mx, s, c);
            trig.sinX = sx * c + cx * s, trig.cosX = cx * c - sx * s;
            sineCosineOfSmallTurn (my, s, c);
            trig.sinY = sy * c + cy * s, trig.cosY = cy * c - sy * s;
            sineCosineOfSmallTurn (mz, s, c);
            trig.sinZ = sz * c + cz * s, trig.cosZ = cz * c - sz * s;
            trig.at[0] = nx, trig.at[1] = ny, trig.at[2] = nz;
        }
        else
        {
            refresh (nx, ny, nz);
        }

        x = nx, y = ny, z = nz;
    }

    state[0] = x, state[1] = y, state[2] = z;
}

/** Calls `function` with the flow index as a compile-time constant (-1 for an unknown one). */
template <typename Function>
void withFlow (int type, Function&& function)
{
    switch (type)
    {
        // clang-format off
        case 0:  function (std::integral_constant<int, 0>()); break;
        case 1:  function (std::integral_constant<int, 1>()); break;
        case 2:  function (std::integral_constant<int, 2>()); break;
        case 3:  function (std::integral_constant<int, 3>()); break;
        case 4:  function (std::integral_constant<int, 4>()); break;
        case 5:  function (std::integral_constant<int, 5>()); break;
        case 6:  function (std::integral_constant<int, 6>()); break;
        case 7:  function (std::integral_constant<int, 7>()); break;
        case 8:  function (std::integral_constant<int, 8>()); break;
        case 9:  function (std::integral_constant<int, 9>()); break;
        case 10: function (std::integral_constant<int, 10>()); break;
        case 11: function (std::integral_constant<int, 11>()); break;
        case 12: function (std::integral_constant<int, 12>()); break;
        case 13: function (std::integral_constant<int, 13>()); break;
        case 14: function (std::integral_constant<int, 14>()); break;
        default: function (std::integral_constant<int, -1>()); break;
            // clang-format on
    }
}
} // namespace

void ChaoticFlow::deriv (const double* s, double* ds) const noexcept
{
    withFlow (type, [&] (auto flow) { flowDerivative<decltype (flow)::value> (params, s, ds); });
}

void ChaoticFlow::prepare (double sampleRate) noexcept
{
    const auto fs = (float) sampleRate;

    meanCoef = 1.0f - std::exp (-1.0f / (2.0f * fs));
    attackCoef = 1.0f - std::exp (-1.0f / (0.02f * fs));
    releaseCoef = 1.0f - std::exp (-1.0f / (1.5f * fs));

    reset();
}

void ChaoticFlow::restartTrajectory() noexcept
{
    const auto& row = def (type);

    for (int i = 0; i < 3; ++i)
    {
        state[i] = row.initial[i];
        mean[i] = (float) row.initial[i];
        envelope[i] = 0.0f;
    }

    settling = true;
}

void ChaoticFlow::reset() noexcept
{
    restartTrajectory();

    if (morph < 0.0f)
        applyMorph (0.5f);
}

void ChaoticFlow::setFlow (int index) noexcept
{
    type = index;
    restartTrajectory();
    applyMorph (0.5f);
}

void ChaoticFlow::setMorph (float m) noexcept
{
    if (juce::exactlyEqual (m, morph))
        return;

    applyMorph (m);
}

void ChaoticFlow::applyMorph (float m) noexcept
{
    const auto& row = def (type);

    morph = m;
    std::copy (std::begin (row.params), std::end (row.params), std::begin (params));

    // A NaN morph would poison the equations and silence the flow: treat it as the base setting.
    const double mc = std::isnan (m) ? 0.5 : juce::jlimit (0.0, 1.0, (double) m);
    const double base = row.params[row.morphIndex];

    params[row.morphIndex] =
        mc < 0.5 ? row.morphLow + 2.0 * mc * (base - row.morphLow) : base + 2.0 * (mc - 0.5) * (row.morphHigh - base);
}

void ChaoticFlow::tick (double dt, float& x, float& y, float& z) noexcept
{
    float out[3];
    advance (dt, out, 3);
    x = out[0];
    y = out[1];
    z = out[2];
}

void ChaoticFlow::tick (double dt, float& x, float& y) noexcept
{
    float out[3];
    advance (dt, out, 2);
    x = out[0];
    y = out[1];
}

void ChaoticFlow::advance (double dt, float* out, int numOutputs) noexcept
{
    // The sub-steps depend on the flow and dt alone, which stay put from tick to tick:
    // they are only worked out again when either changes (a NaN dt always does).
    if (! (juce::exactlyEqual (dt, stepsDt) && type == stepsType))
    {
        const auto& row = def (type);

        // NaN counts as 0, like any dt below 0.
        const double d = dt > 0.0 ? std::min (dt, 0.5) : 0.0;
        const double total = d * row.speed;

        // A sub-step covers at most a sixtieth of the flow's speed, and never more than
        // maxSubStepTime: the fastest flow (Four-Wing) otherwise takes RK4 steps long
        // enough to throw it off its attractor at high pitches, restarting it with a click.
        const double subStepLength = std::min (row.speed / 60.0, maxSubStepTime);
        stepCount = juce::jlimit (1, maxSubSteps, (int) std::ceil (total / subStepLength));
        stepLength = total / stepCount;
        stepsDt = dt;
        stepsType = type;
    }

    // The flow's equations inlined into the steps, one integrator per flow.
    withFlow (type,
              [&] (auto flow)
              {
                  if constexpr (decltype (flow)::value == 3)
                      integrateThomas (params, state, stepCount, stepLength, carriedTrig);
#if defined(__SSE2__)
                  else if constexpr (decltype (flow)::value == 7)
                      integrateSprott (params, state, stepCount, stepLength);
#endif
                  else
                      integrate<decltype (flow)::value> (params, state, stepCount, stepLength);
              });

    const bool finite = std::isfinite (state[0]) && std::isfinite (state[1]) && std::isfinite (state[2]);

    if (! finite || std::abs (state[0]) + std::abs (state[1]) + std::abs (state[2]) > 10000.0)
    {
        ++restartCount;
        reset();
    }

#if defined(__SSE2__)
    // The three normalisers side by side, with the same operations as the loop below lane by
    // lane (the fourth lane idles on zeros).
    {
        // (float) x, (float) y, (float) z, 0: the conversions round as the casts do.
        const __m128 v = _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (state)), _mm_cvtpd_ps (_mm_load_sd (state + 2)));
        __m128 m = _mm_load_ps (mean);
        __m128 e = _mm_load_ps (envelope);
        const __m128 attack = _mm_set1_ps (attackCoef);

        m = _mm_add_ps (m, _mm_mul_ps (settling ? attack : _mm_set1_ps (meanCoef), _mm_sub_ps (v, m)));
        const __m128 dev = _mm_sub_ps (v, m);
        const __m128 absDev = _mm_andnot_ps (_mm_set1_ps (-0.0f), dev);

        const __m128 rising = _mm_cmpgt_ps (absDev, e);
        const __m128 coef = _mm_or_ps (_mm_and_ps (rising, attack), _mm_andnot_ps (rising, _mm_set1_ps (releaseCoef)));
        e = _mm_add_ps (e, _mm_mul_ps (coef, _mm_sub_ps (absDev, e)));

        // std::max (e, 1e-6f) keeps e unless e < 1e-6 (a NaN e stays).
        const __m128 floor = _mm_max_ps (_mm_set1_ps (1.0e-6f), e);
        const __m128 shaped =
            FastMath::tanh (_mm_div_ps (_mm_mul_ps (_mm_set1_ps (1.3f), dev), _mm_mul_ps (_mm_set1_ps (3.0f), floor)));

        _mm_store_ps (mean, m);
        _mm_store_ps (envelope, e);
        alignas (16) float shapedLanes[4];
        _mm_store_ps (shapedLanes, shaped);
        for (int i = 0; i < std::min (numOutputs, 3); ++i)
            out[i] = shapedLanes[i];
    }
#else
    for (int i = 0; i < 3; ++i)
    {
        const auto v = (float) state[i];
        auto& m = mean[i];
        auto& e = envelope[i];

        m += (settling ? attackCoef : meanCoef) * (v - m);

        const float dev = v - m;
        const float absDev = std::abs (dev);

        e += (absDev > e ? attackCoef : releaseCoef) * (absDev - e);

        if (i < numOutputs)
            out[i] = FastMath::tanh (1.3f * dev / (3.0f * std::max (e, 1.0e-6f)));
    }
#endif

    if (settling)
    {
        if (settleCount++ >= 4800)
        {
            settling = false;
            settleCount = 0;
        }
    }
}
