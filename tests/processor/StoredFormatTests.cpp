// Saved host states and preset files outlive the code that wrote them. The fixtures were saved
// by an earlier build with every parameter it had away from its default, and they stay as that
// build wrote them: every parameter they hold must read back, a parameter declared since comes
// up at its default, and the same values must be saved as the same bytes but for the elements of
// the parameters declared since.
#include "tests/TestHelpers.h"

#include "editor/presets/PresetLibrary.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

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

void writeFile (const juce::File& f, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (f.getParentDirectory().createDirectory());
    ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize())) << f.getFullPathName();
}

//==============================================================================
// A saved host state is JUCE's framing around the state document: "VC2!", the document's length
// (little-endian), the document, a zero byte.
constexpr juce::uint32 stateMagic = 0x21324356;

/** The document of a saved host state; empty for bytes not framed so. */
std::string stateDocument (const juce::MemoryBlock& block)
{
    const auto size = block.getSize();
    const auto* bytes = static_cast<const char*> (block.getData());

    if (size < 9 || juce::ByteOrder::littleEndianInt (bytes) != stateMagic
        || (size_t) juce::ByteOrder::littleEndianInt (bytes + 4) != size - 9 || bytes[size - 1] != 0)
        return {};

    return { bytes + 8, size - 9 };
}

juce::MemoryBlock framedState (const std::string& document)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) stateMagic);
    out.writeInt ((int) document.size());
    out.write (document.data(), document.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string textOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

std::unique_ptr<juce::XmlElement> parsed (const std::string& document)
{
    return juce::parseXML (juce::String::fromUTF8 (document.data(), (int) document.size()));
}

/** The IDs of the parameters a document has a PARAM element for. */
std::set<juce::String> heldParameters (const std::string& document)
{
    std::set<juce::String> ids;
    if (const auto xml = parsed (document))
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            ids.insert (child->getStringAttribute ("id"));
    return ids;
}

/** document without the PARAM elements of the parameters not in kept, each taken out as it is
    written there, with the white space before it; empty when one is not found written once. */
std::string keepingOnly (std::string document, const std::set<juce::String>& kept)
{
    const auto xml = parsed (document);
    if (xml == nullptr)
        return {};

    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (kept.count (child->getStringAttribute ("id")) != 0)
            continue;

        const auto element =
            child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
        const auto at = document.find (element);
        if (at == std::string::npos || document.find (element, at + 1) != std::string::npos)
            return {};

        auto from = at;
        while (from > 0 && std::isspace ((unsigned char) document[from - 1]) != 0)
            --from;
        document.erase (from, at + element.size() - from);
    }
    return document;
}

/** Where saved first parts from earlier, with the text around it in each. */
std::string firstDifference (const std::string& saved, const std::string& earlier)
{
    size_t at = 0;
    while (at < saved.size() && at < earlier.size() && saved[at] == earlier[at])
        ++at;

    const auto from = at < 40 ? 0 : at - 40;
    return "at byte " + std::to_string (at) + ": saved \"" + saved.substr (from, 100) + "\", earlier \""
           + earlier.substr (from, 100) + "\"";
}

std::set<juce::String> without (std::set<juce::String> ids, const char* id)
{
    if (id != nullptr)
        ids.erase (id);
    return ids;
}

/** The fixtures as they are, and as a build from before one parameter was declared would have
    written them: without its element. */
struct Earlier
{
    const char* name;
    const char* lacking; // the parameter left out; nullptr: the fixtures as they are
};

const Earlier earlierFiles[] {
    { "the fixtures", nullptr },
    { "the fixtures before masterVolume", ParamId::masterVolume },
};

struct EarlierDocuments
{
    std::string state, preset;
};

