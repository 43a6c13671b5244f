// Whole-number readings of stored floats. Records come from files, hosts and
// MIDI, so a stored float may be NaN or far outside any int; a plain cast
// would be undefined there.
// Threads: pure functions; any thread.
#pragma once

#include <cmath>
#include <cstdint>

namespace tarn {

// The integer part of `value` (towards zero); `ifNaN` for NaN; values beyond
// +-1e9 are held there, which every caller treats as out of range.
inline int32_t wholePart(float value, int32_t ifNaN = -1)
{
    constexpr float kLimit = 1.0e9f;
    if (std::isnan(value))
        return ifNaN;
    if (value > kLimit)
        return static_cast<int32_t>(kLimit);
    if (value < -kLimit)
        return -static_cast<int32_t>(kLimit);
    return static_cast<int32_t>(value);
}

// Position index (count x position + 0.5, limited to 0 .. count - 1); 0 for
// an empty list or a NaN position.
inline int32_t positionIndex(int32_t count, float position)
{
    if (count <= 0)
        return 0;
    const int32_t index = wholePart(static_cast<float>(count) * position + 0.5f, 0);
    if (index > count - 1)
        return count - 1;
    return index < 0 ? 0 : index;
}

} // namespace tarn
