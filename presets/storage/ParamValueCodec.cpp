/*
 * Converts a float's raw bit pattern to four integers and back, one per byte, using the fixed
 * kMultipliers and kOffsets tables. One shared instance serves every call.
 */
#include "presets/storage/ParamValueCodec.h"

#include <cstring>

namespace tarn {

const ParamValueCodec& ParamValueCodec::instance()
{
    static const ParamValueCodec codec;
    return codec;
}

std::array<int32_t, 4> ParamValueCodec::encodeParamValue(float value) const
{
    uint32_t bits = 0;
    // Copies the bit pattern unchanged rather than converting the value.
    std::memcpy(&bits, &value, sizeof(bits));
    std::array<int32_t, 4> e{};
    for (int k = 0; k < 4; ++k)
    {
        const int32_t byte = static_cast<int32_t>((bits >> (8 * k)) & 0xFFu);
        e[static_cast<std::size_t>(k)] =
            byte * kMultipliers[static_cast<std::size_t>(k)] + kOffsets[static_cast<std::size_t>(k)];
    }
    return e;
}

float ParamValueCodec::decodeParamValue(int32_t e0, int32_t e1, int32_t e2, int32_t e3) const
{
    const int32_t e[4] = {e0, e1, e2, e3};
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k)
    {
        const int32_t m = kMultipliers[static_cast<std::size_t>(k)];
        // Each offset is a multiple of its multiplier, so division undoes an encoded part exactly:
        // byte 18 at k=0 encodes to 18*7+2863=2989, and 2989/7-2863/7=427-409=18.
        const int32_t w = e[k] / m - kOffsets[static_cast<std::size_t>(k)] / m;
        bits |= static_cast<uint32_t>(w) << (8 * k);
    }
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace tarn
