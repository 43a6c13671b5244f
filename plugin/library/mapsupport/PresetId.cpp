/*
 * Packs a library position into one integer and back, as three decimal fields offset by one so
 * that no field of a made id is zero.
 */
#include "plugin/library/mapsupport/PresetId.h"

namespace tarn {

PresetId makePresetId(int bank, int subBank, int preset)
{
    if (bank < 0 || subBank < 0 || preset < 0 || bank > kPresetIdBankLimit || subBank >= kPresetIdPartLimit
        || preset >= kPresetIdPartLimit)
        return kNoPresetId;
    return (bank + 1) * 1000000 + (subBank + 1) * 1000 + (preset + 1);
}

PresetAddress splitPresetId(PresetId id)
{
    if (id <= 0)
        return {};
    PresetAddress a;
    a.preset = id % 1000 - 1;
    // Takes the bank field out of the thousands to leave the sub-bank field. For example, 2003005
    // splits into preset 4, sub-bank 2 and bank 1.
    a.subBank = id / 1000 - (id / 1000000) * 1000 - 1;
    a.bank = id / 1000000 - 1;
    if (a.bank < 0 || a.subBank < 0 || a.preset < 0)
        return {};
    return a;
}

bool isValidPresetId(PresetId id) { return splitPresetId(id).bank >= 0; }

} // namespace tarn
