// The saved state: its document and framing, the order and step texts, restore rules,
// migration of old states and what a restore refuses.
#include <gtest/gtest.h>

#include "tests/DocumentMutations.h"
#include "tests/TestHelpers.h"

#include "editor/presets/PresetLibrary.h"
#include "processor/FactoryPresets.h"
#include "processor/NumberText.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
juce::MemoryBlock save (BrimvatAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (BrimvatAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** A host block around `text`, framed the way the host hands it back. */
juce::MemoryBlock frame (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

void restoreText (BrimvatAudioProcessor& p, const juce::String& text) { restore (p, frame (text)); }

/** The same for text given as bytes (which may be anything). */
juce::MemoryBlock frameBytes (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String documentOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block) { return juce::parseXML (documentOf (block)); }

juce::RangedAudioParameter& paramOf (BrimvatAudioProcessor& p, const juce::String& id)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (id));
    jassert (param != nullptr);
    return *param;
}

float defaultOf (BrimvatAudioProcessor& p, const juce::String& id)
{
    auto& param = paramOf (p, id);
    return param.convertFrom0to1 (param.getDefaultValue());
}

/** Everything a restore may change, for "nothing changed" checks. */
struct Snapshot
{
    std::vector<float> values;
    int gen = 0, out = 0, width = 0;
    bool simple = false;
    juce::String steps, preset, wav;

    explicit Snapshot (BrimvatAudioProcessor& p)
        : gen (p.requestedGenOrder.load())
        , out (p.requestedOutOrder.load())
        , width (p.uiWidth.load())
        , simple (p.simpleView.load())
        , steps (p.arpStepsToString())
        , preset (p.presetPath.get())
        , wav (p.wavPath.get())
    {
        for (auto* id : ParameterIds::all)
            values.push_back (rawParam (p, id));
    }

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && gen == o.gen && out == o.out && width == o.width && simple == o.simple
               && steps == o.steps && preset == o.preset && wav == o.wav;
    }
};

/** A processor that differs from a fresh one in everything the state carries. */
void makeNonDefault (BrimvatAudioProcessor& p)
{
    setParam (p, ParamId::inputMode, 3.0f);
    setParam (p, ParamId::fmPitch, 1234.5f);
    setParam (p, ParamId::pitchRandMin, 0.5f);
    setParam (p, ParamId::maxVoices, 7.0f);
    setParam (p, ParamId::keyGate, 0.0f);
    setParam (p, ParamId::stutterPitch, -2.25f);
    setParam (p, ParamId::masterVolume, 0.3f);
    p.requestedGenOrder = 0x2A3;
    p.requestedOutOrder = 1;
    p.arpStepsFromString ("0,0.250,3,0.500;1,0.8123,4,0.1");
    p.uiWidth = 1440;
    p.simpleView = true;
    p.presetPath.set ("/presets/My Preset.xml");
    p.wavPath.set ("/nowhere/at/all/loop.wav");
    p.currentProgram = 7; // as a host's program choice leaves it, without the program's values
}

const juce::String freshSteps = "1,1.000,1,1.000;1,0.550,1,1.000;1,0.700,1,1.000;1,0.550,1,1.000;"
                                "1,1.000,1,1.000;1,0.550,1,1.000;1,0.700,1,1.000;1,0.550,1,1.000;"
                                "1,1.000,1,1.000;1,0.550,1,1.000;1,0.700,1,1.000;1,0.550,1,1.000;"
                                "1,1.000,1,1.000;1,0.550,1,1.000;1,0.700,1,1.000;1,0.550,1,1.000";
} // namespace

//==============================================================================
TEST (PluginState, FreshProcessorWritesTheDocumentAndItsFraming)
{
    BrimvatAudioProcessor p;
    const auto block = save (p);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = documentOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <BrimvatState "))
        << text.substring (0, 80);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "BrimvatState");

    // Attributes in the order a fresh processor writes them; no host-only attribute that is unset.
    juce::StringArray names;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        names.add (xml->getAttributeName (i));
    EXPECT_EQ (names, juce::StringArray ({ "genOrder", "outOrder", "arpSteps", "simpleView", "currentProgram" }));
    EXPECT_EQ (xml->getStringAttribute ("genOrder"), "0,1,2,3,4");
    EXPECT_EQ (xml->getStringAttribute ("outOrder"), "0,1");
    EXPECT_EQ (xml->getStringAttribute ("arpSteps"), freshSteps);
    EXPECT_EQ (xml->getStringAttribute ("simpleView"), "0");
    EXPECT_EQ (xml->getStringAttribute ("currentProgram"), "0");

    // One PARAM per parameter with its plain default, in ascending order of the IDs.
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        const auto id = child->getStringAttribute ("id");
        ids.add (id);
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), defaultOf (p, id)) << id;
    }
    ASSERT_EQ (ids.size(), ParameterIds::count);
    for (int i = 1; i < ids.size(); ++i)
        EXPECT_LT (std::strcmp (ids[i - 1].toRawUTF8(), ids[i].toRawUTF8()), 0) << ids[i - 1] << " / " << ids[i];
    for (auto* id : ParameterIds::all)
        EXPECT_TRUE (ids.contains (id)) << id;
}

TEST (PluginState, SaveRestoreSaveGivesTheSameBytes)
{
    BrimvatAudioProcessor a;
    makeNonDefault (a);
    const auto first = save (a);

    const auto xml = xmlOf (first);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("genOrder"), "3,4,2,1,0");
    EXPECT_EQ (xml->getStringAttribute ("outOrder"), "1,0");
    EXPECT_TRUE (xml->getStringAttribute ("arpSteps").startsWith ("0,0.250,3,0.500;1,0.812,4,0.100;1,0.700,1,1.000;"));
    EXPECT_EQ (xml->getStringAttribute ("uiWidth"), "1440");
    EXPECT_EQ (xml->getStringAttribute ("presetPath"), "/presets/My Preset.xml");
    EXPECT_EQ (xml->getStringAttribute ("simpleView"), "1");
    EXPECT_EQ (xml->getStringAttribute ("wavPath"), "/nowhere/at/all/loop.wav");
    EXPECT_EQ (xml->getStringAttribute ("currentProgram"), "7");
    // Values are plain: a choice index, a whole number, a value in its unit.
    const auto valueOf = [&xml] (const char* id)
    { return xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"); };
    EXPECT_EQ (valueOf (ParamId::inputMode), 3.0);
    EXPECT_EQ (valueOf (ParamId::maxVoices), 7.0);
    EXPECT_EQ (valueOf (ParamId::keyGate), 0.0);
    EXPECT_FLOAT_EQ ((float) valueOf (ParamId::fmPitch), rawParam (a, ParamId::fmPitch));

    BrimvatAudioProcessor b;
    restore (b, first);
    // A fresh processor holds its defaults unsnapped, a restored one snapped: equal to a few ulps.
    for (auto* id : ParameterIds::all)
        EXPECT_FLOAT_EQ (rawParam (b, id), rawParam (a, id)) << id;
    EXPECT_EQ (b.requestedGenOrder.load(), 0x2A3);
    EXPECT_EQ (b.requestedOutOrder.load(), 1);
    EXPECT_EQ (b.arpStepsToString(), a.arpStepsToString());
    EXPECT_EQ (b.uiWidth.load(), 1440);
    EXPECT_TRUE (b.simpleView.load());
    EXPECT_EQ (b.presetPath.get(), "/presets/My Preset.xml");
    EXPECT_EQ (b.wavPath.get(), "/nowhere/at/all/loop.wav");
    EXPECT_EQ (b.getCurrentProgram(), 7);

    const auto second = save (b);
    EXPECT_EQ (documentOf (second), documentOf (first));
    EXPECT_TRUE (second == first);

    restore (b, second);
    EXPECT_TRUE (save (b) == second);
}

