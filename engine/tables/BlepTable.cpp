#include "engine/tables/BlepTable.h"

namespace {
const BlepTable kTables[3] = {
    {512, 16384, 32, kBlepTable512},
    {1024, 34950, 35, kBlepTable1024},
    {2048, 40400, 20, kBlepTable2048},
};
} // namespace

const BlepTable& BlepTable::forRate(float rate)
{
    if (rate <= 44100.0f)
        return kTables[0];
    if (rate <= 48000.0f)
        return kTables[1];
    return kTables[2];
}
