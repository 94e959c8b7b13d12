#include "BufferVisualiserRepaintPlan.h"

#include <cmath>

namespace
{
using State = BufferVisualiserState;

/** Adds full-height strips (or strips of rows y0 .. y1) to the repaints, within the view. */
struct Strips
{
    BufferVisualiserRepaints& out;
    juce::Rectangle<int> view;

    int columnOf (float fraction) const noexcept { return State::columnOf (fraction, view.getWidth()); }

    void columns (int x0, int x1, int y0, int y1)
    {
        const auto area = juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1, y1).getIntersection (view);
        if (! area.isEmpty())
        {
            out.areas.push_back (area);
            out.strips.add (area);
        }
    }

    /** Strips around two columns: one spanning both unless they lie far apart. */
    void around (int a, int b, int before, int after, int y0, int y1)
    {
        if (std::abs (a - b) > juce::jmax (view.getWidth() - 2, 0) / 2)
        {
            columns (a - before, a + after, y0, y1);
            columns (b - before, b + after, y0, y1);
        }
        else
        {
            columns (juce::jmin (a, b) - before, juce::jmax (a, b) + after, y0, y1);
        }
    }

    void loopWindow (const State& state, const BrimvatAudioProcessor::VoiceReadInfo& v)
    {
        if (! v.active || v.loopLength <= 0.0)
            return;

        const int w = view.getWidth(), h = view.getHeight();
        const bool scrubbed = v.scrubRange > 1.0;
        const double from = scrubbed ? v.loopStart - v.scrubRange : v.windowStart;
        const double to = scrubbed ? v.loopStart + v.scrubRange + v.loopLength : v.windowStart + v.loopLength;
        const int xa = columnOf (state.fractionOf (from));
        const int xb = columnOf (state.fractionOf (to));
        const int y0 = juce::jmax (h - 14, 0);

        if (xb >= xa)
        {
            columns (xa - 3, xb + 4, y0, h);
        }
        else
        {
            columns (xa - 3, w, y0, h);
            columns (0, xb + 4, y0, h);
        }
    }

    /** What a head's move from one look to the next changes. Two pixels more on each side: a
        path's edge pixels come out the same only away from the edges of the repainted area. */
    void head (const State::HeadLook& before, const State::HeadLook& now)
    {
        const int h = view.getHeight();
        const auto columnsOf = [] (juce::Range<float> r)
        { return juce::Range<int> ((int) std::floor (r.getStart()) - 2, (int) std::ceil (r.getEnd()) + 3); };

        if (before.shown && now.shown)
        {
            const auto a = columnsOf (before.reach()), b = columnsOf (now.reach());
            if (a.getEnd() >= b.getStart() && b.getEnd() >= a.getStart())
            {
                const auto both = a.getUnionWith (b);
                columns (both.getStart(), both.getEnd(), 0, h);
                return;
            }
        }

        for (const auto* look : { &before, &now })
            if (look->shown)
            {
                const auto c = columnsOf (look->reach());
                columns (c.getStart(), c.getEnd(), 0, h);
            }
    }
};
/** Whether a voice's loop window (its place, scrub range and level) looks the same in both. */
bool sameLoopWindow (const BrimvatAudioProcessor::VoiceReadInfo& a, const BrimvatAudioProcessor::VoiceReadInfo& b)
{
    const bool looping = a.active && a.loopLength > 0.0;
    if (looping != (b.active && b.loopLength > 0.0))
        return false;
    return ! looping
           || (juce::exactlyEqual (a.windowStart, b.windowStart) && juce::exactlyEqual (a.loopLength, b.loopLength)
               && juce::exactlyEqual (a.loopStart, b.loopStart) && juce::exactlyEqual (a.scrubRange, b.scrubRange)
               && juce::exactlyEqual (a.level, b.level));
}
} // namespace

