// A position in the preset library together with the names that identify it:
// the keys by which it is found again after the library changed, and the
// working names last loaded or saved there (which getCurrentNames answers;
// usually the same as the keys). The preset interface holds the current one;
// a load, selection or save starts from a copy and hands back the one it
// arrived at, which the plug-in object then makes current.
// Threads: a plain value; any thread (the interface's current one is read
// and written under the library lock).
#pragma once

#include <cstddef>

#include "plugin/library/position/PresetPosition.h"

namespace tarn {

struct PresetPlacement
{
    static constexpr std::size_t kKeySize = 1024;

    PresetPosition position;
    char bankKey[kKeySize] = {};
    char subBankKey[kKeySize] = {};
    char presetKey[kKeySize] = {};
    char loadedBankName[kKeySize] = {};
    char loadedSubBankName[kKeySize] = {};
    char loadedPresetName[kKeySize] = {};
    // The keys named a preset of the library when it was last loaded, saved,
    // renamed or moved to (not names set by hand or by a restored state).
    bool storedPreset = false;
};

} // namespace tarn
