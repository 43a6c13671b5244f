#include "engine/tables/BlepTable.h"

namespace {
constexpr BlepTable kTables[3] = {
    {512, 16384, 32, kBlepTable512},
    {1024, 34950, 35, kBlepTable1024},
    {2048, 40400, 20, kBlepTable2048},
};

// The oscillator splits a table position into phase and tap by mask and shift.
constexpr bool wellFormed()
{
    for (const BlepTable& t : kTables)
        if (t.phases <= 0 || (t.phases & (t.phases - 1)) != 0 || t.span != (t.length + t.phases - 1) / t.phases)
            return false;
    return true;
}
static_assert(wellFormed(), "every table's phases are a power of two and its span covers its length");
} // namespace

const BlepTable& BlepTable::forRate(float rate)
{
    if (rate <= 44100.0f)
        return kTables[0];
    if (rate <= 48000.0f)
        return kTables[1];
    return kTables[2];
}
