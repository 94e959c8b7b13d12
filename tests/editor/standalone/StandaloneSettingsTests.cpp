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
        EXPECT_EQ (standalonesettings::notReadNotice (files), "");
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
    // JUCE reads the audio set-up back as a document of its own: instructions in it, followed
    // by text or not, and "<?" in its comments are read as any other markup.
    const editortest::TemporaryHome home;
    const auto file = settingsFile (home);

    for (const auto* setup : { "<DEVICESETUP deviceType=\"ALSA\"><!-- was <?xml version=\"1.0\"?> --></DEVICESETUP>",
                               "<?xml version=\"1.0\"?><DEVICESETUP deviceType=\"ALSA\"/><?editor x?>",
                               "<DEVICESETUP deviceType=\"ALSA\"><?x?><IN name=\"a\"/></DEVICESETUP>",
                               "<DEVICESETUP deviceType=\"ALSA\"><?x?>text</DEVICESETUP>" })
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
        const char* whyNotRead;
    };

    const Case cases[] = {
#if JUCE_LINUX || JUCE_MAC
        // Opening it waits for a writer for good: the Standalone never showed its window.
        { "a pipe",
          [&]
          {
              file.getParentDirectory().createDirectory();
              ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
          },
          "it is not a regular file" },
#endif
        { "larger than the limit",
          [&] { writeBytes (file, xmlOfSize ((size_t) standalonesettings::maxFileBytes + 1)); },
          "it is larger than 1 MB" },
        // 16 KB that JUCE inflates to 16 MiB as it opens them; the ratio is a thousand to one.
        { "JUCE's compressed form", [&] { writeJuceForm (juce::PropertiesFile::storeAsCompressedBinary, 16 << 20); },
          "it is not in the XML form settings are kept in" },
        { "JUCE's binary form", [&] { writeJuceForm (juce::PropertiesFile::storeAsBinary, 100); },
          "it is not in the XML form settings are kept in" },
        { "entities declared in the file",
          [&]
          {
              writeBytes (file, "<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES [<!ENTITY x \"87\">]>"
                                "<PROPERTIES><VALUE name=\"windowX\" val=\"&x;\"/></PROPERTIES>");
          },
          "it declares a document type or entities" },
        // Read back as a document of its own, this one never ends and takes gigabytes.
        { "entities declared in the audio set-up",
          [&]
          {
              writeBytes (file, "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"audioSetup\" val=\""
                                "&lt;!DOCTYPE DEVICESETUP [&lt;!ENTITY e0 &quot;xx&quot;&gt; &lt;!ENTITY e1 "
                                "&quot;&amp;e0; &amp;e0; &amp;e0; &amp;e0;&quot;&gt;]&gt;"
                                "&lt;DEVICESETUP deviceType=&quot;&amp;e1;&quot;/&gt;\"/>"
                                "<VALUE name=\"windowX\" val=\"87\"/></PROPERTIES>");
          },
          "a value in it declares a document type or entities" },
        // JUCE reads text that is not UTF-8 as other characters and a file it cannot parse
        // as holding nothing; either way it wrote its defaults over the file at quit.
        { "a device name ending in a lead byte",
          [&]
          {
              writeBytes (file,
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">\n"
                          "    <DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"x\xe6");
          },
          "it is not valid UTF-8 text" },
        { "a Latin-1 letter in a device name",
          [&]
          {
              writeBytes (file, "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP "
                                "deviceType=\"ALSA\" audioOutputDeviceName=\"Caf\xe9 speakers\"/></VALUE>"
                                "<VALUE name=\"windowX\" val=\"87\"/></PROPERTIES>");
          },
          "it is not valid UTF-8 text" },
        { "cut short",
          [&]
          {
              {
                  juce::PropertiesFile settings (standalonesettings::options());
                  storeAsTheStandaloneDoes (settings);
              }
              const auto whole = onDisk (file);
              ASSERT_GT (whole.size(), 4000u);
              writeBytes (file, whole.substr (0, 4000));
          },
          "it is not a well-formed XML settings document" },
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

            // What the window tells: the file and why, that the defaults are in use, and that
            // nothing is stored.
            EXPECT_EQ (standalonesettings::notReadNotice (files),
                       "\"" + file.getFullPathName() + "\" could not be read: " + c.whyNotRead
                           + ".\n\nThe audio set-up, the sound and the window's place are at their defaults, "
                             "and nothing is stored when the Standalone quits: the file is left as it is until it "
                             "is mended or removed.")
                << c.what;
        }

        EXPECT_EQ (onDisk (file), before) << c.what;
    }
}
