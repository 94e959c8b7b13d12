#include "processor/dsp/Scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
std::vector<float> noise (int n, unsigned seed, float level)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-level, level);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

/** Everything a reader sees of a scope, plus its running values. */
void expectSameScope (const Scope& a, const Scope& b)
{
    EXPECT_EQ (a.writeIndex.load(), b.writeIndex.load());
    EXPECT_TRUE (sameBits (a.rms.load(), b.rms.load())) << a.rms.load() << " vs " << b.rms.load();
    EXPECT_TRUE (sameBits (a.peak.load(), b.peak.load())) << a.peak.load() << " vs " << b.peak.load();
    EXPECT_EQ (a.counter, b.counter);
    EXPECT_TRUE (sameBits (a.blockMax, b.blockMax));
    EXPECT_TRUE (sameBits (a.meanSquare, b.meanSquare));
    EXPECT_TRUE (sameBits (a.peakHold, b.peakHold));
    for (int k = 0; k < Scope::ringSize; ++k)
        ASSERT_TRUE (sameBits (a.ring[(size_t) k].get(), b.ring[(size_t) k].get())) << "ring slot " << k;
}
} // namespace

// Scopes staged and fed side by side (four to a group) must read exactly as each fed alone,
// whatever the chunk lengths, the group sizes, the phase of the groups of 16 and the values.
TEST (Scope, StagedScopesReadExactlyAsEachTappedAlone)
{
    const struct
    {
        const char* name;
        int scopes;
        std::vector<int> chunks;
        int leadIn; // frames fed to the first scope alone beforehand: its groups of 16 out of step
    } cases[] = {
        { "seven scopes, 512-frame chunks", 7, { 512, 512, 512 }, 0 },
        { "four scopes, odd chunks", 4, { 1, 5, 16, 37, 3, 1024, 15 }, 0 },
        { "three scopes, chunks across groups of 16", 3, { 7, 9, 30, 2, 100 }, 0 },
        { "two scopes", 2, { 64, 33 }, 0 },
        { "groups out of step", 4, { 512, 40 }, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto staged = std::make_unique<Scope[]> ((size_t) c.scopes);
        auto alone = std::make_unique<Scope[]> ((size_t) c.scopes);
        for (int j = 0; j < c.scopes; ++j)
        {
            staged[(size_t) j].prepare (48000.0);
            alone[(size_t) j].prepare (48000.0);
        }

        if (c.leadIn > 0)
        {
            const auto l = noise (c.leadIn, 99, 0.5f);
            staged[0].tap (l.data(), l.data(), c.leadIn);
            alone[0].tap (l.data(), l.data(), c.leadIn);
        }

        unsigned seed = 1;
        for (const int n : c.chunks)
        {
            std::vector<std::vector<float>> left, right;
            for (int j = 0; j < c.scopes; ++j)
            {
                // Levels from quiet to loud, some samples not finite.
                left.push_back (noise (n, seed++, 0.01f * (float) (j + 1) * (float) (j + 1)));
                right.push_back (noise (n, seed++, 0.3f));
            }
            left[0][(size_t) n / 2] = std::numeric_limits<float>::quiet_NaN();
            right[(size_t) c.scopes - 1][0] = std::numeric_limits<float>::infinity();

            for (int j = 0; j < c.scopes; ++j)
            {
                staged[(size_t) j].stage (left[(size_t) j].data(), right[(size_t) j].data(), n);
                alone[(size_t) j].tap (left[(size_t) j].data(), right[(size_t) j].data(), n);
            }
            Scope::tapStaged (staged.get(), c.scopes);

            for (int j = 0; j < c.scopes; ++j)
            {
                SCOPED_TRACE (testing::Message() << "scope " << j << ", chunk of " << n);
                expectSameScope (staged[(size_t) j], alone[(size_t) j]);
            }
        }
    }
}
