// The Standalone's session written while it runs: a change reaches its settings file a quiet
// moment after it was made, whole, in the form JUCE's Standalone reads back when it starts; a
// file that may not be read is never written. The clock is stepped by hand. The real Standalone,
// killed after a change, is checked by scripts/standalone-smoke.sh.
#include <gtest/gtest.h>

#include "StandInAudioDevice.h"
#include "TemporaryHome.h"
#include "editor/presets/PresetPaths.h"
#include "processor/BrimvatAudioProcessor.h"
#include "standalone/StandaloneAutosave.h"
#include "standalone/StandaloneSettings.h"

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
juce::File settingsFile (const editortest::TemporaryHome& home)
{
    return home.home().getChildFile (".config/Brimvatter.settings");
}

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return "missing";
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

/** Polled by hand: no timer of its own. */
StandaloneAutosave::Timing byHand() { return { 0, 1000, 5000 }; }

/** What JUCE's Standalone makes of the file when it starts: the settings it opens, the state it
    hands the processor (StandalonePluginHolder::reloadPluginState) and the audio set-up it
    gives the device manager. */
struct Reopened
{
    explicit Reopened (const editortest::TemporaryHome&)
    {
        settings = standalonesettings::open (files);

        juce::MemoryBlock state;
        if (settings != nullptr && state.fromBase64Encoding (settings->getValue ("filterState")) && state.getSize() > 0)
            processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    float plain (const char* id) const
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.apvts.getParameter (id));
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    UserSettings::Files files;
    juce::PropertiesFile* settings = nullptr;
    BrimvatAudioProcessor processor;
};
} // namespace

TEST (StandaloneAutosave, AChangeIsWrittenAfterAQuietMomentWholeAndReadBackAsTheStandaloneStarts)
{
    const editortest::TemporaryHome home;
    const auto file = settingsFile (home);

    UserSettings::Files files;
    auto* settings = standalonesettings::open (files);
    ASSERT_NE (settings, nullptr);

    BrimvatAudioProcessor processor;
    juce::AudioDeviceManager devices;
    editortest::useStandInDevices (devices);
    juce::Component window;
    window.setBounds (87, 24, 1208, 864);

    StandaloneAutosave autosave (
        settings, [&] { return standaloneautosave::sessionOf (&processor, devices, true, &window); }, byHand());

    // Nothing changed since the start: nothing is written, however long it runs.
    for (juce::uint32 t = 0; t <= 60000; t += 250)
        ASSERT_FALSE (autosave.poll (t)) << t;
    EXPECT_EQ (bytesOf (file), "missing");

    // The Gain knob turned, then left: written a quiet second later, not before.
    processor.apvts.getParameter (ParamId::inputGain)->setValueNotifyingHost (0.8f);
    EXPECT_FALSE (autosave.poll (60250));
    EXPECT_FALSE (autosave.poll (61249));
    EXPECT_TRUE (autosave.poll (61250));
    EXPECT_FALSE (autosave.poll (61500)) << "written once";

    {
        const Reopened reopened (home);
        ASSERT_NE (reopened.settings, nullptr);
        EXPECT_NEAR (reopened.plain (ParamId::inputGain), 0.8f, 1.0e-6f);
        EXPECT_EQ (reopened.settings->getIntValue ("windowX"), 87);
        EXPECT_EQ (reopened.settings->getIntValue ("windowY"), 24);
    }

    // The window moved and an output chosen: written too. The old file is renamed over, never
    // written into: a link to it keeps the old bytes whole, so a kill part-way through a write
    // leaves the old file or the new one.
    const auto before = bytesOf (file);
    const auto link = home.home().getChildFile ("the-old-settings");
    ASSERT_EQ (::link (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    window.setTopLeftPosition (300, 140);
    ASSERT_EQ (editortest::openStandInOutput (devices), "");
    EXPECT_FALSE (autosave.poll (70000));
    EXPECT_TRUE (autosave.poll (71000));

    EXPECT_EQ (bytesOf (link), before);
    {
        const Reopened reopened (home);
        ASSERT_NE (reopened.settings, nullptr);
        EXPECT_EQ (reopened.settings->getIntValue ("windowX"), 300);
        EXPECT_EQ (reopened.settings->getIntValue ("windowY"), 140);
        EXPECT_NEAR (reopened.plain (ParamId::inputGain), 0.8f, 1.0e-6f);

        const auto setup = reopened.settings->getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), editortest::StandInAudioDevice::name);
    }
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2)
        << "no temporary file left beside it";

    // Quitting writes what changed at once, quiet or not.
    processor.apvts.getParameter (ParamId::inputGain)->setValueNotifyingHost (0.3f);
    EXPECT_FALSE (autosave.poll (71250));
    EXPECT_TRUE (autosave.saveNow());
    EXPECT_NEAR (Reopened (home).plain (ParamId::inputGain), 0.3f, 1.0e-6f);
}

