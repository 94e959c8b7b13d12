#include "FeedbackDelayNetwork.h"

#include "DspHelpers.h"
#include "FastMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Diffusion allpass delays at 29761 Hz (left row, right row) and their gains.
constexpr int kDiffuserLengths[2][4] { { 142, 107, 379, 277 }, { 151, 113, 397, 293 } };
constexpr float kDiffuserGains[4] { 0.75f, 0.75f, 0.625f, 0.625f };

inline float diffuse (std::array<FeedbackDelayNetwork::Allpass, 4>& chain, float x) noexcept
{
    for (auto& ap : chain)
    {
        auto& slot = ap.buffer[(size_t) ap.index];
        const float d = slot;
        const float v = x - ap.gain * d;
        slot = v;

        if (++ap.index >= (int) ap.buffer.size())
            ap.index = 0;

        x = ap.gain * v + d;
    }

    return x;
}

// In-place fast Hadamard transform in natural (Sylvester) order, scaled by 1 / sqrt (8).
inline void hadamard8 (float* m) noexcept
{
    for (int h = 1; h < 8; h *= 2)
        for (int i = 0; i < 8; i += 2 * h)
            for (int j = i; j < i + h; ++j)
            {
                const float a = m[j];
                const float b = m[j + h];
                m[j] = a + b;
                m[j + h] = a - b;
            }

    for (int i = 0; i < 8; ++i)
        m[i] *= 0.35355338f;
}
} // namespace

void FeedbackDelayNetwork::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    modDepth = (float) (0.00015 * sampleRate);

    for (size_t i = 0; i < 8; ++i)
    {
        baseDelays[i] = std::max (8, (int) std::round (kFDNLengths[i] * sampleRate / 48000.0));

        lines[i].setMaximumDelayInSamples (baseDelays[i] + (int) modDepth + 4);
        lines[i].setDelay ((float) baseDelays[i]);

        dampState[i] = 0.0f;
        dc[i].prepare (sampleRate);

        lfoIncrement[i] = (float) ((0.31 + 0.083 * (double) i) / sampleRate);
        lfoPhase[i] = 0.125f * (float) i;
    }

    for (size_t row = 0; row < 2; ++row)
        for (size_t k = 0; k < 4; ++k)
        {
            auto& ap = diffusers[row][k];
            const int length = std::max (1, (int) std::round (kDiffuserLengths[row][k] * sampleRate / 29761.0));
            ap.buffer.assign ((size_t) length, 0.0f);
            ap.index = 0;
            ap.gain = kDiffuserGains[k];
        }

    decaySeconds = 6.0f;
    damping = 0.3f;
    feedbackGain = 1.0f;
    updateLineGains();
}

void FeedbackDelayNetwork::setDecay (float seconds) noexcept
{
    decaySeconds = seconds;
    updateLineGains();
}

void FeedbackDelayNetwork::setFeedbackGain (float gain) noexcept
{
    feedbackGain = gain;
    updateLineGains();
}

void FeedbackDelayNetwork::updateLineGains() noexcept
{
    const auto fs = (float) sampleRate;
    // Written so that a NaN decay counts as the shortest one too.
    const float seconds = decaySeconds > 0.01f ? decaySeconds : 0.01f;

    for (size_t i = 0; i < 8; ++i)
        lineGains[i] = feedbackGain * std::pow (10.0f, -3.0f * (float) baseDelays[i] / (fs * seconds));
}

void FeedbackDelayNetwork::clearDiffusers() noexcept
{
    for (auto& row : diffusers)
        for (auto& ap : row)
        {
            std::fill (ap.buffer.begin(), ap.buffer.end(), 0.0f);
            ap.index = 0;
        }
}

void FeedbackDelayNetwork::reset() noexcept
{
    for (auto& line : lines)
        line.reset();

    clearDiffusers();
    dampState.fill (0.0f);

    for (auto& d : dc)
        d.reset();
}

