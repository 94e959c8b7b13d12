// One-pole DC blocker: the echo's and reverb's feedback loops, the modal bank's and the
// string's inputs, the math figures and the output stage. Audio thread only.
#pragma once

// y = x - x1 + coef * y1: a zero at DC and a pole just inside the unit circle.
struct DcBlocker
{
    float coef = 0.9987f; // placeholder until preparation sets the 10 Hz pole
    float x1 = 0.0f;
    float y1 = 0.0f;

    /** Puts the pole at 10 Hz for the rate and clears the state. */
    void prepare (double sampleRate) noexcept
    {
        coef = (float) (-62.83185307179586 / sampleRate) + 1.0f;
        reset();
    }

    /** Clears the state; keeps the coefficient. */
    void reset() noexcept
    {
        x1 = 0.0f;
        y1 = 0.0f;
    }

    float processSample (float x) noexcept { return step (x, x1, y1, coef); }

    /** One sample of the blocker whose state is held elsewhere (last input x1, last output y1). */
    static float step (float x, float& x1, float& y1, float coef) noexcept
    {
        const float y = x - x1 + coef * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};
