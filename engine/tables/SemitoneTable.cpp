/*
 * Fills the semitone table with powers of a ratio, computed in double and stored as float.
 */
#include "engine/tables/SemitoneTable.h"

#include <new>

namespace {
// r^n for n >= 0 by repeated squaring.
double powerBySquaring(double r, int32_t n)
{
    double result = 1.0;
    double base = r;
    while (n > 0)
    {
        if ((n & 1) != 0)
            result *= base;
        base *= base;
        n >>= 1;
    }
    return result;
}
} // namespace

// Frees any earlier table first, so build can repeat; on failure data stays null.
int32_t SemitoneTable::build(double ratio)
{
    release();
    data = new (std::nothrow) float[size];
    if (data == nullptr)
        return 1;
    for (int32_t i = 0; i < size; ++i)
    {
        const int32_t e = i - centre;
        // Power of |e|, inverted for negative offsets: ratio 2^(1/12) and i = 108 give e = -12 and
        // 0.5.
        const double p = powerBySquaring(ratio, e < 0 ? -e : e);
        data[i] = static_cast<float>(e < 0 ? 1.0 / p : p);
    }
    return 0;
}

void SemitoneTable::release()
{
    delete[] data;
    data = nullptr;
}
