// What the position parameters need from the preset library: the sizes of
// its lists and the loading of one preset into the current record.
// Threads: the counts are read on the thread that moves a position (the audio
// thread for MIDI program, bank and sub-bank changes); loadPreset runs there
// too for a MIDI program change (the one file read the audio thread does).
#pragma once

#include <cstdint>

namespace tarn {

class IPresetLibraryView
{
public:
    virtual ~IPresetLibraryView() = default;
    virtual int32_t bankCount() = 0;
    virtual int32_t subBankCount(int32_t bank) = 0;
    virtual int32_t presetCount(int32_t bank, int32_t subBank) = 0;
    // Reads the preset at these indices into the current record and applies
    // it: true, or false when nothing was loaded because the lists are older
    // than the library on disk (the entry there is no longer the one listed).
    virtual bool loadPreset(int32_t bank, int32_t subBank, int32_t preset) = 0;
};

} // namespace tarn
