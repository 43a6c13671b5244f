// WAV output: header fields for both formats, clipping and rounding of PCM.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "tools/render/WavWriter.h"

namespace {

// Reads a little-endian 32-bit field, as WAV stores them; the last byte is widened first so
// shifting it by 24 stays unsigned.
uint32_t read32(const std::vector<unsigned char>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t read16(const std::vector<unsigned char>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

} // namespace

TEST(WavWriter, HeaderDescribesStereoAtTheRate)
{
    const std::vector<float> left(10, 0.0f);
    const std::vector<float> right(10, 0.0f);
    struct Case
    {
        WavWriter::Format format;
        uint16_t code;
        uint16_t bits;
    };
    for (const Case& c : {Case{WavWriter::Format::Pcm16, 1, 16}, Case{WavWriter::Format::Float32, 3, 32}})
    {
        const auto bytes = WavWriter::encode(left, right, 48000, c.format);
        // 44 header bytes then 10 frames of two channels: 40 data bytes for Pcm16, 80 for Float32.
        ASSERT_EQ(bytes.size(), 44u + 10u * 2u * c.bits / 8u);
        EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
        EXPECT_EQ(read32(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVE", 4), 0);
        EXPECT_EQ(read16(bytes, 20), c.code);
        EXPECT_EQ(read16(bytes, 22), 2);
        EXPECT_EQ(read32(bytes, 24), 48000u);
        // Byte rate is rate times channels times bytes per sample, 192000 for Pcm16 at 48000.
        EXPECT_EQ(read32(bytes, 28), 48000u * 2u * c.bits / 8u);
        EXPECT_EQ(read16(bytes, 34), c.bits);
        EXPECT_EQ(read32(bytes, 40), bytes.size() - 44);
    }
}

TEST(WavWriter, PcmClipsAndRoundsAndSilencesNonFinite)
{
    const std::vector<float> left = {0.5f, 2.0f, -2.0f, NAN};
    const std::vector<float> right = {-0.5f, 1.0f, -1.0f, INFINITY};
    const auto bytes = WavWriter::encode(left, right, 44100, WavWriter::Format::Pcm16);
    // Samples interleave left and right; 0.5 times 32767 is 16383.5 and rounds to 16384, values
    // past full scale clip to plus or minus 32767, and NaN and infinity become 0.
    const int16_t expected[] = {16384, -16384, 32767, 32767, -32767, -32767, 0, 0};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(static_cast<int16_t>(read16(bytes, 44 + 2 * i)), expected[i]) << i;
}
