// Bank of up to 32 two-pole resonator modes for the Modal resonator kind, one per channel; audio thread
// only. The resonator display sees its levels only through the copy the processor publishes per chunk.
#pragma once

#include <array>
#include <cmath>

// The modes have a variant for eight-wide registers where the compiler can build it for them
// alone (chosen at run time); elsewhere only the four-wide and the plain ones exist.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MODAL_BANK_WIDE_LANES 1
#else
#define MODAL_BANK_WIDE_LANES 0
#endif

class ModalBank
{
public:
    struct Mode
    {
        float sampleRate = 44100.0f;
        float freq = 1000.0f;
        float decay = 0.1f; // seconds to fall by 60 dB
        float gain = 0.0f;  // applied amplitude, smoothed towards amp
        float amp = 0.0f;
        float gainCoef = 1.0f;
        float level = 0.0f; // peak follower of the mode's output
        float levelRelease = 0.999f;
        float a1 = 0.0f, a2 = 0.0f, b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;
    };

    static constexpr int maxModes = 32;

    static constexpr std::array<float, 12> kBellRatios { 1.0f, 2.0f, 2.45f,  3.0f,   4.0f,  5.4f,
                                                         6.0f, 8.0f, 10.24f, 12.25f, 15.0f, 18.0f };
    static constexpr std::array<float, 12> kBellAmps { 0.7f,  0.5f, 0.45f, 0.3f,  0.4f,  0.15f,
                                                       0.12f, 0.1f, 0.06f, 0.04f, 0.03f, 0.02f };
    static constexpr std::array<float, 12> kMarimbaRatios { 1.0f,  3.0f,  6.0f,  9.5f,  13.8f, 18.9f,
                                                            24.8f, 31.5f, 39.2f, 47.9f, 57.6f, 68.3f };
    static constexpr std::array<float, 12> kMarimbaAmps { 0.8f,  0.5f,  0.25f,  0.08f,  0.04f,  0.02f,
                                                          0.01f, 0.01f, 0.005f, 0.005f, 0.003f, 0.002f };

    // Zeros below 15 of the Bessel functions of the first kind, ascending.
    static constexpr std::array<float, 28> kMembraneZeros { 2.4048f,  3.8317f,  5.1356f,  5.5201f,  6.3802f,  7.0156f,
                                                            7.5883f,  8.4172f,  8.6537f,  8.7715f,  9.761f,   9.9361f,
                                                            10.1735f, 11.0647f, 11.0864f, 11.6198f, 11.7915f, 12.2251f,
                                                            12.3386f, 13.0152f, 13.3237f, 13.3543f, 13.5893f, 14.3725f,
                                                            14.4755f, 14.796f,  14.8213f, 14.9309f };

    /** Builds the irregular ratio table of the Random spacing; every bank gets the same one. */
    ModalBank();

    /** Takes the rate, recomputes every mode's coefficients and time constants, then resets. */
    void prepare (double newSampleRate) noexcept;

    /** Silences the bank without touching its tuning, coefficients or settings. */
    void reset() noexcept;

    /** Whether this processor has the eight-wide registers the modes can use. */
    static bool hasWideLanes() noexcept;

    /** Filters one channel in place. */
    void process (float* buffer, int numSamples) noexcept;

    /** Frequency ratio of mode m under the current spacing. */
    float modeRatio (int m) const noexcept { return ratioFor (spacing, m, randomRatios); }

    // The spacing laws, for mode index m from 0 (any m: indices past a law's tables are handled).
    static float ratioFor (int spacing, int m, const std::array<float, 32>& randomRatios) noexcept;
    static int modeCountFor (int spacing) noexcept;
    /** The law's amplitude of mode m; 0 for a mode the law does not provide. */
    static float amplitudeFor (int spacing, int m) noexcept;
    /** The factor on the bank decay for mode m with the given ratio and brightness. */
    static float decayFactorFor (int spacing, int m, float ratio, float bright) noexcept;

    std::array<Mode, maxModes> modes {};
    std::array<float, maxModes> randomRatios {};

    // Settings, written by the parameter update once per block.
    int spacing = 0; // spacing law 0..7
    int numModes = 8;
    int activeModes = 8; // at least numModes while removed modes fade out
    float root = 220.0f; // applied root, glides towards targetRoot
    float targetRoot = 220.0f;
    float decay = 0.5f;
    float bright = 0.8f;

    float drive = 1.0f;
    float driveNorm = 1.0f / std::tanh (1.0f);
    float normGain = 1.0f;
    float sampleRate = 44100.0f;
    bool dirty = true;
    bool useWideLanes = false; // eight modes to a register: the same samples, fewer steps (set by prepare)
    float dcIn = 0.0f, dcOut = 0.0f;
    float inEnv = 0.0f, outEnv = 0.0f;
    float makeupGain = 1.0f;
    float envCoef = 0.0f;
    float makeupCoef = 0.0f;

private:
    static void computeCoefficients (Mode& mode) noexcept;
    void recomputeModes (int numSamples) noexcept;
};
