#pragma once

#include <cstdint>

// tan over a quarter turn in 8192 entries (the filter's frequency warping).
struct TanTable
{
    static constexpr int32_t kSize = 8192;
    const int32_t size = kSize;
    const float* data = nullptr;
    float rangeStart = 0.0f;
    static constexpr float kRangeEnd = 1.5707964f;
    float rangeEnd = kRangeEnd;

    // Setup thread: points data at the process's one table, made by the
    // first call (read-only, shared by every engine). Always 0 (success).
    int32_t build();
    // Forgets the table (it stays for the other engines).
    void release();
};
