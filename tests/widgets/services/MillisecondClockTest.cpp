// The editor's clock: monotonic milliseconds, one tick shared by close
// calls, and a test override.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "widgets/services/MillisecondClock.h"

namespace {

// Milliseconds from steady_clock; the test expects millisecondClock to fall between two reads of
// this, so both use the same base.
int64_t steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TEST(MillisecondClock, CountsMonotonicMilliseconds)
{
    const int64_t before = steadyNow();
    const int64_t now = millisecondClock();
    EXPECT_GE(now, before);
    EXPECT_LE(now, steadyNow());
    // The clock must never read 0, because callers use that value for no time.
    EXPECT_GT(now, 0) << "0 is what callers use for no time";

    int64_t last = millisecondClock();
    bool sameTick = false;
    // Up to 100000 back-to-back calls, stopping at the first two that read the same value, which
    // shows the clock has millisecond resolution.
    for (int i = 0; i < 100000 && !sameTick; ++i)
    {
        const int64_t next = millisecondClock();
        ASSERT_GE(next, last);
        sameTick = next == last;
        last = next;
    }
    EXPECT_TRUE(sameTick) << "close calls share a tick";

    const int64_t start = millisecondClock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // After a 30 ms sleep, at least 30 must have elapsed.
    EXPECT_GE(millisecondClock() - start, 30);
}

TEST(MillisecondClock, TestsCanFreezeAndMoveIt)
{
    // While frozen, a sleep does not move the clock; advanceForTest adds to the frozen value (5000
    // + 1001 = 6001), and release returns to real time, which is larger.
    MillisecondClock::freezeForTest(5000);
    EXPECT_EQ(millisecondClock(), 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(millisecondClock(), 5000);
    MillisecondClock::advanceForTest(1001);
    EXPECT_EQ(millisecondClock(), 6001);
    MillisecondClock::releaseForTest();
    EXPECT_GT(millisecondClock(), 6001);
}

} // namespace
