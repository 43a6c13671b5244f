// Writes interleaved stereo audio as a RIFF WAVE file, 16-bit PCM (clipped
// and rounded) or 32-bit IEEE float.
#pragma once

#include <string>
#include <vector>

class WavWriter
{
public:
    enum class Format
    {
        Pcm16,
        Float32
    };

    // The whole file as bytes.
    static std::vector<unsigned char> encode(const std::vector<float>& left, const std::vector<float>& right,
                                             int sampleRate, Format format);
    // False when the file cannot be written.
    static bool write(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                      int sampleRate, Format format);
};
