/*
 * Gathers the panels' knobs into one constant table of rows, each pairing an accessor for a knob
 * member of the editor with its panel, cell, caption, parameter ID and value formatter. The editor
 * walks these rows in order: bindKnobs sets each knob's caption, attaches it to its parameter with
 * the row's formatter and adds it as a child, and partsOfPanels appends each knob to the list of
 * its row's panel. Row order therefore fixes both the stacking order of the knobs and the order of
 * each panel's knob list. The KNOB macro turns a group and member name into the address of a
 * knobIn instantiation. A compile-time check rejects a table with an undeclared parameter ID or
 * one ID in two rows.
 */
#pragma once

#include "editor/BrimvatAudioProcessorEditor.h"
#include "editor/LayoutRows.h"
#include "editor/PanelTable.h"
#include "editor/ValueFormatters.h"
#include "processor/ParameterIds.h"

#include <cstddef>
#include <iterator>

/** Every knob of the seventeen panels, one row each: the member it is, the panel it is shown on,
    its cell there, its caption, its parameter and its value text. The editor binds, places and
    colours the knobs from these rows alone; a knob is its member (a PanelKnob in its panel group)
    and its row. The rows are in stacking order: a later row's knob lies above an earlier one's. */
struct PanelKnobs
{
    using Editor = BrimvatAudioProcessorEditor;
    using Knob = Editor::PanelKnob;
    using PanelId = PanelTable::PanelId;

    // One knob's entry. Every field is a pointer, an enum or a constexpr-constructible cell, so
    // the whole table can be a constexpr array that the editor reads without building anything at
    // run time.
    struct Row
    {
        // A plain function pointer, not a member pointer: the knob sits inside a panel group, so
        // reaching it needs two member accesses, which a knobIn instantiation does. bindKnobs and
        // partsOfPanels call it with the editor to get the knob itself.
        Knob& (*knob) (Editor&) noexcept;
        // partsOfPanels casts this to std::size_t and indexes its per-panel array with it, so it
        // must name one of the PanelTable::count panels.
        PanelId panel;           // the panel it is shown on
        // byFigure is a value-initialised KnobCell; rows that use it carry no grid place of their
        // own.
        KnobCell cell;           // without a grid: placed by the source figure (layoutSourceKnobs)
        // bindKnobs passes it through juce::String::fromUTF8, so a caption with non-ASCII
        // characters reaches the knob intact rather than being read as single bytes.
        const char* caption;     // UTF-8
        // Must be an ID declared in ParameterIds: eachParameterOnce fails the build otherwise, and
        // bipolar() looks its range up by it. bindKnobs wraps it in a juce::String when attaching.
        const char* parameterId; // a ParamId
        // Makes the knob's value text from the parameter's value. For the stutter rate,
        // formatStutterRate rounds 2.4 to 2 and shifts 4 left by 2 for "1/16"; an out-of-range 7
        // is clamped to 4, giving "1/64", and -1 to 0, giving "1/4".
        juce::String (*formatter) (float);

        /** A value around a centre, in a range symmetric around 0: the arc starts at the middle
            of the sweep. */
        constexpr bool bipolar() const noexcept
        {
            // A constexpr lookup, so bipolar() can also be evaluated in a constant expression;
            // bindKnobs calls it at run time for each row.
            const auto index = ParameterIds::indexOf (parameterId);
            // An undeclared ID gives false instead of indexing declarations out of range; for the
            // rows of this table the static_assert below already rules such an ID out.
            if (index < 0)
                return false;
            // The index is known to be non-negative here, so the cast to std::size_t keeps its
            // value.
            const auto& facts = ParameterIds::declarations[(std::size_t) index].facts;
            // Both conditions are needed: a range of -24..24 is bipolar, 0..1 fails the first
            // test, and -12..24 fails the second. exactlyEqual compares the floats exactly, so
            // -1..1.0001 is not bipolar; bindKnobs then leaves the slider's bipolar property
            // unset.
            return facts.start < 0.0f && juce::exactlyEqual (facts.start, -facts.end);
        }
    };

    /** The stutter rate knob runs over the choice indices 0..4 of "1/4" ... "1/64". */
    static juce::String formatStutterRate (float value);

    // group is a pointer to a panel-group member of the editor and member a pointer to a knob
    // member of that group's type. Each pair of them instantiates a separate function, whose
    // address can sit in a Row's knob field as a constant.
    template <auto group, auto member>
    static Knob& knobIn (Editor& editor) noexcept
    {
        // Reaches the group inside the editor, then the knob inside the group, and returns a
        // reference to the editor's own member, so the caller binds and places that very knob.
        return (editor.*group).*member;
    }