TEST (StandaloneAutosave, WritesAQuietMomentAfterTheLastChangeOrOnceChangesHaveGoneOnTooLong)
{
    const auto blockFolder = [] (const juce::File& folder)
    {
        folder.deleteRecursively();
        folder.replaceWithText ("a file where the folder was");
    };
    const auto unblockFolder = [] (const juce::File& folder) { folder.deleteFile(); };

    struct Step
    {
        juce::uint32 atMs;
        const char* state; // the state the session holds from this look on; nullptr: unchanged
        bool writes;
        std::function<void (const juce::File& folder)> before = {};
    };

    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };

    // Quiet time 1 s, longest wait 5 s; the session starts as "opened".
    const Case cases[] = {
        { "one change",
          { { 0, "gain", false },
            { 500, nullptr, false },
            { 999, nullptr, false },
            { 1000, nullptr, true },
            { 30000, nullptr, false } } },
        { "changes that go on (a knob held moving)",
          { { 0, "g1", false },
            { 800, "g2", false },
            { 1600, "g3", false },
            { 2400, "g4", false },
            { 3200, "g5", false },
            { 4000, "g6", false },
            { 4800, "g7", false },
            { 5000, "g8", true },
            { 5800, "g9", false },
            { 6799, nullptr, false },
            { 6800, nullptr, true } } },
        { "changed back within the quiet time",
          { { 0, "gain", false }, { 500, "opened", false }, { 30000, nullptr, false } } },
        { "the millisecond counter wrapping round",
          { { 4294967000u, "gain", false },
            { 100, nullptr, false },
            { 703, nullptr, false },
            { 704, nullptr, true } } },
        { "a folder that cannot be written, then can",
          { { 0, "gain", false, blockFolder },
            { 1000, nullptr, false },
            { 1999, nullptr, false, unblockFolder },
            { 2000, nullptr, true } } },
    };

    for (const auto& c : cases)
    {
        const editortest::TemporaryHome home;
        const auto file = settingsFile (home);
        UserSettings::Files files;
        auto* settings = standalonesettings::open (files);
        ASSERT_NE (settings, nullptr) << c.what;

        juce::String state = "opened", written = "none";
        StandaloneAutosave autosave (
            settings,
            [&] {
                return StandaloneAutosave::Session { { "filterState", state } };
            },
            byHand());

        for (const auto& step : c.steps)
        {
            if (step.before != nullptr)
                step.before (file.getParentDirectory());
            if (step.state != nullptr)
                state = step.state;

            EXPECT_EQ (autosave.poll (step.atMs), step.writes) << c.what << ", at " << step.atMs << " ms";

            if (step.writes)
                written = state;

            UserSettings::Files reread;
            auto* onDisk = standalonesettings::open (reread);
            ASSERT_NE (onDisk, nullptr) << c.what;
            EXPECT_EQ (onDisk->getValue ("filterState", "none"), written) << c.what << ", at " << step.atMs << " ms";
        }
    }
}

TEST (StandaloneAutosave, AFileThatMayNotBeReadIsNeverWritten)
{
    const editortest::TemporaryHome home;
    const auto file = settingsFile (home);
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"windowX\" val=\"87\"/>"
                          + juce::String::repeatedString (" ", (int) standalonesettings::maxFileBytes)
                          + "</PROPERTIES>");
    const auto before = bytesOf (file);

    // As the Standalone starts on such a file: with no settings.
    UserSettings::Files files;
    auto* settings = standalonesettings::open (files);
    EXPECT_EQ (settings, nullptr);

    juce::String state = "opened";
    StandaloneAutosave autosave (
        settings,
        [&] {
            return StandaloneAutosave::Session { { "filterState", state } };
        },
        byHand());
    state = "gain";

    for (juce::uint32 t = 0; t <= 10000; t += 250)
        EXPECT_FALSE (autosave.poll (t));
    EXPECT_FALSE (autosave.saveNow());
    EXPECT_EQ (bytesOf (file), before);
}
