/*
 * Appends until the store is full; after that a new event overwrites the latest held event of the
 * same control, taking that event's place in the order.
 */
#include "plugin/midi/HeldMidiEvents.h"

namespace {

constexpr uint8_t kHeldPolyPressure = 0xA0;
constexpr uint8_t kHeldController = 0xB0;

} // namespace

bool HeldMidiEvents::sameControl(const Event& a, const Event& b)
{
    if (a.status != b.status)
        return false;
    const uint8_t kind = a.status & 0xF0;
    // Controllers and poly pressure also have to match on number; other kinds, such as pitch bend,
    // match on status alone.
    return (kind != kHeldController && kind != kHeldPolyPressure) || a.data1 == b.data1;
}

bool HeldMidiEvents::hold(uint8_t status, uint8_t data1, uint8_t data2)
{
    const Event event{status, data1, data2};
    if (count < kCapacity)
    {
        events[count++] = event;
        return true;
    }
    for (int32_t i = count - 1; i >= 0; --i)
    {
        if (sameControl(events[i], event))
        {
            events[i] = event;
            return true;
        }
    }
    return false;
}