    /** Its figure's own table places it (the figure panel shows one source figure at a time). */
    static constexpr KnobCell byFigure {};

// The member `member` of the panel group `group` of the editor.
#define KNOB(group, member) &knobIn<&Editor::group, &decltype (Editor::group)::member>

    // clang-format off
    static constexpr Row rows[] = {
        { KNOB (input, gain),            PanelId::input,     upperCell (2, 0),    "Gain",       ParamId::inputGain,        ValueFormatters::formatPercent },
        { KNOB (input, interval),        PanelId::input,     upperCell (0, 1),    "Interval",   ParamId::clickInterval,    ValueFormatters::formatTime },
        { KNOB (input, length),          PanelId::input,     upperCell (1, 1),    "Length",     ParamId::clickLength,      ValueFormatters::formatTime },
        { KNOB (figure, fmPitch),        PanelId::figure,    upperCell (0, 0),    "Pitch",      ParamId::fmPitch,          ValueFormatters::formatHz },
        { KNOB (figure, fmRatio),        PanelId::figure,    upperCell (1, 0),    "Ratio",      ParamId::fmRatio,          ValueFormatters::formatRatio },
        { KNOB (figure, fmIndex),        PanelId::figure,    upperCell (2, 0),    "Index",      ParamId::fmIndex,          ValueFormatters::formatRatio },
        { KNOB (figure, fmSweep),        PanelId::figure,    upperCell (0, 1),    "Sweep",      ParamId::fmSweep,          ValueFormatters::formatSemitoneAmount },
        { KNOB (figure, fmFeedback),     PanelId::figure,    upperCell (1, 1),    "Feedback",   ParamId::fmFeedback,       ValueFormatters::formatPercent },
        { KNOB (figure, fmDecay),        PanelId::figure,    upperCell (2, 1),    "Decay",      ParamId::fmDecay,          ValueFormatters::formatTime },
        { KNOB (figure, mathPitch),      PanelId::figure,    byFigure,            "Pitch",      ParamId::mathPitch,        ValueFormatters::formatHz },
        { KNOB (figure, mathDrift),      PanelId::figure,    byFigure,            "Drift",      ParamId::mathDrift,        ValueFormatters::formatHz },
        { KNOB (figure, mathRatio),      PanelId::figure,    byFigure,            "Ratio",      ParamId::mathRatio,        ValueFormatters::formatRatio },
        { KNOB (figure, harmPhase),      PanelId::figure,    byFigure,            "Phase",      ParamId::harmPhase,        ValueFormatters::formatPiMultiple },
        { KNOB (figure, harmDecay),      PanelId::figure,    byFigure,            "Decay",      ParamId::harmDecay,        ValueFormatters::formatTime },
        { KNOB (figure, attrA),          PanelId::figure,    byFigure,            "a",          ParamId::attrA,            ValueFormatters::formatSigned },
        { KNOB (figure, flowMorph),      PanelId::figure,    byFigure,            "Morph",      ParamId::flowMorph,        ValueFormatters::formatPercent },
        { KNOB (tune, amount),           PanelId::tune,      bottomCell (0, 0),   "Amount",     ParamId::tuneAmount,       ValueFormatters::formatPercent },
        { KNOB (tune, speed),            PanelId::tune,      bottomCell (1, 0),   "Speed",      ParamId::tuneSpeed,        ValueFormatters::formatTime },
        { KNOB (tune, thresh),           PanelId::tune,      bottomCell (2, 0),   "Thresh",     ParamId::tuneThreshold,    ValueFormatters::formatPercent },
        { KNOB (figure, attrB),          PanelId::figure,    byFigure,            "b",          ParamId::attrB,            ValueFormatters::formatSigned },
        { KNOB (figure, attrC),          PanelId::figure,    byFigure,            "c",          ParamId::attrC,            ValueFormatters::formatSigned },
        { KNOB (figure, attrD),          PanelId::figure,    byFigure,            "d",          ParamId::attrD,            ValueFormatters::formatSigned },
        { KNOB (figure, attrSmooth),     PanelId::figure,    byFigure,            "Smooth",     ParamId::attrSmooth,       ValueFormatters::formatPercent },
        { KNOB (figure, superM),         PanelId::figure,    byFigure,            "m",          ParamId::superM,           ValueFormatters::formatInteger },
        { KNOB (figure, superN1),        PanelId::figure,    byFigure,            "n1",         ParamId::superN1,          ValueFormatters::formatRatio },
        { KNOB (figure, superN2),        PanelId::figure,    byFigure,            "n2",         ParamId::superN2,          ValueFormatters::formatRatio },
        { KNOB (figure, superN3),        PanelId::figure,    byFigure,            "n3",         ParamId::superN3,          ValueFormatters::formatRatio },
        { KNOB (figure, spiroGear),      PanelId::figure,    byFigure,            "Gear",       ParamId::spiroGear,        ValueFormatters::formatSigned },
        { KNOB (figure, spiroArm),       PanelId::figure,    byFigure,            "Arm",        ParamId::spiroArm,         ValueFormatters::formatPercent },
        { KNOB (figure, moireZoom),      PanelId::figure,    byFigure,            "Zoom",       ParamId::moireZoom,        ValueFormatters::formatRatio },
        { KNOB (figure, moireOffset),    PanelId::figure,    byFigure,            "Offset",     ParamId::moireOffset,      ValueFormatters::formatRatio },
        // Column 0.5: centred on the two-knob row of a 148-wide panel.
        { KNOB (shiftRing, shift),       PanelId::shiftRing, upperCell (0.5f, 0), "Shift",      ParamId::shiftHz,          ValueFormatters::formatSignedHz },
        { KNOB (shiftRing, ringFreq),    PanelId::shiftRing, upperCell (0, 1),    "Ring Freq",  ParamId::ringFreq,         ValueFormatters::formatHz },
        { KNOB (shiftRing, ringMix),     PanelId::shiftRing, upperCell (1, 1),    "Ring Mix",   ParamId::ringMix,          ValueFormatters::formatPercent },
        { KNOB (echo, time),             PanelId::echo,      upperCell (0, 0),    "Time",       ParamId::echoTime,         ValueFormatters::formatMs },
        { KNOB (echo, feedback),         PanelId::echo,      upperCell (1, 0),    "Feedback",   ParamId::echoFeedback,     ValueFormatters::formatPercent },
        { KNOB (echo, diffuse),          PanelId::echo,      upperCell (2, 0),    "Diffuse",    ParamId::echoReverbDecay,  ValueFormatters::formatPercent },
        { KNOB (echo, modRate),          PanelId::echo,      upperCell (0, 1),    "Mod Rate",   ParamId::echoModRate,      ValueFormatters::formatHz },
        { KNOB (echo, modDepth),         PanelId::echo,      upperCell (1, 1),    "Mod Depth",  ParamId::echoModDepth,     ValueFormatters::formatPercent },
        { KNOB (echo, drive),            PanelId::echo,      upperCell (2, 1),    "Drive",      ParamId::echoDrive,        ValueFormatters::formatPercent },
        { KNOB (reverb, decay),          PanelId::reverb,    upperCell (0, 0),    "Decay",      ParamId::reverbDecay,      ValueFormatters::formatTime },
        { KNOB (reverb, damping),        PanelId::reverb,    upperCell (1, 0),    "Damping",    ParamId::reverbDamping,    ValueFormatters::formatPercent },
        { KNOB (reverb, wet),            PanelId::reverb,    upperCell (0, 1),    "Wet",        ParamId::reverbWet,        ValueFormatters::formatPercent },
        { KNOB (reverb, feedback),       PanelId::reverb,    upperCell (1, 1),    "Feedback",   ParamId::feedbackGain,     ValueFormatters::formatPercent },
        { KNOB (filter, freq),           PanelId::filter,    upperCell (0, 0),    "Freq",       ParamId::eqCenterFreq,     ValueFormatters::formatHz },
        { KNOB (filter, res),            PanelId::filter,    upperCell (1, 0),    "Res",        ParamId::eqResonance,      ValueFormatters::formatRatio },
        { KNOB (filter, rate),           PanelId::filter,    upperCell (0, 1),    "Rate",       ParamId::lfoRate,          ValueFormatters::formatHz },
        { KNOB (filter, depth),          PanelId::filter,    upperCell (1, 1),    "Depth",      ParamId::lfoDepth,         ValueFormatters::formatPercent },
        { KNOB (filter, qMod),           PanelId::filter,    upperCell (2, 1),    "Q Mod",      ParamId::lfoQDepth,        ValueFormatters::formatPercent },
        { KNOB (resonator, root),        PanelId::resonator, upperCell (0, 0),    "Root",       ParamId::modalRoot,        ValueFormatters::formatHz },
        { KNOB (resonator, combDecay),   PanelId::resonator, upperCell (1, 0),    "Decay",      ParamId::modalResonance,   ValueFormatters::formatRatio },
        { KNOB (resonator, combBright),  PanelId::resonator, upperCell (2, 0),    "Bright",     ParamId::combBrightness,   ValueFormatters::formatPercent },
        { KNOB (resonator, mix),         PanelId::resonator, upperCell (0, 1),    "Mix",        ParamId::modalMix,         ValueFormatters::formatPercent },
        // The modal pair takes the places of the comb pair: the resonator type shows one of them.
        { KNOB (resonator, modalDecay),  PanelId::resonator, upperCell (1, 0),    "Decay",      ParamId::modalDecay,       ValueFormatters::formatTime },
        { KNOB (resonator, modalBright), PanelId::resonator, upperCell (2, 0),    "Bright",     ParamId::modalBright,      ValueFormatters::formatPercent },
        { KNOB (resonator, modes),       PanelId::resonator, upperCell (1, 1),    "Modes",      ParamId::modalModes,       ValueFormatters::formatInteger },
        // Declared with VOICES, shown on POSITION.
        { KNOB (voices, reverse),        PanelId::position,  upperCell (0.5f, 1), "Reverse",    ParamId::reverseProb,      ValueFormatters::formatPercent },
        { KNOB (voices, voices),         PanelId::voices,    upperCell (2, 0),    "Voices",     ParamId::maxVoices,        ValueFormatters::formatInteger },
        { KNOB (voices, stack),          PanelId::voices,    upperCell (1, 0),    "Stack",      ParamId::stack,            ValueFormatters::formatInteger },
        { KNOB (envelope, attackMin),    PanelId::envelope,  upperCell (0, 0),    "Atk Min",    ParamId::adsrAttackMin,    ValueFormatters::formatTime },
        { KNOB (envelope, attackMax),    PanelId::envelope,  upperCell (1, 0),    "Atk Max",    ParamId::adsrAttackMax,    ValueFormatters::formatTime },
        { KNOB (envelope, decayMin),     PanelId::envelope,  upperCell (2, 0),    "Dec Min",    ParamId::adsrDecayMin,     ValueFormatters::formatTime },
        { KNOB (envelope, decayMax),     PanelId::envelope,  upperCell (3, 0),    "Dec Max",    ParamId::adsrDecayMax,     ValueFormatters::formatTime },
        { KNOB (envelope, sustain),      PanelId::envelope,  upperCell (0, 1),    "Sustain",    ParamId::adsrSustain,      ValueFormatters::formatPercent },
        { KNOB (envelope, releaseMin),   PanelId::envelope,  upperCell (1, 1),    "Rel Min",    ParamId::adsrReleaseMin,   ValueFormatters::formatTime },
        { KNOB (envelope, releaseMax),   PanelId::envelope,  upperCell (2, 1),    "Rel Max",    ParamId::adsrReleaseMax,   ValueFormatters::formatTime },
        { KNOB (envelope, velTime),      PanelId::envelope,  upperCell (3, 1),    "Vel > Time", ParamId::velTime,          ValueFormatters::formatPercent },
        { KNOB (position, reach),        PanelId::position,  upperCell (0, 0),    "Reach",      ParamId::readReach,        ValueFormatters::formatTime },
        { KNOB (position, spread),       PanelId::position,  upperCell (1, 0),    "Spread",     ParamId::readSpread,       ValueFormatters::formatPercent },
        { KNOB (loop, size),             PanelId::loop,      upperCell (0, 0),    "Size",       ParamId::loopSize,         ValueFormatters::formatLoopSize },
        { KNOB (loop, jitter),           PanelId::loop,      upperCell (1, 0),    "Jitter",     ParamId::loopJitter,       ValueFormatters::formatPercent },
        { KNOB (loop, scrub),            PanelId::loop,      upperCell (0.5f, 1), "Scrub",      ParamId::loopScrub,        ValueFormatters::formatPercent },
        { KNOB (limiter, thresh),        PanelId::limiter,   bottomCell (0, 0),   "Thresh",     ParamId::limiterThreshold, ValueFormatters::formatDb },
        { KNOB (limiter, release),       PanelId::limiter,   bottomCell (1, 0),   "Release",    ParamId::limiterRelease,   ValueFormatters::formatMs },
        { KNOB (bounce, time),           PanelId::bounce,    bottomCell (0, 0),   "Time",       ParamId::bounceTime,       ValueFormatters::formatMs },
        { KNOB (bounce, accel),          PanelId::bounce,    bottomCell (1, 0),   "Accel",      ParamId::bounceAccel,      ValueFormatters::formatMultiplier },
        { KNOB (bounce, decay),          PanelId::bounce,    bottomCell (2, 0),   "Decay",      ParamId::bounceDecay,      ValueFormatters::formatPercent },
        { KNOB (bounce, mix),            PanelId::bounce,    bottomCell (3, 0),   "Mix",        ParamId::bounceMix,        ValueFormatters::formatPercent },
        { KNOB (stutter, rate),          PanelId::stutter,   bottomCell (0, 0),   "Rate",       ParamId::stutterRate,      formatStutterRate },
        { KNOB (stutter, chance),        PanelId::stutter,   bottomCell (1, 0),   "Chance",     ParamId::stutterChance,    ValueFormatters::formatPercent },
        { KNOB (stutter, repeats),       PanelId::stutter,   bottomCell (2, 0),   "Repeats",    ParamId::stutterRepeats,   ValueFormatters::formatInteger },
        { KNOB (stutter, pitch),         PanelId::stutter,   bottomCell (3, 0),   "Pitch",      ParamId::stutterPitch,     ValueFormatters::formatSemitoneAmount },
        { KNOB (stutter, shrink),        PanelId::stutter,   bottomCell (4, 0),   "Shrink",     ParamId::stutterShrink,    ValueFormatters::formatPercent },
        { KNOB (asr, comp),              PanelId::asr,       bottomCell (0, 0),   "Comp",       ParamId::asrComp,          ValueFormatters::formatPercent },
        { KNOB (asr, drive),             PanelId::asr,       bottomCell (1, 0),   "Drive",      ParamId::asrDrive,         ValueFormatters::formatPercent },
        { KNOB (asr, bits),              PanelId::asr,       bottomCell (2, 0),   "Bits",       ParamId::asrBits,          ValueFormatters::formatBits },
        { KNOB (output, voices),         PanelId::output,    bottomCell (0, 0),   "Voices",     ParamId::voiceGain,        ValueFormatters::formatGainDb },
        { KNOB (output, direct),         PanelId::output,    bottomCell (1, 0),   "Direct",     ParamId::directLevel,      ValueFormatters::formatGainDb },
        // Takes the place of Length: the source rule shows one of them.
        { KNOB (input, spread),          PanelId::input,     upperCell (1, 1),    "Spread",     ParamId::fmSpread,         ValueFormatters::formatSemitoneAmount },
        { KNOB (input, release),         PanelId::input,     upperCell (2, 1),    "Release",    ParamId::keyRelease,       ValueFormatters::formatTime },
        { KNOB (output, volume),         PanelId::output,    bottomCell (2, 0),   "Volume",     ParamId::masterVolume,     ValueFormatters::formatGainDb },
    };
    // clang-format on

#undef KNOB

