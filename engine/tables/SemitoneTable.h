#pragma once

#include <cstdint>

// 241 frequency ratios r^(i - 120), r = 2^(1/12): semitone offsets -120..120.
// Built once by the engine's init and handed to the modules by pointer.
struct SemitoneTable
{
    int32_t size = 241;
    int32_t centre = 120;
    float* data = nullptr;

    // Setup thread. 0 success, 1 allocation failure.
    int32_t build(double ratio);
    void release();
};
