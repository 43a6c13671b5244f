/*
 * Steps two 32-bit linear congruential states with shared constants and scales each, read as
 * signed, into -1..1; the clock seed counts milliseconds from static initialisation.
 */
#include "engine/modules/dsp/RandomPair.h"

#include <chrono>

namespace {
const auto kLoadTime = std::chrono::steady_clock::now();

uint32_t millisecondsSinceLoad()
{
    const auto elapsed = std::chrono::steady_clock::now() - kLoadTime;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

constexpr uint32_t kMultiplier = 196314165u;
constexpr uint32_t kIncrement = 907633515u;
constexpr float kScale = 4.656612873077393e-10f; // 2^-31
} // namespace

void RandomPair::seed()
{
    state1 = millisecondsSinceLoad();
    state2 = millisecondsSinceLoad();
}

void RandomPair::seed(uint32_t first, uint32_t second)
{
    state1 = first;
    state2 = second;
}

void RandomPair::next(float& first, float& second)
{
    // Unsigned arithmetic wraps modulo 2^32; the state is then read as signed.
    state2 = state2 * kMultiplier + kIncrement;
    state1 = state1 * kMultiplier + kIncrement;
    // An int32 times 2^-31: -2^31 gives -1, and 2^31 - 1 rounds to 2^31 as a float, giving 1.
    first = static_cast<float>(static_cast<int32_t>(state1)) * kScale;
    second = static_cast<float>(static_cast<int32_t>(state2)) * kScale;
}