namespace BufferVisualiserRepaintPlan
{
void addPool (BufferVisualiserRepaints& out, const BufferVisualiserState& state, int oldFilled,
              juce::Rectangle<int> view)
{
    Strips strips { out, view };
    const int h = view.getHeight();
    const int cols = (int) state.peaks.size();
    int runStart = -1;
    for (int c = 0; c <= cols; ++c)
    {
        const bool changed = c < cols
                             && (! juce::exactlyEqual (state.peaks[(size_t) c], state.previousPeaks[(size_t) c])
                                 || (c < state.filledColumns) != (c < oldFilled));
        if (changed)
        {
            if (runStart < 0)
                runStart = c;
        }
        else if (runStart >= 0)
        {
            out.poolRuns.push_back ({ runStart, c });
            strips.columns (runStart, c + 2, 0, h); // pixel columns runStart .. c + 1
            runStart = -1;
        }
    }
}

void addHeads (BufferVisualiserRepaints& out, const BufferVisualiserState& state,
               const BufferVisualiserState::Tick& tick, juce::Rectangle<int> view)
{
    // The write head and the reach's edge stand where they stood: nothing of theirs changed.
    if (juce::exactlyEqual (tick.oldWrite, state.writeFraction)
        && juce::exactlyEqual (tick.oldReach, state.reachFraction))
        return;

    Strips strips { out, view };
    const int h = view.getHeight();

    // The write head.
    strips.around (strips.columnOf (tick.oldWrite), strips.columnOf (state.writeFraction), 3, 4, 0, h);

    // The reach's edge and its label.
    if (state.reachFraction < 0.999f)
    {
        const auto windowStart = [] (float write, float reach)
        { return write - reach < 0.0f ? write - reach + 1.0f : write - reach; };
        const int xOld = strips.columnOf (windowStart (tick.oldWrite, tick.oldReach));
        const int xNew = strips.columnOf (windowStart (state.writeFraction, state.reachFraction));
        strips.around (xOld, xNew, 2, 3, 0, h);
        // The label stands on either side of the edge.
        strips.columns (xOld - 90, xOld + 90, 0, juce::jmin (20, h));
        strips.columns (xNew - 90, xNew + 90, 0, juce::jmin (20, h));
    }
}

void addStartMarks (BufferVisualiserRepaints& out, const BufferVisualiserState& state, juce::Rectangle<int> view)
{
    // Every mark fades, and the ones dropped after it go, where the last picture showed them: a
    // mark beyond the newest 48 is still visible, as is one the ticks missed for a while.
    Strips strips { out, view };
    const int h = view.getHeight();
    for (const auto& mark : state.startMarks)
    {
        const int x = strips.columnOf (mark.position);
        strips.columns (x - 5, x + 6, juce::jmax (h, 12) - 12, h);
    }
}

void addVoices (BufferVisualiserRepaints& out, const BufferVisualiserState& state,
                const BufferVisualiserState::Tick& tick, juce::Rectangle<int> view)
{
    Strips strips { out, view };
    for (size_t k = 0; k < state.voiceInfo.size(); ++k)
    {
        // A voice the audio did not move (nothing rendered since, or a held note at rest) draws
        // the same pixels again: its loop window and head are a function of what it reads.
        if (sameLoopWindow (tick.oldVoices[k], state.voiceInfo[k]) && tick.oldLooks[k] == state.headLooks[k])
            continue;

        strips.loopWindow (state, tick.oldVoices[k]);
        strips.loopWindow (state, state.voiceInfo[k]);

        strips.head (tick.oldLooks[k], state.headLooks[k]);
    }
}

void addCutLabels (BufferVisualiserRepaints& out, juce::Rectangle<int> view,
                   std::optional<juce::Rectangle<float>> wavNameArea)
{
    // A label's halo is an image, drawn resampled at a fractional scale: JUCE cuts such an image
    // at the clip's bounds one step short of a pixel's edge, so a strip that ended inside a
    // label would leave its last column a level fainter than a whole paint does. A label that
    // a strip reaches is repainted whole.
    const int innerW = juce::jmax (view.getWidth() - 2, 0);
    const int innerH = juce::jmax (view.getHeight() - 2, 0);
    const auto addIfCut = [&out] (juce::Rectangle<int> box)
    {
        if (out.strips.intersectsRectangle (box) && ! out.strips.containsRectangle (box))
            out.areas.push_back (box);
    };

    for (int t = 0; t < 20; t += 5)
        addIfCut (timeLabelArea (t, innerW, innerH).expanded (4.0f).getSmallestIntegerContainer());

    if (wavNameArea.has_value())
        addIfCut (wavNameArea->getSmallestIntegerContainer());
}

juce::Rectangle<float> timeLabelArea (int seconds, int innerW, int innerH)
{
    const float x = 1.0f + (float) seconds * (float) innerW / 20.0f;
    return { x + 5.0f, (float) (1 + innerH) - 16.0f, 40.0f, 12.0f };
}
} // namespace BufferVisualiserRepaintPlan
