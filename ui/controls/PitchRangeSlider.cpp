/*
 * Edits a pair of pitch-ratio parameters as a vertical range of semitones from -48 to +48, with
 * one handle for the upper bound and one for the lower. The bindings turn each ratio into
 * semitones and repaint. moveHandle turns a mouse y into semitones on a curved scale, clamps it
 * against the other handle, and writes 2^(s/12) back. geometry derives the track's top, length and
 * centre from the height, and both hit testing and painting map semitones to y through
 * Geometry::yOf. Each drag is one gesture on the handle's binding; when the handles overlap, the
 * first vertical move decides which handle is dragged.
 */
#include "PitchRangeSlider.h"

#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextFit.h"

#include <cmath>

namespace
{
constexpr float rangeSemitones = 48.0f;
constexpr float handleGrabPixels = 6.0f;

float ratioToSemitones (float ratio)
{
    // Twelve semitones per octave: a ratio of 2 gives 12 and 0.5 gives -12. The floor at 0.0001
    // keeps zero and negative ratios out of log2, and the clamp holds the result within ±48
    // (0.0001 alone would give about -159).
    return juce::jlimit (-rangeSemitones, rangeSemitones, 12.0f * std::log2 (juce::jmax (0.0001f, ratio)));
}

float sign (float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

/** To the nearest tenth (fine) or whole semitone, halves away from zero. */
float snap (float semitones, bool fine)
{
    return fine ? std::round (semitones * 10.0f) / 10.0f : std::round (semitones);
}

/** The read-out of a semitone value: "0 st", "+12 st", "-7 st", "+3.5 st", "-0.3 st". */
juce::String formatRangeSemitones (float v)
{
    // Anything within 0.05 of zero reads "0 st", so no "-0.0 st" appears.
    if (std::abs (v) < 0.05f)
        return "0 st";

    const auto rounded = std::round (v);
    // Near-whole values drop the decimal: 11.97 reads "+12 st", while 3.46 reads "+3.5 st".
    const auto number = std::abs (v - rounded) < 0.05f ? juce::String ((int) rounded) : juce::String (v, 1);
    return (v > 0.0f ? "+" : "") + number + " st";
}
} // namespace

float PitchRangeSlider::Geometry::yOf (float s) const
{
    // Positive semitones lie above the centre. The 0.6 power widens the scale near 0: 12
    // semitones, a quarter of the range, sit at about 0.435 of the half length. Values beyond ±48
    // stay at the ends.
    return centre - sign (s) * std::pow (juce::jmin (1.0f, std::abs (s) / rangeSemitones), 0.6f) * length * 0.5f;
}

PitchRangeSlider::PitchRangeSlider()
{
    setTooltip ("Pitch range: each voice picks its pitch between the two handles (semitones from the played note; "
                "the range may sit wholly above or below it). Drag a handle (Shift: fine), double-click to reset");
    // mouseMove and mouseExit repaint only when the hovered handle changes.
    setRepaintsOnMouseActivity (false);
}

PitchRangeSlider::~PitchRangeSlider()
{
    // The bindings go first because their show callbacks capture this and the semitone fields.
    maxBinding.reset();
    minBinding.reset();
}

void PitchRangeSlider::attach (ParameterBindings& bindings, const juce::String& minId, const juce::String& maxId)
{
    if (bindings.getState().processor.getParameters().isEmpty())
        return;

    const auto bind =
        [this, &bindings] (const juce::String& id, float& semitones, std::unique_ptr<ParameterBinding>& slot)
    {
        auto binding = ParameterBinding::create (bindings, id,
                                                 [this, &semitones] (float ratio)
                                                 {
                                                     semitones = ratioToSemitones (ratio);
                                                     repaint();
                                                 });
        // An unknown ID leaves that handle's earlier binding and value as they were.
        if (binding != nullptr)
            slot = std::move (binding);
    };

    bind (minId, minSemitones, minBinding);
    bind (maxId, maxSemitones, maxBinding);
}

PitchRangeSlider::Geometry PitchRangeSlider::geometry() const
{
    const auto h = (float) getHeight();
    // Up to 24 px on top hold the upper read-out, and up to 50 px below hold the lower read-out
    // and the caption. Example: a height of 200 gives top 24, length 126 and centre 87. Under 74
    // px the track shrinks, and under 24 px it vanishes.
    const auto top = juce::jmin (h, 24.0f);
    const auto bottom = juce::jmin (h - top, 50.0f);
    const auto length = juce::jmax (0.0f, h - top - bottom);
    return { top, length, top + length * 0.5f };
}

int PitchRangeSlider::handleAt (float y) const
{
    const auto geo = geometry();
    const auto dMax = std::abs (y - geo.yOf (maxSemitones));
    const auto dMin = std::abs (y - geo.yOf (minSemitones));

    // Returns 1 for the upper handle, 0 for the lower and -1 for none. When both are within reach,
    // the nearer one wins, and the upper one takes a tie.
    if (dMax <= handleGrabPixels && dMax <= dMin)
        return 1;
    if (dMin <= handleGrabPixels)
        return 0;
    return -1;
}

ParameterBinding* PitchRangeSlider::bindingOf (int handle) const
{
    return handle == 1 ? maxBinding.get() : minBinding.get();
}

void PitchRangeSlider::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = handleAt (e.position.y);
    if (hit != hoverHandle)
    {
        hoverHandle = hit;
        repaint();
    }
}

