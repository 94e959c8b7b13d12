/*
 * Draws and edits the arpeggiator's step pattern, storing every click and drag straight into the
 * processor's atomic step fields. The mouse handlers map a point to a lane by fixed vertical bands
 * and to a step by column. read() snapshots each step, each lane's length and each lane's playhead
 * into a Shown. paint draws from a fresh snapshot, while the timer compares each snapshot with the
 * previous one and repaints only the runs of columns that differ. A drag keeps its lane (and, for
 * ratchets, its starting step) from mouseDown, so mouseDrag depends on mouseDown having run first.
 */
#include "ArpStepGrid.h"

#include "processor/ParameterIds.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextFit.h"

namespace
{
constexpr int numSteps = Arpeggiator::numSteps;

struct LaneGeometry
{
    float hitTop, hitBottom; // the band the mouse uses, top inclusive, bottom exclusive
    float top, height;       // the drawing area: the band less 3 pixels at top and bottom
};

// clang-format off
constexpr LaneGeometry velocityGeometry { 17.0f,  141.0f,  20.0f, 118.0f };
// The bands leave 2-pixel gaps (141 to 143, 169 to 171, 197 to 199), and a point in a gap falls in
// no lane.
constexpr LaneGeometry stepGeometry     { 143.0f, 169.0f, 146.0f,  20.0f };
constexpr LaneGeometry ratchetGeometry  { 171.0f, 197.0f, 174.0f,  20.0f };
constexpr LaneGeometry chanceGeometry   { 199.0f, 251.0f, 202.0f,  46.0f };
// clang-format on

constexpr float minimumChance = 0.05f; // a step the user can still see and grab
constexpr float dimmedFactor = 0.3f;   // steps beyond a lane's length

bool inBand (const LaneGeometry& lane, float y) { return y >= lane.hitTop && y < lane.hitBottom; }

// The value a point gives in a bar lane: 0 at the bottom of the drawing area, 1 at its top.
float barValue (const LaneGeometry& lane, float y)
{
    // Measured from the drawing area's bottom, top + height. In the velocity lane, y = 79 gives
    // (138 - 79) / 118 = 0.5. A point above y = 20 clamps to 1, and the jmax keeps a zero height
    // from dividing by zero.
    return juce::jlimit (0.0f, 1.0f, (lane.top + lane.height - y) / juce::jmax (lane.height, 1.0f));
}

// Cells narrower than their insets have nothing to show: skip them rather than hand the
// renderer a rectangle of negative size.
void fillRounded (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
        g.fillRoundedRectangle (r, corner);
}
} // namespace

//==============================================================================
ArpStepGrid::ArpStepGrid (BrimvatAudioProcessor& p)
    : processor (p)
    , arpOnValue (p.apvts.getRawParameterValue (ParamId::arpOn))
    , arpLengthValue (p.apvts.getRawParameterValue (ParamId::arpLength))
    , arpLenVelValue (p.apvts.getRawParameterValue (ParamId::arpLenVel))
    , arpLenRatchetValue (p.apvts.getRawParameterValue (ParamId::arpLenRatchet))
    , arpLenChanceValue (p.apvts.getRawParameterValue (ParamId::arpLenChance))
{
    // About 30 checks a second. The first tick compares against a default-constructed lastRead, so
    // columns that differ from those defaults are repainted then.
    startTimer (33);
}

ArpStepGrid::~ArpStepGrid() { stopTimer(); }

//==============================================================================
float ArpStepGrid::columnWidth() const noexcept { return ((float) getWidth() - stepsLeft) / (float) numSteps; }

ArpStepGrid::Lane ArpStepGrid::laneAt (juce::Point<float> point) const noexcept
{
    // When the component is narrower than stepsLeft, right equals stepsLeft and every point is
    // rejected.
    const auto right = stepsLeft + juce::jmax ((float) getWidth() - stepsLeft, 0.0f);
    if (point.x < stepsLeft || point.x >= right)
        return noLane;

    if (inBand (velocityGeometry, point.y))
        return velocityLane;
    if (inBand (stepGeometry, point.y))
        return stepLane;
    if (inBand (ratchetGeometry, point.y))
        return ratchetLane;
    if (inBand (chanceGeometry, point.y))
        return chanceLane;
    return noLane;
}

