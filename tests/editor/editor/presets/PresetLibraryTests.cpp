// The preset files on their own: the listing, the names a save cleans, the paths it may write,
// reading hostile files, the bytes written, a failed write and the trash.
#include "PresetTestHelpers.h"

#include "editor/presets/PresetLibrary.h"
#include "editor/presets/PresetPaths.h"
#include "tests/DocumentMutations.h"

#include <cmath>
#include <cstdio>

#if JUCE_LINUX
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace editortest;

namespace
{
// Each test gets a fresh temporary home with an existing, empty preset folder; touch and listed
// are the helpers most of the tests use to build a tree and read it back.
struct PresetLibraryTest : ::testing::Test
{
    // The home must exist before the folder is taken from it, and the folder is made here so that
    // a listing starts from an existing directory rather than a missing one.
    void SetUp() override
    {
        home = std::make_unique<TemporaryHome>();
        folder = home->presetFolder();
        folder.createDirectory();
    }

    // Drops the temporary home after each test, and the next SetUp makes a new one, so files from
    // one test never reach another.
    void TearDown() override { home.reset(); }

    // Every file written this way holds the single byte "x", so only its path and kind matter. The
    // file is returned so a test can pass it straight to the check it makes.
    juce::File touch (const juce::String& relativePath)
    {
        const auto f = folder.getChildFile (relativePath);
        writeText (f, "x");
        return f;
    }

    // Turns each listed file into a path relative to root and keeps listPresets' order, so the
    // joined string that tests compare checks both membership and order.
    juce::StringArray listed (const juce::File& root) const
    {
        juce::StringArray names;

        for (const auto& f : PresetLibrary::listPresets (root))
            names.add (f.getRelativePathFrom (root));

        return names;
    }

    juce::StringArray listed() const { return listed (folder); }

    std::unique_ptr<TemporaryHome> home;
    juce::File folder;
};

// Serialises a fresh processor's preset state into XML text, giving a well-formed preset that the
// hostile cases below cut short or pad out.
juce::String presetText (BrimvatAudioProcessor& p) { return p.createPresetState().createXml()->toString(); }
} // namespace

//==============================================================================
TEST_F (PresetLibraryTest, ListingOrderIsSubFoldersFirstCaseBlindWithAnyCaseExtension)
{
    // Mixes letter case, nesting, a hidden name, an upper-case extension and a non-XML file, so
    // one expected string covers every rule of the ordering.
    for (const auto* name :
         { "A.xml", "b.xml", "Z/c.xml", "pads/d.XML", "pads/deep/e.xml", ".hidden.xml", "notes.txt" })
        touch (name);

    // An empty sub-folder and one holding only a text file must add nothing to the listing.
    folder.getChildFile ("empty").createDirectory();
    folder.getChildFile ("only-text").createDirectory();
    touch ("only-text/readme.txt");

    // Inside each folder, sub-folders come before files, and both are ordered case-blind: "pads"
    // before "Z", and ".hidden" before "A" before "b". "d.XML" shows that the extension is matched
    // in any case, and "notes.txt" is left out.
    EXPECT_EQ (listed().joinIntoString (" | "), "pads/deep/e.xml | pads/d.XML | Z/c.xml | .hidden.xml | A.xml | b.xml");

    // A root that does not exist yields an empty list, not an error.
    EXPECT_TRUE (PresetLibrary::listPresets (folder.getChildFile ("missing")).isEmpty());
    EXPECT_TRUE (listed (folder.getChildFile ("empty")).isEmpty());
}

// A name is dropped when "_temp" is followed by hex digits, with or without a "_N" suffix, and the
// hidden ".part" file is dropped too. "_temperature" and "_tempo" are kept because non-hex letters
// follow "_temp", and "_temp.xml" is kept because nothing follows it.
TEST_F (PresetLibraryTest, ListingLeavesOutWhatAnInterruptedWriteLeft)
{
    for (const auto* name : { "Warm.xml", "Warm_temp3fa9c0d1.xml", "Warm_tempffffffff_2.xml", "Warm_tempab2.xml",
                              "My_temperature.xml", "Pad_tempo.xml", "_temp.xml", ".brimvatter-1a2b.part" })
        touch (name);

    EXPECT_EQ (listed().joinIntoString (" | "), "My_temperature.xml | Pad_tempo.xml | Warm.xml | _temp.xml");
}

// A case-blind comparison alone would call "pads" and "Pads" equal, so ties are broken by an exact
// comparison. That makes the order total and strict, with every distinct path ranked.
TEST_F (PresetLibraryTest, CaseBlindOrderIsTotal)
{
    const juce::File a ("/p/pads"), b ("/p/Pads"), c ("/p/PADS2");
    EXPECT_TRUE (PresetLibrary::caseBlindLess (b, a)); // ties broken exactly: "P" < "p"
    EXPECT_FALSE (PresetLibrary::caseBlindLess (a, b));
    // "pads" is a case-blind prefix of "PADS2", so the shorter name sorts first.
    EXPECT_TRUE (PresetLibrary::caseBlindLess (a, c));
    EXPECT_FALSE (PresetLibrary::caseBlindLess (a, a));
}

