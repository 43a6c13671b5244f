// Sound attributes of a record and the category path of the current preset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/params/CategoryPath.h"
#include "plugin/params/PresetRecord.h"
#include "plugin/params/SoundAttributes.h"

using tarn::CategoryPath;
using tarn::SoundAttributes;

namespace {

// Starts from the defaults with all three oscillator levels and the chorus off, so each test turns
// on only what it measures.
tarn::PresetRecord quietRecord()
{
    tarn::PresetRecord record{};
    tarn::initDefaultPreset(record);
    record.LEVEL_OSC1 = record.LEVEL_OSC2 = record.LEVEL_OSC3 = 0.0f;
    record.ON_CHORUS = 0.0f;
    return record;
}

// The cases fit entry 0 being the larger of attack and decay, capped at 1, and entry 3 being one
// minus the attack, floored at 0: attack 1.5 gives long 1 and fast 0.
TEST(SoundAttributes, LongAndFastFromTheAmplifierEnvelope)
{
    const struct
    {
        float attack, decay, longValue, fast;
    } cases[] = {{0.7f, 0.2f, 0.7f, 0.3f}, {0.2f, 0.7f, 0.7f, 0.8f}, {1.5f, -1.0f, 1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        tarn::PresetRecord record = quietRecord();
        record.TEMPS_ATTAQUE_VCA = c.attack;
        record.TEMPS_DECAY_VCA = c.decay;
        SoundAttributes::compute(record);
        EXPECT_FLOAT_EQ(record.soundAttributes[0], c.longValue);
        EXPECT_FLOAT_EQ(record.soundAttributes[3], c.fast);
    }
}

// The ensemble rises in thirds: two active oscillators give 1/3, the chorus adds 1/3, and a matrix
// slot aimed at oscillator width adds the last third.
TEST(SoundAttributes, EnsembleCountsActiveAndModulatedOscillatorsAndChorus)
{
    tarn::PresetRecord record = quietRecord();
    record.LEVEL_OSC1 = record.LEVEL_OSC2 = 0.5f;
    SoundAttributes::compute(record);
    EXPECT_FLOAT_EQ(record.soundAttributes[6], 0.33333334f);
    record.ON_CHORUS = 1.0f;
    SoundAttributes::compute(record);
    EXPECT_FLOAT_EQ(record.soundAttributes[6], 0.6666667f);
    record.matrix[3] = {29.0f, 8.0f, 0.5f}; // width of oscillators 1 and 2 from the LFO
    SoundAttributes::compute(record);
    EXPECT_FLOAT_EQ(record.soundAttributes[6], 1.0f);
}

// Slots read as destination, source, amount. Slot 0 has source 12, the default, and is skipped;
// slot 9 lies past the eight counted slots. Only 0.4 + 0.2 = 0.6 remains.
TEST(SoundAttributes, MatrixAmountIgnoresSlotsWithoutSource)
{
    tarn::PresetRecord record = quietRecord();
    record.matrix[0] = {7.0f, 12.0f, 0.9f};
    record.matrix[1] = {7.0f, 3.0f, 0.4f};
    record.matrix[2] = {7.0f, 1.0f, 0.2f};
    record.matrix[9] = {7.0f, 1.0f, 0.5f}; // a spare slot beyond the eight
    EXPECT_FLOAT_EQ(SoundAttributes::matrixAmountForDestination(record, 7), 0.6f);
}

// Entries 4 and 7 are preset to 5 to show that compute overwrites them. The expected values fit
// entry 5 being the mean of the three waves (1.5 / 3) and entry 9 being two of three sync switches
// on.
TEST(SoundAttributes, OtherBlockEntries)
{
    tarn::PresetRecord record = quietRecord();
    record.CUT_OFF = 0.4f;
    record.LEVEL_NOISE = 0.6f;
    record.WAVE_OSC1 = record.WAVE_OSC2 = record.WAVE_OSC3 = 0.5f;
    record.ARP_PLAY = 1.0f;
    record.SYNC_DELAI = 1.0f;
    record.LFO_SYNC = 0.0f;
    record.ARP_SYNC = 1.0f;
    record.soundAttributes[4] = record.soundAttributes[7] = 5.0f;
    SoundAttributes::compute(record);
    EXPECT_FLOAT_EQ(record.soundAttributes[1], 0.4f);
    EXPECT_FLOAT_EQ(record.soundAttributes[2], 0.6f);
    EXPECT_FLOAT_EQ(record.soundAttributes[4], 0.0f);
    EXPECT_FLOAT_EQ(record.soundAttributes[5], 1.5f * 0.33333334f);
    EXPECT_FLOAT_EQ(record.soundAttributes[7], 0.0f);
    EXPECT_FLOAT_EQ(record.soundAttributes[8], 1.0f);
    EXPECT_FLOAT_EQ(record.soundAttributes[9], 2.0f * 0.33333334f);
}

// The six features come from entries 0, 1, 2, 3, 5 and 6, each scaled by its own weight, so the 9s
// in entries 4, 7, 8 and 9 never show. text prints the same scaled values times its factor, here
// 2.
TEST(SoundAttributes, FeaturesTextAndNames)
{
    tarn::PresetRecord record = quietRecord();
    const float block[10] = {1, 1, 1, 1, 9, 1, 1, 9, 9, 9};
    std::memcpy(record.soundAttributes, block, sizeof(block));
    std::vector<float> features{42.0f};
    SoundAttributes::appendFeatures(record, features);
    EXPECT_EQ(features, (std::vector<float>{42.0f, 1.0f, 1.0f, 0.8f, 0.9f, 0.6f, 0.3f}));
    EXPECT_EQ(SoundAttributes::text(record, 2.0f),
              "2.000000e+00, 2.000000e+00, 1.600000e+00, 1.800000e+00, 1.200000e+00, 6.000000e-01");
    EXPECT_STREQ(SoundAttributes::names(), "SALong, SABrilliant, SANoisy, SAFast, SAWaveform, SAEnsemble");
}

// One row of expected results for CategoryPathTest.SplitsAtTheFirstTwoSlashes.
struct SplitCase
{
    const char* path;
    const char* bank;
    const char* subBank;
    const char* preset;
};

// Only the first two slashes split, and the rest goes whole into the preset, slashes included.
// Missing parts come back empty and overwrite the "old" contents.
TEST(CategoryPathTest, SplitsAtTheFirstTwoSlashes)
{
    const SplitCase cases[] = {
        {"x/y/z/w", "x", "y", "z/w"},
        {"whole", "whole", "", ""},
        {"a/b", "a", "b", ""},
        {"", "", "", ""},
        {"//", "", "", ""},
    };
    for (const SplitCase& c : cases)
    {
        tarn::PresetRecord record{};
        std::strcpy(record.categoryPath, c.path);
        char bank[1024] = "old", subBank[1024] = "old", preset[1024] = "old";
        CategoryPath::split(record, bank, subBank, preset, sizeof(bank));
        EXPECT_STREQ(bank, c.bank) << c.path;
        EXPECT_STREQ(subBank, c.subBank) << c.path;
        EXPECT_STREQ(preset, c.preset) << c.path;
    }
}

// The joined path keeps 97 characters: "B/S/" plus the first 93 of the 120 'n's.
TEST(CategoryPathTest, BuildKeepsTheFirst97Characters)
{
    tarn::PresetRecord record{};
    CategoryPath::build(record, "Bank", "Sub", "Name");
    EXPECT_STREQ(record.categoryPath, "Bank/Sub/Name");

    const std::string longName(120, 'n');
    CategoryPath::build(record, "B", "S", longName.c_str());
    EXPECT_EQ(std::strlen(record.categoryPath), 97u);
    EXPECT_EQ(std::string(record.categoryPath), ("B/S/" + longName).substr(0, 97));

    // A path round trip through the names.
    char bank[8], subBank[8], preset[8];
    CategoryPath::build(record, "ab", "cd", "ef");
    CategoryPath::split(record, bank, subBank, preset, sizeof(bank));
    EXPECT_STREQ(preset, "ef");
    // Names longer than their buffers are cut, never overrun.
    CategoryPath::build(record, "0123456789", "x", "y");
    CategoryPath::split(record, bank, subBank, preset, sizeof(bank));
    EXPECT_STREQ(bank, "0123456");
}

} // namespace
