// The bounded cache behind the text caches: past its bound of entries or of bytes the entries
// used longest ago go, a use makes an entry the newest, and the newest stays even alone past the
// byte bound.
#include <gtest/gtest.h>

#include "ui/look/RecentCache.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using Cache = RecentCache<std::string, int>;

// Gathers the keys by iterating the cache, as a set, so the check ignores the order the entries
// are held in.
std::set<std::string> keysOf (const Cache& cache)
{
    std::set<std::string> keys;
    for (const auto& entry : cache)
        keys.insert (entry.first);
    return keys;
}
} // namespace

TEST (RecentCache, PastItsBoundsTheEntriesUsedLongestAgoGo)
{
    struct Step
    {
        char action; // 'a' adds the key with its bytes, 'f' finds it
        std::string key;
        std::size_t bytes;
        std::set<std::string> held;
    };
    // In the byte case, a 40 plus b 40 hold 80; finding a makes it the newest, so adding c (120 in
    // all) drops b; adding d (90) drops both a and c; e alone at 150 stays because it is the
    // newest; then f drops e. Re-adding a at 90 replaces its 40 rather than adding to it, and b
    // (110 in all) then drops a.
    const struct
    {
        const char* what;
        std::size_t maxEntries, maxBytes;
        std::vector<Step> steps;
    } cases[] = {
        { "the entry bound",
          3,
          1000,
          { { 'a', "a", 10, { "a" } },
            { 'a', "b", 10, { "a", "b" } },
            { 'a', "c", 10, { "a", "b", "c" } },
            { 'a', "d", 10, { "b", "c", "d" } },
            { 'f', "b", 0, { "b", "c", "d" } },
            { 'a', "e", 10, { "b", "d", "e" } } } },
        { "the byte bound",
          10,
          100,
          { { 'a', "a", 40, { "a" } },
            { 'a', "b", 40, { "a", "b" } },
            { 'f', "a", 0, { "a", "b" } },
            { 'a', "c", 40, { "a", "c" } },
            { 'a', "d", 90, { "d" } },
            { 'a', "e", 150, { "e" } },
            { 'a', "f", 1, { "f" } } } },
        { "a key added again",
          2,
          100,
          { { 'a', "a", 40, { "a" } }, { 'a', "a", 90, { "a" } }, { 'a', "b", 20, { "b" } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Cache cache (c.maxEntries, c.maxBytes);
        std::size_t expectedBytes = 0;
        std::map<std::string, std::size_t> bytesOf;
        for (const auto& step : c.steps)
        {
            SCOPED_TRACE (std::string (1, step.action) + " " + step.key);
            if (step.action == 'a')
            {
                // add is expected to return the value just added, which here equals the entry's
                // byte count.
                EXPECT_EQ (cache.add (step.key, (int) step.bytes, step.bytes), (int) step.bytes);
                // Keeps only the last size for each key, so a re-added key counts just its newest
                // bytes.
                bytesOf[step.key] = step.bytes;
            }
            else
            {
                // A failed find ends the whole test, not just this case.
                ASSERT_NE (cache.find (step.key), nullptr);
            }
            EXPECT_EQ (keysOf (cache), step.held);
            // The expected total is recomputed from the held keys at each step, which checks that
            // evicted entries give their bytes back.
            expectedBytes = 0;
            for (const auto& key : step.held)
                expectedBytes += bytesOf[key];
            EXPECT_EQ (cache.bytes(), expectedBytes);
            EXPECT_EQ (cache.size(), step.held.size());
        }
    }
}

TEST (RecentCache, FindsWhatItHoldsAndForgetsEverythingOnClear)
{
    Cache cache (4, 100);
    cache.add ("x", 7, 5);
    ASSERT_NE (cache.find ("x"), nullptr);
    EXPECT_EQ (*cache.find ("x"), 7);
    EXPECT_EQ (cache.find ("y"), nullptr);

    // After clear the cache is empty, with no bytes counted, and it still takes new entries.
    cache.clear();
    EXPECT_TRUE (cache.empty());
    EXPECT_EQ (cache.bytes(), 0u);
    EXPECT_EQ (cache.find ("x"), nullptr);
    cache.add ("y", 1, 5);
    EXPECT_EQ (keysOf (cache), std::set<std::string> { "y" });
}