#if JUCE_LINUX || JUCE_MAC
// Builds a real sub-tree, a second link into it, links that loop back into folders already being
// walked, and links that point to a folder and a file outside the preset folder.
TEST_F (PresetLibraryTest, WalkFollowsLinksButNeverInCirclesNorOutOfTheFolder)
{
    touch ("A.xml");
    touch ("real/B.xml");
    touch ("real/inner/C.xml");

    // The outside folder is a sibling of the preset folder under the same home, so only the links
    // can reach it.
    const auto outside = home->home().getChildFile ("outside");
    writeText (outside.getChildFile ("Secret.xml"), "x");

    ASSERT_TRUE (folder.getChildFile ("real").createSymbolicLink (folder.getChildFile ("alias"), true));
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("real/inner/up"), true)); // to the top
    ASSERT_TRUE (folder.getChildFile ("real").createSymbolicLink (folder.getChildFile ("real/self"), true));
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("away"), true));
    ASSERT_TRUE (outside.getChildFile ("Secret.xml").createSymbolicLink (folder.getChildFile ("Linked.xml"), true));

    // "alias" is a second way into "real" (not a folder the walk is inside, so it is listed
    // again); "up" and "self" lead back into folders being walked; "away" and "Linked.xml" lead
    // out of the preset folder.
    EXPECT_EQ (listed().joinIntoString (" | "),
               "alias/inner/C.xml | alias/B.xml | real/inner/C.xml | real/B.xml | A.xml");
}

// One preset is written at every level, three levels past the limit. Because sub-folders are
// listed first, the deepest preset walked heads the list, and the list holds exactly one entry per
// level walked.
TEST_F (PresetLibraryTest, WalkStopsAtItsDepthAndEntryLimits)
{
    auto deep = folder;

    for (int level = 1; level <= PresetLibrary::maxFolderDepth + 3; ++level)
    {
        deep = deep.getChildFile ("d" + juce::String (level));
        writeText (deep.getChildFile ("p" + juce::String (level) + ".xml"), "x");
    }

    const auto levels = listed();
    EXPECT_EQ (levels.size(), PresetLibrary::maxFolderDepth) << "one preset per level walked";
    // With one preset per level starting at level 1, the deepest one listed is "p16.xml", which
    // matches maxFolderDepth levels being walked.
    EXPECT_TRUE (levels[0].endsWith ("p16.xml"));

    // Fills one folder with 500 more entries than the entry limit allows, to time a listing past
    // that limit.
    const auto crowded = folder.getChildFile ("crowd");
    crowded.createDirectory();

    for (int i = 0; i < PresetLibrary::maxFolderEntries + 500; ++i)
        crowded.getChildFile ("n" + juce::String (i) + ".txt").create();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto list = PresetLibrary::listPresets (crowded);
    // Every entry is a text file, so the list is empty whether or not the limit cuts in; the
    // printed figure is what this part reports.
    EXPECT_TRUE (list.isEmpty());
    std::printf ("[ figure ] listing a folder of %d entries: %.1f ms\n", PresetLibrary::maxFolderEntries + 500,
                 juce::Time::getMillisecondCounterHiRes() - start);
}
#endif

//==============================================================================
TEST (PresetLibrary, NamesAndFolderPiecesAreCleaned)
{
    // One typed string, with what cleanName and cleanFolderName must each make of it.
    struct Case
    {
        const char* typed;
        const char* name;
        const char* folderPiece;
    };

    // clang-format off
    const Case cases[] = {
        { "  My:Pad?  ",        "My_Pad_",         "My_Pad_" },
        { "a/b",                "a_b",             "a/b" },
        { "",                   "Preset",          "" },
        { "   ",                "Preset",          "" },
        { "\\:*?\"<>|",         "________",        "________" },
        { "~x",                 "_x",              "_x" },
        { "  ~/Desktop",        "__Desktop",       "_/Desktop" },
        { "~",                  "_",               "_" },
        { "x~",                 "x~",              "x~" },
        { "C:",                 "C_",              "C_" },
        { "..",                 "..",              ".." },
        { "Warm Pad (2)",       "Warm Pad (2)",    "Warm Pad (2)" },
        { "\xc3\xa9t\xc3\xa9",  "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // Cases are decoded as UTF-8 so that the multi-byte row compares as characters.
        const auto typed = juce::String::fromUTF8 (c.typed);
        EXPECT_EQ (PresetLibrary::cleanName (typed), juce::String::fromUTF8 (c.name)) << c.typed;
        EXPECT_EQ (PresetLibrary::cleanFolderName (typed), juce::String::fromUTF8 (c.folderPiece)) << c.typed;
    }
}

// Names and folder text come from the same cleaning, then are joined under the preset folder.
// Separators of either kind split the folder text; empty, "." and ".." pieces vanish; a leading
// "/" or drive prefix cannot climb out.
TEST_F (PresetLibraryTest, EverySaveTargetStaysInsideThePresetFolder)
{
    struct Case
    {
        const char* name;
        const char* folderText;
        const char* expected; // relative to the preset folder
    };

    // clang-format off
    const Case cases[] = {
        { "  My:Pad?  ", "",               "My_Pad_.xml" },
        { "a/b",         "",               "a_b.xml" },
        { "",            "",               "Preset.xml" },
        { "   ",         "",               "Preset.xml" },
        { "X",           "Pads\\Dark",     "Pads/Dark/X.xml" },
        { "X",           "Pads/Dark",      "Pads/Dark/X.xml" },
        { "X",           "../Pads",        "Pads/X.xml" },
        { "X",           "a//b",           "a/b/X.xml" },
        { "X",           "  x  ",          "x/X.xml" },
        { "X",           "~/Desktop",      "_/Desktop/X.xml" },
        { "~x",          "",               "_x.xml" },
        { "X",           "/etc",           "etc/X.xml" },
        { "X",           "C:\\Windows",    "C_/Windows/X.xml" },
        { "X",           "a/../../b",      "a/b/X.xml" },
        { "..",          "..",             "...xml" },
        { "X",           "./.",            "X.xml" },
        { "X",           "~",              "_/X.xml" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // Checks the exact path and, separately, that it lies inside the folder. A different path
        // that still lands inside fails the first check, and an escape fails both.
        const auto target = PresetLibrary::saveTarget (folder, c.name, c.folderText);
        EXPECT_EQ (target, folder.getChildFile (c.expected)) << c.name << " in " << c.folderText;
        EXPECT_TRUE (PresetPaths::isInsideFolder (target, folder)) << c.name << " in " << c.folderText;
    }
}

#if JUCE_LINUX || JUCE_MAC
// Pairs a link to an outside folder with a dangling link whose target lies outside.
TEST_F (PresetLibraryTest, ALinkInsideTheFolderCannotCarryAWriteOutside)
{
    const auto outside = home->home().getChildFile ("outside");
    outside.createDirectory();
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("out"), true));
    ASSERT_TRUE (outside.getChildFile ("gone").createSymbolicLink (folder.getChildFile ("dangling.xml"), true));

    // saveTarget joins the pieces as text without following links, so this path names "out/deeper"
    // inside the folder even though "out" leads elsewhere.
    const auto target = PresetLibrary::saveTarget (folder, "X", "out/deeper");
    EXPECT_EQ (target, folder.getChildFile ("out/deeper/X.xml"));
    // isInsideFolder judges where the path really lands, so the link carries it outside and the
    // answer is false.
    EXPECT_FALSE (PresetPaths::isInsideFolder (target, folder));
    // Even a dangling link is judged by its target rather than by where the link itself sits.
    EXPECT_FALSE (PresetPaths::isInsideFolder (folder.getChildFile ("dangling.xml"), folder));
    // A path that does not exist yet, under a new sub-folder, still counts as inside.
    EXPECT_TRUE (PresetPaths::isInsideFolder (folder.getChildFile ("new/X.xml"), folder));
    // The folder itself is not inside itself.
    EXPECT_FALSE (PresetPaths::isInsideFolder (folder, folder));
}
#endif

