// The feature walk over a fake library: the three blocks of each vector, the
// weights read once per preset, the names cut to 23 characters, the process
// lock around the walk and the plug-in's own preset given back afterwards.
#include "soundmap/PresetFeatures.h"
#include "soundmap/SoundMapWeights.h"
#include "tests/support/soundmap/FakeSoundMap.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarn;
using tarn::test::FakeSoundMap;
using tarn::test::kPortamento;

namespace {

constexpr int kDetune = 3; // weight 2
constexpr int kFeatureLength = 12 + 179;

// Restores the process-wide weights after a test that changes them.
struct WeightsGuard
{
    ~WeightsGuard() { SoundMapWeights::shared().reset(); }
};

} // namespace

TEST(PresetFeatures, VectorBlocksFollowTheTypeAndTheWeights)
{
    struct Case
    {
        int category;
        float inst, par, matx;
        int typeSlot; // -1: twelve zeros
    };
    const Case cases[] = {
        {3, 1.0f, 7.0f, 2.0f, 3},         // the initial weights
        {0, 0.0f, 1.0f, 2.0f, 0},         // inst 0 removes the type
        {11, 2.5f, 0.0f, 2.0f, 11},       // par 0 empties the parameter block's values
        {12, 1.0f, 7.0f, 2.0f, -1},       // outside 0..11
        {65536 + 5, 1.0f, 7.0f, 2.0f, 5}, // the category is taken as 16 bits
    };
    WeightsGuard restore;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.category);
        SoundMapWeights& weights = SoundMapWeights::shared();
        weights.inst = c.inst;
        weights.par = c.par;
        weights.matx = c.matx;
        FakeSoundMap support;
        FakeSoundMap::Preset& preset = support.addPreset("One", c.category);
        support.setValue(preset, kPortamento, 0.5f);
        support.setValue(preset, kDetune, 0.25f);

        std::vector<PresetMapRecord> records;
        FeatureVectors features;
        ASSERT_TRUE(buildPresetFeatures(records, support, features));
        ASSERT_EQ(features.size(), 1u);
        const std::vector<float>& f = features[0];
        ASSERT_EQ(f.size(), static_cast<std::size_t>(kFeatureLength));
        for (int k = 0; k < 12; ++k)
            EXPECT_FLOAT_EQ(f[k], k == c.typeSlot ? 7.0f * c.inst : 0.0f) << k;
        // Keys 0-47 come first: key k sits at 12 + k.
        EXPECT_FLOAT_EQ(f[12 + kPortamento], 0.5f * 6.0f * c.par);
        EXPECT_FLOAT_EQ(f[12 + kDetune], 0.25f * 2.0f * c.par);
        // Every entry of the parameter block, in key order.
        PresetRecord normalised = preset.record;
        normalizePresetRecord(normalised);
        std::size_t at = 12;
        for (int key = support.getNextParameter(-1); key >= 0; key = support.getNextParameter(key), ++at)
            EXPECT_FLOAT_EQ(f[at], support.table.getValue(key, normalised) * support.getParameterWeight(key) * c.par)
                << "key " << key;
        EXPECT_EQ(records[0].instrumentType, static_cast<int16_t>(c.category));
    }
}

TEST(PresetFeatures, AttWeightChangesNothing)
{
    WeightsGuard restore;
    FakeSoundMap support;
    support.setValue(support.addPreset("A", 2), kPortamento, 0.5f);
    std::vector<PresetMapRecord> records;
    FeatureVectors before, after;
    buildPresetFeatures(records, support, before);
    SoundMapWeights::shared().att = 100.0f;
    buildPresetFeatures(records, support, after);
    EXPECT_EQ(before, after);
}

TEST(PresetFeatures, RecordsFollowTheWalkWithNamesCutTo23Characters)
{
    FakeSoundMap support;
    support.addPreset("Pad", 1, "Factory");
    support.addPreset("A name of thirty characters!!", 2, "A bank name that is far too long");
    support.addPreset("", 0, "");

    std::vector<PresetMapRecord> records(5); // cleared first
    FeatureVectors features;
    ASSERT_TRUE(buildPresetFeatures(records, support, features));

    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(features.size(), 3u);
    EXPECT_EQ(records[0].presetId, 1001001);
    EXPECT_EQ(records[1].presetId, 1001002);
    EXPECT_STREQ(records[0].name, "Pad");
    EXPECT_STREQ(records[0].bankName, "Factory");
    EXPECT_STREQ(records[1].name, "A name of thirty charac");
    EXPECT_STREQ(records[1].bankName, "A bank name that is far");
    EXPECT_STREQ(records[2].name, "");
    for (const PresetMapRecord& r : records)
    {
        EXPECT_FALSE(r.flagA);
        EXPECT_FALSE(r.flagB);
        EXPECT_EQ(r.x, 0.0f);
    }
}