TEST (PluginState, PresetContentCarriesNoHostOnlyAttribute)
{
    BrimvatAudioProcessor p;
    makeNonDefault (p);
    BrimvatAudioProcessor q;
    restore (q, save (p)); // the restored tree itself holds all four

    for (auto* proc : { &p, &q })
    {
        const auto preset = proc->createPresetState();
        EXPECT_EQ (preset.getType().toString(), "BrimvatState");
        for (auto* id : { "uiWidth", "presetPath", "simpleView", "wavPath", "currentProgram" })
            EXPECT_FALSE (preset.hasProperty (id)) << id;
        EXPECT_EQ (preset["genOrder"].toString(), "3,4,2,1,0");
        EXPECT_EQ (preset["outOrder"].toString(), "1,0");
        EXPECT_EQ (preset["arpSteps"].toString(), p.arpStepsToString());
        EXPECT_EQ (preset.getNumChildren(), ParameterIds::count);
    }

    // A preset applied to another processor brings the sound but not the host's members.
    BrimvatAudioProcessor r;
    r.applyState (p.createPresetState());
    EXPECT_EQ (rawParam (r, ParamId::fmPitch), rawParam (p, ParamId::fmPitch));
    EXPECT_EQ (r.requestedGenOrder.load(), 0x2A3);
    EXPECT_EQ (r.uiWidth.load(), 0);
    EXPECT_TRUE (r.presetPath.get().isEmpty());
    EXPECT_TRUE (r.wavPath.get().isEmpty());

    // An invalid tree is no state at all.
    const Snapshot before (r);
    r.applyState ({});
    EXPECT_TRUE (Snapshot (r) == before);
    EXPECT_EQ (r.createPresetState().getNumChildren(), ParameterIds::count);
}

//==============================================================================
TEST (PluginState, OrderText)
{
    struct Case
    {
        const char* text;
        int count;
        bool accepted;
        int code; // when accepted
    };

    const Case cases[] = {
        { "0,1,2,3,4", 5, true, 0x4688 },
        { "3,4,2,1,0", 5, true, 0x2A3 },
        { "4,3,2,1,0", 5, true, 0x29C },
        { "1,2,3,4,0", 5, true, 0x8D1 },
        { " 1, 0", 2, true, 1 },  // blanks before a number are skipped
        { "1x,0.9", 2, true, 1 }, // digits up to the first other character
        { "+1,-0", 2, true, 1 },
        { ",1", 2, true, 8 }, // an empty piece reads as 0
        { "0,1", 2, true, 8 },
        { "0,1,2,3", 5, false, 0 },    // too few
        { "0,1,2,3,4,", 5, false, 0 }, // a sixth, empty piece
        { "0,1,2,3,3", 5, false, 0 },  // a repeat
        { "0,1,2,3,5", 5, false, 0 },  // out of range
        { "0,-1", 2, false, 0 },
        { "99999999999,0", 2, false, 0 }, // no overflow, just out of range
        { "", 2, false, 0 },
        { "0;1", 2, false, 0 },
    };

    for (const auto& c : cases)
    {
        int order[5] { 7, 7, 7, 7, 7 };
        EXPECT_EQ (BrimvatAudioProcessor::orderFromString (c.text, order, c.count), c.accepted) << c.text;
        if (c.accepted)
        {
            EXPECT_EQ (BrimvatAudioProcessor::orderToCode (order, c.count), c.code) << c.text;
            int decoded[5] {};
            BrimvatAudioProcessor::orderFromCode (c.code, decoded, c.count);
            EXPECT_EQ (BrimvatAudioProcessor::orderToString (decoded, c.count),
                       BrimvatAudioProcessor::orderToString (order, c.count))
                << c.text;
        }
    }

    // With the wrong number of pieces the slots are not touched.
    int order[5] { 7, 7, 7, 7, 7 };
    EXPECT_FALSE (BrimvatAudioProcessor::orderFromString ("0,1,2", order, 5));
    EXPECT_EQ (order[0], 7);

    const int slots[] { 3, 4, 2, 1, 0 };
    EXPECT_EQ (BrimvatAudioProcessor::orderToString (slots, 5), "3,4,2,1,0");
    EXPECT_EQ (BrimvatAudioProcessor::orderToString (slots + 3, 2), "1,0");
}

TEST (PluginState, RestoreFallsBackToTheIdentityOrder)
{
    struct Case
    {
        const char* genOrder; // nullptr: attribute absent
        const char* outOrder;
        int gen, out;
    };

    const Case cases[] = {
        { "3,4,2,1,0", " 1, 0", 0x2A3, 1 }, { "0,1,2,3", "1", 0x4688, 8 },       { "0,1,2,3,3", "1,1", 0x4688, 8 },
        { "0,1,2,3,5", "0,2", 0x4688, 8 },  { "0,1,2,3,4,", "1,0,", 0x4688, 8 }, { nullptr, nullptr, 0x4688, 8 },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        p.requestedGenOrder = 0x8D1;
        p.requestedOutOrder = 1;
        juce::ValueTree state ("BrimvatState");
        if (c.genOrder != nullptr)
            state.setProperty ("genOrder", c.genOrder, nullptr);
        if (c.outOrder != nullptr)
            state.setProperty ("outOrder", c.outOrder, nullptr);

        p.applyState (state);
        EXPECT_EQ (p.requestedGenOrder.load(), c.gen) << (c.genOrder ? c.genOrder : "(none)");
        EXPECT_EQ (p.requestedOutOrder.load(), c.out) << (c.outOrder ? c.outOrder : "(none)");
    }
}