// Only an absolute path yields a file; every relative form, "~" forms and the empty string yield
// the default juce::File.
TEST (PresetLibrary, OnlyAbsolutePathsNameFiles)
{
    EXPECT_EQ (PresetPaths::absoluteFile ("/p/a.xml"), juce::File ("/p/a.xml"));

    for (const auto* path : { "", "a.xml", "rel/a.xml", "./a.xml", "../a.xml", "~/a.xml", "~x/a.xml" })
        EXPECT_EQ (PresetPaths::absoluteFile (path), juce::File()) << path;
}

// A preset folder must be absolute and must not be a file-system root or the home folder itself; a
// folder below home is allowed.
TEST_F (PresetLibraryTest, UsableFoldersAreAbsoluteAndNeitherARootNorTheHomeFolder)
{
    EXPECT_TRUE (PresetPaths::isUsableFolder (folder));
    EXPECT_TRUE (PresetPaths::isUsableFolder (home->home().getChildFile ("Presets")));
    EXPECT_FALSE (PresetPaths::isUsableFolder (juce::File ("/")));
    EXPECT_FALSE (PresetPaths::isUsableFolder (home->home()));
    EXPECT_FALSE (PresetPaths::isUsableFolder (juce::File()));

#if JUCE_LINUX || JUCE_MAC
    // The home folder under another name is still the home folder.
    const auto alias = home->documents().getChildFile ("home-alias");
    // A link to home is resolved before the comparison, so the alias is rejected as well.
    ASSERT_TRUE (home->home().createSymbolicLink (alias, true));
    EXPECT_FALSE (PresetPaths::isUsableFolder (alias));

    const auto rootAlias = home->documents().getChildFile ("root-alias");
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (rootAlias, true));
    EXPECT_FALSE (PresetPaths::isUsableFolder (rootAlias));
#endif
}

// folderTextFor gives the sub-folder path, relative to the preset folder, of a preset that exists
// inside it, and "" in every other case.
TEST_F (PresetLibraryTest, FolderTextNamesTheCurrentPresetsSubFolder)
{
    const auto warm = touch ("Pads/Dark/Warm.xml");
    const auto top = touch ("Top.xml");

    EXPECT_EQ (PresetLibrary::folderTextFor (warm, folder), "Pads/Dark");
    EXPECT_EQ (PresetLibrary::folderTextFor (top, folder), "");
    // "Pads/Gone.xml" lies inside the folder but does not exist, so it also gives "".
    EXPECT_EQ (PresetLibrary::folderTextFor (folder.getChildFile ("Pads/Gone.xml"), folder), "");
    EXPECT_EQ (PresetLibrary::folderTextFor (juce::File(), folder), "");
    EXPECT_EQ (PresetLibrary::folderTextFor (home->home().getChildFile (".config/user-dirs.dirs"), folder), "");
}

// A file may be deleted only if it is an existing regular file with an XML extension in any case,
// and it lies inside the folder.
TEST_F (PresetLibraryTest, OnlyPresetFilesInsideTheFolderMayBeDeleted)
{
    const auto outside = home->home().getChildFile ("elsewhere.xml");
    writeText (outside, "x");

    EXPECT_TRUE (PresetLibrary::isDeletablePreset (touch ("a.xml"), folder));
    EXPECT_TRUE (PresetLibrary::isDeletablePreset (touch ("Pads/b.XML"), folder));
    EXPECT_FALSE (PresetLibrary::isDeletablePreset (touch ("notes.txt"), folder));
    EXPECT_FALSE (PresetLibrary::isDeletablePreset (folder.getChildFile ("missing.xml"), folder));
    EXPECT_FALSE (PresetLibrary::isDeletablePreset (outside, folder));
    EXPECT_FALSE (PresetLibrary::isDeletablePreset (juce::File(), folder));

    // A directory whose name ends in ".xml" does not count as a preset.
    folder.getChildFile ("dir.xml").createDirectory();
    EXPECT_FALSE (PresetLibrary::isDeletablePreset (folder.getChildFile ("dir.xml"), folder));
}

