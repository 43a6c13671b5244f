/*
 * Tests the preset record helpers: the default initializer, the legacy LFO wave repair, switch
 * normalization, the curve point check and the program name copies. Each test starts from a
 * fixture record that is first filled with 0x5a bytes and then passed to initDefaultPreset, so any
 * byte the initializer leaves alone still reads 0x5a. Many checks read floats at raw byte offsets
 * instead of through field names, which pins the binary layout of the record.
 */
#include "plugin/params/PresetRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace tarn {
namespace {

// Reads through memcpy so that any offset works without an aligned or type-punned access; the
// offset must leave four bytes inside the record.
float floatAt(const PresetRecord& record, int offset)
{
    float value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof(value));
    return value;
}

class PresetRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fill must come before initDefaultPreset; DefaultsLeaveTheUnsetFieldsAlone relies on
        // these bytes surviving it.
        std::memset(&record, 0x5a, sizeof(record)); // recognisable "not set" bytes
        initDefaultPreset(record);
    }

    PresetRecord record;
};

TEST_F(PresetRecordTest, DefaultsWriteTheDefaultSound)
{
    EXPECT_STREQ(record.name, "defaut");
    EXPECT_EQ(record.NBR_VOIES, 1.0f);
    EXPECT_EQ(record.ON_DELAI, 1.0f);
    EXPECT_EQ(record.KEYB_OSC2, 1.0f);
    EXPECT_EQ(record.LFO_WAVE_EXT, -1.0f);
    EXPECT_EQ(record.controlMapId, 0);

    // A few defaults by byte offset, straight from the layout.
    const struct
    {
        int offset;
        float value;
    } byOffset[] = {
        {0, 0.5f},   {44, 0.0f},  {56, 1.0f},  {60, 1.0f},  {64, 0.0f},  {112, 1.0f}, {124, 0.0f}, {156, 0.5f},
        {160, 0.0f}, {432, 0.5f}, {444, 0.5f}, {512, 0.0f}, {516, 1.0f}, {524, 0.5f}, {568, 1.0f}, {572, 1.0f},
        {588, 0.0f}, {740, 1.0f}, {744, 0.0f}, {764, 0.5f}, {768, 0.1f}, {772, 0.8f}, {776, 0.4f}, {780, 0.7f},
        {784, 0.7f}, {788, 0.3f}, {792, 0.7f}, {796, 0.2f}, {800, 0.4f}, {812, 1.0f}, {816, 0.0f}, {7184, -1.0f},
    };
    for (const auto& entry : byOffset)
        EXPECT_EQ(floatAt(record, entry.offset), entry.value) << "byte " << entry.offset;

    // Matrix slots are 12 bytes apart from byte 192, three floats each, so slot 1 starts at 204;
    // every slot defaults to 32, 12, 0.5.
    for (int slot = 0; slot < PresetRecord::kMatrixSlotCount; ++slot)
    {
        EXPECT_EQ(floatAt(record, 192 + 12 * slot), 32.0f) << slot;
        EXPECT_EQ(floatAt(record, 196 + 12 * slot), 12.0f) << slot;
        EXPECT_EQ(floatAt(record, 200 + 12 * slot), 0.5f) << slot;
    }

    // Each track holds 1536 bytes of points (384 floats) and then these 11 settings floats: 1536 +
    // 44 = 1580, which is exactly the gap between the track offsets 820, 2400, 3980 and 5560.
    const float block[11] = {32, -1, 1, 0, 1, 0, 0, 0.5f, 1, 0, 1};
    const int curveOffsets[4] = {820, 2400, 3980, 5560};
    for (int track = 0; track < 4; ++track)
    {
        for (int point = 0; point < PresetRecord::kMotionCurvePoints; ++point)
            ASSERT_EQ(floatAt(record, curveOffsets[track] + 4 * point), 0.0f);
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(floatAt(record, curveOffsets[track] + 1536 + 4 * i), block[i]) << track << "/" << i;
        EXPECT_FALSE(curveHasPoints(record, track));
    }
}

TEST_F(PresetRecordTest, DefaultsLeaveTheUnsetFieldsAlone)
{
    unsigned char unset[4];
    std::memset(unset, 0x5a, sizeof(unset));
    // Only the first byte at each offset is compared; 689 is odd, so that one is a byte-sized
    // field.
    for (int offset : {96, 120, 576, 580, 584, 592, 689, 7140, 7176})
        EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&record) + offset, unset, 1), 0) << offset;
    // "defaut" takes bytes 0 to 6 with its NUL, so byte 7 keeps the fill: the initializer copies
    // the string without clearing the rest of the buffer.
    EXPECT_EQ(static_cast<unsigned char>(record.name[7]), 0x5a); // after the name's NUL
}

// An extension value of -1 marks a legacy record, whose value is then taken from LFO_WAVE; any
// other extension value is left as it is, whatever the wave.
TEST_F(PresetRecordTest, LegacyLfoWave)
{
    const struct
    {
        float ext;
        float wave;
        float want;
    } cases[] = {
        {-1.0f, 0.5f, 0.42857146f},
        {-1.0f, 1.0f, 0.8471429f},
        {-1.0f, 0.0f, 0.0f},
        {0.0f, 0.7f, 0.0f},
        {0.3f, 1.0f, 0.3f},
    };
    for (const auto& c : cases)
    {
        record.LFO_WAVE_EXT = c.ext;
        record.LFO_WAVE = c.wave;
        fixLegacyLfoWave(record);
        EXPECT_FLOAT_EQ(record.LFO_WAVE_EXT, c.want) << c.ext << " " << c.wave;
    }
}