//==============================================================================
TEST (PluginState, StepText)
{
    struct Step
    {
        bool on;
        float velocity;
        int ratchet;
        float chance;
    };

    struct Case
    {
        const char* text;
        int step; // the step to look at
        Step expected;
    };

    // A fresh processor's step 0 is 1,1.0,1,1.0 and step 1 is 1,0.55,1,1.0.
    const Case cases[] = {
        { "0,0.25,3,0.5", 0, { false, 0.25f, 3, 0.5f } },
        { "2,0.5,2,1", 0, { true, 0.5f, 2, 1.0f } }, // any non-zero is on
        { "x,0.5,2,1", 0, { false, 0.5f, 2, 1.0f } },
        { "1, 0.5,1,5e-1", 0, { true, 0.5f, 1, 0.5f } },
        { "1,1.5,0,-2", 0, { true, 1.0f, 1, 0.0f } }, // limited; ratchet 0 becomes 1
        { "1,-2,9,7", 0, { true, 0.0f, 4, 1.0f } },   // ratchet 9 becomes 4
        { "1,0.3,-5,0.2", 0, { true, 0.3f, 1, 0.2f } },
        // Fields are read as JUCE reads numbers: the number at the start, 0 without one.
        { "1,abc,1,1", 0, { true, 0.0f, 1, 1.0f } },
        { "1,0.5x,1,0.25;", 0, { true, 0.5f, 1, 0.25f } },
        { "1,garbage,2,0.3", 0, { true, 0.0f, 2, 0.3f } },
        { "1,,2, ", 0, { true, 0.0f, 2, 0.0f } },
        { "1, 0.25 ,2,+5e-1", 0, { true, 0.25f, 2, 0.5f } },
        { "1,inf,2,-inf", 0, { true, 1.0f, 2, 0.0f } }, // limited to 0..1
        { "1,0.5e3086423720,2,-0.5e3086423720", 0, { true, 1.0f, 2, 0.0f } },
        { "1,0.7e-3086423720,2,0x1", 0, { true, 0.0f, 2, 0.0f } },
        { "1,nan,2,NaN", 0, { true, 1.0f, 2, 1.0f } },                          // no value at all: the field stays
        { "0,0.5,2", 0, { true, 1.0f, 1, 1.0f } },                              // three fields: step unchanged
        { "0,0.5,2,1,1", 0, { true, 1.0f, 1, 1.0f } },                          // five fields: step unchanged
        { ";0,0.1,2,0.3", 1, { false, 0.1f, 2, 0.3f } },                        // an empty piece skips its step
        { "0,0.1,2,0.3;0,0.1,2,0.3;0,0.1,2,0.3", 3, { true, 0.55f, 1, 1.0f } }, // partial text
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        p.arpStepsFromString (c.text);
        const auto& s = p.arp.steps[(size_t) c.step];
        EXPECT_EQ (s.on.load(), c.expected.on) << c.text;
        EXPECT_FLOAT_EQ (s.velocity.load(), c.expected.velocity) << c.text;
        EXPECT_EQ (s.ratchet.load(), c.expected.ratchet) << c.text;
        EXPECT_FLOAT_EQ (s.chance.load(), c.expected.chance) << c.text;
        for (size_t other = 4; other < 16; ++other)
            EXPECT_TRUE (p.arp.steps[other].on.load()) << c.text; // steps beyond the text stay
    }

    // Sixteen pieces are used, a seventeenth is ignored; the writer keeps 3 decimals.
    BrimvatAudioProcessor p;
    EXPECT_EQ (p.arpStepsToString(), freshSteps);
    juce::StringArray pieces;
    for (int i = 0; i < 17; ++i)
        pieces.add ("0,0.8123,2,0.25");
    p.arpStepsFromString (pieces.joinIntoString (";"));
    juce::StringArray expected;
    for (int i = 0; i < 16; ++i)
        expected.add ("0,0.812,2,0.250");
    EXPECT_EQ (p.arpStepsToString(), expected.joinIntoString (";"));

    // 0.8123 is saved as 0.812 and comes back as 0.812.
    BrimvatAudioProcessor q;
    restore (q, save (p));
    EXPECT_FLOAT_EQ (q.arp.steps[5].velocity.load(), 0.812f);
    EXPECT_FLOAT_EQ (q.arp.steps[5].chance.load(), 0.25f);
}

TEST (PluginState, StateWithoutStepsLeavesThemAlone)
{
    BrimvatAudioProcessor p;
    p.arpStepsFromString ("0,0.2,3,0.4");
    const auto before = p.arpStepsToString();
    p.applyState (juce::ValueTree ("BrimvatState"));
    EXPECT_EQ (p.arpStepsToString(), before);
}

//==============================================================================
TEST (PluginState, HostMembersFollowTheRestoredDocument)
{
    struct Case
    {
        const char* attributes;
        int width;          // uiWidth before: 900
        const char* preset; // presetPath before: "/old.xml"
        bool simple;        // simpleView before: true
    };

    const Case cases[] = {
        { "", 900, "", false },
        { "uiWidth=\"1300\" presetPath=\"/p/a.xml\" simpleView=\"1\"", 1300, "/p/a.xml", true },
        { "uiWidth=\" 1300px\" simpleView=\"yes\"", 1300, "", true },
        { "uiWidth=\"wide\" simpleView=\"TRUE \"", 0, "", true },
        { "uiWidth=\"-20\" simpleView=\"2\"", -20, "", true },
        { "uiWidth=\"99999999999\" simpleView=\"no\"", std::numeric_limits<int>::max(), "", false },
        { "simpleView=\"0\"", 900, "", false },
        { "uiWidth=\"-2147483648\" simpleView=\"-2147483648\"", std::numeric_limits<int>::min(), "", true },
        { "uiWidth=\"0.5e3086423720\" simpleView=\"4294967296\"", 0, "", true },
        { "uiWidth=\"1e3\" simpleView=\"0x1\"", 1, "", false },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        p.uiWidth = 900;
        p.presetPath.set ("/old.xml");
        p.simpleView = true;
        restoreText (p, juce::String ("<BrimvatState ") + c.attributes + "/>");
        EXPECT_EQ (p.uiWidth.load(), c.width) << c.attributes;
        EXPECT_EQ (p.presetPath.get(), juce::String (c.preset)) << c.attributes;
        EXPECT_EQ (p.simpleView.load(), c.simple) << c.attributes;
    }
}

TEST (PluginState, RestoreTakesTheStoredProgramWithoutApplyingIt)
{
    struct Case
    {
        const char* attribute; // the "currentProgram" attribute, or none
        int program;           // current program after the restore; 5 before it
    };

    const int count = (int) getFactoryPresets().size();
    const auto last = std::to_string (count - 1), pastTheLast = std::to_string (count);
    const Case cases[] = {
        { nullptr, 5 }, { "12", 12 }, { "0", 0 }, { last.c_str(), count - 1 }, { pastTheLast.c_str(), 5 }, { "-1", 5 },
        { "3x", 5 },    { " 3", 5 },  { "", 5 },  { "99999999999", 5 },
    };

    for (const auto& c : cases)
    {
        const juce::String what (c.attribute == nullptr ? "(none)" : c.attribute);
        BrimvatAudioProcessor p;
        p.setCurrentProgram (5);
        const Snapshot before (p);
        const auto attribute = c.attribute == nullptr ? juce::String() : " currentProgram=\"" + what + "\"";
        restoreText (p, "<BrimvatState presetPath=\"/presets/Mine.xml\"" + attribute
                            + "><PARAM id=\"fmPitch\" value=\"1234\"/></BrimvatState>");
        EXPECT_EQ (p.getCurrentProgram(), c.program) << what;
        // The program is not applied: the document's value and every value it does not name stay.
        EXPECT_FLOAT_EQ (rawParam (p, ParamId::fmPitch), 1234.0f) << what;
        auto expected = before;
        for (size_t i = 0; i < expected.values.size(); ++i)
            if (juce::String (ParameterIds::all[i]) == ParamId::fmPitch)
                expected.values[i] = rawParam (p, ParamId::fmPitch);
        const Snapshot after (p);
        EXPECT_TRUE (after.values == expected.values) << what;
        EXPECT_EQ (after.steps, before.steps) << what;
        EXPECT_EQ (p.getCurrentPresetName(), "Mine") << what;
    }

    // Without a user preset the name follows the restored program.
    BrimvatAudioProcessor p;
    restoreText (p, "<BrimvatState currentProgram=\"21\"/>");
    EXPECT_EQ (p.getCurrentPresetName(), "Glitch Rolls");
}

namespace
{
/** What the processor tells its listeners (JUCE's VST3 wrapper among them) about parameter values. */
struct AnnouncementRecorder final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int count = 0;
};
} // namespace

