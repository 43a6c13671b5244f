#pragma once

// What the oscillator's files share: the semitone table's shape, the pitch
// history's length, and the limits that keep a frequency and a cycle
// position within range.
// Threads: constants and pure functions; any thread.

#include <algorithm>
#include <cstdint>

namespace oscillator_limits {
constexpr int32_t kSemitoneSize = 241;
constexpr int32_t kSemitoneCentre = 120;
// Largest quarter-tap count of any step table; sizes the pitch history.
constexpr int32_t kMaxQuarter = 8;
constexpr int32_t kPitchHistory = kMaxQuarter + 1;
constexpr float kMinFrequency = 1e-6f;
constexpr float kMaxFrequency = 20000.0f;

inline float clampFrequency(float f)
{
    if (!(f >= kMinFrequency)) // NaN included
        return kMinFrequency;
    return std::min(f, kMaxFrequency);
}

inline int32_t saturateToInt(int64_t x)
{
    return static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN + 1, INT32_MAX));
}
} // namespace oscillator_limits
