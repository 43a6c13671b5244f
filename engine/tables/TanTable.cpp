#include "engine/tables/TanTable.h"

#include <cmath>
#include <new>

int32_t TanTable::build()
{
    release();
    data = new (std::nothrow) float[size];
    if (data == nullptr)
        return 1;
    const double end = static_cast<double>(rangeEnd);
    for (int32_t j = 0; j < size; ++j)
        data[j] = static_cast<float>(std::tan(end * j / size));
    return 0;
}

void TanTable::release()
{
    delete[] data;
    data = nullptr;
}