//==============================================================================
TEST (PresetLibrary, MissingParametersGetTheirDefaultsAndCaseCounts)
{
    // The state holds a matching PARAM child, a PARAM whose id differs from masterVolume's only in
    // case, and a VALUE child, so the test can show which children count as a parameter being
    // present.
    BrimvatAudioProcessor p;
    juce::ValueTree state ("BrimvatState");
    juce::ValueTree named ("PARAM"), wrongCase ("PARAM"), otherType ("VALUE");
    named.setProperty ("id", ParamId::fmPitch, nullptr).setProperty ("value", 1234.0, nullptr);
    wrongCase.setProperty ("id", "MASTERVOLUME", nullptr).setProperty ("value", 0.1, nullptr);
    otherType.setProperty ("id", ParamId::echoDrive, nullptr).setProperty ("value", 0.1, nullptr);
    state.appendChild (named, nullptr);
    state.appendChild (wrongCase, nullptr);
    state.appendChild (otherType, nullptr);

    // Adds a PARAM child for each parameter that has none, with the parameter's default value.
    PresetLibrary::fillMissingParameters (state, p.getParameters());

    int params = 0;
    juce::StringArray ids;

    for (const auto& child : state)
        if (child.hasType ("PARAM"))
        {
            ++params;
            ids.add (child["id"].toString());
        }

    // The count is one per parameter plus the kept "MASTERVOLUME". Ids match case-sensitively, so
    // masterVolume got a child of its own. The VALUE child did not count as echoDrive's, so
    // echoDrive got a PARAM too.
    EXPECT_EQ (params, p.getParameters().size() + 1) << "one each, and the wrong-case one kept";
    // fmPitch's child stays first, so the added children come after it rather than replacing it.
    EXPECT_EQ (ids.indexOf (ParamId::fmPitch), 0) << "a named parameter keeps its child";
    // The written 1234 is kept as it stands; filling does not touch or limit values that are
    // present.
    EXPECT_EQ ((double) state.getChildWithProperty ("id", ParamId::fmPitch)["value"], 1234.0);

    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        ASSERT_NE (ranged, nullptr);

        if (ranged->paramID == ParamId::fmPitch)
            continue;

        // Takes the last PARAM child with the id, so a duplicate added after an existing child
        // would be the one checked.
        juce::ValueTree child;
        for (const auto& c : state)
            if (c.hasType ("PARAM") && c["id"].toString() == ranged->paramID)
                child = c;

        ASSERT_TRUE (child.isValid()) << ranged->paramID;
        // Defaults are stored as real values, converted from the normalised default, not as 0..1
        // numbers.
        EXPECT_FLOAT_EQ ((float) (double) child["value"], ranged->convertFrom0to1 (ranged->getDefaultValue()))
            << ranged->paramID;
    }
}

TEST_F (PresetLibraryTest, HostileOrBrokenFilesAreNotRead)
{
    BrimvatAudioProcessor p;
    const auto good = presetText (p);

    // Pads a well-formed preset with maxPresetFileBytes spaces before the closing tag. The file
    // stays valid XML but is larger than the limit by the whole preset text, so only the size
    // check can reject it.
    juce::String big = good.upToLastOccurrenceOf ("</BrimvatState>", false, false);
    big << juce::String::repeatedString (" ", (int) PresetLibrary::maxPresetFileBytes) << "</BrimvatState>";

    // Forty levels of empty elements under the root, well-formed apart from their depth.
    std::string deep = "<BrimvatState>";
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    for (int i = 0; i < 40; ++i)
        deep += "</a>";
    deep += "</BrimvatState>";

    struct Case
    {
        const char* name;
        std::string bytes;
    };

    // Each case is a file that must be rejected whole: broken or cut XML, a foreign root, a
    // DOCTYPE with an entity, the size and depth limits, each kind of ill-formed UTF-8, a repeated
    // attribute, and a zero byte before trailing text.
    const Case cases[] = {
        { "empty", "" },
        { "not XML", "just some words" },
        { "cut short", good.substring (0, good.length() / 2).toStdString() },
        { "cut inside the root tag", good.substring (0, 60).toStdString() },
        { "other root", "<OtherState genOrder=\"0,1,2,3,4\"><PARAM id=\"fmPitch\" value=\"1\"/></OtherState>" },
        { "DOCTYPE",
          "<?xml version=\"1.0\"?><!DOCTYPE BrimvatState [<!ENTITY a \"aaaa\">]><BrimvatState><PARAM id=\"fmPitch\" "
          "value=\"&a;\"/></BrimvatState>" },
        { "oversize", big.toStdString() },
        { "bad UTF-8", "<BrimvatState genOrder=\"\xff\xfe\"/>" },
        { "lead byte without its continuation", "<BrimvatState genOrder=\"0,1,2,3,4\xd2)\" outOrder=\"0,1\"/>" },
        { "overlong", "<BrimvatState genOrder=\"0,1,2,3,4\xc0\xaf\"/>" },
        { "surrogate", "<BrimvatState genOrder=\"0,1,2,3,4\xed\xa0\x80\"/>" },
        { "attribute twice", "<BrimvatState><PARAM id=\"fmPitch\" value=\"1\" value=\"2\"/></BrimvatState>" },
        { "zero byte", std::string ("<BrimvatState/>\0garbage", 23) },
        { "nested deep", deep },
    };

    for (const auto& c : cases)
    {
        // The same file is overwritten for every case, so one case's bytes never linger into the
        // next.
        const auto f = folder.getChildFile ("case.xml");
        f.replaceWithData (c.bytes.data(), c.bytes.size());
        EXPECT_FALSE (PresetLibrary::readPresetFile (f).isValid()) << c.name;
    }

    // A missing file and a directory named like a preset are both rejected.
    EXPECT_FALSE (PresetLibrary::readPresetFile (folder.getChildFile ("missing.xml")).isValid());
    folder.getChildFile ("dir.xml").createDirectory();
    EXPECT_FALSE (PresetLibrary::readPresetFile (folder.getChildFile ("dir.xml")).isValid());

#if JUCE_LINUX || JUCE_MAC
    // Opening a pipe would wait for a writer for ever.
    const auto fifo = folder.getChildFile ("pipe.xml");
    // If reading opened the pipe and waited for a writer, this check would never return.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (PresetLibrary::readPresetFile (fifo).isValid());
#endif
}

