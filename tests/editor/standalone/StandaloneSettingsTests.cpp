// The Standalone's own settings file (audio set-up, plug-in state, window place): read as JUCE
// writes it, and otherwise neither read nor written over.
#include <gtest/gtest.h>

#include "TemporaryHome.h"
#include "editor/presets/PresetPaths.h"
#include "standalone/StandaloneSettings.h"

#if JUCE_LINUX || JUCE_MAC
#include <sys/stat.h>
#endif

#include <functional>
#include <string>

namespace
{
juce::File settingsFile (const editortest::TemporaryHome& home)
{
    return home.home().getChildFile (".config/Brimvatter.settings");
}

/** The file as it is on disk: its bytes, or "a pipe", or "missing". */
std::string onDisk (const juce::File& file)
{
    juce::int64 size = 0;

    if (PresetPaths::isRegularFile (file, size))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    return file.exists() ? "not a regular file" : "missing";
}

/** What JUCE's Standalone stores while it runs and when it quits. */
void storeAsTheStandaloneDoes (juce::PropertiesFile& settings)
{
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "ALSA");
    setup.setAttribute ("audioOutputDeviceName", "Card <1> & \"speakers\"");
    settings.setValue ("audioSetup", &setup);
    settings.setValue ("shouldMuteInput", true);

    juce::MemoryBlock state;
    for (int i = 0; i < 6000; ++i)
        state.append (&i, 1);
    settings.setValue ("filterState", state.toBase64Encoding());

    settings.setValue ("windowX", 87);
    settings.setValue ("windowY", 24);
    settings.saveIfNeeded();
}

/** A file written through JUCE with the Standalone's options in another form and one key of
    valueBytes bytes. */
void writeJuceForm (juce::PropertiesFile::StorageFormat format, size_t valueBytes)
{
    auto o = standalonesettings::options();
    o.storageFormat = format;
    juce::PropertiesFile settings (o);
    settings.setValue ("filterState", juce::String::repeatedString ("A", (int) valueBytes));
    ASSERT_TRUE (settings.save());
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
}

/** A file in the XML form of exactly bytes bytes. */
std::string xmlOfSize (size_t bytes)
{
    const std::string head = "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"windowX\" val=\"87\"/>";
    const std::string tail = "</PROPERTIES>";
    return head + std::string (bytes - head.size() - tail.size(), ' ') + tail;
}
} // namespace

TEST (StandaloneSettings, TheFileAsJuceWritesItIsReadAndKept)
{
    const editortest::TemporaryHome home;
    const auto file = settingsFile (home);

    // None yet: the Standalone starts with settings to store into, and opening writes nothing.
    {
        UserSettings::Files files;
        auto* settings = standalonesettings::open (files);
        ASSERT_NE (settings, nullptr);
#if JUCE_LINUX
        EXPECT_EQ (settings->getFile(), file);
#endif
    }
    EXPECT_FALSE (file.exists());

    {
        UserSettings::Files files;
        auto* settings = standalonesettings::open (files);
        ASSERT_NE (settings, nullptr);
        storeAsTheStandaloneDoes (*settings);
    }

    const auto stored = onDisk (file);
    ASSERT_NE (stored, "missing");

    {
        UserSettings::Files files;
        auto* settings = standalonesettings::open (files);
        ASSERT_NE (settings, nullptr);
        EXPECT_EQ (settings->getIntValue ("windowY"), 24);
        EXPECT_GT (settings->getValue ("filterState").length(), 7000);

        const auto setup = settings->getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "Card <1> & \"speakers\"");
    }
    EXPECT_EQ (onDisk (file), stored) << "read and nothing changed: not written again";

    writeBytes (file, xmlOfSize ((size_t) standalonesettings::maxFileBytes));
    UserSettings::Files files;
    auto* settings = standalonesettings::open (files);
    ASSERT_NE (settings, nullptr) << "at the size limit";
    EXPECT_EQ (settings->getIntValue ("windowX"), 87);
}