TEST (PluginState, RestoreAfterAProgramKeepsItsValuesAndTheBlocksAnnounceNothing)
{
    // A VST3 host reopening a session selects the stored program and then restores the state,
    // both on a thread of its own, before the next block. The restored values stay, and the
    // blocks after tell the listeners nothing: announcing on the audio thread takes JUCE's
    // listener locks there. (JUCE's VST3 wrapper, patched, hands the host the restored values
    // in place of the program's that were still waiting.) p: program, r: restore, b: block.
    struct Case
    {
        const char* steps;
        bool restoredValuesStay; // else the program's
    };

    const Case cases[] = {
        { "prb", true },                     // reopening a session
        { "rb", true },                      // a restore alone
        { "pbbrb", true },                   // the program's values went to the host before the restore
        { "pbrb", true },                    // they may still be waiting during the first block
        { "prbbb", true }, { "rpb", false }, // a program after the restore wins
        { "prrb", true },
    };

    BrimvatAudioProcessor source;
    source.setCurrentProgram (7);
    setParam (source, ParamId::fmPitch, 1234.0f);
    const auto saved = save (source);

    BrimvatAudioProcessor programOnly;
    programOnly.setCurrentProgram (5);
    const auto programPitch = rawParam (programOnly, ParamId::fmPitch);
    ASSERT_FALSE (juce::approximatelyEqual (programPitch, 1234.0f));

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        AnnouncementRecorder recorder;
        p.addListener (&recorder);
        int announcedByBlocks = 0;

        for (const auto* step = c.steps; *step != 0; ++step)
        {
            recorder.count = 0;
            if (*step == 'p')
                p.setCurrentProgram (5);
            else if (*step == 'r')
                restore (p, saved);
            else
                renderBlock (p, 256);

            if (*step == 'b')
                announcedByBlocks += recorder.count;
        }

        EXPECT_EQ (announcedByBlocks, 0) << c.steps;
        EXPECT_FLOAT_EQ (rawParam (p, ParamId::fmPitch), c.restoredValuesStay ? 1234.0f : programPitch) << c.steps;
        p.removeListener (&recorder);
    }
}

//==============================================================================
TEST (PluginState, ParameterValuesAreMadeLegalBeforeTheTreeSeesThem)
{
    enum class Expect
    {
        Default,
        Min,
        Max,
        Value
    };

    struct Case
    {
        const char* id;
        juce::String text;
        Expect expect;
        float value = 0.0f;
    };

    // Read as JUCE's reader reads numbers (the number at the start; 0 without one; "nan" and
    // "inf"), without its overflow; then limited to the range. "nan" is no value: the default.
    const Case cases[] = {
        { ParamId::fmPitch, "nan", Expect::Default },
        { ParamId::fmPitch, "-NaN", Expect::Default },
        { ParamId::fmPitch, "inf", Expect::Max },
        { ParamId::fmPitch, "-inf", Expect::Min },
        { ParamId::fmPitch, "1e999", Expect::Max }, // too large for a double
        { ParamId::fmPitch, "1e300", Expect::Max }, // finite, far out of range
        { ParamId::fmPitch, "99999", Expect::Max },
        { ParamId::fmPitch, "-5", Expect::Min },
        { ParamId::fmPitch, "880abc", Expect::Value, 880.0f },
        { ParamId::masterVolume, "0.5x", Expect::Value, 0.5f },
        { ParamId::masterVolume, "abc", Expect::Min },
        { ParamId::masterVolume, "", Expect::Min },
        { ParamId::masterVolume, "   ", Expect::Min },
        { ParamId::masterVolume, "0x1A", Expect::Min },
        { ParamId::fmPitch, "garbage", Expect::Min },
        { ParamId::masterVolume, "0.5e3086423720", Expect::Max }, // JUCE's reader overflowed on the exponent
        { ParamId::masterVolume, "0.5e-3086423720", Expect::Min },
        { ParamId::fmPitch, "0e3086423720", Expect::Max }, // as JUCE reads "0e400": infinity
        { ParamId::fmPitch, "1e99999", Expect::Max },
        { ParamId::fmPitch, "1" + juce::String::repeatedString ("0", 1100), Expect::Max }, // JUCE misread it
        { ParamId::fmPitch, " 880 ", Expect::Value, 880.0f },
        { ParamId::fmPitch, "+8.8e2", Expect::Value, 880.0f },
        { ParamId::fmPitch, "880", Expect::Value, 880.0f },
        { ParamId::pitchRandMin, "nan", Expect::Default }, // the ratio range's own snapping
        { ParamId::pitchRandMin, "1000", Expect::Max },
        { ParamId::inputMode, "2.6", Expect::Value, 3.0f },
        { ParamId::inputMode, "2abc", Expect::Value, 2.0f },
        { ParamId::inputMode, "42", Expect::Max },
        { ParamId::maxVoices, "0", Expect::Min },
        { ParamId::keyGate, "inf", Expect::Max },
        { ParamId::keyGate, "nan", Expect::Default },
        { ParamId::echoFeedback, "1.1", Expect::Value, 1.1f },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        auto& param = paramOf (p, c.id);
        // Start away from every expected outcome.
        param.setValueNotifyingHost (0.37f);

        // A good value beside the bad one is read as ever.
        restoreText (p, juce::String ("<BrimvatState><PARAM id=\"") + c.id + "\" value=\"" + c.text
                            + "\"/><PARAM id=\"reverbWet\" value=\"0.25\"/></BrimvatState>");
        EXPECT_FLOAT_EQ (rawParam (p, "reverbWet"), 0.25f) << c.id << " " << c.text;

        // clang-format off
        const auto expected = c.expect == Expect::Default ? defaultOf (p, c.id)
                            : c.expect == Expect::Min     ? param.convertFrom0to1 (0.0f)
                            : c.expect == Expect::Max     ? param.convertFrom0to1 (1.0f)
                                                          : param.convertFrom0to1 (param.convertTo0to1 (c.value));
        // clang-format on
        const auto value = rawParam (p, c.id);
        EXPECT_TRUE (std::isfinite (value)) << c.id << " " << c.text;
        EXPECT_FLOAT_EQ (value, expected) << c.id << " " << c.text;
        EXPECT_TRUE (std::isfinite (param.getValue())) << c.id << " " << c.text;

        // The tree holds the legal value too, as a plain number its own reader reads safely,
        // and saves it.
        const auto saved = p.createPresetState().getChildWithProperty ("id", c.id);
        EXPECT_TRUE (NumberText::isPlainNumber (saved["value"].toString())) << c.id << " " << c.text;
        EXPECT_FLOAT_EQ ((float) (double) saved["value"], expected) << c.id << " " << c.text;
    }
}

TEST (PluginState, MissingChildrenAndValuesAndForeignData)
{
    BrimvatAudioProcessor p;
    setParam (p, ParamId::fmPitch, 1000.0f);
    setParam (p, ParamId::reverbWet, 0.9f);

    // fmPitch has no child (keeps its value); reverbWet has a child without "value" (default);
    // an unknown ID, a foreign child and a root attribute the processor does not write are kept
    // and saved again.
    restoreText (p, "<BrimvatState custom=\"kept\"><PARAM id=\"reverbWet\"/><PARAM id=\"scaleKey\" value=\"1\"/>"
                    "<NOTE text=\"hello\"/></BrimvatState>");
    EXPECT_FLOAT_EQ (rawParam (p, ParamId::fmPitch), 1000.0f);
    EXPECT_FLOAT_EQ (rawParam (p, ParamId::reverbWet), defaultOf (p, ParamId::reverbWet));

    const auto xml = xmlOf (save (p));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("custom"), "kept");
    EXPECT_NE (xml->getChildByAttribute ("id", "scaleKey"), nullptr);
    EXPECT_NE (xml->getChildByName ("NOTE"), nullptr);
    EXPECT_FLOAT_EQ ((float) xml->getChildByAttribute ("id", ParamId::fmPitch)->getDoubleAttribute ("value"), 1000.0f);

    // Children in any order restore the same values.
    BrimvatAudioProcessor a, b;
    restoreText (a,
                 "<BrimvatState><PARAM id=\"fmPitch\" value=\"500\"/><PARAM id=\"scale\" value=\"4\"/></BrimvatState>");
    restoreText (b,
                 "<BrimvatState><PARAM id=\"scale\" value=\"4\"/><PARAM id=\"fmPitch\" value=\"500\"/></BrimvatState>");
    EXPECT_TRUE (Snapshot (a) == Snapshot (b));
    EXPECT_FLOAT_EQ (rawParam (a, ParamId::fmPitch), 500.0f);

    // A root whose name differs only in case is accepted and keeps its spelling.
    BrimvatAudioProcessor c;
    restoreText (c, "<brimvatSTATE genOrder=\"4,3,2,1,0\"/>");
    EXPECT_EQ (c.requestedGenOrder.load(), 0x29C);
    EXPECT_EQ (xmlOf (save (c))->getTagName(), "brimvatSTATE");
}

