#pragma once

#include <cstdint>

// One turn of a sine in 8192 entries plus a guard entry equal to the first, so
// linear interpolation at the last index stays inside the table.
struct SineTable
{
    static constexpr int32_t kSize = 8192;
    const int32_t size = kSize;
    const float* data = nullptr; // size + 1 entries
    float rangeStart = 0.0f;
    static constexpr float kRangeEnd = 6.2831855f;
    float rangeEnd = kRangeEnd;

    // Setup thread: points data at the process's one table, made by the
    // first call (read-only, shared by every engine). Always 0 (success).
    int32_t build();
    // Forgets the table (it stays for the other engines).
    void release();
};