TEST(PresetFeatures, WeightChangedDuringAPresetAppliesFromTheNextOne)
{
    WeightsGuard restore;
    FakeSoundMap support;
    for (int i = 0; i < 3; ++i)
        support.addPreset("P" + std::to_string(i), 4);
    support.onLoad = [](PresetId id) {
        if (id == makePresetId(0, 0, 0))
            SoundMapWeights::shared().inst = 3.0f;
    };
    std::vector<PresetMapRecord> records;
    FeatureVectors features;
    buildPresetFeatures(records, support, features);
    ASSERT_EQ(features.size(), 3u);
    EXPECT_FLOAT_EQ(features[0][4], 7.0f);
    EXPECT_FLOAT_EQ(features[1][4], 21.0f);
    EXPECT_FLOAT_EQ(features[2][4], 21.0f);
}

TEST(PresetFeatures, WalkHoldsTheProcessLockAndGivesTheOwnPresetBack)
{
    FakeSoundMap support;
    support.addPreset("A");
    support.addPreset("B");
    // The user's sound: the second preset, edited and not saved.
    support.loadPresetById(makePresetId(0, 0, 1));
    support.table.setValue(kPortamento, 0.875f, support.current);
    const PresetRecord edited = support.current;
    support.loads.clear();
    support.lockCountAtLoad.clear();

    std::vector<PresetMapRecord> records;
    FeatureVectors features;
    ASSERT_TRUE(buildPresetFeatures(records, support, features));

    // Every load of the walk ran under the walk's lock (the load raises it
    // once more itself).
    ASSERT_GE(support.lockCountAtLoad.size(), 2u);
    EXPECT_EQ(support.lockCountAtLoad[0], 2);
    EXPECT_EQ(support.lockCountAtLoad[1], 2);
    EXPECT_EQ(support.getCount(), 0);
    // Position and edit came back.
    EXPECT_EQ(support.getCurrentPresetId(), makePresetId(0, 0, 1));
    EXPECT_EQ(std::memcmp(&support.current, &edited, sizeof edited), 0);
    ASSERT_EQ(support.lockCountAtSetCurrent.size(), 1u);
    EXPECT_GE(support.lockCountAtSetCurrent[0], 1);
}

TEST(PresetFeatures, ExceptionReleasesTheLockAndRestoresThePreset)
{
    FakeSoundMap support;
    support.addPreset("A");
    support.addPreset("B");
    support.addPreset("C");
    const PresetRecord before = support.current;
    support.onLoad = [](PresetId id) {
        if (id == makePresetId(0, 0, 1))
            throw std::runtime_error("load failed");
    };
    std::vector<PresetMapRecord> records;
    FeatureVectors features;
    EXPECT_THROW(buildPresetFeatures(records, support, features), std::runtime_error);
    EXPECT_EQ(support.getCount(), 0);
    EXPECT_EQ(std::memcmp(&support.current, &before, sizeof before), 0);
}

TEST(PresetFeatures, StopRequestEndsTheWalkBetweenPresets)
{
    FakeSoundMap support;
    for (int i = 0; i < 5; ++i)
        support.addPreset("P" + std::to_string(i));
    int asked = 0;
    std::vector<PresetMapRecord> records;
    FeatureVectors features;
    EXPECT_FALSE(buildPresetFeatures(records, support, features, [&] { return ++asked > 2; }));
    // Two presets loaded, then the walk's own restore loads nothing (the
    // plug-in had no library position).
    EXPECT_EQ(support.loads.size(), 2u);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(support.getCount(), 0);
}

TEST(PresetFeatures, EmptyLibraryGivesEmptyListsAndLoadsNothing)
{
    FakeSoundMap support;
    std::vector<PresetMapRecord> records(2);
    FeatureVectors features;
    EXPECT_TRUE(buildPresetFeatures(records, support, features));
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(features.empty());
    EXPECT_TRUE(support.loads.empty());
    EXPECT_TRUE(support.lockCountAtSetCurrent.empty());
}