TEST (PluginState, ForeignAttributesAreKeptUpToABoundSoASaveStaysQuick)
{
    // Foreign attributes on the root, before the processor's own ones and among them, as hosts,
    // tools, damaged or hostile files add them. A restore keeps them, and every save writes them
    // again, up to 256 of them: JUCE writes an element's attributes in a time that grows with
    // the square of their number, so a crowd of them would make every later save slow.
    BrimvatAudioProcessor a;
    makeNonDefault (a);
    const auto own = save (a);
    const auto ownXml = xmlOf (own);

    const auto attributes = [] (int count, const char* prefix)
    {
        juce::String text;
        for (int i = 0; i < count; ++i)
            text << " " << prefix << i << "=\"" << i << "\"";
        return text;
    };

    struct Case
    {
        int before;   // foreign attributes ahead of the processor's own
        int among;    // and among them
        int expected; // foreign attributes saved again
    };

    const Case cases[] = {
        { 1, 0, 1 }, { 0, 3, 3 }, { 255, 1, 256 }, { 256, 0, 256 }, { 256, 1, 256 }, { 2000, 2, 256 }
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.before) + " + " + juce::String (c.among);
        const auto text = documentOf (own)
                              .replace ("<BrimvatState ", "<BrimvatState" + attributes (c.before, "a") + " ")
                              .replace (" simpleView=", attributes (c.among, "b") + " simpleView=");

        BrimvatAudioProcessor b, fresh;
        restoreText (b, text);
        restore (fresh, own);
        EXPECT_TRUE (Snapshot (b) == Snapshot (fresh)) << what;
        EXPECT_EQ (b.getCurrentProgram(), 7) << what;

        // The first ones in the document's order are kept, the processor's own always.
        const auto saved = save (b);
        const auto xml = xmlOf (saved);
        ASSERT_NE (xml, nullptr) << what;
        EXPECT_EQ (xml->getNumAttributes(), ownXml->getNumAttributes() + c.expected) << what;
        for (int i = 0; i < ownXml->getNumAttributes(); ++i)
            EXPECT_EQ (xml->getStringAttribute (ownXml->getAttributeName (i)), ownXml->getAttributeValue (i)) << what;
        for (int i = 0; i < c.before + c.among; ++i)
        {
            const auto name = i < c.before ? "a" + juce::String (i) : "b" + juce::String (i - c.before);
            EXPECT_EQ (xml->hasAttribute (name), i < c.expected) << what << " " << name;
        }

        // The preset content carries them too, and they come back unchanged.
        EXPECT_EQ (b.createPresetState().getNumProperties(), 3 + c.expected) << what;
        BrimvatAudioProcessor d;
        restore (d, saved);
        EXPECT_TRUE (save (d) == saved) << what;
    }
}

TEST (PluginState, AnElementBelowTheRootKeepsAFewAttributesButNotACrowd)
{
    // An element below the root with at most eight attributes is kept whole; one with more
    // keeps only "id" and "value": a crowd would make every save slow, and ours have two.
    struct Case
    {
        const char* element;
        int attributes; // in the document
        int savedAgain; // in the next save
    };

    const Case cases[] = {
        { "NOTE", 8, 8 },
        { "NOTE", 9, 1 }, // a foreign child with an "id" and others
        { "PARAM", 8, 8 },
        { "PARAM", 9, 2 }, // fmPitch's own child, "id" and "value" among them
    };

    for (const auto& c : cases)
    {
        const bool param = juce::String (c.element) == "PARAM";
        juce::String text =
            "<BrimvatState><" + juce::String (c.element) + (param ? " id=\"fmPitch\" value=\"1234\"" : " id=\"n\"");
        for (int i = param ? 2 : 1; i < c.attributes; ++i)
            text << " x" << i << "=\"" << i << "\"";
        text << "/></BrimvatState>";

        BrimvatAudioProcessor p;
        restoreText (p, text);
        const auto xml = xmlOf (save (p));
        ASSERT_NE (xml, nullptr) << text;
        const auto* element = xml->getChildByAttribute ("id", param ? "fmPitch" : "n");
        ASSERT_NE (element, nullptr) << text;
        EXPECT_EQ (element->getNumAttributes(), c.savedAgain) << text;
        EXPECT_EQ (element->hasAttribute ("x2"), c.savedAgain == c.attributes) << text;
        if (param)
        {
            EXPECT_FLOAT_EQ (rawParam (p, ParamId::fmPitch), 1234.0f) << text;
        }
    }
}

