#include "BounceDelay.h"

#include "DspHelpers.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void BounceDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    bufferLength = (int) (4.0 * sampleRate) + 4;
    lineL.assign ((size_t) bufferLength, 0.0f);
    lineR.assign ((size_t) bufferLength, 0.0f);
    writePos = 0;
    lastTime = lastAccel = lastDecay = -1.0f;

    // Taps built for a higher rate could reach beyond the new lines before the next rebuild.
    tapCount = 0;
}

void BounceDelay::buildTaps (float timeMs, float accel, float decay) noexcept
{
    lastTime = timeMs;
    lastAccel = accel;
    lastDecay = decay;

    // Written so that a non-finite input ends the table instead of making a tap of it.
    const double firstGap = (double) timeMs * 0.001 * sampleRate;
    double gap = firstGap >= 1.0 ? firstGap : 1.0;
    const double d = std::isfinite (decay) ? (double) decay : 0.0;
    double position = 0.0;
    double g = 1.0;
    double sum = 0.0;
    tapCount = 0;

    for (int k = 0; k < (int) taps.size(); ++k)
    {
        position += gap;
        if (! (position < (double) bufferLength - 2.0))
            break;

        g *= d;
        const double pan = (k % 2 == 0) ? 0.25 : -0.25;
        taps[(size_t) k] = { position, (float) (g * (1.0 + pan)), (float) (g * (1.0 - pan)) };
        sum += g * g;
        tapCount = k + 1;

        gap *= (double) accel;
        if (! (gap >= 1.0))
            break;
    }

    norm = (sum > 0.0 && std::isfinite (sum)) ? (float) (1.0 / std::sqrt (sum)) : 0.0f;
}

namespace
{
constexpr int bouncePieceLength = 64;

/** Adds one tap's reads over a piece of frames written at writeStart + i (no wrap of the write
    position within the piece) to the wet sums, with the operations of foldIntoRing and
    readLoopedFrame frame by frame, so the sums come out the same. */
void addTapOverPiece (const float* lineL, const float* lineR, int length, int writeStart, int numSamples,
                      const BounceDelay::Tap& tap, float* wetL, float* wetR) noexcept
{
    const auto ringLength = (double) length;

#if defined(__SSE2__)
    // Read positions and fractions two frames at a time in double precision, as one frame does.
    alignas (16) int whole[bouncePieceLength + 2];
    alignas (16) float fraction[bouncePieceLength + 2];
    {
        const __m128d delay = _mm_set1_pd (tap.delay);
        const __m128d ring = _mm_set1_pd (ringLength);
        const __m128d zero = _mm_setzero_pd();
        const __m128d two = _mm_set1_pd (2.0);
        __m128d position = _mm_setr_pd ((double) writeStart, (double) writeStart + 1.0);

        for (int i = 0; i < numSamples; i += 2)
        {
            __m128d p = _mm_sub_pd (position, delay);
            p = _mm_add_pd (p, _mm_and_pd (_mm_cmplt_pd (p, zero), ring));
            p = _mm_sub_pd (p, _mm_and_pd (_mm_cmpge_pd (p, ring), ring));
            const __m128i i0 = _mm_cvttpd_epi32 (p);
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (whole + i), i0);
            _mm_storel_pi (reinterpret_cast<__m64*> (fraction + i),
                           _mm_cvtpd_ps (_mm_sub_pd (p, _mm_cvtepi32_pd (i0))));
            position = _mm_add_pd (position, two);
        }
    }

    // Where the piece reads one run of neighbouring frames without passing the ring's end, the
    // interpolation runs four frames at a time.
    const int first = whole[0];
    bool run = first + numSamples < length;
    {
        const __m128i step = _mm_set1_epi32 (4);
        __m128i expected = _mm_add_epi32 (_mm_set1_epi32 (first), _mm_setr_epi32 (0, 1, 2, 3));
        __m128i same = _mm_set1_epi32 (-1);
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
        {
            same = _mm_and_si128 (
                same, _mm_cmpeq_epi32 (expected, _mm_load_si128 (reinterpret_cast<const __m128i*> (whole + i))));
            expected = _mm_add_epi32 (expected, step);
        }
        run = run && _mm_movemask_epi8 (same) == 0xffff;
        for (; i < numSamples; ++i)
            run = run && whole[i] == first + i;
    }

