/*
 * Keeps a pad position clamped to 0..1 on each axis, plus five formant frequencies copied from a
 * fixed table with one row per vowel. Each setter raises moved on a real change, and read hands
 * out the position and clears moved, so each change is reported once.
 */
#include "engine/CVowelPoint.h"

#include <algorithm>

namespace
{
// Formant frequencies (Hz) of the five vowels.
constexpr float kVowelFormants[5][CVowelPoint::kFormants] = {
    {800, 1150, 2900, 3900, 4950}, // A
    {376, 1200, 2100, 2900, 4000}, // E
    {270, 2140, 2950, 3900, 4950}, // I
    {450, 800, 2830, 3800, 4950},  // O
    {200, 1500, 2100, 3500, 4950}, // U
};
} // namespace

void CVowelPoint::setXY(float nx, float ny)
{
    setX(nx);
    setY(ny);
}

void CVowelPoint::setX(float nx)
{
    nx = std::clamp(nx, 0.0f, 1.0f);
    if (nx != x)
        moved = 1;
    lastX = x;
    x = nx;
}

void CVowelPoint::setY(float ny)
{
    ny = std::clamp(ny, 0.0f, 1.0f);
    if (ny != y)
        moved = 1;
    lastY = y;
    y = ny;
}

bool CVowelPoint::read(float& outX, float& outY)
{
    outX = x;
    outY = y;
    const bool m = moved != 0;
    moved = 0;
    return m;
}

void CVowelPoint::setVowel(int32_t i)
{
    // Out-of-range indices go to the nearest end row: -3 gives A and 9 gives U.
    const int32_t row = std::clamp(i, 0, 4);
    std::copy(kVowelFormants[row], kVowelFormants[row] + kFormants, formants);
}