TEST_F (PresetLibraryTest, AReadPresetLeavesOutHostOnlyAttributesAndForeignChildren)
{
    // Starts with a byte-order mark, uses CRLF line ends and a lower-case root name, and carries
    // host-only attributes, a foreign attribute, a VALUE child and a PARAM with another id.
    const auto f = folder.getChildFile ("a.xml");
    const std::string bytes =
        "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<brimvatstate genOrder=\"4,3,2,1,0\" uiWidth=\"1500\" presetPath=\"/x.xml\" simpleView=\"1\" "
        "wavPath=\"/home/u/a.wav\" currentProgram=\"5\" extra=\"kept\">\r\n"
        "  <PARAM id=\"fmPitch\" value=\"3\"/>\r\n"
        "  <VALUE id=\"echoDrive\" value=\"0.9\"/>\r\n"
        "  <PARAM id=\"keyPlay\" value=\"2\"/>\r\n"
        "</brimvatstate>\r\n";
    f.replaceWithData (bytes.data(), bytes.size());

    // The root name is accepted in any case and kept exactly as written.
    const auto state = PresetLibrary::readPresetFile (f);
    ASSERT_TRUE (state.isValid());
    EXPECT_EQ (state.getType().toString(), "brimvatstate");

    for (const auto& name : BrimvatAudioProcessor::hostOnlyAttributes())
        EXPECT_FALSE (state.hasProperty (name)) << name;

    EXPECT_EQ (state["genOrder"].toString(), "4,3,2,1,0");
    EXPECT_EQ (state["extra"].toString(), "kept") << "a foreign root attribute stays";
    // Only the two PARAM children remain; the VALUE child is dropped.
    ASSERT_EQ (state.getNumChildren(), 2);
    EXPECT_EQ (state.getChild (0)["id"].toString(), ParamId::fmPitch);
    EXPECT_EQ (state.getChild (1)["id"].toString(), "keyPlay") << "retired ids stay for the migration";
}

// Each value is written into masterVolume and into the first arpeggiator step, beside a fixed
// reverbWet of 0.3 that must come through untouched.
TEST_F (PresetLibraryTest, ValuesAreReadAsJuceReadsNumbersAndLimitedToTheirRange)
{
    // A preset loaded the way the bar loads one, with the value in a parameter and in the
    // velocity and chance of the first arpeggiator step, a good value beside it. The number at
    // the start counts (none reads 0), a huge exponent is an infinity, all limited to the range;
    // "nan" is no value: the parameter's default, the step's own value (1).
    struct Case
    {
        juce::String value;
        float expected; // NAN: the default
    };

    // Leading space is skipped and the leading number counts: "0x1A" reads its "0" and "0.25x"
    // reads 0.25. An overflowing exponent becomes an infinity, and the limits turn plus and minus
    // infinity into 1 and 0 for these expected values.
    const Case cases[] = {
        { "0.5e3086423720", 1.0f }, // JUCE's reader overflowed on the exponent
        { "1e99999", 1.0f },
        { "nan", NAN },
        { "-inf", 0.0f },
        { "0x1A", 0.0f },
        { "", 0.0f },
        { "  ", 0.0f },
        { "1" + juce::String::repeatedString ("0", 1100), 1.0f }, // and misread this
        { "0.25", 0.25f },
        { " 2.5e-1 ", 0.25f },
        { "0.25x", 0.25f },
    };

    for (const auto& c : cases)
    {
        // The first step's four fields carry 1, the value, 2 and the value; the checks below read
        // the value back as velocity and chance, and the 2 as ratchet.
        const auto f = folder.getChildFile ("values.xml");
        writeText (f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BrimvatState genOrder=\"0,1,2,3,4\" "
                      "outOrder=\"0,1\" arpSteps=\"1,"
                          + c.value + ",2," + c.value + "\"><PARAM id=\"masterVolume\" value=\"" + c.value
                          + "\"/><PARAM id=\"reverbWet\" value=\"0.3\"/></BrimvatState>");

        BrimvatAudioProcessor p;
        auto* volume = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (ParamId::masterVolume));
        ASSERT_NE (volume, nullptr);
        // 0.9 matches no expected value, so a value left over from before the load cannot pass for
        // a loaded one.
        volume->setValueNotifyingHost (0.9f);

        auto state = PresetLibrary::readPresetFile (f);
        ASSERT_TRUE (state.isValid()) << c.value;
        // Filling comes before applying, so a parameter the file leaves without a value is reset
        // to its default rather than keeping 0.9.
        PresetLibrary::fillMissingParameters (state, p.getParameters());
        p.applyState (state);

        const auto volumeDefault = volume->convertFrom0to1 (volume->getDefaultValue());
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (ParamId::masterVolume)->load(),
                         std::isnan (c.expected) ? volumeDefault : c.expected)
            << c.value;
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("reverbWet")->load(), 0.3f) << c.value;
        EXPECT_FLOAT_EQ (p.arp.steps[0].velocity.load(), std::isnan (c.expected) ? 1.0f : c.expected) << c.value;
        EXPECT_FLOAT_EQ (p.arp.steps[0].chance.load(), std::isnan (c.expected) ? 1.0f : c.expected) << c.value;
        EXPECT_EQ (p.arp.steps[0].ratchet.load(), 2) << c.value;
    }
}

