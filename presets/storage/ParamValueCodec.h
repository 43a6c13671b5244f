#pragma once

#include <array>
#include <cstdint>

namespace tarn {

// Turns a parameter value into four integers and back, for the encoded value
// lines of text presets: byte k of the float's bit pattern becomes
// e_k = b_k * M_k + A_k. Stateless; any thread.
class ParamValueCodec
{
public:
    // WARNING: these constants are a file format. Presets written with them
    // exist on users' disks; changing any of them makes those presets decode
    // to different values. Never change them.
    static constexpr std::array<int32_t, 4> kMultipliers{7, 13, 5, 11};
    static constexpr std::array<int32_t, 4> kOffsets{7 * 409, 13 * 251, 5 * 1019, 11 * 337};

    static const ParamValueCodec& instance();

    std::array<int32_t, 4> encodeParamValue(float value) const;
    // Combines the four parts as unsigned 32-bit values; parts outside 0..255
    // from an altered file are combined as they are. Bit patterns (NaN
    // payloads included) pass through unchanged.
    float decodeParamValue(int32_t e0, int32_t e1, int32_t e2, int32_t e3) const;
};

} // namespace tarn
