/*
 * Checks that ParamValueCodec turns a float's 32 bits into four integer parts and back without
 * changing a single bit. The helpers copy bits with memcpy, so no float conversion touches them.
 * roundTrip encodes through the shared instance and hands the four parts straight back to the
 * decoder. The tests pin the layout of the parts: part k holds one byte times kMultipliers[k] plus
 * kOffsets[k], and part 3 carries the highest byte.
 */
#include "presets/storage/ParamValueCodec.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

using tarn::ParamValueCodec;

namespace {
uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
float fromBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
// Returns the rebuilt bits so that tests compare them exactly; comparing floats would call every
// NaN unequal and treat both zeros as equal.
uint32_t roundTrip(uint32_t bits)
{
    const auto& codec = ParamValueCodec::instance();
    const auto e = codec.encodeParamValue(fromBits(bits));
    return bitsOf(codec.decodeParamValue(e[0], e[1], e[2], e[3]));
}
} // namespace

TEST(ParamValueCodec, ConstantsAreAValidFormat)
{
    for (std::size_t k = 0; k < 4; ++k)
    {
        EXPECT_GT(ParamValueCodec::kMultipliers[k], 0);
        EXPECT_GT(ParamValueCodec::kOffsets[k], 0);
        // Each offset must be a positive whole multiple of its multiplier.
        EXPECT_EQ(ParamValueCodec::kOffsets[k] % ParamValueCodec::kMultipliers[k], 0);
    }
}

TEST(ParamValueCodec, SpecialValuesSurviveBitForBit)
{
    const uint32_t patterns[] = {
        0x00000000u,
        0x80000000u, // +-0
        0x7F800000u,
        0xFF800000u, // +-inf
        0x7FC00000u,
        0xFFC00001u,
        0x7F800001u, // quiet NaN, negative payload, signalling NaN
        0x00000001u,
        0x807FFFFFu, // denormals
        0x3F800000u,
        0x3F4CCCCDu,
        0xFFFFFFFFu,
        0x7F7FFFFFu,
    };
    for (uint32_t p : patterns)
        EXPECT_EQ(roundTrip(p), p) << std::hex << p;

    // The fixed seed makes a failing pattern repeat on every run, and ASSERT stops at the first
    // failure instead of reporting up to 100000.
    std::mt19937 random(1234);
    for (int i = 0; i < 100000; ++i)
    {
        const uint32_t p = random();
        ASSERT_EQ(roundTrip(p), p) << std::hex << p;
    }
}

TEST(ParamValueCodec, EncodedPartsStayInTheirRange)
{
    const auto& codec = ParamValueCodec::instance();
    // Zero bits give byte 0 in every part, so each part equals its offset alone.
    const auto zero = codec.encodeParamValue(0.0f);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(zero[k], ParamValueCodec::kOffsets[k]);
    // All-ones bits give byte 255 in every part, the top of each part's range.
    const auto ones = codec.encodeParamValue(fromBits(0xFFFFFFFFu));
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(ones[k], 255 * ParamValueCodec::kMultipliers[k] + ParamValueCodec::kOffsets[k]);
}

TEST(ParamValueCodec, AlteredPartsAreCombinedWithoutUndefinedShifts)
{
    const auto& codec = ParamValueCodec::instance();
    // Parts far outside 0..255 (an edited file) still give some float.
    const float v = codec.decodeParamValue(INT32_MIN, INT32_MAX, -1, 0);
    (void)v;
    const float top = codec.decodeParamValue(ParamValueCodec::kOffsets[0],
                                             ParamValueCodec::kOffsets[1],
                                             ParamValueCodec::kOffsets[2],
                                             ParamValueCodec::kOffsets[3] + 300 * ParamValueCodec::kMultipliers[3]);
    // Part 3 decodes to 300, and 300 shifted left by 24 in unsigned 32-bit arithmetic drops the
    // bits above bit 31, so 0x12C becomes 0x2C000000.
    EXPECT_EQ(bitsOf(top), static_cast<uint32_t>(300u) << 24);
}