void FeedbackDelayNetwork::processSample (float& left, float& right) noexcept
{
    // Nothing is sized before prepare.
    if (diffusers[0][0].buffer.empty())
    {
        left = right = 0.0f;
        return;
    }

    // 1. Diffusion. Only absurd inputs (near the float limit) can overflow the allpasses;
    //    then they start again from silence rather than feeding NaN into the lines.
    float dl = diffuse (diffusers[0], std::isfinite (left) ? left : 0.0f);
    float dr = diffuse (diffusers[1], std::isfinite (right) ? right : 0.0f);

    if (! (std::isfinite (dl) && std::isfinite (dr)))
    {
        clearDiffusers();
        dl = dr = 0.0f;
    }

    // 2. Modulated line outputs.
    float y[8];

    for (size_t i = 0; i < 8; ++i)
    {
        auto& phase = lfoPhase[i];
        phase += lfoIncrement[i];

        if (phase >= 1.0f)
            phase -= std::floor (phase);

        y[i] = lines[i].popSample ((float) baseDelays[i] + FastMath::sinTurns (phase) * modDepth);
    }

    // 3. Mixing.
    float m[8];
    std::copy (std::begin (y), std::end (y), std::begin (m));
    hadamard8 (m);

    // 4. Damped, decayed, DC-blocked and clipped feedback plus the diffused input.
    for (size_t i = 0; i < 8; ++i)
    {
        const float d = damping * dampState[i] + (1.0f - damping) * m[i];
        dampState[i] = std::isfinite (d) ? d : 0.0f;

        const float f = dc[i].processSample (dampState[i] * lineGains[i]);
        const float s = f + ((i & 1) == 0 ? dl : dr) * kInSign[i];
        lines[i].pushSample (saturator.processSample (s));
    }

    // 5. Output taps.
    left = 0.147f * (y[0] - y[1] + y[2] - y[3] + y[4] - y[5] + y[6] - y[7]);
    right = 0.147f * (y[0] + y[1] - y[2] - y[3] + y[4] + y[5] - y[6] - y[7]);
}

int FeedbackDelayNetwork::maxPieceLength() const noexcept
{
    // A line reads samples at least delayInt >= floor (base - modDepth) - 1 frames old.
    const int shortest = *std::min_element (baseDelays.begin(), baseDelays.end());
    return std::clamp (shortest - (int) modDepth - 3, 1, maxPiece);
}

bool FeedbackDelayNetwork::diffusePiece (const float* left, const float* right, float (&out)[2][maxPiece],
                                         int numSamples) noexcept
{
    // No allpass may read a slot written within the piece: then each stage is a plain
    // element-wise pass over it, with the same operations as diffuse frame by frame.
    for (const auto& row : diffusers)
        for (const auto& ap : row)
            if ((int) ap.buffer.size() < numSamples)
                return false;

    float overwritten[2][4][maxPiece];
    int startIndices[2][4];

    for (size_t row = 0; row < 2; ++row)
    {
        const float* in = row == 0 ? left : right;
        float* x = out[row];

        for (int k = 0; k < numSamples; ++k)
            x[k] = std::isfinite (in[k]) ? in[k] : 0.0f;

        for (size_t stage = 0; stage < 4; ++stage)
        {
            auto& ap = diffusers[row][stage];
            const int size = (int) ap.buffer.size();
            const float g = ap.gain;
            float* saved = overwritten[row][stage];
            int index = startIndices[row][stage] = ap.index;

            for (int done = 0; done < numSamples;)
            {
                const int run = std::min (numSamples - done, size - index);
                float* slot = ap.buffer.data() + index;

                for (int k = 0; k < run; ++k)
                {
                    const float d = slot[k];
                    const float v = x[done + k] - g * d;
                    saved[done + k] = d;
                    slot[k] = v;
                    x[done + k] = g * v + d;
                }

                done += run;
                index = index + run >= size ? 0 : index + run;
            }

            ap.index = index;
        }
    }

    bool finite = true;
    for (int k = 0; k < numSamples; ++k)
        finite = finite && std::isfinite (out[0][k]) && std::isfinite (out[1][k]);

    if (finite)
        return true;

    // Frame by frame the chains would be cleared mid-piece: put everything back for that path.
    for (size_t row = 0; row < 2; ++row)
        for (size_t stage = 0; stage < 4; ++stage)
        {
            auto& ap = diffusers[row][stage];
            const int size = (int) ap.buffer.size();
            ap.index = startIndices[row][stage];

            for (int k = 0, index = ap.index; k < numSamples; ++k, index = index + 1 < size ? index + 1 : 0)
                ap.buffer[(size_t) index] = overwritten[row][stage][k];
        }

    return false;
}

