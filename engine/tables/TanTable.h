#pragma once

#include <cstdint>

// tan over a quarter turn in 8192 entries (the filter's frequency warping).
struct TanTable
{
    int32_t size = 8192;
    float* data = nullptr;
    float rangeStart = 0.0f;
    float rangeEnd = 1.5707964f;

    // Setup thread. 0 success, 1 allocation failure.
    int32_t build();
    void release();
};