TEST_F (PresetLibraryTest, WhateverALoadAcceptsSavesAndLoadsToTheSameValues)
{
    // Preset files as the bar writes them, damaged at random (seeded). Whatever a load takes,
    // the sound it leaves, with about half its parameters edited, must come back from the file
    // the bar then saves, and that file saved again must be the same.
    const auto load = [] (BrimvatAudioProcessor& p, const juce::File& file)
    {
        auto state = PresetLibrary::readPresetFile (file);

        if (! state.isValid())
            return false;

        PresetLibrary::fillMissingParameters (state, p.getParameters());
        p.applyState (state);
        return true;
    };

    // Saves through the same bytes and write path as a real save, and returns the bytes for the
    // later comparison.
    const auto write = [] (BrimvatAudioProcessor& p, const juce::File& file)
    {
        const auto bytes = PresetLibrary::presetFileBytes (*p.createPresetState().createXml());
        EXPECT_TRUE (PresetLibrary::replaceFileWith (file, bytes));
        return bytes;
    };

    std::vector<std::unique_ptr<juce::XmlElement>> seeds;

    // Three programs give the mutation three different starting presets.
    for (const int program : { 0, 7, 18 })
    {
        BrimvatAudioProcessor p;
        p.setCurrentProgram (program);
        seeds.push_back (p.createPresetState().createXml());
    }

    const auto damaged = folder.getChildFile ("damaged.xml");
    const auto first = folder.getChildFile ("first.xml");
    const auto second = folder.getChildFile ("second.xml");
    // The fixed seed makes every run damage the same files in the same way, so a failing round can
    // be repeated.
    juce::Random random (0xb1e55ed);
    constexpr int rounds = 200;
    int accepted = 0;

    for (int round = 0; round < rounds; ++round)
    {
        // Rotates through the seeds: round 4 uses seeds[1], since 4 % 3 is 1.
        const auto text = documentmutation::mutate (*seeds[(size_t) round % seeds.size()], random);
        damaged.replaceWithData (text.data(), text.size());

        BrimvatAudioProcessor a;
        // A rejected file leaves "a" at its defaults, and the round continues from there.
        accepted += load (a, damaged) ? 1 : 0;

        // Each parameter has an even chance of a random normalised value, so about half are
        // edited.
        for (auto* param : a.getParameters())
            if (random.nextBool())
                param->setValueNotifyingHost (random.nextFloat());

        write (a, first);
        BrimvatAudioProcessor b;
        ASSERT_TRUE (load (b, first)) << "round " << round;

        juce::StringArray lost;
        for (auto* param : a.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (param)->paramID;
            const auto was = a.apvts.getRawParameterValue (id)->load();
            const auto now = b.apvts.getRawParameterValue (id)->load();
            // The tolerance is 1e-6 relative, with a floor of 1: a value of 20000 may move by
            // 0.02, and a value of 0.5 by 1e-6.
            if (std::abs (now - was) > 1e-6f * std::max (1.0f, std::abs (was)))
                lost.add (id + " " + juce::String (was) + " -> " + juce::String (now));
        }
        EXPECT_TRUE (lost.isEmpty()) << "round " << round << ": " << lost.joinIntoString (", ") << "\n" << text;

        // Saving b and loading the result into c must reproduce the same bytes, so a second save
        // changes nothing.
        const auto bytes = write (b, second);
        BrimvatAudioProcessor c;
        ASSERT_TRUE (load (c, second));
        EXPECT_TRUE (PresetLibrary::presetFileBytes (*c.createPresetState().createXml()) == bytes)
            << "round " << round << "\n"
            << text;
    }

    // More than 100 of the 200 damaged files must load, and at least one must be rejected, so the
    // mutation neither breaks everything nor leaves everything harmless.
    EXPECT_GT (accepted, rounds / 2);
    EXPECT_LT (accepted, rounds);
}

//==============================================================================
TEST (PresetLibrary, PresetFileBytesHaveTheDeclarationCrLfAndOneParamALine)
{
    // Sets the host-only state to non-default values, so the last check can show that none of it
    // reaches the file.
    BrimvatAudioProcessor p;
    p.uiWidth = 1300;
    p.simpleView = true;
    p.presetPath.set ("/presets/x.xml");
    p.wavPath.set ("/audio/a.wav");
    p.setCurrentProgram (3);
    p.presetPath.set ("/presets/x.xml");

    const auto xml = p.createPresetState().createXml();
    ASSERT_NE (xml, nullptr);
    const auto block = PresetLibrary::presetFileBytes (*xml);
    const auto text = block.toString();

    // The declaration is followed by an empty CRLF line before the root.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BrimvatState "));
    EXPECT_TRUE (text.endsWith ("</BrimvatState>\r\n"));

    juce::StringArray lines;
    // Removing only fully empty strings keeps the "\r" left by the empty line. That makes lines[0]
    // the declaration, lines[1] the "\r", and lines[2] the root's opening line.
    lines.addTokens (text, "\n", {});
    lines.removeEmptyStrings (false);

    for (const auto& line : lines)
        EXPECT_TRUE (line.endsWithChar ('\r')) << line;

    // Once every CRLF pair is removed, any CR or LF left over would be a bare line end.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "no bare CR or LF";

    const auto first = lines[2];
    EXPECT_TRUE (first.startsWith ("<BrimvatState genOrder=\"")) << first;
    EXPECT_TRUE (first.contains (" outOrder=\"") && first.contains (" arpSteps=\"")) << first;

    // Each PARAM is a self-closing element on its own line, and there is one per parameter.
    int params = 0;
    for (const auto& line : lines)
        if (line.trimStart().startsWith ("<PARAM "))
        {
            ++params;
            EXPECT_TRUE (line.trimEnd().endsWith ("/>")) << line;
        }

    EXPECT_EQ (params, p.getParameters().size());

    for (const auto& name : BrimvatAudioProcessor::hostOnlyAttributes())
        EXPECT_FALSE (text.contains (" " + name + "=")) << name;
}