bool FeedbackDelayNetwork::processPieceVectorised (float* left, float* right, int numSamples, float mix,
                                                   float dryGain) noexcept
{
#if defined(__SSE2__)
    // The requested delays, frame by frame with the eight lines side by side. Nothing is
    // changed before they are known to be usable.
    alignas (16) float requested[maxPiece][8];
    alignas (16) float phases[8];

    // The modulation phases advance by less than a turn from inside the turn, so the wrap of
    // the frame by frame path (minus the floor, at 1 or above) is a subtraction of 1.
    for (size_t i = 0; i < 8; ++i)
        if (! (lfoPhase[i] >= 0.0f && lfoPhase[i] < 1.0f && lfoIncrement[i] >= 0.0f && lfoIncrement[i] < 1.0f))
            return false;

    {
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 depth = _mm_set1_ps (modDepth);
        __m128 phase[2], increment[2], base[2];
        for (size_t h = 0; h < 2; ++h)
        {
            phase[h] = _mm_loadu_ps (lfoPhase.data() + 4 * h);
            increment[h] = _mm_loadu_ps (lfoIncrement.data() + 4 * h);
            base[h] = _mm_cvtepi32_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (baseDelays.data() + 4 * h)));
        }

        __m128 usable = _mm_castsi128_ps (_mm_set1_epi32 (-1));
        for (int k = 0; k < numSamples; ++k)
        {
            for (size_t h = 0; h < 2; ++h)
            {
                phase[h] = _mm_add_ps (phase[h], increment[h]);
                phase[h] = _mm_sub_ps (phase[h], _mm_and_ps (_mm_cmpge_ps (phase[h], one), one));

                const __m128 delay = _mm_add_ps (base[h], _mm_mul_ps (FastMath::sinTurns (phase[h]), depth));
                usable = _mm_and_ps (usable, _mm_cmpge_ps (delay, _mm_setzero_ps()));
                _mm_store_ps (&requested[k][4 * h], delay);
            }
        }

        // popSample would keep the set-up in force for a delay below 0 (or NaN): the frame by
        // frame path does that.
        if (_mm_movemask_ps (usable) != 0xf)
            return false;

        _mm_store_ps (phases, phase[0]);
        _mm_store_ps (phases + 4, phase[1]);
    }

    alignas (16) float diffused[2][maxPiece];
    if (! diffusePiece (left, right, diffused, numSamples))
        return false;

    std::copy (std::begin (phases), std::end (phases), lfoPhase.begin());

    alignas (16) float uppers[8], allpassStates[8], dcCoefs[8];
    Line::Cursor cursors[8];

    for (size_t i = 0; i < 8; ++i)
    {
        cursors[i] = lines[i].getCursor();
        uppers[i] = (float) lines[i].getMaximumDelayInSamples();
        allpassStates[i] = cursors[i].allpassState;
        dcCoefs[i] = dc[i].coef;
    }

    alignas (16) float dcIns[8], dcOuts[8];
    for (size_t i = 0; i < 8; ++i)
    {
        dcIns[i] = dc[i].x1;
        dcOuts[i] = dc[i].y1;
    }

    __m128 upper[2], allpass[2], damp[2], dcIn[2], dcOut[2], dcCoef[2], gain[2], sign[2];
    for (size_t h = 0; h < 2; ++h)
    {
        upper[h] = _mm_load_ps (uppers + 4 * h);
        allpass[h] = _mm_load_ps (allpassStates + 4 * h);
        damp[h] = _mm_loadu_ps (dampState.data() + 4 * h);
        dcIn[h] = _mm_load_ps (dcIns + 4 * h);
        dcOut[h] = _mm_load_ps (dcOuts + 4 * h);
        dcCoef[h] = _mm_load_ps (dcCoefs + 4 * h);
        gain[h] = _mm_loadu_ps (lineGains.data() + 4 * h);
        sign[h] = _mm_loadu_ps (kInSign.data() + 4 * h);
    }

    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 split = _mm_set1_ps ((float) 0.618);
    const __m128 smallest = _mm_set1_ps (std::numeric_limits<float>::min());
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 zero = _mm_setzero_ps();
    const __m128 hadamardScale = _mm_set1_ps (0.35355338f);
    const __m128 dampingGain = _mm_set1_ps (damping);
    const __m128 passGain = _mm_set1_ps (1.0f - damping);

    // The clipper's usual exponent runs in the frames, four lines at a time; any other is
    // applied after them.
    const bool clipHere = saturator.exponent >= 8.0f && saturator.exponent <= 8.0f;
    const __m128 clipThreshold = _mm_set1_ps (saturator.threshold);
    const __m128 signBit = _mm_set1_ps (-0.0f);

    // No line reads a sample pushed within the piece, so the piece runs in stages: every
    // frame's set-up, then each line's reads, then the frames' arithmetic with the lines side by
    // side, then each line's writes. Every value goes through the same operations as frame by frame.
    alignas (16) int ints[maxPiece][8];
    alignas (16) float fracs[maxPiece][8], alphas[maxPiece][8];
    __m128 limited[2] { zero, zero };
    __m128 lowest[2], highest[2]; // of the limited delays over the piece
    for (size_t h = 0; h < 2; ++h)
        lowest[h] = highest[h] = _mm_min_ps (upper[h], _mm_load_ps (&requested[0][4 * h]));

    // Line::setDelay for the eight lines: limited to the line, the floor (a truncation for a
    // delay of at least 0), a fraction below 0.618 borrowing a whole sample, the allpass coefficient.
    for (int k = 0; k < numSamples; ++k)
        for (size_t h = 0; h < 2; ++h)
        {
            limited[h] = _mm_min_ps (upper[h], _mm_load_ps (&requested[k][4 * h])); // upper < d ? upper : d
            lowest[h] = _mm_min_ps (lowest[h], limited[h]);
            highest[h] = _mm_max_ps (highest[h], limited[h]);
            const __m128i whole = _mm_cvttps_epi32 (limited[h]);
            const __m128 frac = _mm_sub_ps (limited[h], _mm_cvtepi32_ps (whole));
            const __m128 borrow = _mm_and_ps (_mm_cmplt_ps (frac, split),
                                              _mm_castsi128_ps (_mm_cmpgt_epi32 (whole, _mm_setzero_si128())));
            const __m128 setFrac =
                _mm_or_ps (_mm_and_ps (borrow, _mm_add_ps (frac, one)), _mm_andnot_ps (borrow, frac));
            _mm_store_si128 (reinterpret_cast<__m128i*> (&ints[k][4 * h]),
                             _mm_add_epi32 (whole, _mm_castps_si128 (borrow)));
            _mm_store_ps (&fracs[k][4 * h], setFrac);
            _mm_store_ps (&alphas[k][4 * h], _mm_div_ps (_mm_sub_ps (one, setFrac), _mm_add_ps (one, setFrac)));
        }

    // Line::popSample's reads, a line at a time. The whole delays lie between the truncated
    // lowest limited delay minus the borrowed sample and the truncated highest one; where the
    // read position does not wrap within the piece and either no read or every read wraps
    // round the ring, the reads need no per-frame checks.
    alignas (16) int lowestInts[8], highestInts[8];
    for (size_t h = 0; h < 2; ++h)
    {
        _mm_store_si128 (reinterpret_cast<__m128i*> (lowestInts + 4 * h), _mm_cvttps_epi32 (lowest[h]));
        _mm_store_si128 (reinterpret_cast<__m128i*> (highestInts + 4 * h), _mm_cvttps_epi32 (highest[h]));
    }

    alignas (16) float value1[maxPiece][8], value2[maxPiece][8];
    for (size_t i = 0; i < 8; ++i)
    {
        auto& c = cursors[i];
        const int size = c.totalSize;
        int readPos = c.readPos;
        const int firstIndex = readPos - (numSamples - 1) + lowestInts[i] - 1;
        const int lastIndex = readPos + highestInts[i] + 1;

        if (readPos >= numSamples - 1 && (lastIndex < size || firstIndex >= size))
        {
            const int start = lastIndex < size ? readPos : readPos - size;
            for (int k = 0; k < numSamples; ++k)
            {
                const int index1 = start - k + ints[k][i];
                value1[k][i] = c.data[index1];
                value2[k][i] = c.data[index1 + 1];
            }

            readPos = readPos >= numSamples ? readPos - numSamples : size - 1;
        }
        else
        {
            for (int k = 0; k < numSamples; ++k)
            {
                int index1 = readPos + ints[k][i];
                int index2 = index1 + 1;

                if (index2 >= size)
                {
                    index1 = index1 >= size ? index1 - size : index1;
                    index2 = index2 >= size ? index2 - size : index2;
                }

                value1[k][i] = c.data[index1];
                value2[k][i] = c.data[index2];
                readPos = readPos > 0 ? readPos - 1 : size - 1;
            }
        }

        c.readPos = readPos;
    }

    // The frames: the allpass of popSample, the mixing, the damping, the DC blocker and the clipper.
    alignas (16) float y[maxPiece][8], pushed[maxPiece][8];
    for (int k = 0; k < numSamples; ++k)
    {
        __m128 m[2];
        for (size_t h = 0; h < 2; ++h)
        {
            const __m128 v1 = _mm_load_ps (&value1[k][4 * h]);
            const __m128 v2 = _mm_load_ps (&value2[k][4 * h]);
            const __m128 setFrac = _mm_load_ps (&fracs[k][4 * h]);
            // approximatelyEqual (fraction, 0): a magnitude of at most the smallest normal float
            const __m128 atZero = _mm_cmple_ps (_mm_and_ps (setFrac, magnitude), smallest);
            const __m128 interpolated =
                _mm_add_ps (v2, _mm_mul_ps (_mm_load_ps (&alphas[k][4 * h]), _mm_sub_ps (v1, allpass[h])));
            allpass[h] = _mm_or_ps (_mm_and_ps (atZero, v1), _mm_andnot_ps (atZero, interpolated));
            _mm_store_ps (&y[k][4 * h], allpass[h]);
            m[h] = allpass[h];
        }

        // hadamard8, butterfly by butterfly: each value gets the same single sum or difference.
        for (size_t h = 0; h < 2; ++h)
        {
            __m128 sums = _mm_add_ps (_mm_shuffle_ps (m[h], m[h], _MM_SHUFFLE (2, 2, 0, 0)),
                                      _mm_shuffle_ps (m[h], m[h], _MM_SHUFFLE (3, 3, 1, 1)));
            __m128 differences = _mm_sub_ps (_mm_shuffle_ps (m[h], m[h], _MM_SHUFFLE (2, 2, 0, 0)),
                                             _mm_shuffle_ps (m[h], m[h], _MM_SHUFFLE (3, 3, 1, 1)));
            m[h] = _mm_movelh_ps (_mm_unpacklo_ps (sums, differences), _mm_unpackhi_ps (sums, differences));

            const __m128 low = _mm_movelh_ps (m[h], m[h]);
            const __m128 high = _mm_movehl_ps (m[h], m[h]);
            m[h] = _mm_movelh_ps (_mm_add_ps (low, high), _mm_sub_ps (low, high));
        }

        const __m128 mixed0 = _mm_add_ps (m[0], m[1]);
        const __m128 mixed1 = _mm_sub_ps (m[0], m[1]);
        m[0] = _mm_mul_ps (mixed0, hadamardScale);
        m[1] = _mm_mul_ps (mixed1, hadamardScale);

        const float dl = diffused[0][k];
        const float dr = diffused[1][k];
        const __m128 input = _mm_setr_ps (dl, dr, dl, dr);

        __m128 sum[2];
        for (size_t h = 0; h < 2; ++h)
        {
            const __m128 d = _mm_add_ps (_mm_mul_ps (dampingGain, damp[h]), _mm_mul_ps (passGain, m[h]));
            damp[h] = _mm_and_ps (_mm_cmpeq_ps (_mm_sub_ps (d, d), zero), d); // a value that is not finite becomes 0

            // DcBlocker::process
            const __m128 x = _mm_mul_ps (damp[h], gain[h]);
            const __m128 f = _mm_add_ps (_mm_sub_ps (x, dcIn[h]), _mm_mul_ps (dcCoef[h], dcOut[h]));
            dcIn[h] = x;
            dcOut[h] = f;

            sum[h] = _mm_add_ps (f, _mm_mul_ps (input, sign[h]));
        }

        // The clipper leaves a value below its threshold as it is: a frame whose eight values
        // all are (the usual case in a decaying tail) skips it.
        const __m128 quiet = _mm_and_ps (_mm_cmplt_ps (_mm_andnot_ps (signBit, sum[0]), clipThreshold),
                                         _mm_cmplt_ps (_mm_andnot_ps (signBit, sum[1]), clipThreshold));
        const bool clipFrame = clipHere && _mm_movemask_ps (quiet) != 0xf;

        for (size_t h = 0; h < 2; ++h)
            _mm_store_ps (&pushed[k][4 * h], clipFrame ? SoftClip::processEighth (sum[h], clipThreshold) : sum[h]);
    }

    // Line::pushSample, a line at a time.
    for (size_t i = 0; i < 8; ++i)
    {
        auto& c = cursors[i];
        const int size = c.totalSize;
        int writePos = c.writePos;

        if (writePos >= numSamples - 1)
        {
            for (int k = 0; k < numSamples; ++k)
                c.data[writePos - k] = pushed[k][i];

            writePos = writePos >= numSamples ? writePos - numSamples : size - 1;
        }
        else
        {
            for (int k = 0; k < numSamples; ++k)
            {
                c.data[writePos] = pushed[k][i];
                writePos = writePos > 0 ? writePos - 1 : size - 1;
            }
        }

        c.writePos = writePos;
    }

    for (int k = 0; k < numSamples; ++k)
    {
        const float* v = y[k];
        const float wetL = 0.147f * (v[0] - v[1] + v[2] - v[3] + v[4] - v[5] + v[6] - v[7]);
        const float wetR = 0.147f * (v[0] + v[1] - v[2] - v[3] + v[4] + v[5] - v[6] - v[7]);
        left[k] = wetL * mix + left[k] * dryGain;
        right[k] = wetR * mix + right[k] * dryGain;
    }

    alignas (16) float lastLimited[8];
    for (size_t h = 0; h < 2; ++h)
    {
        _mm_store_ps (lastLimited + 4 * h, limited[h]);
        _mm_store_ps (allpassStates + 4 * h, allpass[h]);
        _mm_storeu_ps (dampState.data() + 4 * h, damp[h]);
        _mm_store_ps (dcIns + 4 * h, dcIn[h]);
        _mm_store_ps (dcOuts + 4 * h, dcOut[h]);
    }

    for (size_t i = 0; i < 8; ++i)
    {
        cursors[i].allpassState = allpassStates[i];
        lines[i].setCursor (cursors[i]);
        if (numSamples > 0)
            lines[i].adoptDelay (lastLimited[i], ints[numSamples - 1][i], fracs[numSamples - 1][i],
                                 alphas[numSamples - 1][i]);
        dc[i].x1 = dcIns[i];
        dc[i].y1 = dcOuts[i];
    }

    // Any other exponent: the clipper over what the frames pushed. It leaves a value below its
    // threshold as it is, so only the others (NaN included) go through it: first listed without
    // a branch, then clipped, which spares the guesses on a signal that hovers around the threshold.
    for (const auto& c : cursors)
    {
        if (clipHere)
            break;

        int listed[maxPiece];
        int count = 0;
        int pos = c.writePos;

        for (int k = 0; k < numSamples; ++k)
        {
            pos = pos + 1 < c.totalSize ? pos + 1 : 0;
            listed[count] = pos;
            count += std::abs (c.data[pos]) < saturator.threshold ? 0 : 1;
        }

        for (int j = 0; j < count; ++j)
            c.data[listed[j]] = saturator.processSample (c.data[listed[j]]);
    }

    return true;
