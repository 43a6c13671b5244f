// The library questions of the sound-map interface answered from the preset
// tree: the walk over every preset by PresetId, the names behind an id, and
// the id of the preset at a library position. Only real banks are walked
// (never the aggregate bank "All"), empty banks and sub-banks yield no id,
// and entries past 999 in a list are not addressable by an id and are
// skipped: the map knows each preset by where it lies.
// Threads: UI or worker thread; each call takes the library lock shared.
#pragma once

#include "plugin/library/mapsupport/PresetId.h"

#include <string>

namespace tarn {

class PresetTree;

class SoundMapLibrary
{
public:
    // The first preset for an id below 0, else the next preset after the
    // id's position (which need not exist); kNoPresetId after the last one,
    // for a malformed id and without a tree.
    static PresetId nextPresetId(const PresetTree* tree, PresetId id);

    // Names of the id's preset, bank and sub-bank: "Error" when the id does
    // not address one.
    static std::string presetName(const PresetTree* tree, PresetId id);
    static std::string bankName(const PresetTree* tree, PresetId id);
    static std::string subBankName(const PresetTree* tree, PresetId id);

    // The id the walk gives the preset at (bank, subBank, preset): an entry
    // of the aggregate bank by the place it stands for. kNoPresetId when the
    // position holds no preset or the preset has no id.
    static PresetId placeOf(const PresetTree* tree, int bank, int subBank, int preset);
};

} // namespace tarn
