// The modulation matrix's stored choices and the engine signals they name:
// a slot input's MatrixSource value 0-15 and a slot output's (or a motion
// track's) MatrixDestination value 0-35.
// Threads: constant tables; any thread.
#pragma once

#include <cstdint>

namespace tarn {

class MatrixRouteMap
{
public:
    static constexpr int32_t kSourceCount = 16;
    static constexpr int32_t kDestinationCount = 36;
    static constexpr int32_t kSourceOff = 12;
    static constexpr int32_t kDestinationOff = 32;
    // Answers of the lookups besides an engine signal.
    static constexpr int32_t kOff = -1;
    static constexpr int32_t kOutOfRange = -2;

    // ModSource for a MatrixSource value; kOff for "Off", kOutOfRange outside 0-15.
    static int32_t source(int32_t value);
    // ModDestination for a MatrixDestination value; kOff for "Off", kOutOfRange outside 0-35.
    static int32_t destination(int32_t value);
};

} // namespace tarn
