// The filter's table path for a group of voices: the gathered eight-lane form
// must give exactly the numbers of the one-voice-at-a-time form, across the
// whole cutoff and emphasis range and for even and odd sample counts, and
// those must be the tables' own lookups.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/modules/filters/LadderLookup.h"
#include "tests/support/engine/ScopedVectorPath.h"

namespace {
// Room for the longest run; runs of kSamples and of one sample less.
constexpr int32_t kSamples = 45;

struct Group
{
    std::vector<float> semitoneTable = std::vector<float>(241);
    std::vector<std::vector<float>> modulation;
    std::vector<LadderLookup::Lane> lanes;
};

// Cutoffs from below 10 Hz to beyond the top of the tables, modulation past
// +-120 semitones, emphasis on and between the rows and at the top.
Group makeGroup(uint32_t seed, int32_t count)
{
    Group g;
    for (int32_t i = 0; i < 241; ++i)
        g.semitoneTable[static_cast<size_t>(i)] = static_cast<float>(std::pow(2.0, (i - 120) / 12.0));
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> cutoff(1.0f, 25000.0f);
    std::uniform_real_distribution<float> semitones(-150.0f, 150.0f);
    const float emphases[] = {0.0f, 0.3f, 0.5f, 1.75f, 2.0f, 3.2f, 3.99f, 4.0f};
    g.modulation.resize(static_cast<size_t>(count));
    for (int32_t l = 0; l < count; ++l)
    {
        auto& m = g.modulation[static_cast<size_t>(l)];
        for (int32_t i = 0; i < kSamples; ++i)
            m.push_back(i % 5 == 4 ? m.back() : semitones(random)); // some repeats
        const float r = emphases[(seed + static_cast<uint32_t>(l)) % 8];
        g.lanes.push_back({m.data(), cutoff(random), r, LadderTables::standard().rowsFor(r)});
    }
    return g;
}

struct Factors
{
    std::vector<double> cutoffs = std::vector<double>(kSamples * LadderLookup::kLanes, -1.0);
    std::vector<double> feedbacks = cutoffs;
    std::vector<double> gains = cutoffs;
};

Factors runOn(VectorPath::Kind kind, const Group& g, int32_t samples)
{
    const ScopedVectorPath path(kind);
    Factors f;
    const int32_t count = static_cast<int32_t>(g.lanes.size());
    LadderLookup::run(LadderTables::standard(),
                      g.semitoneTable.data() + 120,
                      g.lanes.data(),
                      count,
                      samples,
                      f.cutoffs.data(),
                      f.feedbacks.data(),
                      f.gains.data());
    return f;
}
} // namespace

TEST(LadderLookup, EveryPathGivesTheTablesOwnLookups)
{
    for (VectorPath::Kind kind : ScopedVectorPath::available())
        for (int32_t count : {1, 3, 8})
            for (int32_t samples : {kSamples - 1, kSamples})
                for (uint32_t seed = 1; seed <= 6; ++seed)
                {
                    SCOPED_TRACE(testing::Message() << "path " << kind << ", " << count << " lanes, " << samples
                                                    << " samples, seed " << seed);
                    const Group g = makeGroup(seed, count);
                    const Factors f = runOn(kind, g, samples);
                    for (int32_t l = 0; l < LadderLookup::kLanes; ++l)
                        for (int32_t i = 0; i < kSamples; ++i)
                        {
                            const size_t at = static_cast<size_t>(i * LadderLookup::kLanes + l);
                            if (l >= count || i >= samples)
                            {
                                // lanes beyond the count and samples beyond the run stay untouched
                                ASSERT_EQ(f.cutoffs[at], -1.0);
                                ASSERT_EQ(f.feedbacks[at], -1.0);
                                ASSERT_EQ(f.gains[at], -1.0);
                                continue;
                            }
                            const LadderLookup::Lane& lane = g.lanes[static_cast<size_t>(l)];
                            const float a =
                                LadderLookup::semitoneRatio(g.semitoneTable.data() + 120, lane.modulation[i])
                                * lane.cutoff;
                            float c, fb, e;
                            LadderTables::standard().lookup(a, lane.emphasis, c, fb, e);
                            ASSERT_EQ(f.cutoffs[at], static_cast<double>(c)) << "lane " << l << " sample " << i;
                            ASSERT_EQ(f.feedbacks[at], static_cast<double>(fb * lane.emphasis));
                            ASSERT_EQ(f.gains[at], static_cast<double>(e));
                        }
                }
}

TEST(LadderLookup, SemitoneRatioFollowsTheTableAndHoldsItsEnds)
{
    std::vector<float> table(241);
    for (int32_t i = 0; i < 241; ++i)
        table[static_cast<size_t>(i)] = static_cast<float>(std::pow(2.0, (i - 120) / 12.0));
    const float* t = table.data() + 120;
    EXPECT_EQ(LadderLookup::semitoneRatio(t, 0.0f), 1.0f);
    EXPECT_NEAR(LadderLookup::semitoneRatio(t, 12.0f), 2.0f, 1e-6f);
    EXPECT_NEAR(LadderLookup::semitoneRatio(t, -6.5f), std::pow(2.0f, -6.5f / 12.0f), 2e-3f);
    EXPECT_EQ(LadderLookup::semitoneRatio(t, 500.0f), t[120]);
    EXPECT_EQ(LadderLookup::semitoneRatio(t, -500.0f), t[-120]);
}
