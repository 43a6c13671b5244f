#include "widgets/services/MillisecondClock.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<bool> frozen{false};
std::atomic<int64_t> frozenAt{0};

// The monotonic clock's own count (time since boot on Linux): far from 0,
// which callers use to mean "no time stored".
int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int64_t millisecondClock()
{
    if (frozen.load(std::memory_order_acquire))
        return frozenAt.load(std::memory_order_relaxed);
    return steadyMilliseconds();
}

void MillisecondClock::freezeForTest(int64_t ms)
{
    frozenAt.store(ms, std::memory_order_relaxed);
    frozen.store(true, std::memory_order_release);
}

void MillisecondClock::advanceForTest(int64_t ms) { frozenAt.fetch_add(ms, std::memory_order_relaxed); }

void MillisecondClock::releaseForTest() { frozen.store(false, std::memory_order_release); }
