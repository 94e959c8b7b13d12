/*
 * Draws a one-octave keyboard beside an octave-arrow strip and turns clicks into writes of the
 * root, scale and custom-scale parameters. Every read goes through readRounded, which falls back
 * to a default for an unbound or unusable value, and currentScaleMask folds the chosen scale into
 * a 12-bit mask of intervals above the root. keyBounds is the one source of key geometry: keyAt,
 * paint and keyPaintArea all derive from it, so hit tests and repaint areas match the drawing. The
 * timer lights keys from the sounding voices and fades them. It repaints everything when the mask
 * or root changes, otherwise only the keys whose level moved.
 */
#include "PitchKeyboard.h"

#include "processor/ParameterIds.h"
#include "processor/dsp/Scales.h"
#include "ui/controls/ParameterBinding.h"
#include "ui/look/BrimColours.h"
#include "ui/look/BrimFonts.h"
#include "ui/look/TextLayouts.h"
#include "ui/render/DeviceTransform.h"

#include <cmath>

namespace
{
// Pitch classes in drawing order: paint draws the white keys first so the black ones lie over
// them, and keyAt tests the black keys first for the same reason.
constexpr int kWhitePcs[7] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int kBlackPcs[5] = { 1, 3, 6, 8, 10 };

// currentRootNote adds 24 to this index, and every write of the root is clamped to
// 0..rootIndexMax.
constexpr int rootIndexMax = 60; // "C6"; index 0 is "C1", MIDI note 24
// The scale index a right-click selects, written together with the toggled mask.
constexpr int customScaleIndex = 16;

// Values the keyboard shows when the processor lacks a parameter: the layout's defaults.
constexpr int defaultRootIndex = 24;
constexpr int defaultScale = 0;
constexpr int defaultCustomMask = 2741;

bool isBlack (int pitchClass)
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// Position in kWhitePcs of the white key pitchClass, or of the white key below a black one.
int whitePosition (int pitchClass)
{
    // The last white pitch class not above the given one: for black pitch class 6 that is 5 at
    // position 3, so keyBounds centres the black key on the edge between white positions 3 and 4.
    int position = 0;
    for (int j = 0; j < 7; ++j)
        if (kWhitePcs[j] <= pitchClass)
            position = j;
    return position;
}

bool insideHalfOpen (juce::Rectangle<float> r, juce::Point<float> p)
{
    // Half-open, so a point on the edge two white keys share hits only the right-hand key.
    return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
}

juce::Colour signalColour (const BrimPalette& palette)
{
    return palette.isConstructivist ? BrimColours::posterRed : BrimColours::accent;
}
} // namespace

//==============================================================================
PitchKeyboard::PitchKeyboard (BrimvatAudioProcessor& p, ParameterBindings& bindings)
    : processor (p)
    , pitchRootParam (bind (bindings, ParamId::pitchRoot))
    , scaleParam (bind (bindings, ParamId::scale))
    , customScaleParam (bind (bindings, ParamId::customScale))
{
    setTooltip ("Root and scale. Click a key: it becomes the Root. Right-click a key: add or remove that tone "
                "(Custom scale). Arrows: octave. Green LED = in the scale, red = Root; keys light while voices "
                "play them");
    startTimer (33);
}

PitchKeyboard::~PitchKeyboard() { stopTimer(); }

std::unique_ptr<ParameterBinding> PitchKeyboard::bind (ParameterBindings& bindings, const char* id)
{
    return ParameterBinding::create (bindings, id, nullptr);
}

int PitchKeyboard::readRounded (const ParameterBinding* binding, int fallback)
{
    if (binding == nullptr)
        return fallback;

    const auto value = binding->getPlainValue();
    // NaN, infinities and values beyond a million fall back, which also keeps roundToInt within
    // int range.
    if (! std::isfinite (value) || std::abs (value) > 1.0e6f)
        return fallback;
    return juce::roundToInt (value);
}

void PitchKeyboard::writeAsGesture (ParameterBinding* binding, int plainValue)
{
    // A gesture even when the value stays: the host sees every click. The binding shows the
    // write at once in the choosers of the same parameters.
    if (binding != nullptr)
        binding->setValueAsClick ((float) plainValue);
}

int PitchKeyboard::currentRootIndex() const { return readRounded (pitchRootParam.get(), defaultRootIndex); }

// The default index 24 gives MIDI note 48.
int PitchKeyboard::currentRootNote() const { return currentRootIndex() + 24; }

int PitchKeyboard::currentScaleMask() const
{
    // Clamped to 0..customScaleIndex before scaleFor sees it, whatever the parameter holds.
    const auto scale = juce::jlimit (0, customScaleIndex, readRounded (scaleParam.get(), defaultScale));
    const auto set = scaleFor (scale, readRounded (customScaleParam.get(), defaultCustomMask));

    // An empty set shows all twelve tones in the scale rather than a keyboard with no LEDs.
    if (set.count == 0)
        return 0xFFF;

    int mask = 0;
    // Bit i set means the tone i semitones above the root is in the scale: pitch classes {0, 4, 7}
    // give 1 | 16 | 128 = 0x91.
    for (int i = 0; i < set.count; ++i)
        mask |= 1 << set.pitchClasses[i];
    return mask;
}

