/*
 * Updates a controller already pending in place, otherwise appends it while room remains.
 */
#include "presets/nrpn/PendingControllerValues.h"

namespace tarn {

bool PendingControllerValues::keep(int type, int number, float value) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        if (values[i].type == type && values[i].number == number)
        {
            values[i].value = value;
            return true;
        }
    }

    // A full store drops only the new controller.
    if (count == kCapacity)
        return false;

    values[count++] = {type, number, value};
    return true;
}

} // namespace tarn
