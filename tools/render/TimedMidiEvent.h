// One short MIDI message at a time in seconds from the start.
#pragma once

#include <cstdint>

struct TimedMidiEvent
{
    double seconds = 0.0;
    uint8_t bytes[3] = {0, 0, 0};
};
