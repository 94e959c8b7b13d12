#include "StutterUnit.h"

#include "DspHelpers.h"

#include <cmath>
#include <cstdint>

namespace
{
// Host positions beyond this are treated as unknown: the slot index must fit an int64.
constexpr double maxHostBeat = 1.0e12;

inline int nearestEven (float x) noexcept { return (int) std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, x)); }

// Lengths come from settings the parameters keep in range; this only keeps odd inputs defined.
inline int lengthToInt (double samples) noexcept { return samples >= 0.0 ? (int) std::min (samples, 1.0e9) : 0; }
} // namespace

StutterUnit::Settings StutterUnit::makeSettings (float rateChoice, float chance, float repeats, float pitch,
                                                 float shrink) noexcept
{
    Settings s;
    s.division = 1.0 / std::exp2 ((double) nearestEven (rateChoice));
    s.chance = chance;
    s.repeats = nearestEven (repeats);
    s.pitch = pitch;
    s.shrink = shrink;
    return s;
}

void StutterUnit::prepare (double newSampleRate)
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    const auto ringLength = (size_t) (2.5 * sampleRate) + 4;
    ringL.assign (ringLength, 0.0f);
    ringR.assign (ringLength, 0.0f);
    crossfadeLength = std::max ((int) (0.0015 * sampleRate), 8);
    reset();
}

float StutterUnit::uniformValue (std::mt19937& rng) noexcept
{
    // Converting to float rounds the top 128 outputs up to 2^32, which would give exactly 1:
    // "chance 1" would then fail to trigger and an index drawn from it would leave its range.
    // Capping at the largest float below 1 changes no other outcome.
    const float u = (float) static_cast<std::uint32_t> (rng()) * 0x1p-32f;
    return std::min (u, 0x1.fffffep-1f);
}

double StutterUnit::chunkPosition (double hostBpm, double hostPpq, int chunkOffset, double fs) noexcept
{
    if (! (hostPpq >= 0.0))
        return -1.0;

    const double ppq = hostPpq + (double) chunkOffset * hostBpm / (60.0 * fs);
    return std::isfinite (ppq) ? ppq : -1.0;
}

void StutterUnit::process (float* left, float* right, int numSamples, double hostBpm, double hostPpq, int chunkOffset,
                           const Settings& settings, std::mt19937& rng) noexcept
{
    // The chunk's start follows the host's own tempo; inside the chunk the grid runs at the
    // limited tempo.
    process (left, right, numSamples, chunkPosition (hostBpm, hostPpq, chunkOffset, sampleRate), hostBpm, settings,
             rng);
}

void StutterUnit::startStutter (double sliceSamples, const Settings& settings, std::mt19937& rng) noexcept
{
    sliceLength = sliceSamples;
    sliceStart = (double) writePos - sliceSamples;

    // Drawn from the same uniform value as the chance test, so every build draws alike;
    // one draw is taken even when only one count is possible.
    const int n = settings.repeats < 2 ? 1 : std::min (settings.repeats, 16);
    const int lowest = (n + 1) / 2;
    const int choices = n - lowest + 1;
    repeatsLeft = lowest + std::min ((int) (uniformValue (rng) * (float) choices), choices - 1);

    repeatIndex = 0;
    active = true;
    triggerCount.fetch_add (1);
    rate = 1.0f;
    repeatLength = std::max (lengthToInt (sliceLength), 2 * crossfadeLength);
    repeatPos = 0;
    readPhase = 0.0;
}

void StutterUnit::process (float* left, float* right, int numSamples, double ppqPosition, double bpm,
                           const Settings& settings, std::mt19937& rng) noexcept
{
    if (numSamples < 1 || ringL.empty() || ringR.size() != ringL.size())
        return;

    const int ringLength = (int) ringL.size();
    const auto ringLengthD = (double) ringLength;

    const double tempo = std::isnan (bpm) ? 120.0 : juce::jlimit (20.0, 400.0, bpm);
    const double samplesPerBeat = sampleRate * 60.0 / tempo;
    const double beatStep = 1.0 / samplesPerBeat;

    const double d = std::isnan (settings.division) ? 1.0 : juce::jlimit (1.0 / 64.0, 1.0, settings.division);
    double sliceSamples = d * samplesPerBeat;
    sliceSamples = sliceSamples < 16.0 ? 16.0 : std::min (sliceSamples, ringLengthD - 8.0);

    const float fadeLength = (float) crossfadeLength;
    const float s = 1.0f / fadeLength;

    const bool hostGrid = ppqPosition >= 0.0 && ppqPosition <= maxHostBeat;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = Dsp::finiteOrZero (left[i]);
        const float inR = Dsp::finiteOrZero (right[i]);
        ringL[(size_t) writePos] = inL;
        ringR[(size_t) writePos] = inR;

        double beat;
        if (hostGrid)
        {
            beat = ppqPosition + (double) i / samplesPerBeat;
        }
        else
        {
            beat = freeBeatPos;
            freeBeatPos += beatStep;
        }

        const auto slot = (juce::int64) std::floor (beat / d);
        if (slot != lastSlot)
        {
            if (lastSlot >= 0 && ! active && settings.chance > uniformValue (rng))
                startStutter (sliceSamples, settings, rng);

            lastSlot = slot;
        }

        float wetL = 0.0f, wetR = 0.0f;

        if (active)
        {
            const double p = Dsp::foldIntoRing (
                std::fmod (std::fmod (readPhase, sliceLength) + sliceStart, ringLengthD), ringLengthD);

            // Linear fades of crossfadeLength samples at both ends of every repeat.
            const float e = std::min (std::min ((float) repeatPos / fadeLength, 1.0f),
                                      (float) (repeatLength - repeatPos) / fadeLength);

            float readL, readR;
            Dsp::readLoopedFrame (ringL.data(), ringR.data(), ringLength, p, readL, readR);
            wetL = e * readL;
            wetR = e * readR;

            readPhase += (double) rate;
            ++repeatPos;

            if (repeatPos >= repeatLength)
            {
                ++repeatIndex;
                const int leftBefore = repeatsLeft--;

                if (leftBefore <= 1)
                {
                    active = false;
                }
                else
                {
                    const float newRate = std::exp2 ((float) repeatIndex * settings.pitch / 12.0f);
                    rate = std::isfinite (newRate) ? newRate : 1.0f;
                    const double shrunk =
                        sliceLength * std::pow (1.0 - 0.5 * (double) settings.shrink, (double) repeatIndex);
                    repeatLength = std::max (lengthToInt (shrunk), 2 * crossfadeLength);
                    repeatPos = 0;
                    readPhase = 0.0;
                }
            }

            if (active)
                wet = std::min (wet + s, 1.0f);
        }

        if (! active)
            wet = std::max (wet - s, 0.0f);

        const float outL = inL + (wetL - inL) * wet;
        const float outR = inR + (wetR - inR) * wet;
        left[i] = Dsp::finiteOrZero (outL);
        right[i] = Dsp::finiteOrZero (outR);

        if (++writePos >= ringLength)
            writePos = 0;
    }
}
