// MIDI events that arrive while the preset record is being replaced: kept in
// arrival order until event intake may act on them again. A continuous
// control (a controller, pitch bend, pressure, program or bank change) that
// finds the store full replaces its own earlier value; only an event of a
// kind not yet held is dropped then.
// Threads: audio thread only.
#pragma once

#include <cstdint>

class HeldMidiEvents
{
public:
    static constexpr int32_t kCapacity = 256;

    struct Event
    {
        uint8_t status = 0;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
    };

    // False when the event had to be dropped.
    bool hold(uint8_t status, uint8_t data1, uint8_t data2);
    void clear() { count = 0; }
    int32_t size() const { return count; }
    const Event* begin() const { return events; }
    const Event* end() const { return events + count; }

private:
    // Whether b carries a newer value of the same control as a.
    static bool sameControl(const Event& a, const Event& b);

    Event events[kCapacity];
    int32_t count = 0;
};