int ArpStepGrid::stepAt (float x) const noexcept
{
    // Clamped while still a float: far outside the grid the quotient can exceed any int.
    const auto position = (x - stepsLeft) / columnWidth();
    // The negated test also catches NaN, which a zero column width can produce, and sends it to
    // step 0.
    if (! (position > 0.0f))
        return 0;
    // Everything from the last column rightwards is the last step. With a width of 392, cw = 20
    // and x = 125 gives 2.65, which is step 2.
    if (position >= (float) (numSteps - 1))
        return numSteps - 1;
    return (int) position;
}

int ArpStepGrid::ratchetFor (int step, float x) const noexcept
{
    const auto cw = columnWidth();
    // Each cell is inset 6 pixels on both sides, and the rest is cut into four hit segments. With
    // cw = 40, a segment is 28 / 4 = 7, so x 14 pixels past cellLeft gives k = 2, which is ratchet
    // 3.
    const auto cellLeft = stepsLeft + (float) step * cw + 6.0f;
    const auto segment = juce::jmax (cw - 12.0f, 4.0f) / 4.0f;
    const auto k = std::floor ((x - cellLeft) / segment);

    // Left of the inset, or NaN, means 1. Anything past the third segment, even outside the cell,
    // means 4.
    if (! (k >= 0.0f))
        return 1;
    return k >= 3.0f ? 4 : (int) k + 1;
}

float ArpStepGrid::readPlain (const std::atomic<float>* value, float fallback) const noexcept
{
    // The fallback stands in when the parameter pointer is null.
    return value != nullptr ? value->load() : fallback;
}

int ArpStepGrid::laneLength (const std::atomic<float>* value, int stepLength) const noexcept
{
    // Clamped to -1 to numSteps and rounded, so 8.4 gives 8. A length of 0 or less means the lane
    // follows stepLength.
    const auto length = juce::roundToInt (juce::jlimit (-1.0f, (float) numSteps, readPlain (value, 0.0f)));
    return length > 0 ? length : stepLength;
}