    const float gainL = tap.gainL, gainR = tap.gainR;
    int i = 0;

    if (run)
    {
        const __m128 gL = _mm_set1_ps (gainL), gR = _mm_set1_ps (gainR);
        for (; i + 4 <= numSamples; i += 4)
        {
            const __m128 t = _mm_load_ps (fraction + i);
            const __m128 aL = _mm_loadu_ps (lineL + first + i), bL = _mm_loadu_ps (lineL + first + i + 1);
            const __m128 aR = _mm_loadu_ps (lineR + first + i), bR = _mm_loadu_ps (lineR + first + i + 1);
            const __m128 tapL = _mm_add_ps (aL, _mm_mul_ps (_mm_sub_ps (bL, aL), t));
            const __m128 tapR = _mm_add_ps (aR, _mm_mul_ps (_mm_sub_ps (bR, aR), t));
            _mm_storeu_ps (wetL + i, _mm_add_ps (_mm_loadu_ps (wetL + i), _mm_mul_ps (tapL, gL)));
            _mm_storeu_ps (wetR + i, _mm_add_ps (_mm_loadu_ps (wetR + i), _mm_mul_ps (tapR, gR)));
        }
    }

    for (; i < numSamples; ++i)
    {
        const int i0 = whole[i];
        const int i1 = i0 + 1 < length ? i0 + 1 : 0;
        const float t = fraction[i];
        const float tapL = lineL[i0] + (lineL[i1] - lineL[i0]) * t;
        const float tapR = lineR[i0] + (lineR[i1] - lineR[i0]) * t;
        wetL[i] += tapL * gainL;
        wetR[i] += tapR * gainR;
    }
#else
    for (int i = 0; i < numSamples; ++i)
    {
        const double p = Dsp::foldIntoRing ((double) (writeStart + i) - tap.delay, ringLength);
        float tapL, tapR;
        Dsp::readLoopedFrame (lineL, lineR, length, p, tapL, tapR);
        wetL[i] += tapL * tap.gainL;
        wetR[i] += tapR * tap.gainR;
    }
#endif
}
} // namespace

void BounceDelay::process (float* left, float* right, int numSamples) noexcept
{
    if (mix <= 0.0001f || tapCount == 0 || numSamples < 1)
        return;
    if (lineL.size() != (size_t) bufferLength || lineR.size() != (size_t) bufferLength)
        return;

    const float wetGain = mix * norm;

    // The frames of a piece are all written before its taps are read, tap after tap. A frame
    // reads at most the longest delay (rounded up) behind its own write position, so the piece
    // stays shorter than the distance from there round to the write position of its last frame:
    // no frame then reads a slot that a later frame of the piece writes.
    double longest = 0.0;
    for (int t = 0; t < tapCount; ++t)
        longest = std::max (longest, taps[(size_t) t].delay);
    const int pieceLimit = std::clamp (bufferLength - (int) longest - 3, 1, bouncePieceLength);

    for (int done = 0; done < numSamples;)
    {
        if (writePos < 0 || writePos >= bufferLength)
            writePos = 0;

        const int n = std::min ({ pieceLimit, numSamples - done, bufferLength - writePos });
        float* l = left + done;
        float* r = right + done;

        float inL[bouncePieceLength], inR[bouncePieceLength];
        float wetL[bouncePieceLength] = {}, wetR[bouncePieceLength] = {};
        for (int i = 0; i < n; ++i)
        {
            inL[i] = std::isfinite (l[i]) ? l[i] : 0.0f;
            inR[i] = std::isfinite (r[i]) ? r[i] : 0.0f;
            lineL[(size_t) (writePos + i)] = inL[i];
            lineR[(size_t) (writePos + i)] = inR[i];
        }

        for (int t = 0; t < tapCount; ++t)
            addTapOverPiece (lineL.data(), lineR.data(), bufferLength, writePos, n, taps[(size_t) t], wetL, wetR);

        for (int i = 0; i < n; ++i)
        {
            const float outL = inL[i] + wetGain * wetL[i];
            const float outR = inR[i] + wetGain * wetR[i];
            l[i] = std::isfinite (outL) ? outL : 0.0f;
            r[i] = std::isfinite (outR) ? outR : 0.0f;
        }

        writePos = writePos + n >= bufferLength ? 0 : writePos + n;
        done += n;
    }
}