void PitchRangeSlider::mouseExit (const juce::MouseEvent&)
{
    if (hoverHandle != -1)
    {
        hoverHandle = -1;
        repaint();
    }
}

void PitchRangeSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto geo = geometry();

    // Without a track the position has no value: a press would divide by zero.
    if (! isEnabled() || geo.length <= 0.0f)
        return;

    const auto y = e.position.y;
    mouseDownY = y;

    const auto dMax = std::abs (y - geo.yOf (maxSemitones));
    const auto dMin = std::abs (y - geo.yOf (minSemitones));
    // When the handles sit within 6 px of each other and the press hits one, the press cannot tell
    // them apart. mouseDrag then picks the handle by the first move, and no gesture opens yet.
    pickByDirection =
        std::abs (geo.yOf (maxSemitones) - geo.yOf (minSemitones)) < handleGrabPixels && handleAt (y) != -1;
    dragHandle = dMax <= dMin ? 1 : 0;

    if (pickByDirection)
        return;

    if (auto* binding = bindingOf (dragHandle))
        binding->beginGesture();

    // A press away from both handles moves the nearer one straight to the pointer.
    if (dMax > handleGrabPixels && dMin > handleGrabPixels)
        moveHandle (dragHandle, y, e.mods.isShiftDown());
}

void PitchRangeSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (dragHandle == -1 || geometry().length <= 0.0f)
        return;

    const auto y = e.position.y;

    if (pickByDirection)
    {
        // The drag waits through a 2 px dead zone before deciding: moving up takes the upper
        // handle, moving down the lower.
        if (std::abs (y - mouseDownY) < 2.0f)
            return;

        dragHandle = y < mouseDownY ? 1 : 0;
        pickByDirection = false;
        if (auto* binding = bindingOf (dragHandle))
            binding->beginGesture();
    }

    moveHandle (dragHandle, y, e.mods.isShiftDown());
}

void PitchRangeSlider::mouseUp (const juce::MouseEvent&)
{
    // A gesture is closed only when one was opened, not while the handle was still undecided.
    if (dragHandle != -1 && ! pickByDirection)
        if (auto* binding = bindingOf (dragHandle))
            binding->endGesture();

    dragHandle = -1;
    pickByDirection = false;
    repaint();
}

void PitchRangeSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // A ratio of 1 is 0 semitones, so both handles return to the played note, each as its own
    // gesture, and each is skipped when already there.
    for (auto* binding : { minBinding.get(), maxBinding.get() })
        if (binding != nullptr)
            binding->setValueAsCompleteGesture (1.0f);
}

void PitchRangeSlider::moveHandle (int handle, float y, bool fine)
{
    const auto geo = geometry();
    if (geo.length <= 0.0f)
        return;

    // p runs from -1 at the bottom to 1 at the top, and the 5/3 power undoes yOf's 0.6 power.
    // Example: p of 0.435 gives about 0.25 of 48, which is 12 semitones.
    const auto p = juce::jlimit (-1.0f, 1.0f, (geo.centre - y) / (geo.length * 0.5f));
    const auto s = snap (sign (p) * std::pow (std::abs (p), 5.0f / 3.0f) * rangeSemitones, fine);

    // The handles never cross: each stops at the other's current value.
    float& stored = handle == 1 ? maxSemitones : minSemitones;
    stored =
        handle == 1 ? juce::jlimit (minSemitones, rangeSemitones, s) : juce::jlimit (-rangeSemitones, maxSemitones, s);

    if (auto* binding = bindingOf (handle))
        binding->setValueAsPartOfGesture (std::exp2 (stored / 12.0f));

    repaint();
}