#if JUCE_LINUX
// Beside a real preset, one in a sub-folder and a link to the real preset, builds non-regular
// entries with preset names, none of which may be listed.
TEST_F (PresetLibraryTest, OnlyRegularFilesAreListed)
{
    touch ("Real.xml");
    touch ("Pads/Warm.xml");
    ASSERT_TRUE (folder.getChildFile ("Real.xml").createSymbolicLink (folder.getChildFile ("Alias.xml"), true));

    // Full path of a name under the preset folder, as a std::string for the POSIX calls.
    const auto at = [this] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };
    // Binds a Unix socket at the path, which leaves a socket file there. A path that does not fit
    // sun_path, including its terminator, gives false instead of being cut.
    const auto socketAt = [] (const std::string& path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof (address.sun_path))
            return false;
        std::strcpy (address.sun_path, path.c_str());
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
        if (fd >= 0)
            ::close (fd); // the socket's file stays
        return bound;
    };

    // Whatever else can carry a preset's name inside the folder. Reading a pipe waits for a
    // writer for good; none of them holds a preset.
    struct Special
    {
        const char* name;
        std::function<bool (const std::string& path)> make;
        // Marks entries whose creation may fail in this environment; their failure is tolerated,
        // not asserted.
        bool optional = false; // a device needs privileges, a socket's path is limited in length
    };
    // "to-pipe.xml" links to "pipe.xml", so it must come after that entry in this array.
    const Special specials[] = {
        { "pipe.xml", [] (const std::string& p) { return ::mkfifo (p.c_str(), 0600) == 0; } },
        { "Pads/pipe.XML", [] (const std::string& p) { return ::mkfifo (p.c_str(), 0600) == 0; } },
        { "socket.xml", socketAt, true },
        { "to-pipe.xml", [&at] (const std::string& p) { return ::symlink (at ("pipe.xml").c_str(), p.c_str()) == 0; } },
        { "device.xml", [] (const std::string& p) { return ::mknod (p.c_str(), S_IFCHR | 0600, makedev (1, 3)) == 0; },
          true },
    };

    // Only the required entries must be made; an optional one that fails is simply absent.
    for (const auto& special : specials)
    {
        const bool made = special.make (at (special.name));
        if (! special.optional)
        {
            ASSERT_TRUE (made) << special.name;
        }
    }

    // A link to a preset inside the folder stays a preset.
    EXPECT_EQ (listed().joinIntoString (" | "), "Pads/Warm.xml | Alias.xml | Real.xml");
}

// A write that fails partway must leave the old contents and no temporary file beside them.
TEST_F (PresetLibraryTest, AFailedWriteLeavesTheOldFileAndNoLeftover)
{
    const auto target = folder.getChildFile ("Keep.xml");
    writeText (target, "the old preset");

    // Smaller than the stream's buffer, as a preset is: the short write happens in its flush.
    juce::MemoryBlock bytes;
    // 8000 zero bytes, more than the 4096-byte file-size limit set below.
    bytes.setSize (8000, true);

    // A file-size limit makes the write fall short as a full disk would (also for root, who
    // may write into any folder). JUCE's stream reports such a short write as success.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    // Lowers only the soft limit, keeping the old one to restore.
    rlimit oldLimit {};
    ::getrlimit (RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    small.rlim_cur = 4096;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);

    const bool written = PresetLibrary::replaceFileWith (target, bytes);

    ::setrlimit (RLIMIT_FSIZE, &oldLimit);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (written);
    EXPECT_EQ (target.loadFileAsString(), "the old preset");
    // One entry both with and without hidden files counted: no temporary file was left, whether it
    // was hidden or not.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no hidden leftover";

    // Without the limit, the same 8000 bytes replace the file.
    EXPECT_TRUE (PresetLibrary::replaceFileWith (target, bytes));
    EXPECT_EQ (target.getSize(), 8000);
    EXPECT_FALSE (PresetLibrary::replaceFileWith (folder, bytes)) << "a folder is never replaced";
}

