// JUCE's directory listing (what its file browser, findChildFiles and every directory iterator
// read) with names that are not UTF-8 on disk: such a name is passed over, every other name
// comes back as it is written, and nothing is written past the string made for a name.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

namespace
{
/** A fresh folder for names made from raw bytes, removed without JUCE's own listing. */
struct RawFolder
{
    RawFolder()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile (
                       "brimvatter-listing-" + juce::String::toHexString (juce::Random().nextInt()), {}, false);
        root.createDirectory();
    }

    ~RawFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path(), ignored);
    }

    std::string path() const { return root.getFullPathName().toStdString(); }

    void file (const std::string& relative) const
    {
        if (auto* f = std::fopen ((path() + "/" + relative).c_str(), "w"))
        {
            std::fputs ("bytes", f);
            std::fclose (f);
        }
    }

    void folder (const std::string& relative) const { ::mkdir ((path() + "/" + relative).c_str(), 0700); }

    juce::File root;
};

/** Names JUCE's decoder reads as fewer bytes than they hold, and the string made for the name
    is sized by that reading while every byte is copied into it: a sequence that reads as a
    zero ends the count early, an overlong or cut sequence counts as shorter than it is. Each
    falls short by more than the slack after a string's count (its rounding and the holder's
    padding, up to 10 bytes), so the copy runs past the allocation. */
const char* const namesCopiedPastTheirString[] = {
    "\xc0\x80 overlong zero.wav",
    "\xe0\x80\x80 three-byte zero.wav",
    "\xf0\x80\x80\x80 four-byte zero.wav",
    "\x80 lone continuation.wav",
    "\xc0 lead with no continuation.wav",
    "\xf8\x88\x80\x80\x80 five-byte form.wav", // its last continuation byte stands alone
    "\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf overlong.wav", // 1 byte short each
    "\xf0\x9f.\xf0\x9f.\xf0\x9f.\xf0\x9f.\xf0\x9f.\xf0\x9f.\xf0\x9f.\xf0\x9f.\xf0\x9f.\xf0\x9f.\xf0\x9f.\xf0\x9f. cut short.wav",
};

/** Names that are not UTF-8 either, but sized right: still no name JUCE can walk back to. */
const char* const otherIllFormedNames[] = {
    "caf\xe9.wav", // Latin-1, as an old archive unpacks
    "\xe0\x80\xaf overlong slash.wav",
    "\xed\xa0\x80 surrogate.wav",
    "\xf4\x90\x80\x80 beyond.wav",
    "\xff\xfe.wav",
    "ends cut \xe2\x82",
};
} // namespace

TEST (DirectoryListing, PassesOverNamesThatAreNotUtf8AndListsEveryOtherNameAsWritten)
{
    RawFolder dir;
    dir.file ("take.wav");
    dir.file ("caf\xc3\xa9.wav");
    dir.file ("\xf0\x9f\x8e\xb9 keys.wav");
    dir.file (".hidden.wav");
    dir.folder ("Loops");
    dir.file ("Loops/inner.wav");

    for (const std::string name : namesCopiedPastTheirString)
    {
        dir.file (name);
        dir.file ("Loops/" + name);
    }
    for (const std::string name : otherIllFormedNames)
        dir.file (name);

    // A folder with such a name is not entered either.
    dir.folder ("caf\xe9 folder");
    dir.file ("caf\xe9 folder/inside.wav");

    const std::set<juce::String> wanted { "take.wav",
                                          juce::String::fromUTF8 ("caf\xc3\xa9.wav"),
                                          juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9 keys.wav"),
                                          ".hidden.wav",
                                          "Loops",
                                          "Loops/inner.wav" };

    std::set<juce::String> listed;
    for (const auto& entry : juce::RangedDirectoryIterator (dir.root, true, "*", juce::File::findFilesAndDirectories))
    {
        listed.insert (entry.getFile().getRelativePathFrom (dir.root));
        EXPECT_TRUE (entry.getFile().exists()) << "a listed name names the entry on disk";
    }
    EXPECT_EQ (listed, wanted);

    // findChildFiles, which counts and deletes folders, reads the same listing.
    EXPECT_EQ (dir.root.findChildFiles (juce::File::findFiles, false, "*.wav").size(), 4);
    EXPECT_EQ (dir.root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5);
}
#endif
