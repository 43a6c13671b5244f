// A VstEvents list built from MIDI bytes, for tests that call processEvents
// on a plug-in object directly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vst/VstApi.h"

namespace tarn::test {

class MidiEventList
{
public:
    MidiEventList& add(int32_t deltaFrames, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0);
    // The list as the host hands it over; valid until the next add.
    vst::VstEvents* events();
    void clear() { midi.clear(); }

private:
    std::vector<vst::VstMidiEvent> midi;
    std::vector<unsigned char> storage;
};

} // namespace tarn::test
