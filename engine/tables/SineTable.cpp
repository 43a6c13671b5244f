#include "engine/tables/SineTable.h"

#include <cmath>
#include <new>

int32_t SineTable::build()
{
    release();
    data = new (std::nothrow) float[size + 1];
    if (data == nullptr)
        return 1;
    const double turn = static_cast<double>(rangeEnd);
    for (int32_t k = 0; k < size; ++k)
        data[k] = static_cast<float>(std::sin(turn * k / size));
    data[size] = data[0];
    return 0;
}

void SineTable::release()
{
    delete[] data;
    data = nullptr;
}
