#pragma once

#include "plugin/params/PresetRecord.h"
#include "soundmap/PresetMapRecord.h"

#include <string>
#include <vector>

namespace tarn::test {

// A small library of three kinds of sound for the sound map, written into a
// data folder as the plug-in stores it: one bank "MapKinds" whose sub-banks
// "Bass", "Leads" and "Pads" (three instrument types) each hold presets that
// share their kind's character (level, filter, resonance, modulation rate)
// with small deterministic differences, so the map shows three clusters.
// Basses are quiet and dark, leads loud and bright, pads in between; every
// sound holds its full level while a key is down.
// writeMap then computes the map's cache and background through a plug-in
// instance made in this process, as a rebuild does.
class SoundKindsLibrary
{
public:
    struct Preset
    {
        std::string name; // "Bass_01", "Lead_01", "Pad_01" (the library keeps no spaces), ...
        std::string subBank;
        int subBankIndex;
        int presetIndex;
        PresetRecord record; // as written
    };

    // Writes the library below `dataFolder`; `perKind` presets per kind
    // (at most 99). Answers the presets in folder order.
    static std::vector<Preset> write(const std::string& dataFolder, int perKind = 20);
    // The map of the library in TARN_DATA_DIR: cache and background, as
    // "Rebuild map..." makes them. Answers the cache's records as read back
    // (none when the rebuild failed).
    static std::vector<PresetMapRecord> writeMap();
    // The records of the cache in TARN_DATA_DIR as it is now.
    static std::vector<PresetMapRecord> readMap();
};

} // namespace tarn::test