#else
    juce::ignoreUnused (left, right, numSamples, mix, dryGain);
    return false;
#endif
}

void FeedbackDelayNetwork::processFrames (float* left, float* right, int numSamples, float mix, float dryGain) noexcept
{
    for (int n = 0; n < numSamples; ++n)
    {
        const float dryL = left[n];
        const float dryR = right[n];
        float wetL = dryL;
        float wetR = dryR;
        processSample (wetL, wetR);
        left[n] = wetL * mix + dryL * dryGain;
        right[n] = wetR * mix + dryR * dryGain;
    }
}

void FeedbackDelayNetwork::process (float* left, float* right, int numSamples, float mix) noexcept
{
    mix = mix > 0.0f ? std::min (mix, 1.0f) : 0.0f;
    const float dryGain = 1.0f - mix;

    if (diffusers[0][0].buffer.empty())
    {
        // Nothing is sized before prepare: the wet part is silence.
        processFrames (left, right, numSamples, mix, dryGain);
    }
    else
    {
        const int piece = maxPieceLength();

        for (int start = 0; start < numSamples; start += piece)
        {
            const int length = std::min (piece, numSamples - start);
            if (! processPieceVectorised (left + start, right + start, length, mix, dryGain))
                processFrames (left + start, right + start, length, mix, dryGain);
        }
    }

    // The wet part is always finite; a non-finite dry input is not, and is dropped with
    // the network's memory, as a non-finite block output always is.
    Dsp::silenceIfNotFinite (left, right, numSamples, [this] { reset(); });
}

float FeedbackDelayNetwork::mixFor (float reverbWet, float spaceAmount) noexcept
{
    return reverbWet + (0.9f - reverbWet) * std::clamp (0.8f * spaceAmount, 0.0f, 1.0f);
}
