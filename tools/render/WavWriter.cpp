/*
 * Builds a whole stereo WAVE file in memory, with a 44-byte header, and write puts it on disk in
 * one go. encode takes as many frames as the shorter channel has and interleaves left and right.
 * Every field is stored little-endian through put16, put32 and putTag.
 */
#include "tools/render/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

void put16(std::vector<unsigned char>& out, uint16_t value)
{
    out.push_back(static_cast<unsigned char>(value & 0xff));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void put32(std::vector<unsigned char>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xff));
}

// Byte by byte: GCC's -O3 misreads a range insert of the four characters.
void putTag(std::vector<unsigned char>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(tag[i]));
}

} // namespace

std::vector<unsigned char> WavWriter::encode(const std::vector<float>& left, const std::vector<float>& right,
                                             int sampleRate, Format format)
{
    const size_t frames = std::min(left.size(), right.size());
    const bool pcm = format == Format::Pcm16;
    const uint16_t bytesPerSample = pcm ? 2 : 4;
    // Two channels: 1000 frames of 16-bit audio give 1000 * 2 * 2 = 4000 data bytes. The RIFF size
    // is that plus the 36 header bytes that follow it.
    const uint32_t dataBytes = static_cast<uint32_t>(frames * 2 * bytesPerSample);
    std::vector<unsigned char> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, pcm ? 1 : 3); // PCM or IEEE float
    put16(out, 2);
    put32(out, static_cast<uint32_t>(sampleRate));
    // Byte rate and block align: 44100 Hz float gives 44100 * 8 = 352800 bytes a second and 8
    // bytes a frame.
    put32(out, static_cast<uint32_t>(sampleRate) * 2 * bytesPerSample);
    put16(out, static_cast<uint16_t>(2 * bytesPerSample));
    put16(out, static_cast<uint16_t>(8 * bytesPerSample));
    putTag(out, "data");
    put32(out, dataBytes);
    for (size_t i = 0; i < frames; ++i)
    {
        for (float sample : {left[i], right[i]})
        {
            // NaN and infinity are written as 0 in both formats.
            if (!std::isfinite(sample))
                sample = 0.0f;
            if (pcm)
            {
                const float clipped = std::max(-1.0f, std::min(1.0f, sample));
                // Scaling by 32767 maps +1 and -1 to 32767 and -32767; 0.5 gives 16383.5, which
                // rounds to 16384.
                const long value = std::lround(clipped * 32767.0f);
                put16(out, static_cast<uint16_t>(static_cast<int16_t>(value)));
            }
            else
            {
                uint32_t bits = 0;
                // memcpy takes the float's bit pattern unchanged, and put32 then writes it
                // little-endian.
                std::memcpy(&bits, &sample, sizeof(bits));
                put32(out, bits);
            }
        }
    }
    return out;
}

bool WavWriter::write(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                      int sampleRate, Format format)
{
    const std::vector<unsigned char> bytes = encode(left, right, sampleRate, format);
    // trunc, so an older and longer file at the path leaves no bytes behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Also false when the write fails part-way through.
    return static_cast<bool>(out);
}