EarlierDocuments documentsOf (const Earlier& earlier)
{
    juce::MemoryBlock state, preset;
    EXPECT_TRUE (stateFixture.loadFileAsData (state)) << stateFixture.getFullPathName();
    EXPECT_TRUE (presetFixture.loadFileAsData (preset)) << presetFixture.getFullPathName();

    EarlierDocuments documents { stateDocument (state), textOf (preset) };
    EXPECT_FALSE (documents.state.empty()) << "the state fixture is not a framed state";

    for (auto* document : { &documents.state, &documents.preset })
    {
        *document = keepingOnly (*document, without (heldParameters (*document), earlier.lacking));
        EXPECT_FALSE (document->empty());
        if (earlier.lacking != nullptr)
        {
            EXPECT_EQ (heldParameters (*document).count (earlier.lacking), 0u);
        }
    }
    return documents;
}

/** restored, into which a file of an earlier build was read: every parameter the file held has
    the value setStoredValues gave it in expected, away from its default; every other parameter
    is at its default. */
void expectReadBack (BrimvatAudioProcessor& restored, BrimvatAudioProcessor& expected,
                     const std::set<juce::String>& held)
{
    ASSERT_FALSE (held.empty());
    size_t found = 0;

    for (auto* parameter : restored.getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (r, nullptr);
        const auto id = r->getParameterID();
        SCOPED_TRACE (id);

        if (held.count (id) != 0)
        {
            ++found;
            EXPECT_FLOAT_EQ (rawParam (restored, id.toRawUTF8()), rawParam (expected, id.toRawUTF8()));
            EXPECT_GT (std::abs (r->getValue() - r->getDefaultValue()), 1.0e-3f);
        }
        else
        {
            EXPECT_FLOAT_EQ (r->getValue(), r->getDefaultValue());
        }
    }

    // Parameters are never removed nor renamed: every element names one of today's.
    EXPECT_EQ (found, held.size());
}
} // namespace

// Writes a state and a preset file as the fixtures were written, into BRIMVATTER_FIXTURE_OUT
// (run by hand, --gtest_also_run_disabled_tests). The fixtures themselves stay as the earlier
// build wrote them: a parameter declared since passes the tests below without them changing.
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

    for (const auto& earlier : earlierFiles)
    {
        SCOPED_TRACE (earlier.name);
        const auto documents = documentsOf (earlier);
        {
            SCOPED_TRACE ("state");
            const auto bytes = framedState (documents.state);
            BrimvatAudioProcessor restored;
            restored.setStateInformation (bytes.getData(), (int) bytes.getSize());
            expectReadBack (restored, expected, heldParameters (documents.state));
        }
        {
            SCOPED_TRACE ("preset file");
            juce::TemporaryFile file (".xml");
            ASSERT_TRUE (file.getFile().replaceWithData (documents.preset.data(), documents.preset.size()));
            const auto tree = PresetLibrary::readPresetFile (file.getFile());
            ASSERT_TRUE (tree.isValid());

            BrimvatAudioProcessor restored;
            restored.applyState (tree);
            expectReadBack (restored, expected, heldParameters (documents.preset));
        }
    }
}

TEST (StoredFormat, SameValuesSaveTheSameBytesAsEarlierButForLaterParameters)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BrimvatAudioProcessor p;
    setStoredValues (p);

    const auto state = stateDocument (savedState (p));
    const auto preset = textOf (savedPreset (p));
    ASSERT_FALSE (state.empty()) << "the saved state is not framed as a state";

    for (const auto& earlier : earlierFiles)
    {
        SCOPED_TRACE (earlier.name);
        const auto documents = documentsOf (earlier);

        const auto stateNow = keepingOnly (state, heldParameters (documents.state));
        const auto presetNow = keepingOnly (preset, heldParameters (documents.preset));
        EXPECT_TRUE (stateNow == documents.state)
            << "the saved state differs " << firstDifference (stateNow, documents.state);
        EXPECT_TRUE (presetNow == documents.preset)
            << "the saved preset file differs " << firstDifference (presetNow, documents.preset);
    }
}
