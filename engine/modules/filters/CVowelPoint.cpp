/*
 * Holds one pad point's position as atomics with a moved flag. The setters drop non-finite values,
 * clamp to 0..1 and raise the flag (release) only on a change. read takes and clears the flag
 * (acquire), so each change is reported once. setVowel copies a vowel row's formants.
 */
#include "engine/modules/filters/CVowelPoint.h"

#include <algorithm>
#include <cmath>

#include "engine/tables/VowelTable.h"

void CVowelPoint::setXY(float nx, float ny)
{
    setX(nx);
    setY(ny);
}

void CVowelPoint::setX(float nx)
{
    if (!std::isfinite(nx))
        return;
    nx = std::clamp(nx, 0.0f, 1.0f);
    const float old = x.load(std::memory_order_relaxed);
    lastX = old;
    x.store(nx, std::memory_order_relaxed);
    if (nx != old)
        moved.store(1, std::memory_order_release);
}

void CVowelPoint::setY(float ny)
{
    if (!std::isfinite(ny))
        return;
    ny = std::clamp(ny, 0.0f, 1.0f);
    const float old = y.load(std::memory_order_relaxed);
    lastY = old;
    y.store(ny, std::memory_order_relaxed);
    if (ny != old)
        moved.store(1, std::memory_order_release);
}

bool CVowelPoint::read(float& outX, float& outY)
{
    // Clearing the flag before loading x and y means a store that lands after this read raises the
    // flag again, so it is not missed.
    const bool m = moved.exchange(0, std::memory_order_acquire) != 0;
    outX = x.load(std::memory_order_relaxed);
    outY = y.load(std::memory_order_relaxed);
    return m;
}

void CVowelPoint::setVowel(int32_t i)
{
    // An index past the end takes the last row and a negative one the first.
    const VowelTableRow& row = kVowelTable[std::clamp(i, 0, kVowelCount - 1)];
    std::copy(row.formants, row.formants + kFormants, formants);
}
