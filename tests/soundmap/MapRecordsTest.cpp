// The small shared pieces of the sound map: the weights by key, the type
// colours (never read outside their twelve entries) and the record's names.
#include "soundmap/InstrumentTypeColours.h"
#include "soundmap/PresetMapRecord.h"
#include "soundmap/SoundMapWeights.h"

#include <gtest/gtest.h>

using namespace tarn;

// Checks the small shared pieces of the sound map. Weights are read and set by exact,
// case-sensitive keys; an unknown key fails and leaves the output untouched, and reset restores
// the initial values. Instrument colours come from twelve-entry tables in a base and a light
// shade, and any type outside 0..11, INT_MIN included, gets the type 0 colour; the light shade
// carries an alpha near 0.7, and baseAsFloats divides each byte by 255. storeName cuts a name to
// 23 characters, stops at an embedded NUL and clears the rest of the buffer.
TEST(SoundMapWeightsByKey, KeysReachTheirWeightsAndNothingElse)
{
    SoundMapWeights weights;
    const std::pair<const char*, float> initial[] = {{"Inst", 1.0f}, {"Att", 10.0f}, {"Par", 7.0f}, {"Matx", 2.0f}};
    for (const auto& [key, value] : initial)
    {
        float got = -1.0f;
        ASSERT_TRUE(weights.get(key, got)) << key;
        EXPECT_EQ(got, value) << key;
    }
    EXPECT_TRUE(weights.set("Par", 3.5f));
    EXPECT_EQ(weights.read().par, 3.5f);
    float untouched = 42.0f;
    EXPECT_FALSE(weights.get("par", untouched)); // keys are exact
    EXPECT_FALSE(weights.set("Volume", 1.0f));
    EXPECT_EQ(untouched, 42.0f);
    weights.reset();
    EXPECT_EQ(weights.read().par, 7.0f);
}

TEST(InstrumentTypeColoursTable, EntriesAndTypesOutsideTheTable)
{
    const InstrumentTypeColours::Rgb red = InstrumentTypeColours::rgb(InstrumentTypeColours::base, 3);
    EXPECT_EQ(red.r, 122);
    EXPECT_EQ(red.g, 21);
    const InstrumentTypeColours::Rgb purple = InstrumentTypeColours::rgb(InstrumentTypeColours::light, 11);
    EXPECT_EQ(purple.r, 25);
    EXPECT_EQ(purple.b, 128);
    const juce::Colour c = InstrumentTypeColours::colour(InstrumentTypeColours::light, 1);
    EXPECT_EQ(c.getGreen(), 255);
    EXPECT_NEAR(c.getFloatAlpha(), 0.7f, 0.005f);
    for (int type : {-1, 12, 99, -2147483647 - 1})
        for (auto shade : {InstrumentTypeColours::base, InstrumentTypeColours::light})
            EXPECT_EQ(InstrumentTypeColours::colour(shade, type), InstrumentTypeColours::colour(shade, 0)) << type;
    const auto floats = InstrumentTypeColours::baseAsFloats(2);
    EXPECT_FLOAT_EQ(floats[2], 106.0f / 255.0f);
}

TEST(PresetMapRecordNames, CutTo23CharactersAndTerminated)
{
    PresetMapRecord r;
    PresetMapRecord::storeName(r.name, std::string(40, 'x'));
    EXPECT_EQ(std::string(r.name), std::string(23, 'x'));
    PresetMapRecord::storeName(r.name, std::string("ab\0cd", 5));
    EXPECT_STREQ(r.name, "ab");
    EXPECT_EQ(r.name[3], '\0'); // the rest cleared
}