TEST (StandaloneSettings, AnAudioSetUpHoldingInstructionsJuceReadsIsRead)
{
    // Only an instruction followed by text inside an element makes JUCE's parser loop; comments
    // holding "<?" and instructions elsewhere it reads as ever.
    const editortest::TemporaryHome home;
    const auto file = settingsFile (home);

    for (const auto* setup : { "<DEVICESETUP deviceType=\"ALSA\"><!-- was <?xml version=\"1.0\"?> --></DEVICESETUP>",
                               "<?xml version=\"1.0\"?><DEVICESETUP deviceType=\"ALSA\"/><?editor x?>",
                               "<DEVICESETUP deviceType=\"ALSA\"><?x?><IN name=\"a\"/></DEVICESETUP>" })
    {
        writeBytes (file, "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"audioSetup\" val=\""
                              + juce::String (setup)
                                    .replace ("\"", "&quot;")
                                    .replace ("<", "&lt;")
                                    .replace (">", "&gt;")
                                    .toStdString()
                              + "\"/></PROPERTIES>");
        UserSettings::Files files;
        auto* settings = standalonesettings::open (files);
        ASSERT_NE (settings, nullptr) << setup;
        const auto read = settings->getXmlValue ("audioSetup");
        ASSERT_NE (read, nullptr) << setup;
        EXPECT_EQ (read->getStringAttribute ("deviceType"), "ALSA") << setup;
    }
}

TEST (StandaloneSettings, AFileThatMayNotBeReadGivesDefaultsAndIsNotWrittenOver)
{
    const editortest::TemporaryHome home;
    const auto file = settingsFile (home);

    struct Case
    {
        const char* what;
        std::function<void()> make;
    };

    const Case cases[] = {
#if JUCE_LINUX || JUCE_MAC
        // Opening it waits for a writer for good: the Standalone never showed its window.
        { "a pipe",
          [&]
          {
              file.getParentDirectory().createDirectory();
              ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
          } },
#endif
        { "larger than the limit",
          [&] { writeBytes (file, xmlOfSize ((size_t) standalonesettings::maxFileBytes + 1)); } },
        // 16 KB that JUCE inflates to 16 MiB as it opens them; the ratio is a thousand to one.
        { "JUCE's compressed form", [&] { writeJuceForm (juce::PropertiesFile::storeAsCompressedBinary, 16 << 20); } },
        { "JUCE's binary form", [&] { writeJuceForm (juce::PropertiesFile::storeAsBinary, 100); } },
        { "entities declared in the file",
          [&]
          {
              writeBytes (file, "<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES [<!ENTITY x \"87\">]>"
                                "<PROPERTIES><VALUE name=\"windowX\" val=\"&x;\"/></PROPERTIES>");
          } },
        // Read back as a document of its own, this one never ends and takes gigabytes.
        { "entities declared in the audio set-up",
          [&]
          {
              writeBytes (file, "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"audioSetup\" val=\""
                                "&lt;!DOCTYPE DEVICESETUP [&lt;!ENTITY e0 &quot;xx&quot;&gt; &lt;!ENTITY e1 "
                                "&quot;&amp;e0; &amp;e0; &amp;e0; &amp;e0;&quot;&gt;]&gt;"
                                "&lt;DEVICESETUP deviceType=&quot;&amp;e1;&quot;/&gt;\"/>"
                                "<VALUE name=\"windowX\" val=\"87\"/></PROPERTIES>");
          } },
        // Read back as a document of its own, this one is parsed for ever.
        { "an instruction followed by text in the audio set-up",
          [&]
          {
              writeBytes (file, "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"audioSetup\" val=\""
                                "&lt;DEVICESETUP&gt;&lt;?x?&gt;text&lt;/DEVICESETUP&gt;\"/>"
                                "<VALUE name=\"windowX\" val=\"87\"/></PROPERTIES>");
          } },
    };

    for (const auto& c : cases)
    {
        file.deleteFile();
        c.make();
        const auto before = onDisk (file);
        ASSERT_NE (before, "missing") << c.what;

        {
            // Run as the Standalone runs: it stores into whatever settings it is given.
            UserSettings::Files files;
            auto* settings = standalonesettings::open (files);
            EXPECT_EQ (settings, nullptr) << c.what;

            if (settings != nullptr)
                storeAsTheStandaloneDoes (*settings);
        }

        EXPECT_EQ (onDisk (file), before) << c.what;
    }
}
