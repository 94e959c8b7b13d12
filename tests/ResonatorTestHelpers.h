// Signals and measurements shared by the resonator tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace resonator_test
{
/** Deterministic white noise in -amplitude..amplitude (a small LCG, independent of any library). */
inline std::vector<float> noise (int length, float amplitude = 0.5f, std::uint32_t seed = 12345u)
{
    std::vector<float> v ((size_t) length);
    for (auto& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

inline std::vector<float> sine (int length, double hz, double fs, float amplitude)
{
    std::vector<float> v ((size_t) length);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = amplitude * (float) std::sin (2.0 * M_PI * hz * (double) i / fs);
    return v;
}

/** Magnitude of the Hann-windowed DFT of x[start .. start + length) at hz (Goertzel). */
inline double magnitudeAt (const std::vector<float>& x, size_t start, size_t length, double hz, double fs)
{
    const double w = 2.0 * M_PI * hz / fs;
    const double coef = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t n = 0; n < length; ++n)
    {
        const double win = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) n / (double) (length - 1));
        const double s0 = win * (double) x[start + n] + coef * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double re = s1 - s2 * std::cos (w);
    const double im = s2 * std::sin (w);
    return std::sqrt (re * re + im * im) * 2.0 / (double) length;
}

/** The frequency of the largest spectral peak between lo and hi Hz: a grid, then a golden-section search. */
inline double peakHz (const std::vector<float>& x, size_t start, size_t length, double fs, double lo, double hi)
{
    const int steps = 60;
    double best = lo, bestMag = -1.0;
    for (int i = 0; i <= steps; ++i)
    {
        const double f = lo + (hi - lo) * i / steps;
        const double m = magnitudeAt (x, start, length, f, fs);
        if (m > bestMag)
        {
            bestMag = m;
            best = f;
        }
    }

    const double gr = 0.5 * (std::sqrt (5.0) - 1.0);
    double a = best - (hi - lo) / steps, b = best + (hi - lo) / steps;
    for (int i = 0; i < 30; ++i)
    {
        const double c = b - gr * (b - a), d = a + gr * (b - a);
        if (magnitudeAt (x, start, length, c, fs) > magnitudeAt (x, start, length, d, fs))
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}

inline double cents (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

inline double toDb (double x) { return 20.0 * std::log10 (x + 1.0e-30); }
} // namespace resonator_test