//==============================================================================
void ArpStepGrid::mouseMove (const juce::MouseEvent& e)
{
    // Uses the same right bound as laneAt. The resize cursor shows only over the ratchet band
    // inside the columns.
    const auto right = stepsLeft + juce::jmax ((float) getWidth() - stepsLeft, 0.0f);
    const auto overRatchets =
        inBand (ratchetGeometry, e.position.y) && e.position.x >= stepsLeft && e.position.x < right;
    setMouseCursor (overRatchets ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void ArpStepGrid::mouseDown (const juce::MouseEvent& e)
{
    // Cleared first, so a gesture that returns early (narrow grid or ratchet lane) doesn't count a
    // step from the previous gesture as already written.
    lastStep = -1;

    // Too narrow for a single column: no step lies under the mouse, and the step and ratchet
    // arithmetic would divide by a width of zero or less.
    if (! (columnWidth() > 0.0f))
    {
        // With no lane, the drags of this gesture change nothing.
        dragLane = noLane;
        ratchetStep = -1;
        return;
    }

    dragLane = laneAt (e.position);
    const auto s = stepAt (e.position.x);
    // stepAt clamps s to 0 to numSteps - 1, so the index is valid even outside every lane.
    auto& step = processor.arp.steps[(size_t) s];

    if (dragLane == stepLane)
        dragOnValue = ! step.on.load();

    if (dragLane == ratchetLane)
    {
        // Remembered so that the whole drag edits only this step.
        ratchetStep = s;
        const auto ratchet = ratchetFor (s, e.position.x);
        // An unchanged ratchet skips both the store and the repaint.
        if (ratchet == step.ratchet.load())
            return;

        step.ratchet.store (ratchet);
        repaint();
        return;
    }

    // For noLane, writeValueLane stores nothing, but lastStep is still set and the grid repainted.
    if (dragLane == stepLane)
        step.on.store (dragOnValue);
    else
        writeValueLane ((Lane) dragLane, s, e.position.y);

    lastStep = s;
    repaint();
}

void ArpStepGrid::mouseDrag (const juce::MouseEvent& e)
{
    // The width can shrink during a gesture. The column arithmetic would then divide by zero or
    // less.
    if (! (columnWidth() > 0.0f))
        return;

    if (dragLane == ratchetLane)
    {
        // ratchetStep stays -1 if no ratchet gesture has set it.
        if (ratchetStep < 0)
            return;

        // The step the gesture started on, wherever the mouse is now.
        auto& step = processor.arp.steps[(size_t) ratchetStep];
        const auto ratchet = ratchetFor (ratchetStep, e.position.x);
        if (ratchet != step.ratchet.load())
        {
            step.ratchet.store (ratchet);
            repaint();
        }
        return;
    }

    const auto s = stepAt (e.position.x);

    if (dragLane == stepLane)
    {
        if (s != lastStep)
            processor.arp.steps[(size_t) s].on.store (dragOnValue); // each step once, as the mouse enters it
    }
    else
    {
        // Value lanes store on every event, even within one step, so the bar follows the mouse
        // vertically. A fast drag that jumps columns writes only the step under the mouse.
        writeValueLane ((Lane) dragLane, s, e.position.y);
    }

    lastStep = s;
    repaint();
}

void ArpStepGrid::writeValueLane (Lane lane, int s, float y)
{
    auto& step = processor.arp.steps[(size_t) s];

    if (lane == velocityLane)
    {
        step.velocity.store (barValue (velocityGeometry, y));
        // Setting a velocity switches an off step on. The check avoids a store when it is already
        // on.
        if (! step.on.load())
            step.on.store (true);
    }
    else if (lane == chanceLane)
    {
        // Floored, so a drag to the bottom (y = 248, value 0) stores 0.05 rather than an empty
        // bar.
        step.chance.store (juce::jmax (barValue (chanceGeometry, y), minimumChance));
    }
}

//==============================================================================
ArpStepGrid::Shown ArpStepGrid::read() const noexcept
{
    Shown shown;
    for (int s = 0; s < numSteps; ++s)
    {
        const auto& step = processor.arp.steps[(size_t) s];
        shown.steps[(size_t) s] = { step.on.load(), step.velocity.load(), step.ratchet.load(), step.chance.load() };
    }

    // The step length falls back to all steps, and each other lane falls back to the step length.
    // For example, arpLength 12 with arpLenVel 0 gives a velocity length of 12.
    shown.stepLength = laneLength (arpLengthValue, numSteps);
    shown.velocityLength = laneLength (arpLenVelValue, shown.stepLength);
    shown.ratchetLength = laneLength (arpLenRatchetValue, shown.stepLength);
    shown.chanceLength = laneLength (arpLenChanceValue, shown.stepLength);

    // Positions left over from the last run stay in lanePos: show them only while it plays.
    const auto playing = readPlain (arpOnValue, 0.0f) > 0.5f && processor.arp.displayNoteCount.load() >= 1;
    const auto playhead = [&] (int index)
    {
        const auto position = playing ? processor.arp.lanePos[(size_t) index].load() : -1;
        // Positions outside 0 to numSteps - 1 become -1, which matches no column. Indices 0 to 3
        // are the step, velocity, ratchet and chance heads.
        return position >= 0 && position < numSteps ? position : -1;
    };
    shown.stepHead = playhead (0);
    shown.velocityHead = playhead (1);
    shown.ratchetHead = playhead (2);
    shown.chanceHead = playhead (3);
    return shown;
}

bool ArpStepGrid::Shown::sameColumn (const Shown& other, int s) const noexcept
{
    const auto& a = steps[(size_t) s];
    const auto& b = other.steps[(size_t) s];
    // Values are compared exactly, so any change at all counts as a different look.
    if (a.on != b.on || ! juce::exactlyEqual (a.velocity, b.velocity) || a.ratchet != b.ratchet
        || ! juce::exactlyEqual (a.chance, b.chance))
        return false;

    // Inside or beyond each lane's length (dimmed), and whether a playhead stands on it.
    const auto sameSide = [s] (int lengthA, int lengthB) { return (s < lengthA) == (s < lengthB); };
    // A head moving from 3 to 4 changes columns 3 and 4 only.
    const auto sameHead = [s] (int headA, int headB) { return (headA == s) == (headB == s); };
    return sameSide (stepLength, other.stepLength) && sameSide (velocityLength, other.velocityLength)
           && sameSide (ratchetLength, other.ratchetLength) && sameSide (chanceLength, other.chanceLength)
           && sameHead (stepHead, other.stepHead) && sameHead (velocityHead, other.velocityHead)
           && sameHead (ratchetHead, other.ratchetHead) && sameHead (chanceHead, other.chanceHead);
}

void ArpStepGrid::timerCallback()
{
    // The page lies over the editor without hiding it: every repaint paints what lies beneath,
    // so only the columns that look different now are repainted.
    const auto now = read();
    const auto cw = columnWidth();
    for (int s = 0; s < numSteps; ++s)
    {
        if (now.sameColumn (lastRead, s))
            continue;
        int end = s + 1;
        // Consecutive changed columns form one run and one repaint. If columns 3, 4 and 5 change,
        // a single rectangle from x = 72 + 3cw, 3cw wide and full height, covers them.
        while (end < numSteps && ! now.sameColumn (lastRead, end))
            ++end;
        // On a grid with no positive column width nothing is repainted, but lastRead is still
        // updated below.
        if (cw > 0.0f)
            repaint (
                juce::Rectangle<float> (stepsLeft + (float) s * cw, 0.0f, (float) (end - s) * cw, (float) getHeight())
                    .getSmallestIntegerContainer());
        // The loop's ++s then skips end, which is either unchanged or past the last column.
        s = end;
    }
    lastRead = now;
}

void ArpStepGrid::paint (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const auto h = (float) getHeight();
    const auto cw = columnWidth();

    // Read afresh, so a paint can show newer state than lastRead.
    const auto shown = read();
    const auto stepLength = shown.stepLength, velocityLength = shown.velocityLength,
               ratchetLength = shown.ratchetLength, chanceLength = shown.chanceLength;
    const auto stepHead = shown.stepHead, velocityHead = shown.velocityHead, ratchetHead = shown.ratchetHead,
               chanceHead = shown.chanceHead;

    g.setColour (palette.textSecondary);
    const auto font = headingFont (10.0f, palette);
    // The lanes' names keep clear of the first column.
    constexpr float labelWidth = 60.0f;
    // Each label's rectangle is its lane's drawing area.
    TextFit::drawLine (g, "VELOCITY", { 0.0f, 20.0f, labelWidth, 118.0f }, juce::Justification::centredLeft, font);
    TextFit::drawLine (g, "STEP", { 0.0f, 146.0f, labelWidth, 20.0f }, juce::Justification::centredLeft, font);
    TextFit::drawLine (g, "RATCHET", { 0.0f, 174.0f, labelWidth, 20.0f }, juce::Justification::centredLeft, font);
    TextFit::drawLine (g, "CHANCE", { 0.0f, 202.0f, labelWidth, 46.0f }, juce::Justification::centredLeft, font);

    // A grid too narrow for its columns shows only its labels.
    if (! (cw > 0.0f))
        return;

    // Steps at or beyond a lane's length are drawn at 0.3 of their alpha.
    const auto factor = [] (int s, int length) { return s < length ? 1.0f : dimmedFactor; };

    for (int s = 0; s < numSteps; ++s)
    {
        const auto& step = shown.steps[(size_t) s];
        const auto on = step.on;
        const auto velocity = step.velocity;
        const auto ratchet = step.ratchet;
        const auto chance = step.chance;

        const auto x0 = stepsLeft + (float) s * cw;
        const auto fS = factor (s, stepLength), fV = factor (s, velocityLength), fR = factor (s, ratchetLength),
                   fC = factor (s, chanceLength);

        // The step head tints the whole column. The other heads get frames after the loop.
        if (s == stepHead)
        {
            g.setColour (palette.playback.withAlpha ((juce::uint8) 0x1F));
            fillRounded (g, { x0 + 1.0f, 0.0f, cw - 2.0f, h }, 3.0f);
        }

        // Each step's number is read; the first of every four stands out.
        g.setColour ((s % 4 == 0 ? palette.textPrimary : palette.textSecondary).withMultipliedAlpha (fS));
        TextFit::drawLine (g, juce::String (s + 1), { x0, 0.0f, cw, 16.0f }, juce::Justification::centred,
                           BrimFonts::regular (10.0f));

        // VELOCITY
        g.setColour (withClampedAlpha (palette.track, 0.35f * fV));
        fillRounded (g, { x0 + 3.0f, 20.0f, cw - 6.0f, 118.0f }, 2.0f);
        {
            // The bar rises from y = 138. Velocity 0.5 gives a 59-pixel bar from 79 to 138.
            const auto b = velocity * 118.0f;
            if (on)
            {
                g.setColour (withClampedAlpha (palette.playback, fV * (s == velocityHead ? 1.0f : 0.8f)));
                fillRounded (g, { x0 + 3.0f, 138.0f - b, cw - 6.0f, b }, 2.0f);
            }
            else
            {
                g.setColour (palette.textDim.withMultipliedAlpha (fV));
                // An off step shows only an outline. The half-pixel inset centres the 1-pixel line
                // on whole pixels.
                g.drawRoundedRectangle (
                    { x0 + 3.5f, 138.0f - b + 0.5f, juce::jmax (cw - 7.0f, 0.0f), juce::jmax (b - 1.0f, 0.0f) }, 2.0f,
                    1.0f);
            }
        }

        // STEP
        g.setColour (on ? withClampedAlpha (palette.playback, 0.85f * fS) : palette.control.brighter (0.04f));
        fillRounded (g, { x0 + 3.0f, 146.0f, cw - 6.0f, 20.0f }, 3.0f);
        g.setColour (palette.panelBorder);
        g.drawRoundedRectangle ({ x0 + 3.5f, 146.5f, juce::jmax (cw - 7.0f, 0.0f), 19.0f }, 3.0f, 1.0f);

        // RATCHET
        g.setColour (palette.control);
        fillRounded (g, { x0 + 3.0f, 174.0f, cw - 6.0f, 20.0f }, 3.0f);
        {
            // While cw - 12 is at least 4, this is ratchetFor's split. Each drawn segment starts 1
            // pixel into its hit segment and is 2 pixels narrower, leaving gaps.
            const auto q = (cw - 12.0f) / 4.0f;
            for (int i = 0; i < 4; ++i)
            {
                juce::Colour colour;
                // A ratchet of 1 lights only the first segment, in the secondary text colour. A
                // higher ratchet lights that many segments in the playback colour.
                if (ratchet <= 1)
                    colour = i == 0 ? palette.textSecondary.withMultipliedAlpha (fR)
                                    : palette.track.withAlpha ((juce::uint8) 0x66);
                else
                    colour = i < ratchet ? palette.playback.withMultipliedAlpha (fR)
                                         : palette.track.withAlpha ((juce::uint8) 0x66);
                g.setColour (colour);
                fillRounded (g, { x0 + 7.0f + (float) i * q, 181.0f, q - 2.0f, 6.0f }, 1.5f);
            }
        }

        // CHANCE
        g.setColour (withClampedAlpha (palette.track, 0.35f * fC));
        fillRounded (g, { x0 + 3.0f, 202.0f, cw - 6.0f, 46.0f }, 2.0f);
        {
            // The bar rises from y = 248. A chance below 0.999 is drawn as partial, with its
            // percentage: 0.25 gives an 11.5-pixel bar labelled 25%.
            const auto b = chance * 46.0f;
            const auto partial = chance < 0.999f;
            g.setColour (partial ? palette.playback.withAlpha ((juce::uint8) juce::roundToInt (140.0f * fC))
                                 : palette.textSecondary.withAlpha (
                                     (juce::uint8) juce::jmin (255, juce::roundToInt (115.0f * fC))));
            fillRounded (g, { x0 + 3.0f, 248.0f - b, cw - 6.0f, b }, 2.0f);

            if (partial)
            {
                g.setColour (palette.textPrimary.withMultipliedAlpha (fC));
                TextFit::drawLine (g, juce::String (juce::roundToInt (chance * 100.0f)) + "%",
                                   { x0 + 1.0f, 202.0f, juce::jmax (0.0f, cw - 2.0f), 12.0f },
                                   juce::Justification::centred, BrimFonts::regular (10.0f));
            }
        }
    }

    // The frames are drawn after all columns so that they lie over the neighbouring fills. Each is
    // one pixel larger on every side than its lane's drawing area, and the step lane's head has no
    // frame.
    g.setColour (palette.playback);
    const auto frame = [&] (int head, float top, float height)
    {
        // A cw above 2 keeps the frame's width positive.
        if (head >= 0 && cw > 2.0f)
            g.drawRect (juce::Rectangle<float> (stepsLeft + (float) head * cw + 1.0f, top, cw - 2.0f, height), 1.5f);
    };
    frame (velocityHead, 19.0f, 120.0f);
    frame (ratchetHead, 173.0f, 22.0f);
    frame (chanceHead, 201.0f, 48.0f);
}