TEST (PluginState, RejectedBlocksChangeNothing)
{
    const juce::String good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <BrimvatState genOrder=\"4,3,2,1,0\" "
                              "uiWidth=\"1000\"><PARAM id=\"fmPitch\" value=\"100\"/></BrimvatState>";

    juce::String deep;
    for (int i = 0; i < 5000; ++i)
        deep << "<a>";

    const auto withLength = [&good] (juce::uint32 length, size_t keepBytes)
    {
        auto block = frame (good);
        static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        block.setSize (std::min (keepBytes, block.getSize()));
        return block;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    auto wrongMagic = frame (good);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    juce::MemoryBlock invalidUtf8 = frame (good);
    static_cast<juce::uint8*> (invalidUtf8.getData())[60] = 0xFF;

    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (frame (good).getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length 0", withLength (0, 10000) },
        { "negative length", withLength (0x80000000u, 10000) },
        { "cut short", withLength (1000, 60) },
        { "zero first byte", frame (juce::String()) },
        { "malformed", frame ("<BrimvatState genOrder=\"4,3,2,1,0\"><PARAM></BrimvatState>") },
        { "not XML", frame ("just some text") },
        { "another root", frame ("<OtherState genOrder=\"4,3,2,1,0\" uiWidth=\"1000\"/>") },
        { "entities", frame ("<?xml version=\"1.0\"?><!DOCTYPE BrimvatState [<!ENTITY a \"4,3,2,1,0\">]>"
                             "<BrimvatState genOrder=\"&a;\" uiWidth=\"1000\"/>") },
        { "doctype", frame ("<!doctype BrimvatState><BrimvatState uiWidth=\"1000\"/>") },
        { "invalid UTF-8", invalidUtf8 },
        { "nested too deep", frame ("<BrimvatState uiWidth=\"1000\">" + deep + "</BrimvatState>") },
        // JUCE's parser never gets past an instruction followed by text inside an element.
        { "an instruction inside, then text",
          frame ("<?xml version=\"1.0\"?><BrimvatState uiWidth=\"1000\"><?x?>text</BrimvatState>") },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        makeNonDefault (p);
        const Snapshot before (p);
        restore (p, c.block);
        EXPECT_TRUE (Snapshot (p) == before) << c.what;
    }

    // A length beyond the bytes present reads what is there.
    BrimvatAudioProcessor p;
    restore (p, withLength (100000, 100000));
    EXPECT_EQ (p.requestedGenOrder.load(), 0x29C);
    EXPECT_EQ (p.uiWidth.load(), 1000);
    EXPECT_FLOAT_EQ (rawParam (p, ParamId::fmPitch), 100.0f);

    BrimvatAudioProcessor q;
    q.setStateInformation (nullptr, 100);
    EXPECT_EQ (q.requestedGenOrder.load(), 0x4688);
}

//==============================================================================
TEST (PluginState, OldStatesAreMigrated)
{
    struct Case
    {
        const char* children;
        float pitchMode, keyGate, tuneAmount;
    };

    // Before each restore: tuneAmount 0.6, keyGate 0, pitchMode 1.
    const Case cases[] = {
        { "<PARAM id=\"keyPlay\" value=\"2\"/>", 3, 1, 1.0f },
        { "<PARAM id=\"keyPlay\" value=\"1\"/>", 3, 0, 1.0f },
        { "<PARAM id=\"keyPlay\" value=\"0.5\"/>", 0, 0, 1.0f }, // not above 0.5, yet in the gate-off band
        { "<PARAM id=\"keyPlay\" value=\"1\"/><PARAM id=\"pitchLock\" value=\"1\"/>", 3, 0, 1.0f },
        { "<PARAM id=\"pitchLock\" value=\"1\"/><PARAM id=\"tuneAmount\" value=\"0.3\"/>", 2, 1, 1.0f },
        { "<PARAM id=\"scaleKey\" value=\"1\"/><PARAM id=\"tuneAmount\" value=\"0.4\"/>", 1, 1, 0.4f },
        { "<PARAM id=\"scaleKey\" value=\"1\"/>", 1, 1, 0.6f }, // no child: tuning untouched
        { "<PARAM id=\"tuneAmount\" value=\"0.4\"/>", 1, 1, 0.4f },
        { "<PARAM id=\"tuneAmount\" value=\"0.0005\"/>", 0, 1, 1.0f },
        { "<PARAM id=\"scaleKey\" value=\"0.5\"/>", 0, 1, 1.0f },
        // Values are read as everywhere: the number at the start, a huge exponent an infinity;
        // "nan" fails every test.
        { "<PARAM id=\"keyPlay\" value=\"1abc\"/>", 3, 0, 1.0f },
        { "<PARAM id=\"keyPlay\" value=\"0.5e3086423720\"/>", 3, 1, 1.0f },
        { "<PARAM id=\"keyPlay\" value=\"inf\"/><PARAM id=\"pitchLock\" value=\"1\"/>", 3, 1, 1.0f },
        { "<PARAM id=\"keyPlay\" value=\"nan\"/><PARAM id=\"pitchLock\" value=\"1x\"/>", 2, 1, 1.0f },
        { "<PARAM id=\"keyPlay\" value=\"garbage\"/><PARAM id=\"scaleKey\" value=\"1e99999\"/>", 1, 1, 0.6f },
        { "<PARAM id=\"keyPlay\"/><PARAM id=\"tuneAmount\" value=\"0.5e-3086423720\"/>", 0, 1, 1.0f },
        { "", 0, 1, 1.0f },
        // Only a "PARAM" child names the pitch mode: an old state that holds another element
        // with its id is migrated all the same.
        { "<NOTE id=\"pitchMode\" value=\"2\"/><PARAM id=\"keyPlay\" value=\"2\"/>", 3, 1, 1.0f },
        // A state that has "pitchMode" is never migrated.
        { "<PARAM id=\"pitchMode\" value=\"2\"/><PARAM id=\"keyPlay\" value=\"1\"/>", 2, 0, 0.6f },
        { "<PARAM id=\"pitchMode\"/><PARAM id=\"keyPlay\" value=\"2\"/>", 0, 0, 0.6f },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        setParam (p, ParamId::tuneAmount, 0.6f);
        setParam (p, ParamId::keyGate, 0.0f);
        setParam (p, ParamId::pitchMode, 1.0f);
        restoreText (p, juce::String ("<BrimvatState>") + c.children + "</BrimvatState>");
        EXPECT_EQ (rawParam (p, ParamId::pitchMode), c.pitchMode) << c.children;
        EXPECT_EQ (rawParam (p, ParamId::keyGate), c.keyGate) << c.children;
        EXPECT_FLOAT_EQ (rawParam (p, ParamId::tuneAmount), c.tuneAmount) << c.children;
    }

    // The old children stay and are saved again; the migrated ones are written like any other.
    BrimvatAudioProcessor p;
    auto state = juce::ValueTree::fromXml ("<BrimvatState><PARAM id=\"keyPlay\" value=\"1\"/></BrimvatState>");
    p.applyState (state);
    EXPECT_TRUE (state.getChildWithProperty ("id", "keyPlay").isValid()); // the caller's tree sees the migration
    EXPECT_EQ ((int) state.getChildWithProperty ("id", ParamId::pitchMode)["value"], 3);
    const auto xml = xmlOf (save (p));
    EXPECT_NE (xml->getChildByAttribute ("id", "keyPlay"), nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("id", ParamId::pitchMode)->getIntAttribute ("value"), 3);
}

//==============================================================================
TEST (PluginState, OneParameterNamedTwiceKeepsItsFirstValueAndLaterEdits)
{
    // A hand-merged document: the second child of a parameter follows the first, or is
    // separated from it by other children.
    struct Case
    {
        const char* what;
        const char* children;
        float restored; // adsrDecayMax after the restore
    };

    const Case cases[] = {
        { "side by side", "<PARAM id=\"adsrDecayMax\" value=\"1.5\"/><PARAM id=\"adsrDecayMax\" value=\"0.2\"/>",
          1.5f },
        { "apart",
          "<PARAM id=\"adsrDecayMax\" value=\"0.5\"/><PARAM id=\"fmPitch\" value=\"300\"/>"
          "<PARAM id=\"adsrDecayMax\" value=\"1.0\"/>",
          0.5f },
        { "first without a value", "<PARAM id=\"adsrDecayMax\"/><PARAM id=\"adsrDecayMax\" value=\"0.2\"/>", 1.0f },
        { "three times",
          "<PARAM id=\"adsrDecayMax\" value=\"0.7\"/><PARAM id=\"adsrDecayMax\" value=\"0.2\"/>"
          "<PARAM id=\"adsrDecayMax\" value=\"0.3\"/>",
          0.7f },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor a;
        restoreText (a, juce::String ("<BrimvatState>") + c.children + "</BrimvatState>");
        EXPECT_NEAR (rawParam (a, ParamId::adsrDecayMax), c.restored, 1e-6f) << c.what;

        // The edit reaches the saved document and comes back.
        setParam (a, ParamId::adsrDecayMax, 1.8f);
        const auto saved = save (a);
        const auto savedXml = xmlOf (saved);
        int children = 0;
        for (auto* child : savedXml->getChildIterator())
            children += child->getStringAttribute ("id") == ParamId::adsrDecayMax ? 1 : 0;
        EXPECT_EQ (children, 1) << c.what;

        BrimvatAudioProcessor b;
        restore (b, saved);
        EXPECT_FLOAT_EQ (rawParam (b, ParamId::adsrDecayMax), rawParam (a, ParamId::adsrDecayMax)) << c.what;
        EXPECT_FLOAT_EQ (rawParam (b, ParamId::fmPitch), rawParam (a, ParamId::fmPitch)) << c.what;
    }
}

TEST (PluginState, AForeignElementNamingAParameterIsKeptAndNeverRead)
{
    // Only "PARAM" children carry parameter values, as a save writes them and the migration reads
    // them. Another element whose "id" names a parameter stays in its place as it was, and the
    // parameter is read from its "PARAM" child, or keeps its value without one. (Taken as the
    // parameter's own, a <NOTE id="pitchMode"/> ahead of the real child once set the pitch mode
    // to its default and took the saved value, so the next restore found no pitch mode and
    // migrated the state again, turning the key gate on.)
    struct Case
    {
        const char* what;
        const char* children; // put ahead of a whole saved state's children
        const char* id;
        float restored; // the parameter after the restore; NAN: the value the state holds
    };

    const Case cases[] = {
        { "ahead of the real child", "<NOTE id=\"pitchMode\"/>", ParamId::pitchMode, NAN },
        { "behind it", "<PARAM id=\"fmPitch\" value=\"111\"/><NOTE id=\"fmPitch\" value=\"222\"/>", ParamId::fmPitch,
          111.0f },
        { "with a value no reader takes", "<OTHER id=\"fmPitch\" value=\"0.5e3086423720\"/>", ParamId::fmPitch, NAN },
        { "named in another case", "<param id=\"masterVolume\" value=\"0.1\"/>", ParamId::masterVolume, NAN },
        { "several, around and between",
          "<A id=\"pitchMode\" value=\"3\"/><PARAM id=\"fmPitch\" value=\"300\"/><B id=\"pitchMode\"/>"
          "<PARAM id=\"pitchMode\" value=\"1\"/><C id=\"pitchMode\" value=\"0\"><D x=\"1\"/></C>",
          ParamId::pitchMode, 1.0f },
    };

    BrimvatAudioProcessor source;
    makeNonDefault (source); // the key gate off among others
    setParam (source, ParamId::pitchMode, 2.0f);
    const auto own = save (source);

    const auto isParam = [] (const juce::XmlElement* e) { return e->getTagName() == "PARAM"; };

    for (const auto& c : cases)
    {
        const auto input = xmlOf (own);
        const auto extra = juce::parseXML (juce::String ("<X>") + c.children + "</X>");
        ASSERT_TRUE (input != nullptr && extra != nullptr) << c.what;
        for (int i = extra->getNumChildElements(); --i >= 0;)
            input->prependChildElement (new juce::XmlElement (*extra->getChildElement (i)));

        BrimvatAudioProcessor a;
        restoreText (a, input->toString (juce::XmlElement::TextFormat().singleLine()));
        EXPECT_FLOAT_EQ (rawParam (a, c.id), std::isnan (c.restored) ? rawParam (source, c.id) : c.restored) << c.what;
        EXPECT_EQ (rawParam (a, ParamId::keyGate), 0.0f) << c.what << ": never migrated";

        // Saved again as they were, in their places among the children; edits go to the
        // parameters' own children.
        setParam (a, c.id, 1.0f);
        const auto saved = save (a);
        const auto xml = xmlOf (saved);
        ASSERT_NE (xml, nullptr) << c.what;
        for (int i = 0; i < extra->getNumChildElements(); ++i)
        {
            const auto* in = input->getChildElement (i);
            const auto* out = xml->getChildElement (i);
            ASSERT_NE (out, nullptr) << c.what;
            if (! isParam (in))
            {
                EXPECT_TRUE (out->isEquivalentTo (in, false)) << c.what << ": " << out->toString();
            }
        }

        // Restored into a fresh processor, every value comes back, and so does the document.
        BrimvatAudioProcessor b;
        restore (b, saved);
        for (auto* id : ParameterIds::all)
            EXPECT_FLOAT_EQ (rawParam (b, id), rawParam (a, id)) << c.what << ": " << id;
        EXPECT_TRUE (save (b) == saved) << c.what;
    }
}

TEST (PluginState, AnAttributeWrittenTwiceBinaryDataOrTextInsideRefusesTheDocument)
{
    // XML forbids a repeated attribute; JUCE's parser keeps both, the value tree reads one and
    // writes the other. A "base64:" attribute reaches the tree as a block of binary data.
    const char* const documents[] = {
        "<BrimvatState><PARAM id=\"fmPitch\" value=\"500\" value=\"600\"/></BrimvatState>",
        "<BrimvatState><PARAM id=\"fmPitch\" id=\"masterVolume\" value=\"0.1\"/></BrimvatState>",
        "<BrimvatState genOrder=\"4,3,2,1,0\" genOrder=\"0,1,2,3,4\"/>",
        "<BrimvatState uiWidth=\"1000\" uiWidth=\"1000\"/>",
        "<BrimvatState><PARAM id=\"fmPitch\" value=\"500\" base64:value=\"3.AAAA\"/></BrimvatState>",
        // The tree would make a block of the size before the dot: 2 GB, or a negative size.
        "<BrimvatState><PARAM id=\"fmPitch\" value=\"500\" base64:note=\"2000000000.A\"/></BrimvatState>",
        "<BrimvatState><PARAM id=\"fmPitch\" value=\"500\"base64:note=\"-5.A\"/></BrimvatState>",
        "<BrimvatState><PARAM id=\"fmPitch\" value=\"500\"><X a=\"1\" a=\"2\"/></PARAM></BrimvatState>",
        "<BrimvatState>stray<PARAM id=\"fmPitch\" value=\"500\"/></BrimvatState>",
        "<BrimvatState><PARAM id=\"fmPitch\" value=\"500\"/><![CDATA[x]]></BrimvatState>",
    };

    for (const auto* text : documents)
    {
        BrimvatAudioProcessor p;
        makeNonDefault (p);
        const Snapshot before (p);
        restoreText (p, text);
        EXPECT_TRUE (Snapshot (p) == before) << text;
    }

    // The same attribute on two elements is no repeat, nor is "base64:" inside a value.
    BrimvatAudioProcessor p;
    restoreText (p, "<BrimvatState uiWidth=\"1000\" presetPath=\"/p/base64:x.xml\"><PARAM id=\"fmPitch\" "
                    "value=\"500\"/><PARAM id=\"masterVolume\" value=\"0.2\"/></BrimvatState>");
    EXPECT_EQ (p.presetPath.get(), "/p/base64:x.xml");
    EXPECT_EQ (p.uiWidth.load(), 1000);
    EXPECT_FLOAT_EQ (rawParam (p, ParamId::fmPitch), 500.0f);
    EXPECT_FLOAT_EQ (rawParam (p, ParamId::masterVolume), 0.2f);
}

TEST (PluginState, OnlyAnInstructionFollowedByTextInsideAnElementIsRefused)
{
    // An instruction followed by text inside an element leaves text in the document, which no
    // state holds: refused. Everything else holding "<?" is read as ever, as a state and as a
    // preset file.
    struct Case
    {
        const char* what;
        const char* inside; // the content of the root element (or, with '|', what follows it)
        bool textAfterInstruction;
    };

    const Case cases[] = {
        { "none", "<PARAM id=\"masterVolume\" value=\"0.5\"/>", false },
        { "a comment holding one",
          "<!-- old copy: <?xml version=\"1.0\"?> --><PARAM id=\"masterVolume\" value=\"0.5\"/>", false },
        { "a CDATA section holding one and text", "<![CDATA[<?x?>text]]>", false },
        { "an attribute value holding one", "<NOTE a=\"<?x?>text\" b='<?y?>'/>", false },
        { "one escaped in an attribute", "<NOTE a=\"&lt;?x?&gt;text\"/>", false },
        { "one followed by an element", "<?x?><PARAM id=\"masterVolume\" value=\"0.5\"/>", false },
        { "one followed by the closing tag", "<PARAM id=\"masterVolume\" value=\"0.5\"/><?x?>", false },
        { "several with blanks and comments, then an element",
          "<?x?> <!-- c --> <?y?>\n<PARAM id=\"fmPitch\" value=\"300\"/>", false },
        { "one after the root", "<PARAM id=\"masterVolume\" value=\"0.5\"/>|<?editor saved-by=\"hand\"?>text", false },
        { "then text", "<?x?>text", true },
        { "then blanks and text", "<PARAM id=\"masterVolume\" value=\"0.5\"/>  <?x?>\n text", true },
        { "then a comment and text", "<?x?><!-- c -->text", true },
        { "two, then text", "<?x?><?y?>text", true },
        { "after text, then text", "text<?x?>more", true },
        { "then an entity", "<?x?>&amp;", true },
        { "deep inside", "<A><B><?x?>t</B></A>", true },
        // Markup the parser gives up on leaves the rest to the element around it, as text.
        { "in a quote where no attribute value starts", "<NOTE \"<?x?>text\"/>", true },
        { "after an attribute without quotes", "<NOTE a=b><?x?>text</NOTE>", true },
        { "in an entity the parser reads as elements", "&<A><?x?>t</A>;", true },
        // Where the parser's path depends on the locale's white space, refused.
        { "then a no-break space and an element", "<?x?>\xc2\xa0<PARAM id=\"fmPitch\" value=\"300\"/>", true },
    };

    for (const auto& c : cases)
    {
        const juce::String inside (juce::CharPointer_UTF8 (c.inside));
        const auto split = inside.indexOfChar ('|');
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <BrimvatState genOrder=\"4,3,2,1,0\">"
                          + (split < 0 ? inside : inside.substring (0, split)) + "</BrimvatState>"
                          + (split < 0 ? juce::String() : inside.substring (split + 1));
        if (c.textAfterInstruction)
        {
            // Refused: nothing changes.
            BrimvatAudioProcessor p;
            const Snapshot before (p);
            restoreText (p, text);
            EXPECT_TRUE (Snapshot (p) == before) << c.what;
            EXPECT_FALSE (
                BrimvatAudioProcessor::readStateDocument (text.toRawUTF8(), text.getNumBytesAsUTF8()).isValid())
                << c.what;
            continue;
        }

        // JUCE's parser reads it to its end; a state or preset holding no text is taken.
        EXPECT_NE (juce::parseXML (text), nullptr) << c.what;
        const bool holdsText = juce::String (c.what).contains ("CDATA");
        BrimvatAudioProcessor p;
        restoreText (p, text);
        EXPECT_EQ (p.requestedGenOrder.load() == 0x29C, ! holdsText) << c.what;
    }

    // The files that were refused although JUCE reads them in milliseconds.
    for (const auto* preset :
         { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BrimvatState genOrder=\"4,3,2,1,0\" outOrder=\"0,1\">\n"
           "  <!-- louder than the copy I had: <?xml version=\"1.0\"?> -->\n"
           "  <PARAM id=\"masterVolume\" value=\"0.5\"/>\n</BrimvatState>\n",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BrimvatState genOrder=\"4,3,2,1,0\" outOrder=\"0,1\">\n"
           "  <PARAM id=\"masterVolume\" value=\"0.5\"/>\n</BrimvatState>\n<?editor saved-by=\"hand\"?>\n" })
    {
        juce::TemporaryFile file (".xml");
        ASSERT_TRUE (file.getFile().replaceWithText (preset));
        auto state = PresetLibrary::readPresetFile (file.getFile());
        ASSERT_TRUE (state.isValid()) << preset;
        BrimvatAudioProcessor p;
        p.applyState (state);
        EXPECT_FLOAT_EQ (rawParam (p, ParamId::masterVolume), 0.5f) << preset;
        EXPECT_EQ (p.requestedGenOrder.load(), 0x29C) << preset;
    }
}

TEST (PluginState, OnlyWellFormedUtf8IsRead)
{
    // The text around the bytes is a whole state; the bytes sit inside "genOrder" after the
    // order, where JUCE's own check let them through.
    struct Case
    {
        const char* what;
        std::string bytes;
        bool accepted;
    };

    const Case cases[] = {
        { "plain", "", true },
        { "two-byte letter", "\xc3\xa9", true },
        { "four-byte letter", "\xf0\x9f\x8e\xb9", true },
        { "lead without its continuation", "\xd2)", false },
        { "lone continuation", "\x80", false },
        { "Latin-1", "\xe9", false },
        { "overlong", "\xc0\xaf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "five-byte form", "\xf8\x88\x80\x80\x80", false },
    };

    for (const auto& c : cases)
    {
        BrimvatAudioProcessor p;
        const std::string text = "<BrimvatState genOrder=\"4,3,2,1,0\" presetPath=\"/p/a" + c.bytes
                                 + ".xml\"><PARAM id=\"fmPitch\" value=\"500\"/></BrimvatState>";
        restore (p, frameBytes (text));
        EXPECT_EQ (p.requestedGenOrder.load() == 0x29C, c.accepted) << c.what;
        EXPECT_EQ (p.presetPath.get().isNotEmpty(), c.accepted) << c.what;
        EXPECT_EQ (BrimvatAudioProcessor::readStateDocument (text.data(), text.size()).isValid(), c.accepted) << c.what;
    }
}

TEST (PluginState, WhateverARestoreAcceptsSavesAndRestoresToTheSameValues)
{
    // Real saved states, damaged at random (seeded) the way hand merges and broken files do.
    // Whether or not a restore takes a document, what the processor then holds, with about
    // half its parameters edited, must come back from its saved state, and saving that again
    // must give the same document.
    std::vector<std::unique_ptr<juce::XmlElement>> seeds;
    {
        BrimvatAudioProcessor p;
        seeds.push_back (xmlOf (save (p)));
        makeNonDefault (p);
        seeds.push_back (xmlOf (save (p)));

        for (const int program : { 3, 12, 21 })
        {
            BrimvatAudioProcessor q;
            q.setCurrentProgram (program);
            seeds.push_back (xmlOf (save (q)));
        }
    }

    juce::Random random (0x5eed);
    constexpr int rounds = 300;
    int accepted = 0;

    for (int round = 0; round < rounds; ++round)
    {
        const auto text = documentmutation::mutate (*seeds[(size_t) round % seeds.size()], random);
        accepted += BrimvatAudioProcessor::readStateDocument (text.data(), text.size()).isValid() ? 1 : 0;

        BrimvatAudioProcessor a;
        restore (a, frameBytes (text));

        for (auto* param : a.getParameters())
            if (random.nextBool())
                param->setValueNotifyingHost (random.nextFloat());

        const auto first = save (a);
        BrimvatAudioProcessor b;
        restore (b, first);

        juce::StringArray lost;
        for (auto* id : ParameterIds::all)
            if (std::abs (rawParam (b, id) - rawParam (a, id)) > 1e-6f * std::max (1.0f, std::abs (rawParam (a, id))))
                lost.add (juce::String (id) + " " + juce::String (rawParam (a, id)) + " -> "
                          + juce::String (rawParam (b, id)));

        EXPECT_TRUE (lost.isEmpty()) << "round " << round << ": " << lost.joinIntoString (", ") << "\n" << text;
        EXPECT_EQ (b.arpStepsToString(), a.arpStepsToString()) << "round " << round;
        EXPECT_EQ (b.requestedGenOrder.load(), a.requestedGenOrder.load()) << "round " << round;

        const auto second = save (b);
        BrimvatAudioProcessor c;
        restore (c, second);
        EXPECT_EQ (documentOf (save (c)), documentOf (second)) << "round " << round << "\n" << text;
    }

    // Most damage is of the kind a restore takes; the rest must be refused, not half read.
    EXPECT_GT (accepted, rounds / 2);
    EXPECT_LT (accepted, rounds);
}
