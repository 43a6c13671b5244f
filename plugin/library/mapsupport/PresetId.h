// The address of one preset of the library as one integer, as the sound map,
// the browser and the test interface pass it around:
// (bank + 1) * 1000000 + (sub-bank + 1) * 1000 + (preset + 1), 0-based parts.
// Pure functions; any thread.
#pragma once

#include <cstdint>

namespace tarn {

using PresetId = int32_t;

struct PresetAddress
{
    int bank = -1;
    int subBank = -1;
    int preset = -1;
};

// Sub-bank and preset indices must stay below this so that ids never alias.
constexpr int kPresetIdPartLimit = 999;
// The largest bank index whose id still fits in 32 bits.
constexpr int kPresetIdBankLimit = 2145;
// The answer for "no preset" (and the start of a walk).
constexpr PresetId kNoPresetId = -1;

// The id of (bank, subBank, preset), or kNoPresetId when a part is negative
// or too large to be addressed without aliasing.
PresetId makePresetId(int bank, int subBank, int preset);

// The parts of an id. An id that makePresetId cannot give (negative, or with
// a zero field) splits into (-1, -1, -1).
PresetAddress splitPresetId(PresetId id);

// Whether makePresetId can give this id.
bool isValidPresetId(PresetId id);

} // namespace tarn
