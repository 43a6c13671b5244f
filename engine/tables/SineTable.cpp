#include "engine/tables/SineTable.h"

#include <array>
#include <cmath>

int32_t SineTable::build()
{
    // Made by the first call, in static storage: every engine of the process
    // reads it.
    static const std::array<float, kSize + 1> table = [] {
        std::array<float, kSize + 1> entries{};
        for (int32_t k = 0; k < kSize; ++k)
            entries[static_cast<size_t>(k)] = static_cast<float>(std::sin(static_cast<double>(kRangeEnd) * k / kSize));
        entries[kSize] = entries[0];
        return entries;
    }();
    data = table.data();
    return 0;
}

void SineTable::release() { data = nullptr; }