juce::Rectangle<float> PitchKeyboard::keyBounds (int pitchClass) const
{
    if (pitchClass < 0 || pitchClass > 11)
        return {};

    // Seven equal white columns share the width right of the strip, with a 1-unit margin top and
    // bottom; a black key is 0.62 of a white key wide and 0.6 of the height. A width of 264 gives
    // kw = 30, so black key 1 spans 50.7 to 69.3 in x.
    const auto kw = juce::jmax ((float) getWidth() - leftStripWidth, 0.0f) / 7.0f;
    const auto kh = juce::jmax ((float) getHeight() - 2.0f, 0.0f);
    const auto j = (float) whitePosition (pitchClass);

    if (isBlack (pitchClass))
        return { leftStripWidth + (j + 1.0f) * kw - 0.31f * kw, 1.0f, 0.62f * kw, 0.6f * kh };
    return { leftStripWidth + j * kw, 1.0f, kw, kh };
}

int PitchKeyboard::keyAt (juce::Point<float> point) const
{
    // Black keys overlap the white ones, so they are tested first and the first hit wins.
    for (auto pc : kBlackPcs)
        if (insideHalfOpen (keyBounds (pc), point))
            return pc;

    for (auto pc : kWhitePcs)
        if (insideHalfOpen (keyBounds (pc), point))
            return pc;

    return -1;
}

//==============================================================================
void PitchKeyboard::mouseMove (const juce::MouseEvent& e)
{
    const auto key = keyAt (e.position);
    if (key != hoveredKey)
    {
        hoveredKey = key;
        repaint();
    }
}

void PitchKeyboard::mouseExit (const juce::MouseEvent&)
{
    if (hoveredKey != -1)
    {
        hoveredKey = -1;
        repaint();
    }
}

void PitchKeyboard::mouseDown (const juce::MouseEvent& e)
{
    // A disabled keyboard still tracks the hover but ignores clicks.
    if (! isEnabled())
        return;

    const auto r = currentRootIndex();

    // The arrow areas are set in paint, so before the first paint they are empty and catch no
    // click.
    if (octaveDownArea.contains (e.position))
    {
        // At the ends the clamp keeps the index at its limit, yet the write still goes out as a
        // gesture: index 55 + 12 becomes 60.
        writeAsGesture (pitchRootParam.get(), juce::jlimit (0, rootIndexMax, r - 12));
        return;
    }
    if (octaveUpArea.contains (e.position))
    {
        writeAsGesture (pitchRootParam.get(), juce::jlimit (0, rootIndexMax, r + 12));
        return;
    }

    const auto k = keyAt (e.position);
    if (k < 0)
        return;

    if (e.mods.isPopupMenu())
    {
        // The clicked key's interval above the root, kept in 0..11 by the double modulo: root
        // index 26 (pitch class 2) and key 0 give (0 - 2 + 12) % 12 = 10.
        const auto interval = (k - ((r % 12) + 12) % 12 + 12) % 12;
        if (interval == 0)
            return; // the root always belongs to the scale

        // The XOR toggles the tone in the mask of whatever scale is shown, so a preset scale
        // becomes the starting point of the custom one; the OR keeps the root's bit set.
        const auto mask = (currentScaleMask() ^ (1 << interval)) | 1;
        writeAsGesture (customScaleParam.get(), mask);
        writeAsGesture (scaleParam.get(), customScaleIndex);
        return;
    }

    // The click keeps the root's octave: index 30 and key 4 give 24 + 4 = 28. In the top octave
    // (index 60) every key but 0 clamps back to 60.
    const auto octaveStart = 12 * (int) std::floor ((double) r / 12.0);
    writeAsGesture (pitchRootParam.get(), juce::jlimit (0, rootIndexMax, octaveStart + k));
}

void PitchKeyboard::enablementChanged() { repaint(); }

