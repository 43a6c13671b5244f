#include "engine/tables/TanTable.h"

#include <array>
#include <cmath>

int32_t TanTable::build()
{
    // Made by the first call, in static storage: every engine of the process
    // reads it.
    static const std::array<float, kSize> table = [] {
        std::array<float, kSize> entries{};
        for (int32_t k = 0; k < kSize; ++k)
            entries[static_cast<size_t>(k)] = static_cast<float>(std::tan(static_cast<double>(kRangeEnd) * k / kSize));
        return entries;
    }();
    data = table.data();
    return 0;
}

void TanTable::release() { data = nullptr; }