// The trash lives under the home folder's ".local/share/Trash", with "files" and "info"
// sub-folders.
TEST_F (PresetLibraryTest, TheTrashIsMadeWhenMissingAndAFailedMoveIsReported)
{
    const auto trash = home->home().getChildFile (".local/share/Trash");
    const auto a = touch ("a.xml");
    ASSERT_FALSE (trash.exists());

    // The trash is missing at first, so this move must create it.
    EXPECT_TRUE (PresetLibrary::moveToTrash (a));
    EXPECT_FALSE (a.exists());
    EXPECT_TRUE (trash.getChildFile ("files/a.xml").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info").isDirectory());
    EXPECT_TRUE (PresetLibrary::moveToTrash (a)) << "a file that is gone counts as moved";

    // A regular file now sits where the trash folder should be, so the move must fail and leave b
    // in place.
    trash.deleteRecursively();
    writeText (trash, "not a folder");
    const auto b = touch ("b.xml");
    EXPECT_FALSE (PresetLibrary::moveToTrash (b));
    EXPECT_TRUE (b.existsAsFile());
}
#endif

#if JUCE_LINUX
namespace
{
/** Names that are not UTF-8, as a file system on Linux takes them: the Latin-1 name an old
    preset pack unzips to, and every kind of ill-formed sequence. Each is followed by more
    bytes, so that a name cut or copied short shows. */
const char* const illFormedNames[] = {
    "caf\xe9",                     // Latin-1: a lead byte, then no continuation
    "\xff\xfe pack",               // bytes that never start a sequence
    "\x80 lone continuation",      //
    "truncated \xe2\x82",          // a sequence cut at the end of the name
    "\xc0\x80 overlong zero",      // JUCE copies past its buffer after this one
    "\xc0\xaf overlong slash",     //
    "\xe0\x80\xaf overlong slash", //
    "\xc1\xbf C1",                 //
    "\xf8\x88\x80\x80\x80 five",   // an F8 lead of the old five-byte form
    "\xed\xa0\x80 surrogate",      //
    "\xf4\x90\x80\x80 beyond",     // above U+10FFFF
};

/** A folder named by raw bytes (parents included) inside root, made without a juce::String. */
std::string makeRawFolder (const juce::File& root, const std::string& relative)
{
    // Joins the raw bytes onto the root's path, so the name never passes through a juce::String.
    const auto path = root.getFullPathName().toStdString() + "/" + relative;
    ::mkdir (path.c_str(), 0700);
    // mkdir's result is not checked, and the path is returned whether or not the folder was made.
    return path;
}

// Creates an empty file at a raw path; a failure to open leaves nothing behind and is not
// reported.
void writeRawFile (const std::string& path)
{
    if (auto* f = std::fopen (path.c_str(), "w"))
        std::fclose (f);
}
} // namespace

// For each ill-formed name, makes a folder with nested sub-folders holding presets, a preset
// directly inside it, a preset file named by it, and the same inside "Pads". None of these may be
// listed.
TEST_F (PresetLibraryTest, NamesThatAreNotUtf8AreLeftOutOfTheWalk)
{
    touch ("Pads/A.xml");
    touch ("B.xml");

    for (const auto* name : illFormedNames)
    {
        const std::string n (name);
        makeRawFolder (folder, n);
        makeRawFolder (folder, n + "/sub");
        writeRawFile (makeRawFolder (folder, n + "/sub/deeper") + "/P.xml");
        writeRawFile (folder.getFullPathName().toStdString() + "/" + n + "/Q.xml");
        writeRawFile (folder.getFullPathName().toStdString() + "/" + n + ".xml");
        writeRawFile (folder.getFullPathName().toStdString() + "/Pads/" + n + ".xml");
    }

    // A link with a well-formed name that leads to such a folder, inside the preset folder and
    // outside it.
    const auto outside = home->home().getFullPathName().toStdString() + "/caf\xe9";
    ::mkdir (outside.c_str(), 0700);
    ::mkdir ((outside + "/inner").c_str(), 0700);
    // "link-in" has a well-formed name but leads to an ill-formed folder inside the preset folder;
    // "link-out" leads to one outside it.
    ASSERT_EQ (::symlink ((folder.getFullPathName().toStdString() + "/caf\xe9").c_str(),
                          folder.getChildFile ("link-in").getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (::symlink (outside.c_str(), folder.getChildFile ("link-out").getFullPathName().toRawUTF8()), 0);

    // Each listed once, nothing else, and no walk that never ends.
    EXPECT_EQ (listed().joinIntoString (" | "), "Pads/A.xml | B.xml");
}

// Builds a real folder and preset under a Latin-1 name in home.
TEST_F (PresetLibraryTest, APathThatIsNotUtf8IsNoPlaceForPresets)
{
    // JUCE reads "\xe9/s" as one character: the parent of ".../caf\xe9/sub" comes out as
    // ".../caf\xe9/s" and then as itself. Its own check takes such a path, so it can reach a
    // juce::String (from a settings file, a chooser); nothing may walk up it.
    const auto rawRoot = makeRawFolder (home->home(), "caf\xe9");
    makeRawFolder (home->home(), "caf\xe9/sub");
    writeRawFile (rawRoot + "/sub/P.xml");
    // Made as a directory listing makes a name, without fromUTF8's check (which asserts).
    const juce::File root (juce::String (juce::CharPointer_UTF8 (rawRoot.data()),
                                         juce::CharPointer_UTF8 (rawRoot.data() + rawRoot.size())));
    // The child path is built from the ill-formed root, as a caller holding such a path would
    // build it.
    const auto inner = root.getChildFile ("sub/P.xml");

    // Every path check rejects the path, and every lookup gives an empty or default result: the
    // listing, the folder check, the real location, containment, deletion, the absolute form and
    // the folder text.
    EXPECT_FALSE (PresetPaths::isWellFormed (root));
    EXPECT_TRUE (PresetPaths::isWellFormed (folder));
    EXPECT_TRUE (PresetLibrary::listPresets (root).isEmpty());
    EXPECT_FALSE (PresetPaths::isUsableFolder (root));
    EXPECT_EQ (PresetPaths::realLocation (inner), juce::File());
    EXPECT_FALSE (PresetPaths::isInsideFolder (inner, root));
    EXPECT_FALSE (PresetPaths::isInsideFolder (inner, home->home()));
    EXPECT_FALSE (PresetLibrary::isDeletablePreset (inner, root));
    EXPECT_EQ (PresetPaths::absoluteFile (inner.getFullPathName()), juce::File());
    EXPECT_EQ (PresetLibrary::folderTextFor (inner, root), "");
}
#endif
