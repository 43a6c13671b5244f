#include "engine/tables/TanTable.h"

#include <cmath>
#include <new>

int32_t TanTable::build()
{
    // Made once, never freed: every engine of the process reads it.
    static const float* const table = [] {
        auto* entries = new (std::nothrow) float[kSize];
        if (entries != nullptr)
        {
            for (int32_t k = 0; k < kSize; ++k)
                entries[k] = static_cast<float>(std::tan(static_cast<double>(kRangeEnd) * k / kSize));
        }
        return entries;
    }();
    data = table;
    return table != nullptr ? 0 : 1;
}

void TanTable::release() { data = nullptr; }