// Switches round to 0 or 1, and exactly 0.5 gives 0 while 0.51 gives 1. A switch that ends off
// zeroes its level for noise and oscillator 1, yet oscillator 3 ends off with its level kept.
TEST_F(PresetRecordTest, SwitchesAreQuantizedAndCoupledWithLevels)
{
    record.ON_OSC3 = 0.7f;
    record.LEVEL_OSC3 = 0.005f;
    record.ON_NOISE = 0.4f;
    record.LEVEL_NOISE = 0.8f;
    record.ON_OSC1 = 0.5f; // exactly 0.5 is off
    record.LEVEL_OSC1 = 0.9f;
    record.ON_OSC2 = 0.9f;
    record.LEVEL_OSC2 = 0.6f;
    record.POLY_ON = 0.51f;
    record.TRAPPE_MODUL = 0.2f;
    record.ON_EXT = 0.1f;
    record.LEVEL_EXT = 0.0f; // not coupled
    normalizeSwitches(record);
    EXPECT_EQ(record.ON_OSC3, 0.0f);
    EXPECT_EQ(record.LEVEL_OSC3, 0.005f);
    EXPECT_EQ(record.ON_NOISE, 0.0f);
    EXPECT_EQ(record.LEVEL_NOISE, 0.0f);
    EXPECT_EQ(record.ON_OSC1, 0.0f);
    EXPECT_EQ(record.LEVEL_OSC1, 0.0f);
    EXPECT_EQ(record.ON_OSC2, 1.0f);
    EXPECT_EQ(record.LEVEL_OSC2, 0.6f);
    EXPECT_EQ(record.POLY_ON, 1.0f);
    EXPECT_EQ(record.TRAPPE_MODUL, 0.0f);
    EXPECT_EQ(record.ON_EXT, 0.0f);
    EXPECT_EQ(record.LEVEL_EXT, 0.0f);

    // ON_EXT has three states; inputs near a third or two thirds go to 0.5, while 0.3 and 0.7 go
    // to 0 and 1.
    const struct
    {
        float in, out;
    } external[] = {{0.5f, 0.5f}, {0.6666666f, 0.5f}, {0.7f, 1.0f}, {0.3333333f, 0.5f}, {0.3f, 0.0f}};
    for (const auto& c : external)
    {
        record.ON_EXT = c.in;
        normalizeSwitches(record);
        EXPECT_EQ(record.ON_EXT, c.out) << c.in;
    }
}

// The whole-record pass quantizes further switches with the same 0.5 threshold but leaves the
// voice count untouched.
TEST_F(PresetRecordTest, NormalizeRecordAlsoQuantizesTheExtraSwitches)
{
    record.KEYB_OSC2 = 0.6f;
    record.spareSwitch744 = 0.5f;
    record.SOFT_DIST = 0.8f;
    record.NBR_VOIES = 5.0f; // a count, not a switch
    normalizePresetRecord(record);
    EXPECT_EQ(record.KEYB_OSC2, 1.0f);
    EXPECT_EQ(record.spareSwitch744, 0.0f);
    EXPECT_EQ(record.SOFT_DIST, 1.0f);
    EXPECT_EQ(record.NBR_VOIES, 5.0f);
}

// Out-of-range tracks give false. Any nonzero point counts, negative ones included, while a NaN
// point does not.
TEST_F(PresetRecordTest, CurveHasPoints)
{
    EXPECT_FALSE(curveHasPoints(record, -1));
    EXPECT_FALSE(curveHasPoints(record, 4));
    record.curves[2].points[383] = -0.25f;
    EXPECT_TRUE(curveHasPoints(record, 2));
    EXPECT_FALSE(curveHasPoints(record, 3));
    record.curves[3].points[0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(curveHasPoints(record, 3));
    record.curves[0].settings.destination = 5.0f; // the settings are not points
    EXPECT_FALSE(curveHasPoints(record, 0));
}

TEST_F(PresetRecordTest, ProgramNamesFitTheirBuffers)
{
    // Four spare bytes past the host size show whether the copy writes past kHostProgramNameSize.
    char host[kHostProgramNameSize + 4];
    std::memset(host, '#', sizeof(host));
    storeProgramNameFromHost(record,
                             "A name that is much longer than the host's twenty-four bytes and the record's fifty");
    // The record's name keeps 49 characters plus its NUL; the host copy keeps 23 plus its NUL.
    EXPECT_EQ(std::strlen(record.name), 49u);
    EXPECT_EQ(std::string(record.name),
              std::string("A name that is much longer than the host's twenty-four bytes").substr(0, 49));

    copyProgramNameToHost(record, host);
    EXPECT_STREQ(host, "A name that is much lon");
    EXPECT_EQ(host[kHostProgramNameSize], '#');

    storeProgramNameFromHost(record, "Pad");
    copyProgramNameToHost(record, host);
    EXPECT_STREQ(host, "Pad");
    // A null name stores an empty string.
    storeProgramNameFromHost(record, nullptr);
    EXPECT_STREQ(record.name, "");
}

} // namespace
} // namespace tarn
