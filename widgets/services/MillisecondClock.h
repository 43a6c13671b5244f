// The editor's one clock: milliseconds from a monotonic source, so a change
// of the wall clock never moves it (a step back would make a gliding knob
// write values far outside 0..1). Timed behaviour compares differences only.
// Tests may freeze it at a value and move it by hand.
// Threads: any (lock-free).
#pragma once

#include <cstdint>

// Milliseconds of the monotonic clock (since boot), never 0 in practice.
int64_t millisecondClock();

class MillisecondClock
{
public:
    // Test-only: from now on the clock answers `ms` until moved or released.
    static void freezeForTest(int64_t ms);
    static void advanceForTest(int64_t ms);
    static void releaseForTest();
};
