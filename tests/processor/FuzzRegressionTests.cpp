// Every stored fuzz input replayed through its entry (fuzz/FuzzEntries.h), as the fuzz targets
// run them but compiled with the suite: the inputs that once broke a rule (fuzz/regressions)
// and the seeds made from our own programs and files (fuzz/corpus).
#include <gtest/gtest.h>

#include "fuzz/FuzzEntries.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace FuzzEntries
{
void PrintTo (const Entry& entry, std::ostream* out) { *out << entry.name; }
} // namespace FuzzEntries

namespace
{
class FuzzInputs : public ::testing::TestWithParam<FuzzEntries::Entry>
{
};

juce::Array<juce::File> inputsOf (const char* kind, const char* entry)
{
    auto files = juce::File (BRIMVATTER_FUZZ_INPUTS)
                     .getChildFile (kind)
                     .getChildFile (entry)
                     .findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    std::sort (files.begin(), files.end());
    return files;
}

void replay (const FuzzEntries::Entry& entry, const char* kind, const juce::File& file)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    const auto verdict = entry.run (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    EXPECT_EQ (verdict, "") << kind << "/" << entry.name << "/" << file.getFileName();
}
} // namespace

TEST_P (FuzzInputs, EveryRegressionInputKeepsTheRules)
{
    // An empty folder would pass without replaying anything: every target has inputs that
    // once broke a rule, and losing them must show.
    const auto files = inputsOf ("regressions", GetParam().name);
    ASSERT_FALSE (files.isEmpty()) << "no inputs in fuzz/regressions/" << GetParam().name;

    for (const auto& file : files)
        replay (GetParam(), "regressions", file);
}

TEST_P (FuzzInputs, EverySeedKeepsTheRules)
{
    const auto files = inputsOf ("corpus", GetParam().name);
    ASSERT_FALSE (files.isEmpty()) << "no seeds in fuzz/corpus/" << GetParam().name;

    for (const auto& file : files)
        replay (GetParam(), "corpus", file);
}

INSTANTIATE_TEST_SUITE_P (Entries, FuzzInputs, ::testing::ValuesIn (FuzzEntries::all),
                          [] (const ::testing::TestParamInfo<FuzzEntries::Entry>& entry)
                          { return juce::String (entry.param.name).removeCharacters ("-").toStdString(); });