void PitchRangeSlider::enablementChanged() { repaint(); }

void PitchRangeSlider::paint (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const bool enabled = isEnabled();
    const auto geo = geometry();
    const auto w = (float) getWidth();
    const auto mid = w * 0.5f;

    g.setFont (BrimFonts::regular (10.0f));
    // Draws a tick at every octave from -48 to +48 and a number at every second one.
    for (int k = -4; k <= 4; ++k)
    {
        const int s = 12 * k;
        const auto y = geo.yOf ((float) s);
        g.setColour (k == 0 ? palette.textSecondary : palette.textDim.withAlpha ((juce::uint8) 204));

        if (k == 0)
            g.fillRect (mid - 4.0f, y - 0.5f, 22.0f, 1.0f);
        else
            g.fillRect (mid, y - 0.5f, 5.0f, 1.0f);

        // The scale's numbers are read, not just seen: they take the secondary text colour.
        g.setColour (enabled ? palette.textSecondary : palette.textDim);
        if (k % 2 == 0)
            g.drawText (k == 0 ? juce::String ("0") : (s > 0 ? "+" : "") + juce::String (s),
                        juce::Rectangle<float> (0.0f, y - 6.0f, mid - 4.0f, 12.0f), juce::Justification::centredRight,
                        true);
    }

    const auto trackX = mid + 6.0f;
    g.setColour (palette.track.withAlpha (enabled ? 1.0f : 0.5f));
    g.fillRoundedRectangle (trackX, geo.top - 3.0f, 4.0f, juce::jmax (0.0f, geo.length + 6.0f), 2.0f);

    const auto yMax = geo.yOf (maxSemitones);
    const auto yMin = geo.yOf (minSemitones);
    g.setColour (enabled ? palette.playback.withAlpha ((juce::uint8) 217) : palette.textDim);
    // Fills from the upper handle down to the lower, at least 2 px high, so equal handles still
    // show a bar.
    g.fillRoundedRectangle (trackX, yMax, 4.0f, juce::jmax (2.0f, yMin - yMax), 2.0f);

    const auto handleColour = [&] (int handle)
    {
        if (! enabled)
            return palette.textDim;
        if (dragHandle == handle || (dragHandle == -1 && hoverHandle == handle))
            return palette.playback;
        return palette.textPrimary;
    };

    for (int handle : { 0, 1 })
    {
        g.setColour (handleColour (handle));
        g.fillRoundedRectangle (mid - 1.0f, (handle == 1 ? yMax : yMin) - 3.0f, 18.0f, 6.0f, 2.0f);
    }

    const auto readoutColour = [&] (int handle)
    {
        if (! enabled)
            return palette.textDim;
        return dragHandle == handle ? palette.playback : palette.textPrimary;
    };

    const int width = getWidth();
    const int height = getHeight();
    // Example: a height of 200 puts the lower read-out at 156..170 and the caption at 172..186.
    const int lowerTop = height - juce::jmin (height, 44);
    const int lowerHeight = juce::jmin (height, 14);

    const auto row = [width] (int y, int h) { return juce::Rectangle<int> (0, y, width, h).toFloat(); };
    g.setColour (readoutColour (1));
    TextFit::drawLine (g, formatRangeSemitones (maxSemitones), row (0, juce::jmin (height, 18)),
                       juce::Justification::centred, BrimFonts::regular (12.0f));
    g.setColour (readoutColour (0));
    TextFit::drawLine (g, formatRangeSemitones (minSemitones), row (lowerTop, lowerHeight),
                       juce::Justification::centred, BrimFonts::regular (12.0f));

    g.setColour (enabled ? palette.textPrimary : palette.textDim);
    TextFit::drawLine (g, "PITCH", row (lowerTop + lowerHeight + 2, 14), juce::Justification::centred,
                       headingFont (10.5f, palette));
}
