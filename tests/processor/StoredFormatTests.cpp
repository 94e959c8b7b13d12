// Saved host states and preset files outlive the code that wrote them. The fixtures were saved
// by an earlier build with every parameter away from its default; they must read back value
// for value, and the same values must be saved as the same bytes today.
#include "tests/TestHelpers.h"

#include "editor/presets/PresetLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
const juce::File fixtureFolder { BRIMVATTER_FIXTURES };
const auto stateFixture = fixtureFolder.getChildFile ("saved-state.bin");
const auto presetFixture = fixtureFolder.getChildFile ("saved-preset.xml");

/** A normalised value for the parameter at host index i that is not its default: spread over
    the range so that choices, whole numbers and switches all take other values than the first. */
float storedNormalisedValue (const juce::RangedAudioParameter& p, int i)
{
    const auto spread = 0.05f + 0.9f * (float) std::fmod ((double) i * 0.6180339887, 1.0);
    const auto held = [&p] (float n) { return p.convertTo0to1 (p.convertFrom0to1 (n)); };

    return std::abs (held (spread) - p.getDefaultValue()) > 1.0e-3f ? spread : 1.0f - spread;
}

/** Every parameter set to storedNormalisedValue, as a host would. */
void setStoredValues (BrimvatAudioProcessor& p)
{
    const auto& parameters = p.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]))
            ranged->setValueNotifyingHost (storedNormalisedValue (*ranged, i));
}

juce::MemoryBlock savedState (BrimvatAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::MemoryBlock savedPreset (BrimvatAudioProcessor& p)
{
    const auto xml = p.createPresetState().createXml();
    return xml != nullptr ? PresetLibrary::presetFileBytes (*xml) : juce::MemoryBlock();
}

/** Every parameter of restored holds what setStoredValues gave the parameter of the same ID in
    expected, and none is left at its default. */
void expectSameValues (BrimvatAudioProcessor& restored, BrimvatAudioProcessor& expected)
{
    int differingFromDefault = 0;

    for (auto* parameter : restored.getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (r, nullptr);
        auto* e = expected.apvts.getParameter (r->getParameterID());
        ASSERT_NE (e, nullptr) << r->getParameterID();

        EXPECT_FLOAT_EQ (rawParam (restored, r->getParameterID().toRawUTF8()),
                         rawParam (expected, r->getParameterID().toRawUTF8()))
            << r->getParameterID();
        differingFromDefault += std::abs (r->getValue() - r->getDefaultValue()) > 1.0e-3f ? 1 : 0;
    }

    EXPECT_EQ (differingFromDefault, restored.getParameters().size());
}

void writeFile (const juce::File& f, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (f.getParentDirectory().createDirectory());
    ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize())) << f.getFullPathName();
}
} // namespace

// Writes the fixtures into BRIMVATTER_FIXTURE_OUT; run by hand with the build whose files
// the other tests are to keep reading (--gtest_also_run_disabled_tests).
TEST (StoredFormat, DISABLED_WriteFixtures)
{
    const auto* out = std::getenv ("BRIMVATTER_FIXTURE_OUT");
    ASSERT_NE (out, nullptr);
    const juce::File folder (out);

    juce::ScopedJuceInitialiser_GUI juce;
    BrimvatAudioProcessor p;
    setStoredValues (p);

    writeFile (folder.getChildFile (stateFixture.getFileName()), savedState (p));
    writeFile (folder.getChildFile (presetFixture.getFileName()), savedPreset (p));
}

TEST (StoredFormat, EarlierStateAndPresetFileReadBackEveryValue)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BrimvatAudioProcessor expected;
    setStoredValues (expected);

    {
        SCOPED_TRACE ("state");
        juce::MemoryBlock bytes;
        ASSERT_TRUE (stateFixture.loadFileAsData (bytes)) << stateFixture.getFullPathName();

        BrimvatAudioProcessor restored;
        restored.setStateInformation (bytes.getData(), (int) bytes.getSize());
        expectSameValues (restored, expected);
    }
    {
        SCOPED_TRACE ("preset file");
        const auto tree = PresetLibrary::readPresetFile (presetFixture);
        ASSERT_TRUE (tree.isValid()) << presetFixture.getFullPathName();

        BrimvatAudioProcessor restored;
        restored.applyState (tree);
        expectSameValues (restored, expected);
    }
}

TEST (StoredFormat, SameValuesSaveTheSameBytesAsEarlier)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BrimvatAudioProcessor p;
    setStoredValues (p);

    juce::MemoryBlock earlierState, earlierPreset;
    ASSERT_TRUE (stateFixture.loadFileAsData (earlierState));
    ASSERT_TRUE (presetFixture.loadFileAsData (earlierPreset));

    EXPECT_TRUE (savedState (p) == earlierState) << "the saved state differs";
    EXPECT_TRUE (savedPreset (p) == earlierPreset) << "the saved preset file differs";
}
