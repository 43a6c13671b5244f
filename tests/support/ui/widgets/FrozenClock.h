// Stops the editor's millisecond clock at a given time for the length of a
// scope; the test moves it by hand.
#pragma once

#include <cstdint>

#include "widgets/services/MillisecondClock.h"

namespace tarn::test {

class FrozenClock
{
public:
    explicit FrozenClock(int64_t ms) { MillisecondClock::freezeForTest(ms); }
    ~FrozenClock() { MillisecondClock::releaseForTest(); }
    FrozenClock(const FrozenClock&) = delete;
    FrozenClock& operator=(const FrozenClock&) = delete;

    void advance(int64_t ms) { MillisecondClock::advanceForTest(ms); }
    void set(int64_t ms) { MillisecondClock::freezeForTest(ms); }
    int64_t now() const { return millisecondClock(); }
};

} // namespace tarn::test
