// Reader of Standard MIDI Files (format 0 and 1): merges the tracks, applies
// the tempo map and keeps the channel messages (notes, controllers, program
// change, pressure, pitch bend) with their times in seconds. Every length and
// offset is checked against the data; malformed files are refused with a reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/TimedMidiEvent.h"

class MidiFile
{
public:
    // False with a reason in `error` when the data is not a usable file.
    bool parse(const std::vector<uint8_t>& data, std::string& error);
    bool load(const std::string& path, std::string& error);

    const std::vector<TimedMidiEvent>& events() const { return timedEvents; }
    // Tempo at the start, beats per minute (120 when the file sets none).
    double initialTempo() const { return startTempo; }
    int format() const { return fileFormat; }
    double lengthSeconds() const { return timedEvents.empty() ? 0.0 : timedEvents.back().seconds; }

private:
    std::vector<TimedMidiEvent> timedEvents;
    double startTempo = 120.0;
    int fileFormat = 0;
};
