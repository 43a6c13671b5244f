#include "engine/tables/SineTable.h"

#include <cmath>
#include <new>

int32_t SineTable::build()
{
    // Made once, never freed: every engine of the process reads it.
    static const float* const table = [] {
        auto* entries = new (std::nothrow) float[kSize + 1];
        if (entries != nullptr)
        {
            for (int32_t k = 0; k < kSize; ++k)
                entries[k] = static_cast<float>(std::sin(static_cast<double>(kRangeEnd) * k / kSize));
            entries[kSize] = entries[0];
        }
        return entries;
    }();
    data = table;
    return table != nullptr ? 0 : 1;
}

void SineTable::release() { data = nullptr; }
