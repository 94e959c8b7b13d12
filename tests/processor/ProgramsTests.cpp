// The factory programs: the table, what selecting one does, and what it leaves alone.
#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "tests/TestHelpers.h"

#include <limits>
#include <map>
#include <set>

namespace
{
// Looks up a parameter by ID as a ranged parameter, so values can be converted between normalised
// and real units. The jassert only checks in debug builds.
juce::RangedAudioParameter& paramOf (BrimvatAudioProcessor& p, const juce::String& id)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (id));
    jassert (param != nullptr);
    return *param;
}

/** Moves every parameter away from its default so a program must set each one. */
void scramble (BrimvatAudioProcessor& p)
{
    // Each parameter goes to 0.9 normalised if its default is below 0.5, else to 0.1, so each ends
    // at least 0.4 from its default: a default of 0.2 moves to 0.9, and a default of 0.5 moves to
    // 0.1.
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (param->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
}

// Values follow ParameterIds::all order, so two snapshots compare element by element.
std::vector<float> allValues (BrimvatAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* id : ParameterIds::all)
        values.push_back (rawParam (p, id));
    return values;
}

/** The programs that have shipped, at their numbers: saved sessions and hosts' automation recall a
    program by its number, so these never move. A program added after them is held by the golden
    renders. */
const char* const programNames[] {
    "Init",
    "Pings",
    "Radiator",
    "Bouncing Ball",
    "Bells",
    "Crunch",
    "In Key (Pitch Lock)",
    "Tuned Space (reordered)",
    "Metal Tail (reordered)",
    "Lorenz Wings",
    "Thomas Garden",
    "Drone Mangler",
    "Harmonograph (2:3)",
    "Clifford Smoke",
    "Superformula Flower",
    "Spiro Mandala",
    "Moire Waves",
    "Chord Cloud",
    "Key Synth",
    "Struck Bells",
    "Hollow Pipes",
    "Glitch Rolls",
};
} // namespace

