#pragma once

// Two 32-bit linear congruential generators giving one pair of values in -1..1
// per voice start (the triggered sample-and-hold sources).

#include <cstdint>

class RandomPair
{
public:
    // Both states read the milliseconds elapsed since the library was loaded.
    void seed();
    // Explicit states, for reproducible sequences (tests).
    void seed(uint32_t first, uint32_t second);
    // Thread that starts voices (inside the engine's serialisation).
    void next(float& first, float& second);

private:
    uint32_t state1 = 0;
    uint32_t state2 = 0;
};