    // The number of rows, taken from the array itself so it follows the table when rows are added
    // or removed; eachParameterOnce sizes its index array with it.
    static constexpr std::size_t count = std::size (rows);

    /** No parameter in two rows, every parameter declared. (A knob in two rows leaves another
        member without one: the editor tests count the knobs it shows against count.) Knobs are
        not compared here: a compiler may refuse to compare the addresses of two functions in a
        constant expression, as GCC does under the sanitizers. */
    static constexpr bool eachParameterOnce() noexcept
    {
        // Each row's declaration index, so the pair check below compares integers instead of ID
        // strings; two ID strings that resolve to the same declaration therefore also count as
        // duplicates.
        int parameter[count] {};
        // First pass: the first row with an undeclared ID fails the check at once, before any pair
        // is compared, so the second pass never sees a negative index.
        for (std::size_t i = 0; i < count; ++i)
            if ((parameter[i] = ParameterIds::indexOf (rows[i].parameterId)) < 0)
                return false;

        // Second pass: each pair of rows is compared once, j starting after i, which is n(n-1)/2
        // comparisons at compile time for n rows. Any two rows sharing a parameter fail the check,
        // wherever they sit in the table.
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t j = i + 1; j < count; ++j)
                if (parameter[i] == parameter[j])
                    return false;
        // Reached only when every row's ID is declared and no two rows name the same parameter.
        return true;
    }
};

// Evaluated while compiling, so a table with a duplicate or undeclared parameter does not build.
// It also requires indexOf to be usable in a constant expression.
static_assert (PanelKnobs::eachParameterOnce(), "a parameter has one knob row at most");