TEST (Programs, NamesInOrder)
{
    BrimvatAudioProcessor p;
    const int count = (int) getFactoryPresets().size();
    ASSERT_EQ (p.getNumPrograms(), count);

    // Hosts recall a program by its number: the programs shipped keep theirs, new ones follow.
    ASSERT_GE (count, (int) std::size (programNames));
    for (int i = 0; i < (int) std::size (programNames); ++i)
        EXPECT_EQ (p.getProgramName (i), juce::String (programNames[i])) << i;

    // Negative indexes, one past the end and the int extremes must all give empty names.
    for (int bad : { -1, count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        EXPECT_EQ (p.getProgramName (bad), "") << bad;

    // Renaming is ignored, so program 3 keeps its shipped name.
    p.changeProgramName (3, "Renamed");
    EXPECT_EQ (p.getProgramName (3), "Bouncing Ball");
}

TEST (Programs, TableHoldsWhatTheInstrumentShips)
{
    struct Row
    {
        int pairs;
        int inputMode; // -1: not named
        const char* genOrder;
        const char* outOrder;
    };

    // There is one row per shipped program, in programNames order. Each row gives how many
    // parameter pairs the program stores, the inputMode it names, and its two order texts. Only
    // programs 7 and 8 reorder, and only 7 reorders the output side.
    const Row rows[] = {
        { 0, -1, "0,1,2,3,4", "0,1" }, { 43, 3, "0,1,2,3,4", "0,1" }, { 24, 1, "0,1,2,3,4", "0,1" },
        { 18, 3, "0,1,2,3,4", "0,1" }, { 34, 3, "0,1,2,3,4", "0,1" }, { 25, 0, "0,1,2,3,4", "0,1" },
        { 29, 0, "0,1,2,3,4", "0,1" }, { 35, 0, "3,4,2,1,0", "1,0" }, { 21, 3, "1,2,3,4,0", "0,1" },
        { 24, 9, "0,1,2,3,4", "0,1" }, { 23, 9, "0,1,2,3,4", "0,1" }, { 22, 0, "0,1,2,3,4", "0,1" },
        { 33, 4, "0,1,2,3,4", "0,1" }, { 31, 5, "0,1,2,3,4", "0,1" }, { 36, 6, "0,1,2,3,4", "0,1" },
        { 27, 7, "0,1,2,3,4", "0,1" }, { 32, 8, "0,1,2,3,4", "0,1" }, { 30, 0, "0,1,2,3,4", "0,1" },
        { 34, 3, "0,1,2,3,4", "0,1" }, { 29, 1, "0,1,2,3,4", "0,1" }, { 27, 0, "0,1,2,3,4", "0,1" },
        { 56, 3, "0,1,2,3,4", "0,1" },
    };

    // No program may name these IDs: the block switches and the other settings listed. Selecting a
    // program therefore leaves them at their defaults, as
    // EachProgramSetsItsValuesAndDefaultsEverythingElse checks.
    const std::set<juce::String> neverNamed {
        ParamId::ringOn,         ParamId::echoOn,        ParamId::reverbOn,
        ParamId::filterOn,       ParamId::resonatorOn,   ParamId::limiterOn,
        ParamId::bounceOn,       ParamId::asrOn,         ParamId::limiterThreshold,
        ParamId::limiterRelease, ParamId::masterVolume,  ParamId::tuneAmount,
        ParamId::tuneSpeed,      ParamId::tuneThreshold, ParamId::customScale,
        ParamId::macroChaos,     ParamId::macroSpace,    ParamId::macroGrit,
        ParamId::macroBody,      ParamId::keyGate,       ParamId::monitorPoint,
        ParamId::monitorSolo,    ParamId::attrA,         ParamId::attrB,
        ParamId::attrC,          ParamId::attrD,         ParamId::arpSync,
        ParamId::arpTempo,       ParamId::arpSwing,      ParamId::arpLatch,
        ParamId::arpVelocity,
    };

    // The row table and the name table must hold the same count at compile time.
    static_assert (std::size (rows) == std::size (programNames));

    BrimvatAudioProcessor p;
    const auto& presets = getFactoryPresets();
    ASSERT_GE (presets.size(), std::size (rows)); // the programs shipped, new ones after them
    // The same address on two calls shows the table is built once and shared.
    EXPECT_EQ (&presets, &getFactoryPresets());   // built once, shared

    size_t total = 0;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        // Only shipped programs are checked against rows. Later ones still get the per-value
        // checks below.
        if (i < std::size (rows))
        {
            EXPECT_EQ (preset.name, juce::String (programNames[i]));
            EXPECT_EQ ((int) preset.values.size(), rows[i].pairs) << preset.name;
            EXPECT_EQ (preset.genOrder, rows[i].genOrder) << preset.name;
            EXPECT_EQ (preset.outOrder, rows[i].outOrder) << preset.name;
            // Among shipped programs, only Glitch Rolls carries step text.
            EXPECT_EQ (preset.arpSteps.isNotEmpty(), preset.name == "Glitch Rolls") << preset.name;
            total += preset.values.size();
        }

        std::map<juce::String, float> named;
        for (const auto& [id, value] : preset.values)
        {
            EXPECT_NE (p.apvts.getParameter (id), nullptr) << preset.name << ": " << id;
            // emplace fails for an ID already in the map, catching a program that names one
            // parameter twice.
            EXPECT_TRUE (named.emplace (id, value).second) << preset.name << ": " << id << " twice";
            EXPECT_EQ (neverNamed.count (id), 0u) << preset.name << ": " << id;
        }

        if (i >= std::size (rows))
            continue;
        // inputMode -1 in a row means the program must not name inputMode at all.
        if (rows[i].inputMode < 0)
            EXPECT_EQ (named.count (ParamId::inputMode), 0u);
        else
            EXPECT_EQ (named[ParamId::inputMode], (float) rows[i].inputMode) << preset.name;
    }
    // 633 is the sum of the rows' pairs column (0 + 43 + 24 + … + 56), a second guard on the
    // shipped programs' sizes.
    EXPECT_EQ (total, 633u);
}

TEST (Programs, EachProgramSetsItsValuesAndDefaultsEverythingElse)
{
    const auto& presets = getFactoryPresets();

    for (int index = 0; index < (int) presets.size(); ++index)
    {
        BrimvatAudioProcessor p;
        scramble (p);
        p.presetPath.set ("/presets/user.xml");
        // The values are scrambled and a user preset path is set, so selecting the program must
        // overwrite every parameter and clear the path.
        p.setCurrentProgram (index);

        EXPECT_EQ (p.getCurrentProgram(), index);
        EXPECT_TRUE (p.presetPath.get().isEmpty());
        EXPECT_EQ (p.getCurrentPresetName(), presets[(size_t) index].name);

        std::map<juce::String, float> named (presets[(size_t) index].values.begin(),
                                             presets[(size_t) index].values.end());
        for (auto* id : ParameterIds::all)
        {
            auto& param = paramOf (p, id);
            const auto it = named.find (id);
            // A named value is round-tripped through convertTo0to1 and back, so the expectation
            // already includes the parameter's clamping and snapping. An unnamed parameter is
            // expected at its default in real units.
            const auto expected = it != named.end() ? param.convertFrom0to1 (param.convertTo0to1 (it->second))
                                                    : param.convertFrom0to1 (param.getDefaultValue());
            EXPECT_EQ (rawParam (p, id), expected) << presets[(size_t) index].name << ": " << id;
        }
    }

    // A stored value outside its range lands on the range's end.
    BrimvatAudioProcessor p;
    p.setCurrentProgram (19); // Struck Bells stores adsrDecayMax 3
    EXPECT_EQ (rawParam (p, ParamId::adsrDecayMax), 2.0f);
}

TEST (Programs, OrdersAndSteps)
{
    BrimvatAudioProcessor p;
    // Custom step text is set before any program, so programs without step text can be seen to
    // keep it.
    p.arpStepsFromString ("0,0.2,3,0.4");
    const auto customSteps = p.arpStepsToString();

    struct Case
    {
        int program;
        int gen, out;
    };

    // Program 0 follows program 7 to show that a program puts the requested orders back to
    // identity instead of keeping the previous reorder.
    const Case cases[] = {
        { 7, 0x2A3, 1 },  // Tuned Space: filter, resonator, reverb, echo, shift/ring; ASR before bounce
        { 0, 0x4688, 8 }, // Init requests the identity again
        { 8, 0x8D1, 8 },  // Metal Tail: echo, reverb, filter, resonator, shift/ring
        { 1, 0x4688, 8 },
    };

    for (const auto& c : cases)
    {
        p.setCurrentProgram (c.program);
        EXPECT_EQ (p.requestedGenOrder.load(), c.gen) << c.program;
        EXPECT_EQ (p.requestedOutOrder.load(), c.out) << c.program;
        EXPECT_EQ (p.arpStepsToString(), customSteps) << c.program; // no program but one touches the steps
    }

    // Program 21, Glitch Rolls, replaces the steps with 16 entries separated by ';', each with
    // four comma fields, and switches the arpeggiator on.
    p.setCurrentProgram (21);
    const juce::String glitchSteps = "1,1.000,1,1.000;1,0.500,3,0.800;0,0.600,1,1.000;1,0.700,2,1.000;"
                                     "1,0.900,1,1.000;1,0.400,4,0.600;1,0.600,1,0.900;0,0.500,1,1.000;"
                                     "1,1.000,2,1.000;1,0.500,1,0.700;1,0.650,3,1.000;0,0.500,1,1.000;"
                                     "1,0.850,1,1.000;1,0.450,4,0.500;1,0.600,1,1.000;1,0.700,2,0.800";
    EXPECT_EQ (p.arpStepsToString(), glitchSteps);
    EXPECT_EQ (rawParam (p, ParamId::arpOn), 1.0f);

    // The next program keeps the pattern while the arpeggiator's parameters go back to their defaults.
    p.setCurrentProgram (2);
    EXPECT_EQ (p.arpStepsToString(), glitchSteps);
    EXPECT_EQ (rawParam (p, ParamId::arpOn), 0.0f);
    // arpLength is compared in real units, after converting its normalised default.
    EXPECT_EQ (rawParam (p, ParamId::arpLength),
               paramOf (p, ParamId::arpLength).convertFrom0to1 (paramOf (p, ParamId::arpLength).getDefaultValue()));
}

TEST (Programs, OrderTextThatIsNotAPermutationKeepsThatSide)
{
    // The same order texts as a program and as a restored state: a program leaves a side whose
    // text is not a full permutation alone, a restore falls back to the identity.
    struct Case
    {
        const char* genOrder;
        const char* outOrder;
        int programGen, programOut; // before each: 0x2A3 and 1
        int restoredGen, restoredOut;
    };

    // Too few entries, a duplicate ("1,1"), empty text and a trailing comma are not permutations.
    // Only "4,3,2,1,0" is, giving 0x29C. A program keeps a side whose text fails, while a restore
    // puts that side back to 0x4688 or 8.
    const Case cases[] = {
        { "0,1,2", "0,1", 0x2A3, 8, 0x4688, 8 },
        { "4,3,2,1,0", "1,1", 0x29C, 1, 0x29C, 8 },
        { "", "", 0x2A3, 1, 0x4688, 8 },
        { "0,1,2,3,4,", "1,0,", 0x2A3, 1, 0x4688, 8 },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        p.requestedGenOrder = 0x2A3;
        p.requestedOutOrder = 1;
        // The preset names fmPitch and an ID the tree lacks, and has empty step text.
        p.applyFactoryPreset (
            { "Test", { { ParamId::fmPitch, 500.0f }, { "noSuchParameter", 1.0f } }, c.genOrder, c.outOrder, "" });
        EXPECT_EQ (p.requestedGenOrder.load(), c.programGen) << c.genOrder;
        EXPECT_EQ (p.requestedOutOrder.load(), c.programOut) << c.outOrder;
        EXPECT_EQ (rawParam (p, ParamId::fmPitch), 500.0f); // an unknown ID is skipped

        p.requestedGenOrder = 0x2A3;
        p.requestedOutOrder = 1;
        // The state holds only the two order properties, so applyState is exercised on the order
        // parsing alone.
        juce::ValueTree state ("BrimvatState");
        state.setProperty ("genOrder", c.genOrder, nullptr);
        state.setProperty ("outOrder", c.outOrder, nullptr);
        p.applyState (state);
        EXPECT_EQ (p.requestedGenOrder.load(), c.restoredGen) << c.genOrder;
        EXPECT_EQ (p.requestedOutOrder.load(), c.restoredOut) << c.outOrder;
    }
}

TEST (Programs, OutOfRangeIndicesDoNothing)
{
    BrimvatAudioProcessor p;
    p.setCurrentProgram (4);
    setParam (p, ParamId::fmPitch, 1234.0f);
    p.requestedGenOrder = 0x2A3;
    p.presetPath.set ("/presets/mine.xml");
    // The snapshot is taken after a valid program plus edits, and each bad index must leave all of
    // it in place.
    const auto before = allValues (p);

    for (int bad :
         { -1, (int) getFactoryPresets().size(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        p.setCurrentProgram (bad);
        EXPECT_EQ (p.getCurrentProgram(), 4) << bad;
        EXPECT_EQ (allValues (p), before) << bad;
        EXPECT_EQ (p.requestedGenOrder.load(), 0x2A3) << bad;
        EXPECT_EQ (p.presetPath.get(), "/presets/mine.xml") << bad;
    }
}

TEST (Programs, ProgramChangeLeavesTheHostMembersAlone)
{
    BrimvatAudioProcessor p;
    p.uiWidth = 1500;
    p.simpleView = true;
    p.wavPath.set ("/audio/loop.wav");
    // Program 13 must not touch the editor width, the view flag or the loaded audio path, none of
    // which are parameters.
    p.setCurrentProgram (13);
    EXPECT_EQ (p.uiWidth.load(), 1500);
    EXPECT_TRUE (p.simpleView.load());
    EXPECT_EQ (p.wavPath.get(), "/audio/loop.wav");
}
