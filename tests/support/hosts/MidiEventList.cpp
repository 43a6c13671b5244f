/*
 * Keeps MIDI events by value in `midi` and, on each events() call, rebuilds in `storage` a
 * VstEvents block whose pointer slots point into `midi`. An add may move `midi`, and events()
 * rebuilds `storage`, so a block handed out lasts only until either call.
 */
#include "tests/support/hosts/MidiEventList.h"

#include <cstddef>
#include <cstring>

namespace tarn::test {

MidiEventList& MidiEventList::add(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2)
{
    // Zero-initialised, so the fields not set here are 0.
    vst::VstMidiEvent event{};
    event.type = vst::kVstMidiType;
    event.byteSize = sizeof(vst::VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    midi.push_back(event);
    return *this;
}

vst::VstEvents* MidiEventList::events()
{
    const size_t header = offsetof(vst::VstEvents, events);
    // The header, one pointer per event and two more slots, all zero-filled.
    storage.assign(header + sizeof(vst::VstEvent*) * (midi.size() + 2), 0);
    auto* list = reinterpret_cast<vst::VstEvents*>(storage.data());
    list->numEvents = static_cast<vst::VstInt32>(midi.size());
    for (size_t i = 0; i < midi.size(); ++i)
    {
        vst::VstEvent* event = reinterpret_cast<vst::VstEvent*>(&midi[i]);
        // Copies the pointer's own bytes into the byte buffer; sizeof(event) is the size of a
        // pointer.
        std::memcpy(storage.data() + header + i * sizeof(event), &event, sizeof(event));
    }
    return list;
}

} // namespace tarn::test
