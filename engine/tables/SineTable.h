#pragma once

#include <cstdint>

// One turn of a sine in 8192 entries plus a guard entry equal to the first, so
// linear interpolation at the last index stays inside the table.
struct SineTable
{
    int32_t size = 8192;
    float* data = nullptr; // size + 1 entries
    float rangeStart = 0.0f;
    float rangeEnd = 6.2831855f;

    // Setup thread. 0 success, 1 allocation failure.
    int32_t build();
    void release();
};