//==============================================================================
void PitchKeyboard::paint (juce::Graphics& g)
{
    const auto& palette = BrimPalette::of (*this);
    const auto enabled = isEnabled();
    const auto rootNote = currentRootNote();
    const auto rootPc = ((rootNote % 12) + 12) % 12;
    const auto mask = currentScaleMask();
    const auto h = (float) getHeight();

    // The arrow hit areas follow the height and are set here, so mouseDown always tests the last
    // painted geometry.
    octaveDownArea = { 0.0f, 0.0f, 12.0f, h };
    octaveUpArea = { 40.0f, 0.0f, 12.0f, h };

    const auto textColour = enabled ? palette.textPrimary : palette.textDim;
    g.setColour (textColour);

    // The arrows and the root's name end at x 51: a repaint of keys alone leaves them out.
    if (clipReaches (g, { 0, 0, 52, getHeight() }))
    {
        const auto cy = h * 0.5f;
        juce::Path arrows;
        arrows.addTriangle (9.0f, cy - 5.0f, 9.0f, cy + 5.0f, 2.0f, cy);
        arrows.addTriangle (43.0f, cy - 5.0f, 43.0f, cy + 5.0f, 50.0f, cy);
        g.fillPath (arrows);

        g.setFont (headingFont (11.5f, palette));
        TextLayouts::drawText (g, juce::MidiMessage::getMidiNoteName (rootNote, true, true, 4),
                               juce::Rectangle<float> (12.0f, 0.0f, 28.0f, h), juce::Justification::centred, false);
    }

    const auto drawKey = [&] (int pc)
    {
        // Everything of a key lies within the area its own repaint covers.
        if (! clipReaches (g, keyPaintArea (pc)))
            return;

        const auto r = keyBounds (pc);
        const auto black = isBlack (pc);
        // Pitch classes are measured from the root, matching the mask's bits.
        const auto interval = (pc - rootPc + 12) % 12;
        const auto inScale = (mask & (1 << interval)) != 0;
        const auto isRoot = interval == 0;

        auto fill = black ? (inScale ? palette.knobBody : BrimColours::blackKeyOutOfScale)
                          : (inScale ? BrimColours::whiteKeyInScale : BrimColours::whiteKeyOutOfScale);
        // A disabled key mixes its fill halfway towards the panel colour.
        if (! enabled)
            fill = fill.interpolatedWith (palette.panel, 0.5f);
        g.setColour (fill);
        g.fillRect (r);

        // The voice glow lies over the fill at up to 75 % alpha and fades with keyLevels.
        if (const auto level = keyLevels[pc]; level > 0.0f)
        {
            g.setColour (withClampedAlpha (signalColour (palette), level * 0.75f));
            g.fillRect (r);
        }

        if (pc == hoveredKey && enabled)
        {
            g.setColour (signalColour (palette));
            g.drawRect (r, 1.5f);
        }
        else
        {
            g.setColour (BrimColours::keyOutline);
            g.drawRect (r, 0.8f);
        }

        if (! inScale)
            return;

        const auto diameter = isRoot ? 5.0f : 4.0f;
        const auto centre = juce::Point<float> (r.getCentreX(), r.getBottom() - (black ? 4.0f : 5.0f));
        const auto led = isRoot ? BrimColours::ledRed : BrimColours::ledGreen;
        // The LED keeps its own alpha when enabled and 45 % of it when disabled; only an enabled
        // LED gets the larger halo at 30 % of that.
        const auto alpha = juce::jmin (255, juce::roundToInt ((float) led.getAlpha() * (enabled ? 1.0f : 0.45f)));

        if (enabled)
        {
            g.setColour (led.withAlpha ((juce::uint8) juce::roundToInt ((float) alpha * 0.3f)));
            g.fillEllipse (juce::Rectangle<float> (diameter + 4.0f, diameter + 4.0f).withCentre (centre));
        }

        g.setColour (led.brighter (0.25f).withAlpha ((juce::uint8) alpha));
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    };

    // White keys before black, so the black ones are drawn over them.
    for (auto pc : kWhitePcs)
        drawKey (pc);
    for (auto pc : kBlackPcs)
        drawKey (pc);
}

//==============================================================================
void PitchKeyboard::timerCallback()
{
    // The pitch classes of the voices that are active and in a nonzero state this tick.
    bool sounding[12] {};
    for (size_t v = 0; v < processor.voices.size(); ++v)
    {
        const auto& voice = processor.voices[v];
        if (! voice.active.get() || voice.state.get() == 0)
            continue;

        const auto note = processor.voiceNotes[v].load();
        // A negative note means none, and the check also keeps note % 12 a valid index.
        if (note >= 0)
            sounding[note % 12] = true;
    }

    int changedKeys = 0; // a bit per pitch class
    for (int pc = 0; pc < 12; ++pc)
    {
        // A sounding key jumps to 1; a silent one decays by 0.82 per 33 ms tick and snaps to 0
        // below 0.02, so a fade from 1 ends after 20 ticks (0.82^20 is about 0.019), about two
        // thirds of a second.
        auto level = sounding[pc] ? 1.0f : keyLevels[pc] * 0.82f;
        if (level < 0.02f)
            level = 0.0f;
        if (! juce::exactlyEqual (level, keyLevels[pc]))
        {
            keyLevels[pc] = level;
            changedKeys |= 1 << pc;
        }
    }

    const auto mask = currentScaleMask();
    const auto rootNote = currentRootNote();
    // A new mask or root changes the colours and LEDs of many keys at once, so the whole view
    // repaints. Both shown values start at -1, so the first tick always repaints everything.
    if (mask != shownMask || rootNote != shownRootNote)
    {
        shownMask = mask;
        shownRootNote = rootNote;
        repaint();
        return;
    }

    // A fading key changes only its own pixels (and those of the keys over it, which its
    // repaint draws again within its area).
    for (int pc = 0; pc < 12; ++pc)
        if ((changedKeys & (1 << pc)) != 0)
            repaint (keyPaintArea (pc));
}

juce::Rectangle<int> PitchKeyboard::keyPaintArea (int pitchClass) const
{
    // The hover outline, 1.5 units wide, reaches 0.75 past the key; anti-aliasing one more.
    return keyBounds (pitchClass).expanded (2.0f).getSmallestIntegerContainer();
}
